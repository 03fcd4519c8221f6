#pragma once
// The strings mode's own window (View > Strings...): every run of text of a
// file with its offset and encoding, in a table that filters, sorts, copies
// and exports, over the file the main window shows or one opened here. It is
// a window of its own beside the main window, whose client area stays as it
// is. The strings core holds the state and does the work; this view builds
// the widgets, runs the core's long work off the window's thread and turns
// outcomes into words. It reads the main window's core and asks the main
// window to select a row, and touches none of its widgets.
// The window's commands live in strings_commands.cpp.

#include "core/background_run.h"
#include "core/strings_core.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenuBar;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTimer;

namespace quarrow::ui {

class Dialogs;
class FoundWindow;
class StringsEncodingsBox;
class StringsPlaceFilter;
class StringsTableModel;
class StringsTableView;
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
    bool scanRunning() const { return activeRun_ != nullptr; }
    // True while a sort or filter runs; the table shows the last complete
    // result meanwhile.
    bool viewBusy() const { return viewRun_ != nullptr; }

    const core::StringsCore& core() const { return core_; }
    const StringsTableModel& model() const { return *model_; }

    // Controls, for the keyboard user's tab order and for tests.
    QPushButton* openButton = nullptr;
    QLabel* fileLabel = nullptr;
    QLabel* newFileLabel = nullptr;      // the main window shows another file now...
    QPushButton* newFileButton = nullptr;  // ...find the strings of that one
    QSpinBox* minLengthBox = nullptr;
    QCheckBox* singleBox = nullptr;
    QCheckBox* utf16leBox = nullptr;
    QCheckBox* utf16beBox = nullptr;
    QComboBox* characterSetBox = nullptr;  // 0: the main window's ticked symbols, 1: printable
    StringsEncodingsBox* encodingsBox = nullptr;  // UTF-8, UTF-16 and code pages in every script
    QPushButton* runButton = nullptr;
    QLineEdit* filterEdit = nullptr;
    QCheckBox* caseBox = nullptr;
    QCheckBox* regexBox = nullptr;
    QComboBox* scriptBox = nullptr;  // the scripts present; strings_mark_boxes.h
    QComboBox* kindBox = nullptr;    // the kinds found
    QLabel* filterError = nullptr;
    QComboBox* radixBox = nullptr;
    StringsTableView* table = nullptr;
    QLabel* countLabel = nullptr;
    QLabel* busyLabel = nullptr;  // "Sorting..." / "Filtering...", while a view job runs
    QProgressBar* busyBar = nullptr;
    QPushButton* stopButton = nullptr;
    QLabel* statusLabel = nullptr;
    QPushButton* copyButton = nullptr;
    QPushButton* copyWithOffsetsButton = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* foundButton = nullptr;
    // The Found view, once opened.
    FoundWindow* foundWindow() const { return foundWindow_; }
    QMenuBar* menuBar = nullptr;  // File > Open..., Open folder...
    StringsPlaceFilter* placeFilter = nullptr;  // File and State, over several files or a mapped image

public slots:
    // strings_commands.cpp
    void openFile();         // "Open...": choose a file and run on it
    void run();              // "Find strings"
    void stopView();         // "Stop", Escape: the running sort or filter
    void copySelected();     // the selected texts, one a line
    void copyWithOffsets();  // offset, tab, text per selected line
    void exportShown();      // "Export...": the strings shown, as CSV or JSON Lines
    void showInMainWindow(const QModelIndex& index);  // double-click or Enter
    void showFound();        // "Found...": the kinds and values found
    // The strings holding `value`, a find of `kind` (the Found view's choice).
    void showStringsOf(FindKind kind, const std::string& value);
    // strings_files.cpp
    void openFolder();  // File > "Open folder...": every file under it
    // Several files or folders (a drop): the next runs read them all.
    void openFiles(const QStringList& paths);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildControls();
    void buildMenuBar();  // strings_files.cpp
    // The text filter's boxes and the place filter's, as one filter.
    core::StringsFilter currentFilter() const;
    void connectControls();
    // Runs `work` with the progress dialog; returns once it is joined.
    void runWithProgress(core::BackgroundRun& work, const QString& dialogName,
                         const std::function<QString(const core::RunControl::Snapshot&)>& found);
    // runWithProgress() for a command on the strings (copy, export): the
    // window counts as busy meanwhile, and a close asked for then follows.
    void runCommand(core::BackgroundRun& work, const QString& dialogName,
                    const std::function<QString(const core::RunControl::Snapshot&)>& found);

    // The view: the sort the header shows and the filter the boxes hold.
    void requestView();
    void startView();
    void viewFinished(std::uint64_t generation);
    // Stops a running sort or filter and waits for it, before the store changes.
    void abandonView();
    void showView();
    void updateBusy();
    void restoreSortIndicator();

    void updateCount();
    void updateFileLabel();
    void mainWindowFileChanged();
    void setStatus(const QString& text);
    void reportError(std::string_view message);
    // The selection as table row ranges (a whole table is one).
    std::vector<core::StringsCopy::RowRange> selectedRanges() const;
    void copyRows(bool withOffsets);

    TForm1& form_;
    Dialogs& dialogs_;
    core::StringsCore core_;
    StringsTableModel* model_ = nullptr;
    core::BackgroundRun* activeRun_ = nullptr;
    bool closeAfterRun_ = false;

    std::unique_ptr<core::BackgroundRun> viewRun_;
    std::optional<core::StringsView> viewResult_;  // written by viewRun_'s thread
    bool viewSorts_ = false;    // what the running view job does, for its busy words
    bool viewPending_ = false;  // another view was asked for while one ran
    bool viewStopped_ = false;  // the user stopped the running one
    std::uint64_t viewGeneration_ = 0;  // tells a finished job's late word from the current one's
    QTimer* busyTimer_ = nullptr;
    FoundWindow* foundWindow_ = nullptr;
};

}  // namespace quarrow::ui
