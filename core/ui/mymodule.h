#pragma once

#include "core/dbmodule.h"

#include <string>

class MessagingClass;

// Module-level state and functions of the program. UI thread only: runs
// reach them through a RunHost.
namespace myModule {

// Creates the module state: message channel, search-log holder and a new,
// empty search log in the temporary folder.
void initializeMyModule();

MessagingClass& m();
class_db& db_searchlog();
std::string& searchFolder();

// One message for the message window (bytes in the corpus encoding); writes
// "Err writing data" when that fails.
void output(const std::string& text);

// A modal input box with the prompt; the text typed when OK was pressed.
std::string getInputBox(const std::string& prompt);

} // namespace myModule
