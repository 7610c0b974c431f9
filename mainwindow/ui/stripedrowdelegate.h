#pragma once

#include <QColor>
#include <QStyledItemDelegate>

// Striped selection painting of a list: even rows (0, 2, ...) on a pale
// stripe, selected rows in the selection colour with white text, every other
// row's text black. Set on a view with setItemDelegate.
class StripedRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static inline const QColor kStripe{237, 236, 218};
    static inline const QColor kFileSelection{66, 82, 255};    // the corpus file list and its kin
    static inline const QColor kHeaderSelection{120, 120, 120}; // the header list

    // Without paintSelection a selected row keeps the stripe and black text.
    explicit StripedRowDelegate(const QColor& selection, QObject* parent = nullptr, bool paintSelection = true);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The style's row, made taller by what the font's accented capitals
    // rise above its ascent, once above and once below the centred text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QColor m_selection;
    bool m_paintSelection;
};
