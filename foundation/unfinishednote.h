#pragma once

#include <string>

// What the report of a failed save adds when the save failed after the file was marked
// (FileReplacement::unfinishedCopy, copy): two spaces, then that the saved version is kept in
// the copy and that the next open of the file finishes it. Empty for an empty copy: the file is
// as it was.
std::string unfinishedSaveNote(const std::string& copy);
