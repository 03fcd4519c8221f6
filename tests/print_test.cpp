/*
 * Tests the printing commands. They check the dot-size arithmetic of printedSize, how
 * CurrentPrinter starts with the system default or with no printer, the error messages of
 * printScreen, and whether printOptions keeps or replaces the printer depending on the dialog's
 * answer. The end-to-end tests print a fixed 951 by 561 ClientArea to a PDF printer, render the
 * page back to PNG with pdftoppm, and find the box of non-white ink with inkBox. sameBox then
 * checks that box against the expected rectangle, and compareWithGrab checks sampled pixels
 * against the widget's own grab.
 */
#include "print/current_printer.h"
#include "print/print_commands.h"
#include "print/print_messages.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {

using quarrow::CurrentPrinter;

// The printer writes a PDF file at the given dpi. It is returned as an owning pointer, which the
// tests move into a CurrentPrinter.
std::unique_ptr<QPrinter> pdfPrinter(const QString& file, int dpi)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(file);
    printer->setResolution(dpi);
    return printer;
}

// A stand-in for the window's client area: its background and a few
// coloured controls, two of them in the corners.
struct ClientArea {
    QWidget widget;
    ClientArea()
    {
        widget.resize(951, 561);
        paint(widget, QColor(255, 236, 170));
        // The corner blocks end exactly at the widget's edges (891+60 is 951 and 521+40 is 561).
        // Because the background is not white, the whole picture counts as ink and its edges
        // define the ink box.
        const struct {
            QRect place;
            QColor colour;
        } blocks[] = {
            {{0, 0, 60, 40}, QColor(200, 20, 20)},     {{891, 521, 60, 40}, QColor(20, 150, 40)},
            {{16, 48, 921, 321}, QColor(30, 60, 200)}, {{100, 400, 153, 25}, QColor(0, 0, 0)},
            {{400, 100, 10, 10}, QColor(250, 250, 0)},
        };
        for (const auto& b : blocks) {
            // Each child is parented to widget, so it is deleted together with it.
            auto* child = new QWidget(&widget);
            child->setGeometry(b.place);
            paint(*child, b.colour);
        }
        (new QPushButton("search", &widget))->setGeometry(96, 440, 153, 25);
        (new QLabel("Line = 0", &widget))->setGeometry(296, 376, 52, 16);
    }
    static void paint(QWidget& w, const QColor& colour)
    {
        QPalette palette = w.palette();
        palette.setColor(QPalette::Window, colour);
        w.setPalette(palette);
        // Without auto-fill, the palette's Window colour would not be painted, and the blocks
        // would not show.
        w.setAutoFillBackground(true);
    }
};

