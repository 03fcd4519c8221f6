// "search", "new search", "Save result", "Print options" and "print screen"
// pressed on the real window; the commands' own rules are covered by the
// results and print tests, these check the wiring and what the user sees.

#include "ui/row_list_view.h"
#include "support/form_test.h"
#include "ui/tform1.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QtTest>

#include <cerrno>
#include <fstream>
#include <unistd.h>
#include <iterator>
#include <memory>
#include <string>

using quarrow::ui::TForm1;

namespace {

// Reads the whole file as raw bytes. A file that cannot be opened gives an empty string, which is
// what the rows of a failed save expect.
std::string readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// Each test queues its dialog answers in dialogs_ before clicking the button that asks for them,
// then checks captions, the indicator label, the list selection and the errors recorded in
// dialogs_.
class UiResultsTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:

    // A real mouse click goes through the same signal path as a user's click, so this checks the
    // button wiring as well as the command.
    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // Rows aaa, bbb, abc and an empty last row: each space ends a row once
    // it holds more than one character.
    void openAaaBbbAbc()
    {
        // With Edit2 at 1 the text splits into rows as the comment above describes. With 80, as in
        // searchesAtLastLine, the whole text stays one row.
        form_->Edit2->setText("1");
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("rows", "aaa bbb abc ")));
        click(form_->Button1);
        // LastLine is the index of the last row, so four rows (0 to 3) give 3.
        QCOMPARE(form_->core().LastLine(), std::int64_t{3});
    }
    void search(const QString& text)
    {
        form_->Edit1->setText(text);
        click(form_->Button5);
    }

