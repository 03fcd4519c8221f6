#include "current_printer.h"
#include "messages.h"
#include "print_commands.h"
#include "print_dialog.h"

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

#include <functional>
#include <memory>

namespace {

using quarrow::CurrentPrinter;

class ScriptedPrintDialog : public quarrow::PrintDialog {
public:
    explicit ScriptedPrintDialog(std::function<bool(QPrinter&)> answer) : answer_(std::move(answer)) {}
    bool choose(QPrinter& printer) override
    {
        ++shown;
        return answer_(printer);
    }
    int shown = 0;

private:
    std::function<bool(QPrinter&)> answer_;
};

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
        const struct {
            QRect place;
            QColor colour;
        } blocks[] = {
            {{0, 0, 60, 40}, QColor(200, 20, 20)},     {{891, 521, 60, 40}, QColor(20, 150, 40)},
            {{16, 48, 921, 321}, QColor(30, 60, 200)}, {{100, 400, 153, 25}, QColor(0, 0, 0)},
            {{400, 100, 10, 10}, QColor(250, 250, 0)},
        };
        for (const auto& b : blocks) {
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
        w.setAutoFillBackground(true);
    }
};

bool near(QRgb a, QRgb b, int tolerance)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

bool isPaper(QRgb c)
{
    return near(c, qRgb(255, 255, 255), 2);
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
        QTest::addColumn<QSize>("dots");
        QTest::newRow("600 dpi") << QSize(951, 561) << 600 << 600 << QSize(5944, 3506);
        QTest::newRow("96 dpi") << QSize(951, 561) << 96 << 96 << QSize(951, 561);
        QTest::newRow("300 dpi") << QSize(951, 561) << 300 << 300 << QSize(2972, 1753);
        QTest::newRow("1200 x 600 dpi") << QSize(951, 561) << 1200 << 600 << QSize(11888, 3506);
        QTest::newRow("72 dpi") << QSize(951, 561) << 72 << 72 << QSize(713, 421);
        QTest::newRow("half a dot rounds up") << QSize(1, 1) << 48 << 144 << QSize(1, 2);
    }
    void printedSize()
    {
        QFETCH(QSize, pixels);
        QFETCH(int, dpiX);
        QFETCH(int, dpiY);
        QFETCH(QSize, dots);
        QCOMPARE(quarrow::printedSize(pixels, dpiX, dpiY), dots);
    }

    void startsWithTheSystemDefault()
    {
        const CurrentPrinter current;
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        QCOMPARE(current.printer() != nullptr, !info.isNull());
        if (current.printer())
            QCOMPARE(current.printer()->printerName(), info.printerName());
    }

    void printScreenWithoutPrinter()
    {
        const CurrentPrinter none(nullptr);
        ClientArea area;
        QVERIFY_THROWS_EXCEPTION(quarrow::Error, quarrow::printScreen(none, area.widget));
        try {
            quarrow::printScreen(none, area.widget);
        } catch (const quarrow::Error& e) {
            QCOMPARE(QString(e.what()), QString("There is no default printer currently selected"));
        }
    }

    void printScreenCannotStart()
    {
        QTemporaryDir dir;
        const CurrentPrinter current(pdfPrinter(dir.filePath("missing/page.pdf"), 600));
        ClientArea area;
        QString message;
        try {
            quarrow::printScreen(current, area.widget);
        } catch (const quarrow::Error& e) {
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
        ScriptedPrintDialog dialog([&](QPrinter& p) {
            seenFile = p.outputFileName();
            seenDpi = p.resolution();
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(chosen);
            p.setCopyCount(3);
            p.setPageOrientation(QPageLayout::Landscape);
            return confirm;
        });
        quarrow::printOptions(current, dialog);

        QCOMPARE(dialog.shown, 1);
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
        if (startWithPrinter)
            QCOMPARE(current.printer()->resolution(), 300);
    }

    // The page of a 600 dpi PDF printer, rendered back at 600 dpi, holds the
    // grab stretched to 5944 x 3506 dots at the top-left of the printable area.
    void printScreenOnPdfAt600Dpi()
    {
        const QString pdftoppm = QStandardPaths::findExecutable("pdftoppm");
        QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils) is needed");
        QTemporaryDir dir;
        const QString pdf = dir.filePath("page.pdf");
        auto printer = pdfPrinter(pdf, 600);
        // Landscape, so the whole 9.9 inch picture fits on the paper.
        printer->setPageOrientation(QPageLayout::Landscape);
        const QPoint origin = printer->pageRect(QPrinter::DevicePixel).topLeft().toPoint();
        const CurrentPrinter current(std::move(printer));

        ClientArea area;
        const QImage grab = area.widget.grab().toImage();
        QCOMPARE(grab.size(), QSize(951, 561));
        quarrow::printScreen(current, area.widget);

        const QSize dots(5944, 3506);
        const QString png = dir.filePath("page");
        QProcess render;
        render.start(pdftoppm, {"-r", "600", "-png", "-singlefile", "-x", "0", "-y", "0", "-W",
                                QString::number(origin.x() + dots.width() + 40), "-H",
                                QString::number(origin.y() + dots.height() + 40), pdf, png});
        QVERIFY(render.waitForFinished(120000));
        QCOMPARE(render.exitCode(), 0);
        const QImage page(png + ".png");
        QVERIFY(!page.isNull());
        if (qEnvironmentVariableIsSet("QUARROW_KEEP_PRINT"))
            page.save(qEnvironmentVariable("QUARROW_KEEP_PRINT"));

        // The printed picture is the box of everything that is not paper.
        QRect ink;
        for (int y = 0; y < page.height(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(page.constScanLine(y));
            for (int x = 0; x < page.width(); ++x) {
                if (!isPaper(page.format() == QImage::Format_RGB32 || page.format() == QImage::Format_ARGB32
                                 ? line[x]
                                 : page.pixel(x, y)))
                    ink |= QRect(x, y, 1, 1);
            }
        }
        // The rasteriser may shade one more dot where an edge falls between two.
        const QRect expected(origin, dots);
        QVERIFY2(qAbs(ink.left() - expected.left()) <= 1 && qAbs(ink.top() - expected.top()) <= 1 &&
                     qAbs(ink.right() - expected.right()) <= 1 && qAbs(ink.bottom() - expected.bottom()) <= 1,
                 qPrintable(QString("ink at %1,%2 %3x%4")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())));

        // Pixels away from colour edges match the grab.
        int compared = 0;
        for (int py = 1; py < 560; py += 7) {
            for (int px = 1; px < 950; px += 11) {
                const QRgb want = grab.pixel(px, py);
                bool uniform = true;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        uniform = uniform && grab.pixel(px + dx, py + dy) == want;
                if (!uniform)
                    continue;
                const int x = origin.x() + static_cast<int>((px + 0.5) * dots.width() / 951);
                const int y = origin.y() + static_cast<int>((py + 0.5) * dots.height() / 561);
                const QRgb got = page.pixel(x, y);
                QVERIFY2(near(got, want, 3), qPrintable(QString("pixel %1,%2: %3 vs %4")
                                                            .arg(px)
                                                            .arg(py)
                                                            .arg(got, 8, 16)
                                                            .arg(want, 8, 16)));
                ++compared;
            }
        }
        QVERIFY(compared > 5000);
    }
};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
