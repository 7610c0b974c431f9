#include "core/ui/windowtitle.h"

#include <QString>
#include <QWidget>
#include <QWindow>

void setShownWindowTitle(QWidget* window, const QString& title)
{
    window->setWindowTitle(title);
    if (!title.isEmpty() || !window->isWindow())
        return;
    // The blank has to go to the native window itself: the widget would
    // pass the empty title on and let Qt fill in the program's name.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setTitle(QStringLiteral(" "));
}
