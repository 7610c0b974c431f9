#include "core/ui/labelfit.h"

#include <QLabel>
#include <QString>

void fitLabelToText(QLabel* label)
{
    QRect box = label->geometry();
    if (label->wordWrap()) {
        const int needed = label->heightForWidth(box.width());
        if (needed > box.height())
            box.setHeight(needed);
    } else {
        const int needed = label->sizeHint().width();
        if (needed > box.width()) {
            if (label->alignment() & Qt::AlignRight)
                box.setLeft(box.right() + 1 - needed);
            else
                box.setWidth(needed);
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
