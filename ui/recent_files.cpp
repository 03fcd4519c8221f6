/*
 * Keeps the recent-file list in one QSettings value, read and rewritten whole on every call, so no
 * copy stays in memory between calls.
 */
#include "ui/recent_files.h"

#include <QFileInfo>
#include <QSettings>

namespace quarrow::ui {
namespace {

constexpr auto kKey = "recentFiles";

}  // namespace

QStringList RecentFiles::files() const
{
    // The stored value is also cut on read, so an over-long entry never reaches callers.
    QStringList list = QSettings().value(kKey).toStringList();
    if (list.size() > kMaxFiles)
        list.resize(kMaxFiles);
    return list;
}

void RecentFiles::add(const QString& path)
{
    // Made absolute so a relative and a full path to one file count once.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    if (list.size() > kMaxFiles)
        list.resize(kMaxFiles);
    QSettings().setValue(kKey, list);
}

void RecentFiles::addOpened(const QString& path)
{
    if (const QFileInfo info(path); info.exists() && !info.isDir())
        add(path);
}

void RecentFiles::clear()
{
    QSettings().remove(kKey);
}

}  // namespace quarrow::ui
