#pragma once

#include <string_view>

class Database;
class Host;

// The two column-clone operations of every result window, on table1 of the
// window's database. The answer is the field dialog's: source column and
// new name, and for clone-and-alter also a search pattern and a
// replacement, joined by TAB. Each returns true when the list should now
// show all of table1 again, false when the operation stopped with a message.
namespace cloneField {

// Adds the new column and copies the source column into it.
bool cloneField(Database* db, std::string_view answer, Host& host);

// Adds the new column as a copy (or, when the new name is the source's,
// works on the source itself) and replaces every match of the pattern in
// each of its values. An invalid pattern, or one that meets the engine's
// limit on any value, shows one message box and changes nothing.
bool cloneAndAlterField(Database* db, std::string_view answer, Host& host);

} // namespace cloneField
