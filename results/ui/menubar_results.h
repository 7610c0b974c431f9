#pragma once

class QMenuBar;

// The menu bar of every result window: File (Send All Data to File, Send
// All KWICs to File, Send All Data to Excel, Quit with the platform's Quit
// key, About Tavelin), the standard Edit menu and Operations (Get All KWICs,
// Get Word Counts). Each window fills its own bar with the same items; items
// carry their names as objectName and reach the handlers that the window
// registers under them.
void MenuBar_results(QMenuBar* bar);
