// View > "Look inside compressed data", driven on the real window: off by
// default, remembered, and read by the next scan.

#include "support/compressed_fixtures.h"
#include "support/form_test.h"
#include "tform1.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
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
    void openDocx()
    {
        form_->CheckBoxes[0]->setChecked(true);  // the space
        const std::string docx = quarrow::testing::docxLike({sentence_.toStdString()});
        dialogs_.openAnswers.push_back(QString::fromStdString(dir_.write("letter.docx", docx)));
        QTest::mouseClick(form_->Button1, Qt::LeftButton);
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
};

QTEST_MAIN(UiInflateTest)
#include "ui_inflate_test.moc"
