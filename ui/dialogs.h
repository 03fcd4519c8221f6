#pragma once
// The window's dialogs and its error box, behind one small interface: the
// program fills it with the real Qt dialogs (QtDialogs), tests with a
// scripted fake.

#include <QString>
#include <QStringList>

#include <optional>

class QPrinter;
class QWidget;

namespace quarrow::ui {

struct FileDialogSettings {
    QStringList filters;  // "description (patterns)", the first one selected
    QString folder;       // where the dialog starts
};

// A path chosen in a save dialog and the filter selected with it.
struct SaveChoice {
    QString path;
    int filter = 0;  // index into FileDialogSettings::filters
};

class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The chosen path, or nullopt when the user cancels. The open dialog
    // accepts a name that does not exist.
    virtual std::optional<QString> openFileName(QWidget* parent, const FileDialogSettings& settings) = 0;

    // A folder chosen to read every file under (the strings window's "Open
    // folder..."), or nullopt when the user cancels.
    virtual std::optional<QString> folderName(QWidget* parent, const QString& start) = 0;

    // The chosen path, or nullopt when the user cancels. No question before
    // an existing file is replaced; no extension is added.
    virtual std::optional<QString> saveFileName(QWidget* parent, const FileDialogSettings& settings) = 0;

    // As saveFileName, and which of the filters was selected: the strings
    // window's export takes its format from it, and adds that filter's
    // extension to a name typed without one.
    virtual std::optional<SaveChoice> saveFileAndFilter(QWidget* parent, const FileDialogSettings& settings) = 0;

    // Lets the user choose the printer and its settings; true when confirmed,
    // and only then may `printer` have changed.
    virtual bool editPrinterSettings(QWidget* parent, QPrinter& printer) = 0;

    // One line of text asked for in a small dialog ("Go to offset..."); the
    // text, or nullopt when the user cancels.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label) = 0;

    // The modal error box: error icon, one OK button.
    virtual void showError(QWidget* parent, const QString& title, const QString& text) = 0;

    // A note after a command that still succeeded: information icon, one OK
    // button. Scripted stand-ins that need no notes may leave it be.
    virtual void showNote(QWidget* /*parent*/, const QString& /*title*/, const QString& /*text*/) {}
};

}  // namespace quarrow::ui
