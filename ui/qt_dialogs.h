/*
 * Declares QtDialogs, which implements the Dialogs interface with modal Qt widgets: file and
 * folder choosers, the print dialog, a text prompt and message boxes. Callers reach it through
 * Dialogs.
 */
#pragma once
// The real dialogs the program shows.

#include "ui/dialogs.h"

namespace quarrow::ui {

// Final; each chooser answers with std::optional, empty when the user cancels.
class QtDialogs final : public Dialogs {
public:
    std::optional<QString> openFileName(QWidget* parent, const FileDialogSettings& settings) override;
    std::optional<QString> folderName(QWidget* parent, const QString& start) override;
    std::optional<QString> saveFileName(QWidget* parent, const FileDialogSettings& settings) override;
    std::optional<SaveChoice> saveFileAndFilter(QWidget* parent, const FileDialogSettings& settings) override;
    bool editPrinterSettings(QWidget* parent, QPrinter& printer) override;
    std::optional<QString> askText(QWidget* parent, const QString& title, const QString& label) override;
    void showError(QWidget* parent, const QString& title, const QString& text) override;
    void showNote(QWidget* parent, const QString& title, const QString& text) override;
};

}  // namespace quarrow::ui
