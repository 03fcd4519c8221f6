/*
 * Implements the Dialogs interface with modal Qt dialogs: file, folder and save choosers built by
 * makeFileDialog, the system print dialog, a one-line text prompt and message boxes. Every chooser
 * runs exec() and turns a cancel or an empty selection into std::nullopt. Callers therefore test
 * the optional rather than an empty path.
 */
#include "ui/qt_dialogs.h"

#include "ui/file_dialog.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>

#include <algorithm>

namespace quarrow::ui {
namespace {

// Shared by the open and save choosers, which differ only in accept mode; the first of the
// selected files is the answer.
std::optional<QString> runFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                     QFileDialog::AcceptMode mode)
{
    const auto dialog = makeFileDialog(parent, settings, mode);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first();
}

}  // namespace

std::optional<QString> QtDialogs::openFileName(QWidget* parent, const FileDialogSettings& settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptOpen);
}

std::optional<QString> QtDialogs::folderName(QWidget* parent, const QString& start)
{
    // The settings carry an empty filter list and `start`. The file mode is then switched to
    // directories, so only a folder can be accepted.
    auto dialog = makeFileDialog(parent, {{}, start}, QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().first();
}

std::optional<QString> QtDialogs::saveFileName(QWidget* parent, const FileDialogSettings& settings)
{
    return runFileDialog(parent, settings, QFileDialog::AcceptSave);
}

std::optional<SaveChoice> QtDialogs::saveFileAndFilter(QWidget* parent, const FileDialogSettings& settings)
{
    const auto dialog = makeFileDialog(parent, settings, QFileDialog::AcceptSave);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    // indexOf gives -1 when the chosen name filter is not among settings.filters, for example when
    // that list is empty. std::max turns this into 0, so the caller never gets a negative filter
    // index.
    return SaveChoice{dialog->selectedFiles().first(),
                      std::max(0, static_cast<int>(settings.filters.indexOf(dialog->selectedNameFilter())))};
}

bool QtDialogs::editPrinterSettings(QWidget* parent, QPrinter& printer)
{
    // The system print dialog with its default settings: no page range, no
    // selection. It offers printing to a PDF file as well.
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    // On accept, QPrintDialog writes the user's choices into `printer`; the result only says
    // whether the user accepted.
    return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> QtDialogs::askText(QWidget* parent, const QString& title, const QString& label)
{
    // `ok` is false only on cancel. An accepted empty line still comes back as an empty string,
    // not nullopt.
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, label, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

// Both message boxes block in exec() until Ok is pressed. showError uses the critical icon and
// showNote the information icon.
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
