#include "mainwindow/ui/stripedrowdelegate.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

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

QSize StripedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    // A row is as tall as the font's line, which ends at its ascent; the
    // accent of a capital (É, Å, Ê) rises above that in most fonts, and the
    // row's clip cut it off: ">>Época:" read ">>Epoca:". The text is
    // centred in the row, so the room goes both above and below.
    // The style sets the line on whole pixels, which may lift it by one
    // more.
    const QFontMetricsF metrics(cell.font);
    static const QString accentedCapitals = QStringLiteral(u"ÀÁÂÃÄÅÈÉÊËÌÍÎÏÒÓÔÕÖÙÚÛÜÝÑÇŠŽŸ");
    const double top = -metrics.tightBoundingRect(accentedCapitals).top();
    if (top > metrics.ascent())
        size.setHeight(size.height() + 2 * (static_cast<int>(std::ceil(top - metrics.ascent())) + 1));
    return size;
}