private slots:
    // Qt Test runs init before and cleanup after every test function and every data row, so each
    // starts with a fresh window and no leftover search state.
    void init() { showNewForm(); }
    void cleanup() { form_.reset(); }

    void searchWalksThroughTheRowsAndNewSearchStartsOver()
    {
        openAaaBbbAbc();
        // Holds one press of "search": the text typed, then the caption, indicator and selected
        // row expected afterwards.
        struct Press {
            const char* text;
            const char* caption;
            const char* indicator;
            int selected;
        };
        // Trace for "b": row 1 (bbb) matches first, the next search starts at row 2 and matches
        // abc, and the third starts at 3, so the selection stays on row 2.
        const Press presses[] = {
            {"b", "found/Search again", "Line = 1", 1},
            {"b", "found/Search again", "Line = 2", 2},
            {"b", "not found", "Line = 2", 2},  // SearchStart 3 is not below LastLine 3
        };
        for (const Press& p : presses) {
            search(p.text);
            QCOMPARE(form_->Button5->text(), QString(p.caption));
            QCOMPARE(form_->Label2->text(), QString(p.indicator));
            QCOMPARE(form_->ListBox1->selectedRow(), p.selected);
            QVERIFY(form_->ListBox1->hasFocus());
        }
        // "new search" resets the caption and indicator and selects row 0. The later "ABC" then
        // finds nothing although abc is present, because the search is expected to match case.
        click(form_->Button6);
        QCOMPARE(form_->Button5->text(), QString("search"));
        QCOMPARE(form_->Label2->text(), QString("Line = 0"));
        QCOMPARE(form_->ListBox1->selectedRow(), 0);
        search("ABC");
        QCOMPARE(form_->Button5->text(), QString("not found"));
        QCOMPARE(form_->Label2->text(), QString("Line = 0"));
        QVERIFY(dialogs_.errors.empty());
    }

    // After "reset" or a failed open the list is empty while LastLine still
    // counts the rows of the scan before.
    void emptyList(const QString& how)
    {
        // The empty "how" of the "after a scan" row matches neither branch and leaves the list as
        // scanned.
        if (how == "reset") {
            click(form_->Button4);
        } else if (how == "failed open") {
            dialogs_.openAnswers.push_back(QString::fromStdString((dir_.path() / "missing").string()));
            click(form_->Button1);
            // The failed open reports exactly one error. Clearing it lets callers count only the
            // error from their own command.
            QCOMPARE(dialogs_.errors.size(), std::size_t{1});
            dialogs_.errors.clear();
        }
    }

    void searchOnAnEmptiedListReportsTheMissingRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("reset") << "reset";
        QTest::newRow("failed open") << "failed open";
    }
    // The search tries to read row 0 of the empty list, so the error names index 0, the caption
    // stays "busy" and SearchStart is not advanced.
    void searchOnAnEmptiedListReportsTheMissingRow()
    {
        QFETCH(QString, how);
        openAaaBbbAbc();
        emptyList(how);
        search("a");
        QCOMPARE(dialogs_.errors.size(), std::size_t{1});
        QCOMPARE(dialogs_.errors[0].text, QString("List index out of bounds (0)"));
        QCOMPARE(form_->Button5->text(), QString("busy"));
        QCOMPARE(form_->core().SearchStart(), std::int64_t{0});
    }

    // A search with nothing to examine changes no indicator; a search that
    // starts at LastLine still reads that row.
    void searchesAtLastLine()
    {
        // No file has been opened yet, so the search has nothing to examine and the indicator
        // keeps "Line = 0".
        search("a");
        QCOMPARE(form_->Button5->text(), QString("not found"));
        QCOMPARE(form_->Label2->text(), QString("Line = 0"));

        openAaaBbbAbc();
        search("b");
        QCOMPARE(form_->Label2->text(), QString("Line = 1"));
        // The row found at 1 leaves SearchStart at 2. Reopening with Edit2 at 80 makes a single
        // row with LastLine 0 but does not move SearchStart back.
        form_->Edit2->setText("80");
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("one row", "hello world")));
        click(form_->Button1);
        QCOMPARE(form_->core().LastLine(), std::int64_t{0});
        search("hello");  // SearchStart 2 is past LastLine 0: nothing to read
        QCOMPARE(form_->Button5->text(), QString("not found"));
        QCOMPARE(form_->Label2->text(), QString("Line = 1"));

        // "new search" sets the start back to 0, so the only row is read and matches.
        click(form_->Button6);
        search("hello");
        QCOMPARE(form_->Button5->text(), QString("found/Search again"));
        QCOMPARE(form_->Label2->text(), QString("Line = 0"));
        QCOMPARE(form_->ListBox1->selectedRow(), 0);
        QVERIFY(dialogs_.errors.empty());
    }

    void newSearchOnAnEmptyListSelectsNothing()
    {
        click(form_->Button6);
        QCOMPARE(form_->Button5->text(), QString("search"));
        QCOMPARE(form_->Label2->text(), QString("Line = 0"));
        // With no rows there is nothing to select, so the selection is -1 rather than 0.
        QCOMPARE(form_->ListBox1->selectedRow(), -1);
    }

    void saveWritesEveryRowWithLineEnds_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("error");
        // Each row, the empty last one included, is written followed by CR LF.
        QTest::newRow("after a scan") << "" << QByteArray("aaa\r\nbbb\r\nabc\r\n\r\n") << "finished" << "";
        QTest::newRow("after reset") << "reset" << QByteArray() << "busy" << "List index out of bounds (0)";
        QTest::newRow("after a failed open") << "failed open" << QByteArray() << "busy"
                                             << "List index out of bounds (0)";
    }
    void saveWritesEveryRowWithLineEnds()
    {
        QFETCH(QString, how);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, caption);
        QFETCH(QString, error);
        openAaaBbbAbc();
        emptyList(how);
        // A new file each time: a failed save leaves an existing file as it was.
        const std::string path = (dir_.path() / ("saved " + std::string(QTest::currentDataTag()))).string();
        dialogs_.saveAnswers.push_back(QString::fromStdString(path));
        click(form_->Button3);
        QCOMPARE(QByteArray::fromStdString(readBytes(path)), bytes);
        QCOMPARE(form_->Button3->text(), caption);
        // When no error was recorded, the empty QString is compared against the row's empty
        // expected error.
        QCOMPARE(dialogs_.errors.empty() ? QString() : dialogs_.errors[0].text, error);
    }

    void saveFailuresShowTheSystemsMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("error");
        // /dev/full opens but fails on write, and the caption is expected to stay at "busy". The
        // other two paths fail at open, and "Save result" is kept.
        QTest::newRow("full device") << "/dev/full" << "busy" << "Disk full.";
        QTest::newRow("missing folder") << "/nonexistent-folder/x.txt" << "Save result" << "File not found.";
        // A place even root may not write to.
        QTest::newRow("read-only place") << "/sys/kernel/notes" << "Save result" << "File access denied.";
    }
    void saveFailuresShowTheSystemsMessage()
    {
        QFETCH(QString, path);
        QFETCH(QString, caption);
        QFETCH(QString, error);
        // The read-only row needs that sysfs file to exist, so it is skipped where there is none.
        if (path.startsWith("/sys/") && ::access("/sys/kernel/notes", F_OK) != 0)
            QSKIP("no sysfs here");
        openAaaBbbAbc();
        dialogs_.saveAnswers.push_back(path);
        click(form_->Button3);
        QCOMPARE(dialogs_.errors.size(), std::size_t{1});
        QCOMPARE(dialogs_.errors[0].text, error);
        QCOMPARE(form_->Button3->text(), caption);
    }

    void cancelledSaveDoesNothing()
    {
        // An empty path stands for a cancelled save dialog.
        dialogs_.saveAnswers.push_back(QString());
        click(form_->Button3);
        QCOMPARE(form_->Button3->text(), QString("Save result"));
        QVERIFY(dialogs_.errors.empty());
    }

    void printOptionsChoosesThePrinterThatPrintScreenUses()
    {
        // Without a default printer, "print screen" fails until "Print options" chooses one. The
        // error is checked and cleared so the final check sees only later errors.
        if (QPrinterInfo::defaultPrinter().isNull()) {
            click(form_->Button7);
            QCOMPARE(dialogs_.errors.size(), std::size_t{1});
            QCOMPARE(dialogs_.errors[0].text, QString("There is no default printer currently selected."));
            dialogs_.errors.clear();
        }
        const QString pdf = QString::fromStdString((dir_.path() / "window.pdf").string());
        // Runs in place of the user's choices in the printer dialog and sends the output to a PDF
        // file.
        dialogs_.printerChoice = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            printer.setPageOrientation(QPageLayout::Landscape);
        };
        // The first Button8 press confirms the dialog and the second cancels it, in that order.
        dialogs_.printerAnswers = {true, false};
        click(form_->Button8);  // confirmed: the PDF file becomes the printer
        click(form_->Button8);  // cancelled: it stays
        click(form_->Button7);
        QVERIFY(dialogs_.errors.empty());
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // A PDF header proves that "print screen" used the printer kept from the confirmed choice.
        QVERIFY(file.read(5).startsWith("%PDF"));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(UiResultsTest)
#include "ui_results_test.moc"
