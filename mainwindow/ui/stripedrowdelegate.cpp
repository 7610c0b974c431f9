#include "mainwindow/ui/stripedrowdelegate.h"

#include <QPainter>

StripedRowDelegate::StripedRowDelegate(const QColor& selection, QObject* parent, bool paintSelection)
    : QStyledItemDelegate(parent), m_selection(selection), m_paintSelection(paintSelection)
{
}

void StripedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell(option);
    const bool selected = m_paintSelection && (option.state & QStyle::State_Selected);
    if (index.row() % 2 == 0)
        painter->fillRect(cell.rect, kStripe);
    if (selected)
        painter->fillRect(cell.rect, m_selection);
    // The style would paint its own highlight over ours.
    cell.state &= ~QStyle::State_Selected;
    const QColor text = selected ? QColor(255, 255, 255) : QColor(0, 0, 0);
    cell.palette.setColor(QPalette::Text, text);
    cell.palette.setColor(QPalette::WindowText, text);
    cell.palette.setColor(QPalette::HighlightedText, text);
    QStyledItemDelegate::paint(painter, cell, index);
}
