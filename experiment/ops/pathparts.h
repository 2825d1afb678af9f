#pragma once

#include <string>
#include <string_view>

// Pieces of the file names the experiment dialogs build. Directories end in "/"; a name "without
// extension" has no dot in its file-name part.

// The directory part with its trailing "/"; empty when the path has none.
std::string directoryPart(std::string_view path);
// The file-name part without directory and extension ("data" for "/x/data.expm").
std::string baseNamePart(std::string_view path);
// The extension of the file-name part with its dot (".expm"); empty when it has none.
std::string extensionPart(std::string_view path);
// True when the file-name part holds no dot.
bool hasNoExtension(std::string_view path);
// True when the two names are equal ignoring ASCII letter case.
bool sameNameIgnoringCase(std::string_view a, std::string_view b);
// The file to write for a name typed in an export dialog: the extension added when the name has
// none, and the directory of the experiment's file put in front when the name has no directory.
std::string resolveOutputPath(std::string_view typed, std::string_view experimentName,
                              std::string_view extension);
