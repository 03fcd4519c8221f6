// The main window, driven as a user drives it: every control against the
// control table, the About menu, tab order, one typical use, "reset", the
// font-size box and the failures of "open file".

#include "ui/control_table.h"
#include "ui/font_size_box.h"
#include "ui/row_list_view.h"
#include "support/form_test.h"
#include "ui/tform1.h"

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>

using quarrow::ui::ControlKind;
using quarrow::ui::ControlEntry;
using quarrow::ui::FontRole;
using quarrow::ui::kControls;
using quarrow::ui::TForm1;

namespace {

// Returns the text a user sees on the widget. QAbstractButton covers push buttons and check boxes
// alike. Any other widget kind gives an empty string, so its table caption must be empty too.
QString captionOf(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* s = qobject_cast<QSpinBox*>(w))
        return s->text();
    return {};
}

// Words with spaces and full stops, long enough for a dozen rows.
std::string wordsFixture()
{
    // Builds "word0. ", "word1. " and so on up to word119, each followed by two further bytes, so
    // the words are split only by spaces and full stops.
    std::string text;
    for (int i = 0; i < 120; ++i)
        text += "word" + std::to_string(i) + ". \x01\xff";
    return text;
}

}  // namespace

class UiFormTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:

    // Looks the name up among all descendants of the central widget, not only its direct children.
    // It returns nullptr when no widget has that object name, which the callers turn into a test
    // failure.
    QWidget* control(std::string_view name)
    {
        return form_->centralWidget()->findChild<QWidget*>(QString::fromUtf8(name.data(), qsizetype(name.size())));
    }
    void openFile(const std::string& path)
    {
        // Queues the path as the next answer for the open dialog that the click raises. The answer
        // must be queued before the click, or the dialog has nothing to return.
        dialogs_.openAnswers.push_back(QString::fromStdString(path));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
    }

