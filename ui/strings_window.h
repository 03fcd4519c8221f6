#pragma once
// The strings mode's own window (View > Strings...): every run of text of a
// file with its offset and encoding, in a table that filters, sorts, copies
// and exports, over the file the main window shows or one opened here. It
// is a window of its own beside the main window, whose client area stays
// as it is.

#include "stores/string_store.h"
#include "ui/strings_table_model.h"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;

namespace quarrow::ui {

class Dialogs;
class StringsWorker;
class TForm1;

class StringsWindow final : public QWidget {
    Q_OBJECT
public:
    // A window of its own, owned by the main window.
    explicit StringsWindow(TForm1& form);
    ~StringsWindow() override;

    // The file the next run reads: one opened here, else the main window's.
    QString sourceFile() const;
    // True while a run is going (its progress may be showing).
    bool scanRunning() const { return activeScan_ != nullptr; }

    const StringsTableModel& model() const { return *model_; }

    // Controls, for the keyboard user's tab order and for tests.
    QPushButton* openButton = nullptr;
    QLabel* fileLabel = nullptr;
    QSpinBox* minLengthBox = nullptr;
    QCheckBox* singleBox = nullptr;
    QCheckBox* utf16leBox = nullptr;
    QCheckBox* utf16beBox = nullptr;
    QComboBox* characterSetBox = nullptr;  // 0: the main window's ticked symbols, 1: printable
    QPushButton* runButton = nullptr;
    QLineEdit* filterEdit = nullptr;
    QCheckBox* caseBox = nullptr;
    QCheckBox* regexBox = nullptr;
    QLabel* filterError = nullptr;
    QComboBox* radixBox = nullptr;
    QTableView* table = nullptr;
    QLabel* countLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* copyWithOffsetsButton = nullptr;
    QPushButton* exportButton = nullptr;

public slots:
    void openFile();          // "Open...": choose a file and run on it
    void run();               // "Find strings"
    void copySelected();      // the selected texts, one a line
    void copyWithOffsets();   // offset, tab, text per selected line
    void exportShown();       // "Export...": the strings shown, as CSV or JSON Lines
    void showInMainWindow(const QModelIndex& index);  // double-click or Enter

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildControls();
    void filterChanged();
    void showBusyWhileLarge();
    void applyFilter();
    void updateCount();
    void updateFileLabel();
    void setStatus(const QString& text);
    void waitForScan(StringsWorker& worker, bool inflating);
    void reportError(std::string_view message);
    QStringList selectedLines(bool withOffsets) const;

    TForm1& form_;
    Dialogs& dialogs_;
    StringStore store_;
    StringsTableModel* model_ = nullptr;
    QTimer* filterTimer_ = nullptr;
    std::optional<QString> ownFile_;  // chosen with "Open..." here
    std::string scannedFile_;         // the file the table shows (8-bit path)
    StringsWorker* activeScan_ = nullptr;
    bool closeAfterScan_ = false;
    bool busy_ = false;
};

}  // namespace quarrow::ui
