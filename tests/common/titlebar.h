#pragma once

// The text a window's title bar shows. The window system gets the title of
// the native window, not the widget's, and Qt hands it the program's name
// when that title is empty; a window whose title bar should be empty must
// therefore not leave it empty.

#include <QCoreApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

namespace uiTest {

inline QString titleBarText(const QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    const QString title = handle ? handle->title() : window->windowTitle();
    return title.isEmpty() ? QCoreApplication::applicationName() : title;
}

// A title bar that shows no text (a lone blank shows none).
inline bool titleBarIsEmpty(const QWidget* window)
{
    return titleBarText(window).trimmed().isEmpty();
}

} // namespace uiTest
