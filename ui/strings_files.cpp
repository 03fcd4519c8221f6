// The strings window over several files: its own File menu (Open...,
// Open folder...) and drops of files and folders. The core walks folders
// as quarrow-scan -r does and keeps each file's strings apart.

#include "ui/dialogs.h"
#include "ui/strings_window.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>
#include <QVBoxLayout>

namespace quarrow::ui {

// Builds the window's own File menu; both actions end in a run over what was chosen.
void StringsWindow::buildMenuBar()
{
    menuBar = new QMenuBar(this);
    menuBar->setObjectName("StringsMenuBar");
    QMenu* file = menuBar->addMenu(tr("&File"));
    file->setObjectName("StringsMenuFile");
    QAction* open = file->addAction(tr("&Open..."), this, &StringsWindow::openFile);
    open->setObjectName("actionStringsOpen");
    QAction* folder = file->addAction(tr("Open &folder..."), this, &StringsWindow::openFolder);
    folder->setObjectName("actionStringsOpenFolder");
    // Drops are accepted from here on; dragEnterEvent and dropEvent decide which ones.
    setAcceptDrops(true);
}

void StringsWindow::openFolder()
{
    const std::optional<QString> chosen = dialogs_.folderName(this, QDir::homePath());
    if (chosen)
        openFiles({*chosen});
}

void StringsWindow::openFiles(const QStringList& paths)
{
    // Empty lists and any request while a scan runs are ignored, so a run is never replaced
    // mid-way.
    if (paths.isEmpty() || scanRunning())
        return;
    std::vector<std::string> operands;
    for (const QString& path : paths)
        operands.push_back(QFile::encodeName(path).toStdString());
    core_.chooseOwnFiles(std::move(operands));
    updateFileLabel();
    run();
}

void StringsWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // A drag is accepted only when no scan runs and its first URL is a local file.
    if (!scanRunning() && !urls.isEmpty() && urls.first().isLocalFile())
        event->acceptProposedAction();
}

void StringsWindow::dropEvent(QDropEvent* event)
{
    QStringList paths;
    // URLs that are not local files are dropped from the list without notice.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    // The scan state is checked again because a scan may have started since the drag entered.
    if (scanRunning() || paths.isEmpty())
        return;
    event->acceptProposedAction();
    openFiles(paths);
}

}  // namespace quarrow::ui
