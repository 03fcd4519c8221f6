#pragma once
// Paints one row of the result list: 14 pixels high, the text 2 pixels in
// from the left and centred vertically, clipped to the row, "&" drawn as is.
// Keeps no state; everything comes from the style option and the model.

#include <QAbstractItemDelegate>

namespace quarrow::ui {

class RowDelegate final : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 14;
    static constexpr int kTextIndent = 2;

    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace quarrow::ui
