#include "print_commands.h"

#include "current_printer.h"
#include "messages.h"
#include "print_dialog.h"

#include <QPainter>
#include <QPixmap>
#include <QPrinter>
#include <QWidget>

#include <cstdint>
#include <memory>

namespace quarrow {
namespace {

// The window is laid out for this many pixels per inch.
constexpr std::int64_t kDesignedDpi = 96;

int scaled(int pixels, int dpi)
{
    const std::int64_t product = std::int64_t{pixels} * dpi;
    return static_cast<int>((product + kDesignedDpi / 2) / kDesignedDpi);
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

QSize printedSize(QSize pixels, int dpiX, int dpiY)
{
    return {scaled(pixels.width(), dpiX), scaled(pixels.height(), dpiY)};
}

void printOptions(CurrentPrinter& current, PrintDialog& dialog)
{
    auto candidate =
        current.printer() ? copyOf(*current.printer()) : std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (dialog.choose(*candidate))
        current.replace(std::move(candidate));
}

void printScreen(const CurrentPrinter& current, QWidget& clientArea)
{
    QPrinter* printer = current.printer();
    if (printer == nullptr)
        throw Error(std::string(messages::kNoDefaultPrinter));

    QPainter painter;
    if (!painter.begin(printer))
        throw Error(std::string(messages::kInvalidPrinter));
    // Ends the job whatever happens below.
    const auto endJob = [](QPainter* p) {
        if (p->isActive())
            p->end();
    };
    const std::unique_ptr<QPainter, decltype(endJob)> job(&painter, endJob);

    // grab() fills with the window's background, then paints the widget and
    // its children as they are on screen.
    const QPixmap picture = clientArea.grab();
    const QSize size = printedSize(picture.deviceIndependentSize().toSize(), printer->logicalDpiX(),
                                   printer->logicalDpiY());
    // Lossless, or the PDF a printer receives blurs the text with JPEG noise.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.drawPixmap(QRect(QPoint(0, 0), size), picture);
}

}  // namespace quarrow
