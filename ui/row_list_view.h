#pragma once
// The result list: a list view that tells apart a selection the user made
// (mouse click, keyboard move) from one the program made.

#include <QListView>

namespace quarrow::ui {

class RowListView final : public QListView {
    Q_OBJECT
public:
    explicit RowListView(QWidget* parent = nullptr);

    // Index of the selected row, -1 when none.
    int selectedRow() const;

    // Selects the row and brings it into view without reporting a user selection.
    void selectRow(int row);

signals:
    // The user clicked a row or moved the selection with the keyboard.
    void userSelected();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace quarrow::ui
