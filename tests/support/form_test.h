#pragma once
// What every window test starts from: a fresh TForm1 shown on the offscreen
// screen, its dialogs answered by a scripted fake, and a temporary folder.

#include "fake_dialogs.h"
#include "row_list_view.h"
#include "temp_file.h"
#include "tform1.h"

#include <QAbstractItemModel>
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
        dialogs_ = FakeDialogs();
        form_ = std::make_unique<ui::TForm1>(dialogs_);
        form_->showCentred();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }
    int shownRows() const { return form_->ListBox1->model()->rowCount(); }
    QString shownRow(int i) const { return form_->ListBox1->model()->index(i, 0).data().toString(); }
};

}  // namespace quarrow::testing
