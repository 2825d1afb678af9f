#pragma once

#include <string>
#include <string_view>

// The column delimiters of the export dialogs: the radio buttons "~Tab", "~Space", "~Quoted" and
// "~Other:" by index.
enum DelimiterChoice { DelimTab = 0, DelimSpace = 1, DelimQuoted = 2, DelimOther = 3 };

// The text shown when "~Other:" has no character.
inline constexpr const char* NoDelimiterText = "Please enter a delimiter character.";

// The delimiter of a choice: tab, blank, '"', or the first character of otherText for "~Other:".
// No choice (-1) means tab. False for "~Other:" without a character: a zero byte would end every
// written line after its first field.
bool delimiterFor(int choice, std::string_view otherText, char& delimiter);

// The line cut at every from character and joined again with to; with to = '"' each field is put
// in double quotes with nothing between the fields. Unchanged when from equals to.
std::string changeDelimiter(std::string_view line, char from, char to);
