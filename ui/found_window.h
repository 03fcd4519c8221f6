#pragma once
// The Found view, opened from the strings window: each kind of thing found
// in the strings (web and e-mail addresses, paths, keys...) with its count,
// and under it the distinct values with theirs, most frequent first.
// Choosing a value shows its strings in the strings window; "Export..."
// writes the counts as quarrow-scan --histogram does.

#include "core/string_marks.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace quarrow::ui {

class Dialogs;

class FoundWindow final : public QWidget {
    Q_OBJECT
public:
    // Called with the kind and value chosen.
    using Choose = std::function<void(FindKind kind, const std::string& value)>;

    FoundWindow(QWidget* parent, Dialogs& dialogs, Choose choose);

    // Shows these counts (the strings window's last run).
    void show(const core::StringMarks& marks);

    QTreeWidget* tree = nullptr;
    QLabel* summaryLabel = nullptr;
    QPushButton* exportButton = nullptr;

    // Values listed per kind at most; the rest are counted in one line.
    static constexpr std::size_t kMostValuesShown = 5000;

public slots:
    void exportCounts();

private:
    void chosen(QTreeWidgetItem* item);

    Dialogs& dialogs_;
    Choose choose_;
    const core::StringMarks* marks_ = nullptr;
};

}  // namespace quarrow::ui
