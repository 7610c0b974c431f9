/*
 * Fills a result window's menu bar with the File, Edit and Operations menus. Each item carries an
 * object name, and the window connects its handlers by that name.
 */
#include "results/ui/menubar_results.h"

#include "core/ui/menubars.h"

#include <QMenu>

void MenuBar_results(QMenuBar* bar)
{
    QMenu* file = menuBars::addMenu(bar, "FileMenu", "&File");
    menuBars::addItem(file, "FileSendDatatoFile", "Send All Data to File");
    menuBars::addItem(file, "FileSendAllKWICstoFile", "Send All KWICs to File");
    menuBars::addItem(file, "FileSendDatatoExcel", "Send All Data to Excel");
    menuBars::addQuitItem(file);
    menuBars::addItem(file, "About", "About Tavelin");
    addStandardEditMenu(bar);
    QMenu* operations = menuBars::addMenu(bar, "OperationsMenu", "Operations");
    menuBars::addItem(operations, "OperationsGetAllKWICs", "Get All KWICs");
    menuBars::addItem(operations, "OperationsGetWordCounts", "Get Word Counts");
}
