#include "qt_dialogs.h"

#include "print_dialog.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quarrow::ui {
namespace {

std::optional<QString> runFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                     QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    // AnyFile: a name that does not exist is handed to the command, which
    // then reports what the system says about it.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setSizeGripEnabled(true);
    dialog.setDirectory(settings.folder);
    dialog.setNameFilters(settings.filters);
    if (!settings.filters.isEmpty())
        dialog.selectNameFilter(settings.filters.first());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

}  // namespace

std::optional<QString> QtDialogs::openFileName(QWidget* parent, const FileDialogSettings& settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent, const FileDialogSettings& settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptSave);
}

bool QtDialogs::editPrinterSettings(QWidget* parent, QPrinter& printer)
{
    return SystemPrintDialog(parent).choose(printer);
}

void QtDialogs::showError(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Critical, title, text, QMessageBox::Ok, parent);
    box.exec();
}

void QtDialogs::showNote(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.exec();
}

}  // namespace quarrow::ui
