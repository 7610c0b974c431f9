/*
 * Builds the message window as a 590-wide TextWindow with no right margin. Its Save Window
 * Contents item saves the text area's whole text, CR and LF kept.
 */
#include "core/ui/wnd_messaging.h"

#include "core/ui/menubars.h"
#include "core/ui/mymodule.h"
#include "core/ui/textarea.h"

#include <QAction>

wnd_messaging::wnd_messaging() : TextWindow({"wnd_messaging", "Tavelin Message Window", &MenuBar_wnd_messaging, 590, 0})
{
    connect(FileSaveWindowContents(), &QAction::triggered, this, [this] { _FileSaveWindowContents_Action(); });
    EditField1()->setFocus();
}

bool wnd_messaging::_FileSaveWindowContents_Action()
{
    myModule::saveTextToFile(instance()->EditField1()->text());
    return true;
}
