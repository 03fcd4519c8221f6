#pragma once
// What every window test starts from: a fresh TForm1 shown on the offscreen
// screen, its dialogs answered by a scripted fake, and a temporary folder.

#include "support/fake_dialogs.h"
#include "ui/row_list_view.h"
#include "support/temp_file.h"
#include "ui/tform1.h"

#include <QAbstractItemModel>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace quarrow::testing {

class FormTest : public QObject {
protected:
    FakeDialogs dialogs_;
    std::unique_ptr<ui::TForm1> form_;
    TempDir dir_;

    // For a test class's init(): a new window with fresh dialog answers.
    void showNewForm()
    {
        keepSettingsInTemp();
        dialogs_ = FakeDialogs();
        form_ = std::make_unique<ui::TForm1>(dialogs_);
        form_->showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    // The recent files and menu choices go to a folder of the test's own,
    // never to the user's settings.
    static void keepSettingsInTemp()
    {
        static const TempDir settings;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settings.path().string()));
    }
    int shownRows() const { return form_->ListBox1->model()->rowCount(); }
    QString shownRow(int i) const { return form_->ListBox1->model()->index(i, 0).data().toString(); }
};

}  // namespace quarrow::testing
