#pragma once

#include <string>
#include <string_view>

// A file line as the import dialogs' previews show it: every tab expanded to blanks up to the next
// tab stop (every TabStop columns), so that tab-separated columns line up and a tab looks the same
// on every line. A UTF-8 character counts as one column; other bytes count one each.
std::string previewLine(std::string_view line);

constexpr int PreviewTabStop = 8;