bool near(QRgb a, QRgb b, int tolerance)
{
    // Each of the red, green and blue channels must lie within the tolerance. Alpha is ignored.
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool isPaper(QRgb c)
{
    return near(c, qRgb(255, 255, 255), 2);
}

// The top-left `size` dots of the PDF's page rendered at `dpi`, or a null
// image when pdftoppm fails.
QImage renderPage(const QString& pdf, int dpi, QSize size)
{
    const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
    if (pdftoppm.isEmpty()) {
        qWarning("pdftoppm (poppler-utils) is needed");
        return {};
    }
    const QString png = pdf + "-page";
    QProcess render;
    render.start(pdftoppm, {"-r", QString::number(dpi), "-png", "-singlefile", "-x", "0", "-y", "0", "-W",
                            QString::number(size.width()), "-H", QString::number(size.height()), pdf, png});
    // A timeout of two minutes or a nonzero exit gives a null image, which callers reject with
    // QVERIFY(!page.isNull()).
    if (!render.waitForFinished(120000) || render.exitCode() != 0)
        return {};
    QImage page(png + ".png");
    // Setting QUARROW_KEEP_PRINT saves the rendered page to the path it holds, so the page can be
    // inspected.
    if (qEnvironmentVariableIsSet("QUARROW_KEEP_PRINT"))
        page.save(qEnvironmentVariable("QUARROW_KEEP_PRINT"));
    // inkBox reads raw scan lines as QRgb, so it depends on this conversion to RGB32.
    return page.convertToFormat(QImage::Format_RGB32);
}

// The printed picture: the box of everything that is not paper.
QRect inkBox(const QImage& page)
{
    // The rect starts out null. OR-ing a null rect with a one-dot rect gives that dot, so the box
    // grows from the first ink found, and a page with no ink gives a null rect.
    QRect ink;
    for (int y = 0; y < page.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        for (int x = 0; x < page.width(); ++x) {
            if (!isPaper(line[x]))
                ink |= QRect(x, y, 1, 1);
        }
    }
    return ink;
}

// The rasteriser may shade one more dot where an edge falls between two.
bool sameBox(const QRect& a, const QRect& b)
{
    return qAbs(a.left() - b.left()) <= 1 && qAbs(a.top() - b.top()) <= 1 && qAbs(a.right() - b.right()) <= 1 &&
           qAbs(a.bottom() - b.bottom()) <= 1;
}

QString describe(const QRect& r)
{
    return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// How many sampled pixels of `grab`, away from its colour edges, were found
// on `page` where `printed` maps them; fails the test at the first mismatch.
int compareWithGrab(const QImage& grab, const QImage& page, const QRect& printed)
{
    int compared = 0;
    // Samples fall on every 7th row and every 11th column, skipping the outer one-pixel border so
    // the 3 by 3 neighbourhood stays inside the image. For a 951 by 561 grab that is 87 columns by
    // 80 rows, 6960 points in all.
    for (int py = 1; py < grab.height() - 1; py += 7) {
        for (int px = 1; px < grab.width() - 1; px += 11) {
            const QRgb want = grab.pixel(px, py);
            bool uniform = true;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    uniform = uniform && grab.pixel(px + dx, py + dy) == want;
            // Points next to a colour change are skipped, because scaling blends colours there.
            if (!uniform)
                continue;
            // The pixel's centre is scaled into the printed box. For example, px 1 with a width of
            // 5944 gives 1.5 × 5944 / 951 = 9.375, so x is the box's left edge plus 9.
            const int x = printed.x() + static_cast<int>((px + 0.5) * printed.width() / grab.width());
            const int y = printed.y() + static_cast<int>((py + 0.5) * printed.height() / grab.height());
            const QRgb got = page.pixel(x, y);
            if (!near(got, want, 3)) {
                qWarning("pixel %d,%d: %08x vs %08x", px, py, got, want);
                // A return of -1 makes the callers' "> 5000" check fail.
                return -1;
            }
            ++compared;
        }
    }
    return compared;
}

}  // namespace

class PrintTest : public QObject {
    Q_OBJECT

private slots:
    void printedSize_data()
    {
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<int>("dpiX");
        QTest::addColumn<int>("dpiY");
        QTest::addColumn<QSize>("printable");
        QTest::addColumn<QSize>("dots");
        const QSize plenty(100000, 100000);
        // The rows fit pixels × dpi / 96, rounded to the nearest dot: 951 × 600 / 96 = 5943.75
        // gives 5944, and 561 × 72 / 96 = 420.75 gives 421.
        QTest::newRow("600 dpi") << QSize(951, 561) << 600 << 600 << plenty << QSize(5944, 3506);
        QTest::newRow("96 dpi") << QSize(951, 561) << 96 << 96 << plenty << QSize(951, 561);
        QTest::newRow("300 dpi") << QSize(951, 561) << 300 << 300 << plenty << QSize(2972, 1753);
        QTest::newRow("1200 x 600 dpi") << QSize(951, 561) << 1200 << 600 << plenty << QSize(11888, 3506);
        QTest::newRow("72 dpi") << QSize(951, 561) << 72 << 72 << plenty << QSize(713, 421);
        QTest::newRow("half a dot rounds up") << QSize(1, 1) << 48 << 144 << plenty << QSize(1, 2);
        // A landscape A4 page at 600 dpi has room for the whole 9.9 inches.
        QTest::newRow("fits landscape") << QSize(951, 561) << 600 << 600 << QSize(6600, 4680) << QSize(5944, 3506);
        QTest::newRow("fits exactly") << QSize(951, 561) << 600 << 600 << QSize(5944, 3506) << QSize(5944, 3506);
        // A portrait page is too narrow: the width fills it, the height follows.
        QTest::newRow("portrait shrinks") << QSize(951, 561) << 600 << 600 << QSize(4680, 6600) << QSize(4680, 2760);
        QTest::newRow("one dot too wide") << QSize(951, 561) << 600 << 600 << QSize(5943, 6600) << QSize(5943, 3505);
        // The height limits the size here: 2972 × 877 / 1753 ≈ 1486.8, listed as 1487.
        QTest::newRow("too high") << QSize(951, 561) << 300 << 300 << QSize(10000, 877) << QSize(1487, 877);
        QTest::newRow("too wide and high, height tighter")
            << QSize(951, 561) << 600 << 600 << QSize(5000, 1753) << QSize(2972, 1753);
        // Unequal dpi: the proportions on paper are kept, not those of the dots.
        QTest::newRow("1200 x 600 dpi shrinks") << QSize(951, 561) << 1200 << 600 << QSize(6000, 6000)
                                                << QSize(6000, 1770);
        QTest::newRow("no printable area") << QSize(951, 561) << 600 << 600 << QSize(0, 0) << QSize(0, 0);
        QTest::newRow("empty picture") << QSize(0, 0) << 600 << 600 << QSize(0, 0) << QSize(0, 0);
    }
    void printedSize()
    {
        QFETCH(QSize, pixels);
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(QSize, printable);
        QFETCH(QSize, dots);
        QCOMPARE(quarrow::printedSize(pixels, dpiX, dpiY, printable), dots);
    }

    void startsWithTheSystemDefault()
    {
        const CurrentPrinter current;
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        // A default CurrentPrinter holds a printer exactly when the system has a default one, and
        // it carries that printer's name.
        QCOMPARE(current.printer() != nullptr, !info.isNull());
        if (current.printer())
            QCOMPARE(current.printer()->printerName(), info.printerName());
    }

    void printScreenWithoutPrinter()
    {
        const CurrentPrinter none(nullptr);
        ClientArea area;
        // The macro checks only the exception type, so the call is repeated to read the message.
        QVERIFY_THROWS_EXCEPTION(quarrow::PrintError, quarrow::printScreen(none, area.widget));
        try {
            quarrow::printScreen(none, area.widget);
        } catch (const quarrow::PrintError& e) {
            QCOMPARE(QString(e.what()), QString("There is no default printer currently selected"));
        }
    }

    void printScreenCannotStart()
    {
        QTemporaryDir dir;
        // The output file lies in a folder that does not exist, so printing cannot start. If
        // nothing is thrown, message stays empty and the comparison fails.
        const CurrentPrinter current(pdfPrinter(dir.filePath("missing/page.pdf"), 600));
        ClientArea area;
        QString message;
        try {
            quarrow::printScreen(current, area.widget);
        } catch (const quarrow::PrintError& e) {
            message = e.what();
        }
        QCOMPARE(message, QString("Printer selected is not valid"));
    }

    void printOptions_data()
    {
        QTest::addColumn<bool>("startWithPrinter");
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirm replaces") << true << true;
        QTest::newRow("cancel keeps") << true << false;
        QTest::newRow("no printer, confirm") << false << true;
        QTest::newRow("no printer, cancel") << false << false;
    }
    void printOptions()
    {
        QFETCH(bool, startWithPrinter);
        QFETCH(bool, confirm);
        QTemporaryDir dir;
        const QString before = dir.filePath("before.pdf");
        const QString chosen = dir.filePath("chosen.pdf");
        CurrentPrinter current(startWithPrinter ? pdfPrinter(before, 300) : nullptr);
        QPrinter* old = current.printer();

        // The dialog sees the current settings and changes some of them.
        QString seenFile;
        int seenDpi = 0;
        int shown = 0;
        // The lambda stands in for the dialog. It records what it was shown, edits the printer it
        // is given, and returns the user's answer.
        const auto dialog = [&](QPrinter& p) {
            ++shown;
            seenFile = p.outputFileName();
            seenDpi = p.resolution();
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(chosen);
            p.setCopyCount(3);
            p.setPageOrientation(QPageLayout::Landscape);
            return confirm;
        };
        quarrow::printOptions(current, dialog);

        QCOMPARE(shown, 1);
        if (startWithPrinter) {
            QCOMPARE(seenFile, before);
            QCOMPARE(seenDpi, 300);
        }
        if (!confirm) {
            QCOMPARE(current.printer(), old);
            if (old) {
                QCOMPARE(old->outputFileName(), before);
                QCOMPARE(old->copyCount(), 1);
                QCOMPARE(old->pageLayout().orientation(), QPageLayout::Portrait);
            }
            return;
        }
        QVERIFY(current.printer() != nullptr);
        QCOMPARE(current.printer()->outputFileName(), chosen);
        QCOMPARE(current.printer()->copyCount(), 3);
        QCOMPARE(current.printer()->pageLayout().orientation(), QPageLayout::Landscape);
        // Only when there was a printer before is the new one expected to keep its 300 dpi.
        if (startWithPrinter)
            QCOMPARE(current.printer()->resolution(), 300);
    }

    // The page of a 600 dpi PDF printer, rendered back at 600 dpi, holds the
    // grab stretched to 5944 x 3506 dots at the top-left of the printable area.
    void printScreenOnPdfAt600Dpi()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("page.pdf");
        auto printer = pdfPrinter(pdf, 600);
        // Landscape, so the whole 9.9 inch picture fits on the paper.
        printer->setPageOrientation(QPageLayout::Landscape);
        // The origin is read before the printer is moved into CurrentPrinter.
        const QPoint origin = printer->pageRect(QPrinter::DevicePixel).topLeft().toPoint();
        const CurrentPrinter current(std::move(printer));

        ClientArea area;
        const QImage grab = area.widget.grab().toImage();
        QCOMPARE(grab.size(), QSize(951, 561));
        quarrow::printScreen(current, area.widget);

        const QSize dots(5944, 3506);
        // The render reaches 40 dots past the expected picture, so ink spilling beyond the box
        // would widen inkBox's result.
        const QImage page = renderPage(pdf, 600, QSize(origin.x() + dots.width() + 40, origin.y() + dots.height() + 40));
        QVERIFY(!page.isNull());
        const QRect ink = inkBox(page);
        const QRect expected(origin, dots);
        QVERIFY2(sameBox(ink, expected), qPrintable("ink at " + describe(ink)));
        // Pixels away from colour edges match the grab.
        QVERIFY(compareWithGrab(grab, page, expected) > 5000);
    }

    // The whole picture is on the page whatever the paper: shrunk to the
    // printable width where 9.9 inches do not fit, as on screen where they do.
    void printScreenFitsThePage_data()
    {
        QTest::addColumn<QPageSize::PageSizeId>("paper");
        QTest::addColumn<QPageLayout::Orientation>("orientation");
        QTest::addColumn<bool>("shrunk");
        QTest::newRow("A4 portrait") << QPageSize::A4 << QPageLayout::Portrait << true;
        QTest::newRow("Letter portrait") << QPageSize::Letter << QPageLayout::Portrait << true;
        QTest::newRow("A4 landscape") << QPageSize::A4 << QPageLayout::Landscape << false;
        QTest::newRow("A3 portrait") << QPageSize::A3 << QPageLayout::Portrait << false;
    }
    void printScreenFitsThePage()
    {
        QFETCH(QPageSize::PageSizeId, paper);
        QFETCH(QPageLayout::Orientation, orientation);
        QFETCH(bool, shrunk);
        const int dpi = 300;
        QTemporaryDir dir;
        const QString pdf = dir.filePath("page.pdf");
        auto printer = pdfPrinter(pdf, dpi);
        printer->setPageSize(QPageSize(paper));
        printer->setPageOrientation(orientation);
        const QRect printable = printer->pageRect(QPrinter::DevicePixel).toAlignedRect();
        // The whole sheet is rendered, so any ink outside the printable area would be caught.
        const QSize paperDots = printer->paperRect(QPrinter::DevicePixel).toAlignedRect().size();
        const CurrentPrinter current(std::move(printer));

        ClientArea area;
        const QImage grab = area.widget.grab().toImage();
        quarrow::printScreen(current, area.widget);

        const QImage page = renderPage(pdf, dpi, paperDots);
        QVERIFY(!page.isNull());
        const QRect ink = inkBox(page);
        QVERIFY2(qAbs(ink.left() - printable.left()) <= 1 && qAbs(ink.top() - printable.top()) <= 1,
                 qPrintable("ink at " + describe(ink)));
        QVERIFY2(ink.right() <= printable.right() + 1 && ink.bottom() <= printable.bottom() + 1,
                 qPrintable("ink at " + describe(ink) + " beyond " + describe(printable)));
        QRect expected;
        if (shrunk) {
            // As wide as the printable area, as high as the proportions say.
            const int height = qRound(static_cast<double>(printable.width()) * 561 / 951);
            expected = QRect(printable.topLeft(), QSize(printable.width(), height));
        } else {
            // This is the unshrunk size, the same as the 300 dpi row of printedSize.
            expected = QRect(printable.topLeft(), QSize(2972, 1753));
        }
        QVERIFY2(sameBox(ink, expected), qPrintable("ink at " + describe(ink) + ", expected " + describe(expected)));
        QVERIFY(compareWithGrab(grab, page, expected) > 5000);
    }
};

// QTEST_MAIN creates the application object that QtTest needs and runs each private slot. Q_OBJECT
// is declared in this .cpp file, so its moc output is included below.
QTEST_MAIN(PrintTest)
#include "print_test.moc"
