/*
 * Builds the note a failed save's report appends, starting with two spaces, naming the copy that
 * keeps the saved version.
 */
#include "foundation/unfinishednote.h"

std::string unfinishedSaveNote(const std::string& copy) {
    if (copy.empty()) return {};
    return "  The saved version is kept in " + copy +
           "; the next open of the file finishes the save.";
}
