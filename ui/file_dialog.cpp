#include "ui/file_dialog.h"

#include <QFileIconProvider>
#include <QMimeDatabase>

namespace quarrow::ui {
namespace {

// Icons and type names from the kind of entry and its name alone. Qt's own
// provider asks the MIME database with the file's contents when the name
// says nothing, which opens and reads the file.
class NameOnlyIconProvider final : public QFileIconProvider {
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override
    {
        if (info.isRoot())
            return icon(Drive);
        return icon(info.isDir() ? Folder : File);
    }

    QString type(const QFileInfo& info) const override
    {
        // Folders, devices, pipes and links are named from their kind alone.
        if (!info.isFile())
            return QFileIconProvider::type(info);
        // Looks at the name only and never opens the file.
        const QList<QMimeType> byName = mimes_.mimeTypesForFileName(info.fileName());
        const QMimeType mime =
            byName.isEmpty() ? mimes_.mimeTypeForName(QStringLiteral("application/octet-stream")) : byName.first();
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

private:
    QMimeDatabase mimes_;
};

// Shared by every dialog; it must outlive them, as their listing threads
// call it until the dialogs are gone.
NameOnlyIconProvider& nameOnlyIcons()
{
    static NameOnlyIconProvider provider;
    return provider;
}

}  // namespace

std::unique_ptr<QFileDialog> makeFileDialog(QWidget* parent, const FileDialogSettings& settings,
                                            QFileDialog::AcceptMode mode)
{
    // A new dialog starts listing at once, with Qt's own icons, in the folder
    // it is given or else in the last one visited, which may be /proc.
    auto dialog = std::make_unique<QFileDialog>(parent, QString(), settings.folder);
    dialog->setIconProvider(&nameOnlyIcons());
    dialog->setAcceptMode(mode);
    // AnyFile: a name that does not exist is handed to the command, which
    // then reports what the system says about it.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setOption(QFileDialog::ReadOnly, false);
    dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog->setSizeGripEnabled(true);
    dialog->setNameFilters(settings.filters);
    if (!settings.filters.isEmpty())
        dialog->selectNameFilter(settings.filters.first());
    return dialog;
}

}  // namespace quarrow::ui