private slots:
    // Each test function gets a freshly shown form, and cleanup destroys it, so no selection, font
    // size or scan result leaks into the next test.
    void init() { showNewForm(); }
    void cleanup() { form_.reset(); }

    void controlMatchesTable_data()
    {
        QTest::addColumn<int>("row");
        // Adds one data row per control-table entry, named after the control so a failure names
        // the widget. Only the index is passed, and the test reads the entry itself.
        for (int i = 0; i < int(kControls.size()); ++i)
            QTest::newRow(kControls[i].name.data()) << i;
    }
    void controlMatchesTable()
    {
        QFETCH(int, row);
        const ControlEntry& entry = kControls[row];
        QWidget* w = control(entry.name);
        QVERIFY(w);
        // Positions are exact: the control must sit at the table's left/top with the table's width
        // and height, not merely fit inside them.
        QCOMPARE(w->geometry(), QRect(entry.left, entry.top, entry.width, entry.height));
        QCOMPARE(captionOf(w), QString::fromUtf8(entry.caption.data(), qsizetype(entry.caption.size())));
        QVERIFY(w->isEnabled());
        const QFont font = w->font();
        switch (entry.font) {
        case FontRole::Window:
            QCOMPARE(font.family(), QString("Liberation Sans"));
            QCOMPARE(font.pixelSize(), 13);
            break;
        case FontRole::Arial19:
        case FontRole::Arial13:
            QCOMPARE(font.family(), QString("Liberation Sans"));
            // Both Arial roles map to the same installed sans family and differ only in pixel
            // size, 19 or 13.
            QCOMPARE(font.pixelSize(), entry.font == FontRole::Arial19 ? 19 : 13);
            break;
        case FontRole::List:
            QCOMPARE(font.family(), QString("Liberation Serif"));
            // The list font is checked by point size, not pixel size. The font-size box below also
            // works in points.
            QCOMPARE(font.pointSize(), 8);
            break;
        }
        // The font really is installed, and the caption fits its control.
        QCOMPARE(QFontInfo(font).family(), font.family());
        if (entry.kind == ControlKind::Label || entry.kind == ControlKind::Button) {
            const int textWidth = QFontMetrics(font).horizontalAdvance(captionOf(w));
            // Buttons keep 8 px for their frame. For example, an 89 px wide button accepts a
            // caption of at most 81 px, while a label may use its full width.
            QVERIFY2(textWidth <= entry.width - (entry.kind == ControlKind::Button ? 8 : 0),
                     qPrintable(QString("caption %1 px wide").arg(textWidth)));
        }
        if (entry.kind == ControlKind::CheckBox) {
            auto* box = static_cast<QCheckBox*>(w);
            QVERIFY(!box->isChecked());
            // Only check boxes in the window font must fit their box at their size hint. Other
            // check boxes are checked only for starting unchecked.
            if (entry.font == FontRole::Window)
                QVERIFY(box->sizeHint().width() <= entry.width);
        }
    }

    void windowAndClientArea()
    {
        QCOMPARE(form_->windowTitle(), QString("Quarrow in Non Text files (EXE DOC DLL PPT ....)"));
        QCOMPARE(form_->centralWidget()->size(), QSize(951, 561));
        // The window can be minimised but not maximised.
        QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form_->core().SourceFile(), std::string());
        QCOMPARE(form_->core().LastLine(), 0);
        QCOMPARE(form_->core().SearchStart(), std::int64_t{0});
        QCOMPARE(shownRows(), 0);
        // The font-size box starts at its minimum, 8, with 16 as its maximum. The fontSizeBox
        // tests rely on these limits for clamping.
        QCOMPARE(form_->SpinEdit1->value(), 8);
        QCOMPARE(form_->SpinEdit1->minimum(), 8);
        QCOMPARE(form_->SpinEdit1->maximum(), 16);
        // Resizing the window leaves every control where it was.
        form_->resize(600, 400);
        QCOMPARE(form_->Button8->geometry(), QRect(432, 376, 89, 33));
    }

    void aboutMenu()
    {
        // About stays the last menu, opened with Alt+A.
        const QList<QAction*> top = form_->menuBar()->actions();
        // Only the last top-level menu is checked, so other menus may be added before it.
        QCOMPARE(top.last()->text(), QString("&About"));
        const QList<QAction*> entries = top.last()->menu()->actions();
        // Every entry is compared with the table in order. Indexing entry 11 below also requires
        // at least twelve entries.
        QCOMPARE(entries.size(), int(quarrow::ui::kAboutEntries.size()));
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(entries[i]->text(), QString::fromUtf8(quarrow::ui::kAboutEntries[i].data()));
        QCOMPARE(entries[0]->text(),
                 QString("This program seeks text in non text files such as exe , com , doc , pic files etc."));
        QCOMPARE(entries[11]->text(), QString("enjoy"));
        QVERIFY(entries[5]->text().startsWith("homepage1: "));
        QVERIFY(entries[6]->text().startsWith("homepage2: "));
    }

    void tabOrderAndInitialFocus()
    {
        // Focus is only reported once the window is active. Without this wait, focusWidget could
        // be null and every comparison would fail.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->ListBox1));
        // Controls with a negative tabPosition are left out of the chain. The rest are ordered by
        // ascending position.
        std::vector<const ControlEntry*> order;
        for (const ControlEntry& entry : kControls)
            if (entry.tabPosition >= 0)
                order.push_back(&entry);
        std::sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->tabPosition < b->tabPosition; });
        // Starts at 1 because the first position is taken as already focused. Each Tab press must
        // then move focus to the next entry in the chain.
        for (std::size_t i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            // A spin box takes the focus through its inner line edit.
            if (focused && focused->parentWidget() == control("SpinEdit1"))
                focused = focused->parentWidget();
            // A null focus widget compares as an empty name, so the test reports a mismatch
            // instead of crashing.
            QCOMPARE(focused ? focused->objectName() : QString(), QString(order[i]->name.data()));
        }
    }

    void typicalUse()
    {
        const std::string path = dir_.write("words.bin", wordsFixture());
        form_->CheckBoxes[0]->setChecked(true);  // space
        form_->CheckBoxes[1]->setChecked(true);  // full stop
        openFile(path);
        // Exactly one dialog is raised. It offers 8 filters, "all files (*)" first and the Word
        // filter (with two spaces) third, and starts in the home folder.
        QCOMPARE(dialogs_.openRequests.size(), std::size_t(1));
        QCOMPARE(dialogs_.openRequests[0].filters.size(), 8);
        QCOMPARE(dialogs_.openRequests[0].filters[0], QString("all files (*)"));
        QCOMPARE(dialogs_.openRequests[0].filters[2], QString("word files  (*.doc)"));
        QCOMPARE(dialogs_.openRequests[0].folder, QDir::homePath());
        QVERIFY(dialogs_.errors.empty());
        QCOMPARE(form_->core().SourceFile(), path);
        // The open button's caption reports the scan's outcome: "finished" here, "busy" after a
        // failure and "cancelled" when the user stops the scan.
        QCOMPARE(form_->Button1->text(), QString("finished"));
        QVERIFY(shownRows() > 8);
        // LastLine is the zero-based index of the last row, one less than the row count.
        QCOMPARE(form_->core().LastLine(), shownRows() - 1);
        QVERIFY(shownRow(0).startsWith("word0. word1. word2."));
        // Rows break at the chosen separators, so a row is longer than 80 but at most 101
        // characters.
        QVERIFY(shownRow(0).size() > 80 && shownRow(0).size() <= 101);

        // Lets pending layout events run before row geometry is read.
        QTest::qWait(1);
        const QRect eighth = form_->ListBox1->visualRect(form_->ListBox1->model()->index(7, 0));
        QCOMPARE(eighth.height(), 14);
        QTest::mouseClick(form_->ListBox1->viewport(), Qt::LeftButton, {}, eighth.center());
        // Line numbers are zero-based: the click lands on the eighth row (index 7), so the label
        // reads 7.
        QCOMPARE(form_->Label2->text(), QString("Line = 7"));
        QTest::keyClick(form_->ListBox1, Qt::Key_Down);
        QCOMPARE(form_->Label2->text(), QString("Line = 8"));
        // Selecting from the program does not report a click.
        form_->ListBox1->selectRow(2);
        // The label still shows 8 because only user input updates it.
        QCOMPARE(form_->Label2->text(), QString("Line = 8"));

        // The rows are readable through accessibility.
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form_->ListBox1);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), shownRows());
        QAccessibleInterface* eighthItem = list->child(7);
        QCOMPARE(eighthItem->role(), QAccessible::ListItem);
        QCOMPARE(eighthItem->text(QAccessible::Name), shownRow(7));
        QCOMPARE(list->indexOfChild(eighthItem), 7);

        // Selecting the last row from the program brings it into view.
        const int last = shownRows() - 1;
        form_->ListBox1->selectRow(last);
        QVERIFY(!form_->ListBox1->visualRect(form_->ListBox1->model()->index(last, 0)).isEmpty());
        QCOMPARE(form_->ListBox1->selectedRow(), last);
        QCOMPARE(form_->Label2->text(), QString("Line = 8"));
    }

    void cancelledOpenChangesNothing()
    {
        // An empty answer stands for the user cancelling the dialog. The caption stays the
        // starting lowercase "open file", no file is recorded and no error box is shown.
        dialogs_.openAnswers.push_back(QString());
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(form_->Button1->text(), QString("open file"));
        QCOMPARE(form_->core().SourceFile(), std::string());
        QVERIFY(dialogs_.errors.empty());
    }

    void resetEmptiesListOnly()
    {
        // 500 identical bytes fill more than one row, so LastLine must end above 0 for the check
        // below to mean anything.
        openFile(dir_.write("abc.bin", std::string(500, 'a')));
        form_->Edit1->setText("needle");
        const auto lastLine = form_->core().LastLine();
        QVERIFY(lastLine > 0);
        // Reset restores the button captions (now "Open File") and empties the list and the line
        // label. It returns SearchStart to 0 but keeps LastLine and the search text.
        QTest::mouseClick(form_->Button4, Qt::LeftButton);
        QCOMPARE(form_->Button1->text(), QString("Open File"));
        QCOMPARE(form_->Button3->text(), QString("Save Result"));
        QCOMPARE(form_->Label2->text(), QString("Line = 0"));
        QCOMPARE(shownRows(), 0);
        QCOMPARE(form_->core().LastLine(), lastLine);
        QCOMPARE(form_->core().SearchStart(), std::int64_t{0});
        QCOMPARE(form_->Edit1->text(), QString("needle"));
        QCOMPARE(form_->Button5->text(), QString("search"));
    }

    // Keys typed into the font-size box after selecting its text, the list's
    // font size after each key, and the size once the box loses the focus.
    void fontSizeBox_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<int>("afterFocusOut");
        // Traced cases: for "20", the list grows to 2 then 20, and leaving the box clamps it to
        // 16. For "99", it goes to 9 then 99, and is also clamped to 16.
        QTest::newRow("12") << "12" << QList<int>{1, 12} << 12;
        QTest::newRow("20 then clamped") << "20" << QList<int>{2, 20} << 16;
        // A lone minus sign leaves the list at 8. In "a9" the letter is refused, so only the 9
        // takes effect.
        QTest::newRow("lone sign") << "-" << QList<int>{8} << 8;
        QTest::newRow("letter refused") << "a9" << QList<int>{8, 9} << 9;
        QTest::newRow("9 then 99") << "99" << QList<int>{9, 99} << 16;
    }
    void fontSizeBox()
    {
        QFETCH(QString, keys);
        QFETCH(QList<int>, sizes);
        QFETCH(int, afterFocusOut);
        // The focus checks below need an active window.
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
        openFile(dir_.write("rows.bin", std::string(400, 'x')));
        auto* box = form_->SpinEdit1;
        box->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(box));
        // Selecting all the text first makes the first key replace the "8" instead of appending to
        // it.
        box->selectAll();
        for (int i = 0; i < keys.size(); ++i) {
            QTest::keyClick(box, keys[i].toLatin1());
            QCOMPARE(form_->ListBox1->font().pointSize(), std::max(1, sizes[i]));
        }
        form_->Edit1->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form_->Edit1));
        QCOMPARE(box->text(), QString::number(afterFocusOut));
        QCOMPARE(form_->ListBox1->font().pointSize(), afterFocusOut);
        QCOMPARE(box->value(), afterFocusOut);
        // Row height stays 14 px whatever point size the list ends with.
        QCOMPARE(form_->ListBox1->visualRect(form_->ListBox1->model()->index(1, 0)).height(), 14);
    }

    void fontSizeBoxEmptyAndButtons()
    {
        auto* box = form_->SpinEdit1;
        // Setting the value from code resizes the list at once. Stepping past either end of the
        // range leaves the value unchanged.
        box->setValue(16);
        QCOMPARE(form_->ListBox1->font().pointSize(), 16);
        box->stepUp();
        QCOMPARE(box->value(), 16);
        box->selectAll();
        // Emptying the box puts the list back to the minimum size, 8, while the box itself stays
        // empty.
        QTest::keyClick(box, Qt::Key_Backspace);
        QCOMPARE(box->text(), QString());
        QCOMPARE(form_->ListBox1->font().pointSize(), 8);
        box->setValue(8);
        box->stepDown();
        QCOMPARE(box->value(), 8);
    }

    // A failing "open file": the exact box text and the state left behind.
    void openFailures_data()
    {
        QTest::addColumn<QString>("maxLines");
        QTest::addColumn<QString>("lineWidth");
        QTest::addColumn<QString>("file");  // "missing", "folder" or "big"
        QTest::addColumn<int>("rowLimit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("rowsAfter");      // -1: the rows from before
        QTest::addColumn<int>("lastLineAfter");  // -2: LastLine from before
        // Line width and maximum lines must both be exact integers. A trailing space in "5 " is
        // refused just like letters.
        QTest::newRow("width abc") << "30000" << "abc" << "big" << 0 << "'abc' is not a valid integer value." << -1 << -2;
        QTest::newRow("max lines with trailing space") << "5 " << "80" << "big" << 0
                                                      << "'5 ' is not a valid integer value." << -1 << -2;
        // A missing file or a folder empties the list, while LastLine keeps its earlier value.
        QTest::newRow("file not found") << "30000" << "80" << "missing" << 0 << "File not found." << 0 << -2;
        QTest::newRow("folder refused at open") << "30000" << "80" << "folder" << 0 << "File access denied." << 0
                                                << -2;
        // With room for only 3 rows, the scan stops at the fourth: 3 rows remain and LastLine is
        // 2.
        QTest::newRow("list full") << "30000" << "80" << "big" << 3 << "Unable to insert a line." << 3 << 2;
    }
    void openFailures()
    {
        QFETCH(QString, maxLines);
        QFETCH(QString, lineWidth);
        QFETCH(QString, file);
        QFETCH(int, rowLimit);
        QFETCH(QString, message);
        QFETCH(int, rowsAfter);
        QFETCH(int, lastLineAfter);

        const std::string big = dir_.write("big.bin", std::string(3000, 'q'));
        openFile(big);
        const int rowsBefore = shownRows();
        const auto lastLineBefore = form_->core().LastLine();
        QCOMPARE(rowsBefore, 30);

        form_->edit3->setText(maxLines);
        form_->Edit2->setText(lineWidth);
        // A limit is set only for the "list full" case; 0 means keep the default limit.
        if (rowLimit > 0)
            form_->core().rowStore().setRowLimit(rowLimit);
        const std::string path = file == "missing" ? (dir_.path() / "nothing-here").string()
                                 : file == "folder" ? dir_.path().string()
                                                    : big;
        openFile(path);

        QCOMPARE(dialogs_.errors.size(), std::size_t(1));
        QCOMPARE(dialogs_.errors[0].text, message);
        // The error box is titled with the executable's base name.
        QCOMPARE(dialogs_.errors[0].title, QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());
        QCOMPARE(form_->Button1->text(), QString("busy"));
        // Even after a failure the caption stays "busy", and the new path is recorded as the
        // source file.
        QCOMPARE(form_->core().SourceFile(), path);
        QCOMPARE(shownRows(), rowsAfter < 0 ? rowsBefore : rowsAfter);
        QCOMPARE(form_->core().LastLine(), lastLineAfter == -2 ? lastLineBefore : lastLineAfter);
        // The window goes on: the next good scan works and says so.
        form_->core().rowStore().setRowLimit(quarrow::RowStore::kDefaultRowLimit);
        form_->edit3->setText("30000");
        form_->Edit2->setText("80");
        openFile(big);
        QCOMPARE(form_->Button1->text(), QString("finished"));
        QCOMPARE(shownRows(), rowsBefore);
    }

    void exitClosesTheWindow()
    {
        // Button2 hides the form instead of ending the test run. main allows this because closing
        // a window does not quit the application.
        QTest::mouseClick(form_->Button2, Qt::LeftButton);
        QVERIFY(!form_->isVisible());
    }
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // Keeps closing a form, as Button2 does, from making the application quit while later tests
    // still need the event loop.
    QApplication::setQuitOnLastWindowClosed(false);
    UiFormTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ui_form_test.moc"
