#pragma once

#include <string_view>

#include "foundation/str.h"

class FTypeList;

// The edits the user makes to the file-type table, apart from the dialog that offers them. An
// extension is kept upper-cased; it may hold neither ";" (the table's field separator, which
// would split the line into other fields on the next read) nor blanks (trimmed away on reading).
namespace ftypeedits {

// The message for an extension that cannot go into the table.
constexpr const char* BadExtensionText = "An extension may contain neither blanks nor \";\".";

// True when the text holds no ";", blank or tab.
bool acceptableExtension(std::string_view text);

// The text upper-cased, as the table keeps it.
Str tableExtension(std::string_view text);

// Stores the extension (upper-cased) and the flag into entry index; true when that changed the
// entry. An index outside the list changes nothing.
bool store(FTypeList& list, int index, std::string_view text, bool enabled);

// The index of the entry whose extension is the text (upper-cased), -1 for none.
int find(const FTypeList& list, std::string_view text);

// Appends a delimited-text entry (code 1024) with the extension upper-cased and the flag, and
// answers its index; -1 when an entry has that extension already or the text is empty.
int add(FTypeList& list, std::string_view text, bool enabled);

// Deletes entry index when it is a delimited-text entry (code 1024); true when it went. The
// entries of the instrument codes are never removed.
bool remove(FTypeList& list, int index);

} // namespace ftypeedits
