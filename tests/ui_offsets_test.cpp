// Where each row came from, in the window: the row's tooltip, its accessible
// description, "Copy offset" and "Go to offset...".

#include "ui/row_list_view.h"
#include "support/form_test.h"
#include "ui/tform1.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using quarrow::ui::TForm1;

// Each test opens its own window; openAaaBbbAbc gives four rows starting at offsets 0, 4, 8 and
// 12, the numbers every check below is worked from.
class UiOffsetsTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:
    QAction* action(const char* name) { return form_->findChild<QAction*>(QString::fromLatin1(name)); }
    // Rows aaa (offset 0), bbb (4), abc (8) and the empty last row (12, the
    // bytes examined).
    void openAaaBbbAbc()
    {
        // Width 1 makes each space end a row, so the spaces at bytes 3, 7 and 11 separate the rows
        // and are not kept.
        form_->Edit2->setText("1");
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("rows", "aaa bbb abc ")));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(shownRows(), 4);
    }

private slots:
    void init() { showNewForm(); }
    void cleanup() { form_.reset(); }

    void tooltipAndDescriptionGiveTheOffset()
    {
        openAaaBbbAbc();
        QCOMPARE(form_->ListBox1->rowToolTip(1), QString("offset 0x4 (4)"));
        QCOMPARE(form_->ListBox1->rowToolTip(3), QString("offset 0xC (12)"));
        // Rows run from 0 to 3, so row 4 has no tooltip at all.
        QCOMPARE(form_->ListBox1->rowToolTip(4), QString());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(form_->ListBox1);
        // Child 2 is the third row, abc; its description carries the same offset text as its
        // tooltip.
        QCOMPARE(list->child(2)->text(QAccessible::Name), QString("abc"));
        QCOMPARE(list->child(2)->text(QAccessible::Description), QString("offset 0x8 (8)"));
    }

    void aRowWiderThanTheListShowsItsWholeText()
    {
        const std::string longRow = std::string(20, ' ') + std::string(250, 'w');
        // A width this large keeps all 270 bytes in one row; ticking the first box keeps the 20
        // leading spaces in its text.
        form_->Edit2->setText("100000");
        form_->CheckBoxes[0]->setChecked(true);  // keep spaces
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("long", longRow)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        const QStringList lines = form_->ListBox1->rowToolTip(0).split(u'\n');
        QCOMPARE(lines.size(), 4);  // the offset, then 270 characters in lines of 100
        QCOMPARE(lines[0], QString("offset 0x0 (0)"));
        QCOMPARE(lines.mid(1).join(QString()), QString::fromStdString(longRow));
    }

    void copyOffsetCopiesTheSelectedRowsOffset()
    {
        QGuiApplication::clipboard()->setText("before");
        // With no row selected the clipboard is left as it was.
        action("actionCopyOffset")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        openAaaBbbAbc();
        form_->ListBox1->selectRow(2);
        action("actionCopyOffset")->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("0x8"));
    }

    void goToOffsetSelectsTheRowHoldingIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("row");  // -1: an error box
        QTest::newRow("decimal, a row's start") << "4" << 1;
        // "7" falls inside bbb, which spans bytes 4 to 7, so row 1 is chosen; likewise "$b" is 11,
        // the last byte of abc.
        QTest::newRow("decimal, inside a row") << "7" << 1;
        QTest::newRow("hex with 0x") << "0x8" << 2;
        QTest::newRow("hex with $") << "$b" << 2;
        QTest::newRow("spaces around") << " 0 " << 0;
        // The largest 64-bit value lies past the last offset 12 and lands on the last row; one
        // more no longer fits and is an error.
        QTest::newRow("past the end") << "18446744073709551615" << 3;
        QTest::newRow("past 64 bits") << "18446744073709551616" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("words") << "abc" << -1;
        QTest::newRow("empty") << "" << -1;
        // A place inside a stream: a plain scan's rows are all the file's own.
        QTest::newRow("pair on plain rows") << "4+0x10" << 1;
        QTest::newRow("pair with spaces") << "$8 + 2" << 2;
        QTest::newRow("pair, no inner offset") << "0x4+" << -1;
        QTest::newRow("pair, no stream offset") << "+4" << -1;
        QTest::newRow("pair, words") << "4+x" << -1;
        QTest::newRow("three parts") << "1+2+3" << -1;
    }
    void goToOffsetSelectsTheRowHoldingIt()
    {
        QFETCH(QString, typed);
        QFETCH(int, row);
        openAaaBbbAbc();
        dialogs_.textAnswers.push_back(typed);
        QTest::keySequence(form_.get(), QKeySequence("Ctrl+G"));
        // Ctrl+G must ask exactly one question, whatever is answered.
        QCOMPARE(dialogs_.textQuestions.size(), std::size_t{1});
        if (row < 0) {
            QCOMPARE(dialogs_.errors.size(), std::size_t{1});
            // Every rejected input gives the same integer message, quoting the text as it was
            // typed.
            QCOMPARE(dialogs_.errors[0].text, QString("'%1' is not a valid integer value.").arg(typed));
            QCOMPARE(form_->ListBox1->selectedRow(), -1);
            return;
        }
        QVERIFY(dialogs_.errors.empty());
        QCOMPARE(form_->ListBox1->selectedRow(), row);
        QCOMPARE(form_->Label2->text(), QString("Line = %1").arg(row));
    }

    void goToOffsetCancelledOrOnAnEmptyListChangesNothing()
    {
        dialogs_.textAnswers.push_back("0");
        action("actionGoToOffset")->trigger();
        QCOMPARE(form_->Label2->text(), QString("Line = 0"));
        QCOMPARE(form_->ListBox1->selectedRow(), -1);
        openAaaBbbAbc();
        // An empty answer stands for Cancel: no row is selected and no error box appears.
        dialogs_.textAnswers.push_back(QString());  // Cancel
        action("actionGoToOffset")->trigger();
        QCOMPARE(form_->ListBox1->selectedRow(), -1);
        QVERIFY(dialogs_.errors.empty());
    }
};

QTEST_MAIN(UiOffsetsTest)
#include "ui_offsets_test.moc"
