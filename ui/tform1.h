#pragma once
// The main window: its controls (built from the control table), its menu,
// the state fields the commands share, and the command handlers. Handlers
// live in one file per group: file_commands.cpp (open, save, print),
// view_commands.cpp, search_commands.cpp.

#include "row_store.h"
#include "scan.h"
#include "symbols.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <cstdint>
#include <string>
#include <string_view>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quarrow {
class CurrentPrinter;
}

namespace quarrow::ui {

class Dialogs;
class FontSizeBox;
class RowListModel;
class RowListView;
class ScanWorker;

class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the window in the centre of its screen.
    void showCentred();

    // State shared by the commands.
    std::string SourceFile;      // the file chosen by the last "open file" (8-bit path)
    std::int64_t SearchStart = 0;  // row at which the next search begins
    std::int64_t LastLine = 0;     // index of the last row of the latest scan

    // The rows behind ListBox1. Read them only while no scan runs.
    RowStore& rows() { return rows_; }
    const RowStore& rows() const { return rows_; }
    Dialogs& dialogs() { return dialogs_; }

    // Controls, named as on the form.
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QPushButton* Button5 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button8 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* edit3 = nullptr;
    QLabel* label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    FontSizeBox* SpinEdit1 = nullptr;
    RowListView* ListBox1 = nullptr;
    std::array<QCheckBox*, kSymbolCount> CheckBoxes{};  // CheckBox1 is CheckBoxes[0]

    // True when the byte is one of the 32 symbols and its box is ticked.
    bool SymbolChecked(char byte) const;
    SymbolSet checkedSymbols() const;

    // Sets Label2 to "Line = <index>".
    void setLineIndicator(std::int64_t index);

    // Shows the store's rows in ListBox1 again after they changed.
    void showStoredRows();

    // The shared error path of every handler: no exception leaves a handler.
    void reportError(std::string_view message);

    // True while a scan runs (its progress may be showing).
    bool scanRunning() const { return activeScan_ != nullptr; }

public slots:
    void Button1Click();  // open file
    void Button2Click();  // exit
    void Button3Click();  // Save result
    void Button4Click();  // reset
    void Button5Click();  // search
    void Button6Click();  // new search
    void Button7Click();  // print screen
    void Button8Click();  // Print options
    void ListBox1Click();
    void SpinEdit1Change();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    void buildMenu();
    // Runs a handler and turns any failure into the error box.
    void runCommand(void (TForm1::*handler)());

    // The scan: reads the settings, fills the row store, sets LastLine.
    ScanEnd ListBox1x();
    // Waits for a running scan, showing progress once it takes a while.
    void waitForScan(ScanWorker& worker);

    // Shows a command's caption on `button` at once, even mid-command.
    static void showCaption(QPushButton* button, std::string_view caption);

    Dialogs& dialogs_;
    RowStore rows_;
    std::unique_ptr<CurrentPrinter> printer_;
    RowListModel* rowModel_ = nullptr;
    ScanWorker* activeScan_ = nullptr;
    bool closeAfterScan_ = false;
};

}  // namespace quarrow::ui
