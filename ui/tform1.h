#pragma once
// The main window: its controls (built from the control table), its menu
// (built from the menu table in main_menu.cpp), and the command handlers,
// which read the controls, call the window's core and show its outcomes as
// captions, the line indicator and the selection. Handlers live in one file
// per menu: file_commands.cpp, edit_commands.cpp, view_commands.cpp; the
// strings window's own in strings_commands.cpp.

#include "decode/decoding_source.h"
#include "rows/scan.h"
#include "base/symbols.h"
#include "core/window_core.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>

class QAction;
class QCheckBox;
class QMenu;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quarrow {
class CurrentPrinter;
}

namespace quarrow::core {
class BackgroundRun;
}

namespace quarrow::ui {

class Dialogs;
class FontSizeBox;
class RowListModel;
class RowListView;
class StringsWindow;

class TForm1 final : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(Dialogs& dialogs, QWidget* parent = nullptr);
    ~TForm1() override;

    // Shows the window in the centre of its screen.
    void showCentred();

    // The state the commands share: rows, SourceFile, SearchStart, LastLine.
    // Read it only while no scan runs.
    core::WindowCore& core() { return core_; }
    const core::WindowCore& core() const { return core_; }
    Dialogs& dialogs() { return dialogs_; }

    // "open file" after its dialog: makes `path` the file shown and scans it
    // with the window's settings. Errors go to the error box.
    void openGivenFile(const QString& path);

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

    // The symbols whose boxes are ticked, read once per scan.
    SymbolSet checkedSymbols() const;

    // How to look inside compressed data, when View > "Look inside
    // compressed data" is ticked; read once per scan, by both windows.
    std::optional<DecodeSettings> lookInsideSettings() const;

    // View > "Map disk images to files" is ticked; read once per scan, by
    // both windows.
    bool mapsFiles() const;

    // Sets Label2 to "Line = <index>".
    void setLineIndicator(std::int64_t index);

    // Selects row `row` of the list and shows its index, as a click on it
    // does (for "Go to offset..." and the strings window's jump).
    void showRow(std::int64_t row);

    // Shows the store's rows in ListBox1 again after they changed.
    void showStoredRows();

    // The shared error path of every handler: no exception leaves a handler.
    void reportError(std::string_view message);

    // True while a scan runs (its progress may be showing).
    bool scanRunning() const { return activeScan_ != nullptr; }

signals:
    // The file shown changed: "open file" by any road set another one.
    void fileShownChanged();

public slots:
    // file_commands.cpp
    void Button1Click();  // open file
    void Button2Click();  // exit
    void Button3Click();  // Save result
    void Button7Click();  // print screen
    void Button8Click();  // Print options
    void scanAgain();     // the file shown, once more, with today's settings
    // edit_commands.cpp
    void Button5Click();     // search
    void Button6Click();     // new search
    void copySelectedRow();  // the selected row's text to the clipboard
    void copyAllRows();      // rows 0 to LastLine, one a line
    void copyOffset();       // the selected row's offset, as 0x1F40
    void goToOffset();       // asks for an offset, selects the row holding it
    void focusSearchBox();
    // view_commands.cpp
    void Button4Click();  // reset
    void ListBox1Click();
    void SpinEdit1Change();
    void biggerFont();  // the font-size box's steps, 8 to 16
    void smallerFont();
    void normalFont();
    void showStringsWindow();  // View > Strings...

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void buildControls();
    void buildMenu();
    void updateScanAgain();
    void fillRecentMenu();
    // Runs a handler and turns any failure into the error box.
    void runCommand(void (TForm1::*handler)());
    void runCommand(const std::function<void()>& command);

    // Steps 2 to 5 of "open file": SourceFile, "busy", the scan, its caption.
    void openFile(const QString& path);
    // The scan: reads the settings, then has the core fill its rows.
    ScanEnd ListBox1x();
    // Waits for a running scan, showing progress once it takes a while.
    void waitForScan(core::BackgroundRun& worker);

    // Shows a command's caption on `button` at once, even mid-command.
    static void showCaption(QPushButton* button, std::string_view caption);

    Dialogs& dialogs_;
    core::WindowCore core_;
    std::unique_ptr<CurrentPrinter> printer_;
    RowListModel* rowModel_ = nullptr;
    core::BackgroundRun* activeScan_ = nullptr;
    bool closeAfterScan_ = false;
    QAction* scanAgainAction_ = nullptr;
    QAction* inflateAction_ = nullptr;  // View > Look inside compressed data
    QAction* mapFilesAction_ = nullptr;  // View > Map disk images to files
    QMenu* recentMenu_ = nullptr;
    StringsWindow* stringsWindow_ = nullptr;  // made when first asked for; a child, so deleted with the window
};

}  // namespace quarrow::ui
