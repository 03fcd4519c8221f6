#include "ui/row_delegate.h"

#include <QPainter>
#include <QStyle>

namespace quarrow::ui {

void RowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect rect = option.rect;
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter->save();
    painter->setClipRect(rect);
    painter->fillRect(rect, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    const QVariant text = index.data(Qt::DisplayRole);
    if (text.isValid()) {
        painter->setFont(option.font);
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        // No Qt::TextShowMnemonic: an "&" in a row is drawn, not taken as a prefix.
        painter->drawText(rect.adjusted(kTextIndent, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          text.toString());
    }
    if (option.state.testFlag(QStyle::State_HasFocus)) {
        QPen pen(selected ? option.palette.color(QPalette::HighlightedText) : QColor(Qt::black));
        pen.setStyle(Qt::DotLine);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }
    painter->restore();
}

QSize RowDelegate::sizeHint(const QStyleOptionViewItem& /*option*/, const QModelIndex& /*index*/) const
{
    // Width 1: rows never widen the list; whatever passes its right edge is cut.
    return {1, kRowHeight};
}

}  // namespace quarrow::ui
