#include "print/print_commands.h"

#include "print/current_printer.h"
#include "print/print_messages.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>
#include <QtMath>

#include <cstdint>
#include <memory>
#include <string>

namespace quarrow {
namespace {

// The window is laid out for this many pixels per inch.
constexpr std::int64_t kDesignedDpi = 96;

// a x b / c, rounded to the nearest whole number; none of them negative.
std::int64_t mulDiv(std::int64_t a, std::int64_t b, std::int64_t c)
{
    return (a * b + c / 2) / c;
}

// QPrinter cannot be copied; this carries over what the dialog can change,
// so cancelling leaves the current printer untouched.
std::unique_ptr<QPrinter> copyOf(const QPrinter& from)
{
    auto to = std::make_unique<QPrinter>(QPrinter::HighResolution);
    to->setOutputFormat(from.outputFormat());
    if (from.outputFormat() == QPrinter::NativeFormat)
        to->setPrinterName(from.printerName());
    if (!from.outputFileName().isEmpty())
        to->setOutputFileName(from.outputFileName());
    to->setResolution(from.resolution());
    to->setPageLayout(from.pageLayout());
    to->setFullPage(from.fullPage());
    to->setCopyCount(from.copyCount());
    to->setCollateCopies(from.collateCopies());
    to->setColorMode(from.colorMode());
    to->setDuplex(from.duplex());
    to->setPageOrder(from.pageOrder());
    to->setPaperSource(from.paperSource());
    to->setDocName(from.docName());
    to->setCreator(from.creator());
    return to;
}

}  // namespace

QSize printedSize(QSize pixels, int dpiX, int dpiY, QSize printable)
{
    const std::int64_t width = mulDiv(pixels.width(), dpiX, kDesignedDpi);
    const std::int64_t height = mulDiv(pixels.height(), dpiY, kDesignedDpi);
    const std::int64_t roomX = printable.width();
    const std::int64_t roomY = printable.height();
    if (width <= roomX && height <= roomY)
        return {static_cast<int>(width), static_cast<int>(height)};
    if (roomX <= 0 || roomY <= 0)
        return {0, 0};
    // The tighter direction fills its room; the other follows the proportions.
    if (width * roomY >= height * roomX)
        return {static_cast<int>(roomX), static_cast<int>(mulDiv(height, roomX, width))};
    return {static_cast<int>(mulDiv(width, roomY, height)), static_cast<int>(roomY)};
}

void printOptions(CurrentPrinter& current, const ChoosePrinter& choose)
{
    auto candidate =
        current.printer() ? copyOf(*current.printer()) : std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (choose(*candidate))
        current.replace(std::move(candidate));
}

void printScreen(const CurrentPrinter& current, QWidget& clientArea)
{
    QPrinter* printer = current.printer();
    if (printer == nullptr)
        throw PrintError(std::string(messages::kNoDefaultPrinter));

    QPainter painter;
    if (!painter.begin(printer))
        throw PrintError(std::string(messages::kInvalidPrinter));
    // Ends the job whatever happens below.
    const auto endJob = [](QPainter* p) {
        if (p->isActive())
            p->end();
    };
    const std::unique_ptr<QPainter, decltype(endJob)> job(&painter, endJob);

    // grab() fills with the window's background, then paints the widget and
    // its children as they are on screen.
    const QPixmap picture = clientArea.grab();
    // The painter starts at the top-left of the printable area; whole dots
    // only, so the picture never reaches past its edge.
    const QRectF printable = printer->pageRect(QPrinter::DevicePixel);
    const QSize room(qFloor(printable.width()), qFloor(printable.height()));
    const QSize size = printedSize(picture.deviceIndependentSize().toSize(), printer->logicalDpiX(),
                                   printer->logicalDpiY(), room);
    // Lossless, or the PDF a printer receives blurs the text with JPEG noise.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
}

}  // namespace quarrow
