// View > "Look inside compressed data", driven on the real window: off by
// default, remembered, read by the next scan and named by its progress
// dialog; rows from inflated bytes sit at their stream's offset.

#include "ui/row_list_view.h"
#include "stores/string_store.h"
#include "ui/strings_table_model.h"
#include "ui/strings_window.h"
#include "support/compressed_fixtures.h"
#include "support/form_test.h"
#include "support/open_fifo.h"
#include "ui/tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QProgressDialog>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using quarrow::ui::TForm1;

class UiInflateTest : public quarrow::testing::FormTest {
    Q_OBJECT

private:
    quarrow::testing::TempDir settingsDir_;
    const QString sentence_ = "Words kept inside a deflated member";

    QAction* entry() { return form_->findChild<QAction*>("actionInflate"); }
    QString allRows() const
    {
        QString text;
        for (int i = 0; i < shownRows(); ++i)
            text += shownRow(i);
        return text;
    }
    // Returns the archive opened.
    std::string openDocx(int sentences = 1)
    {
        form_->CheckBoxes[0]->setChecked(true);  // the space
        const std::string docx =
            quarrow::testing::docxLike(std::vector<std::string>(std::size_t(sentences), sentence_.toStdString()));
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("letter.docx", docx)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        return docx;
    }

private slots:
    void initTestCase()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settingsDir_.path().string()));
    }
    void init()
    {
        QSettings().clear();
        showNewForm();
    }
    void cleanup() { form_.reset(); }

    void theEntrySitsInViewUncheckedAndIsRemembered()
    {
        QAction* action = entry();
        QVERIFY(action);
        QVERIFY(action->isCheckable());
        QVERIFY(!action->isChecked());
        QCOMPARE(action->text(), QString("Look &inside compressed data"));
        auto* view = form_->findChild<QMenu*>("MenuView");
        QVERIFY(view->actions().contains(action));

        action->trigger();
        QCOMPARE(QSettings().value("inflate").toBool(), true);
        showNewForm();
        QVERIFY(entry()->isChecked());
        entry()->trigger();
        showNewForm();
        QVERIFY(!entry()->isChecked());
    }

    void theNextScanLooksInsideOnlyWhenChecked()
    {
        openDocx();
        QVERIFY(!allRows().contains(sentence_));
        const QString plain = allRows();

        entry()->trigger();
        openDocx();
        QVERIFY(allRows().contains(sentence_));
        QVERIFY(dialogs_.notes.empty());
        QVERIFY(dialogs_.errors.empty());

        entry()->trigger();
        openDocx();
        QCOMPARE(allRows(), plain);
    }

    void copyOffsetOfAnInflatedRowGivesItsStreamsOffset()
    {
        entry()->trigger();
        const std::string docx = openDocx(12);
        // The member's deflated data follow its local header and name.
        const std::string name = "word/document.xml";
        const std::size_t dataAt = docx.find(name) + name.size();
        // The second row holding the text begins inside the stream.
        int row = -1;
        for (int i = 0, seen = 0; i < shownRows() && row < 0; ++i) {
            if (shownRow(i).contains("kept inside") && ++seen == 2)
                row = i;
        }
        QVERIFY(row > 0);
        form_->ListBox1->selectRow(row);
        form_->findChild<QAction*>("actionCopyOffset")->trigger();
        const QString offset = QGuiApplication::clipboard()->text();
        QCOMPARE(offset, QStringLiteral("0x") + QString::number(dataAt, 16).toUpper());

        // Going back to that offset lands on the stream's first row, not on
        // the row copied from nor on the stream's last.
        int first = row;
        while (first > 0 && form_->core().rows().offset(first - 1) == dataAt)
            --first;
        QVERIFY(first < row);
        form_->ListBox1->selectRow(0);
        dialogs_.textAnswers.push_back(offset);
        form_->findChild<QAction*>("actionGoToOffset")->trigger();
        QCOMPARE(form_->ListBox1->selectedRow(), first);
    }

    // The strings window reads the same bytes as the list: with the entry
    // ticked it finds the sentence, at the offset of the stream it is in.
    void theStringsWindowLooksInsideWhenChecked_data()
    {
        QTest::addColumn<bool>("inflating");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void theStringsWindowLooksInsideWhenChecked()
    {
        QFETCH(bool, inflating);
        if (inflating)
            entry()->trigger();
        const std::string docx = openDocx();
        const std::string name = "word/document.xml";
        const std::size_t dataAt = docx.find(name) + name.size();
        QTest::keyClick(form_->windowHandle(), Qt::Key_T, Qt::ControlModifier);
        auto* strings = form_->findChild<quarrow::ui::StringsWindow*>("StringsWindow");
        QVERIFY(strings);
        QTest::mouseClick(strings->runButton, Qt::LeftButton);
        const quarrow::StringStore* store = &strings->core().store();
        QVERIFY(store);
        std::optional<std::uint64_t> offset;
        for (std::size_t i = 0; i < store->count() && !offset; ++i) {
            if (store->text(i).find(sentence_.toStdString()) != std::string_view::npos)
                offset = store->offset(i);
        }
        QCOMPARE(offset.has_value(), inflating);
        if (inflating)
            QCOMPARE(*offset, std::uint64_t{dataAt});
    }

    void theProgressDialogSaysWhenItLooksInside_data()
    {
        QTest::addColumn<bool>("inflating");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }
    void theProgressDialogSaysWhenItLooksInside()
    {
        QFETCH(bool, inflating);
        if (inflating)
            entry()->trigger();
        // A pipe that never ends keeps the scan, and its dialog, running.
        quarrow::testing::OpenFifo fifo((dir_.path() / "slow").string(),
                                        "text before " + quarrow::testing::gzipMember(sentence_.toStdString()));
        QVERIFY(fifo.ok());
        QString label;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* progress = form_->findChild<QProgressDialog*>("ScanProgress");
            if (!label.isEmpty() || !progress || !progress->isVisible() || progress->labelText().isEmpty())
                return;
            label = progress->labelText();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        poll.start(20);
        dialogs_.openAnswers.push_back(QString::fromStdString(fifo.path()));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
        QCOMPARE(form_->Button1->text(), QString("cancelled"));
        QVERIFY2(label.contains("bytes read"), qPrintable(label));
        QCOMPARE(label.contains("Looking inside compressed data"), inflating);
    }
};

QTEST_MAIN(UiInflateTest)
#include "ui_inflate_test.moc"
