#pragma once
// The files opened lately, newest first, kept across runs with QSettings.

#include <QStringList>

namespace quarrow::ui {

class RecentFiles {
public:
    static constexpr int kMaxFiles = 10;

    // Newest first; at most kMaxFiles.
    QStringList files() const;

    // Puts `path` (made absolute) first, dropping an older copy of it and
    // whatever falls past the limit.
    void add(const QString& path);

    // A file opened by any road, in either window: added when it is there
    // and is no folder.
    void addOpened(const QString& path);

    void clear();
};

}  // namespace quarrow::ui
