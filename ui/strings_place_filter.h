#pragma once
// The strings window's filter on where strings lie, over several files or a
// disk image mapped to its files: a part of the File column's path and the
// state of the bytes (allocated, deleted, ...). Shown only when the table
// has those columns.

#include "core/string_matcher.h"

#include <QWidget>

class QComboBox;
class QLineEdit;

namespace quarrow::ui {

class StringsPlaceFilter final : public QWidget {
    Q_OBJECT
public:
    explicit StringsPlaceFilter(QWidget* parent);

    // Adds this filter's part to `filter` (the text filter's).
    void applyTo(core::StringsFilter& filter) const;

    // Shows the state box only when strings have a state (a mapped image).
    void showFor(bool files, bool states);

    QLineEdit* fileEdit = nullptr;
    QComboBox* stateBox = nullptr;  // 0: any state, then FsState's values from Allocated on

signals:
    void changed();
};

}  // namespace quarrow::ui
