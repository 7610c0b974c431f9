/*
 * Labels only ever grow here: a box's edges move outward to fit the text, and the fitters below
 * move boxes without resizing them.
 */
#include "core/ui/labelfit.h"

#include <QLabel>
#include <QRect>
#include <QString>
#include <QTabWidget>

void fitLabelToText(QLabel* label)
{
    QRect box = label->geometry();
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(box.width());
        if (needed > box.height())
            box.setHeight(needed);
    } else {
        const QSize needed = label->sizeHint();
        if (needed.width() > box.width()) {
            // The right edge stays put: for a box from 10 to 59 (width 50) and a needed width of
            // 70, the left edge becomes 59 + 1 - 70 = -10.
            if (label->alignment() & Qt::AlignRight)
                box.setLeft(box.right() + 1 - needed.width());
            else
                box.setWidth(needed.width());
        }
        if (needed.height() > box.height()) {
            const Qt::Alignment vertical = label->alignment() & Qt::AlignVertical_Mask;
            if (vertical & Qt::AlignTop)
                box.setHeight(needed.height());
            else if (vertical & Qt::AlignBottom)
                box.setTop(box.bottom() + 1 - needed.height());
            else // centred text stays where it was drawn
                box = QRect(box.left(), box.top() - (needed.height() - box.height()) / 2, box.width(),
                            needed.height());
        }
    }
    if (box != label->geometry()) {
        label->setGeometry(box);
        // Over a neighbour laid out close to its box, the text stays in sight.
        label->raise();
    }
}

void setLabelText(QLabel* label, const QString& text)
{
    label->setText(text);
    fitLabelToText(label);
}

void fitLabelBeside(QLabel* label, const QWidget* named)
{
    const QRect laidOut = label->geometry();
    fitLabelToText(label);
    const QRect grown = label->geometry();
    // Growing to the left is needed only when the label grew to the right and now overlaps the
    // named control; its right edge then goes back to where it was laid out.
    if (grown.right() == laidOut.right() || !grown.intersects(named->geometry()))
        return;
    QRect box = grown;
    box.moveRight(laidOut.right());
    label->setGeometry(box);
}

void keepLabelWithin(QLabel* label, const QRect& area)
{
    QRect box = label->geometry();
    // The left edge is checked after the right, so a box wider than the area ends aligned to the
    // area's left edge; the top likewise wins over the bottom.
    if (box.right() > area.right())
        box.moveRight(area.right());
    if (box.left() < area.left())
        box.moveLeft(area.left());
    if (box.bottom() > area.bottom())
        box.moveBottom(area.bottom());
    if (box.top() < area.top())
        box.moveTop(area.top());
    label->setGeometry(box);
}

QRect tabPageArea(const QTabWidget* panel, const QWidget* in)
{
    const QWidget* page = panel->currentWidget();
    if (!page)
        return {};
    // The page's origin is mapped through global coordinates into in. A panel with no current page
    // gives an empty rectangle.
    return QRect(in->mapFromGlobal(page->mapToGlobal(QPoint(0, 0))), page->size());
}
