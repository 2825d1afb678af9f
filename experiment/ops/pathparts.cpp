/*
 * Splits slash-separated paths into directory, base name and extension, and builds an export file
 * path from them. Every split starts at nameStart, the position after the last slash, so a dot in
 * a directory name is never taken for an extension.
 */
#include "experiment/ops/pathparts.h"

#include <cctype>

namespace {

// Gives 0 for a path without a slash and the full length for one ending in a slash, whose
// file-name part is then empty.
std::string_view::size_type nameStart(std::string_view path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

} // namespace

std::string directoryPart(std::string_view path) {
    return std::string(path.substr(0, nameStart(path)));
}

std::string baseNamePart(std::string_view path) {
    const std::string_view name = path.substr(nameStart(path));
    // Only the last dot ends the base name, so "a.b.expm" gives "a.b". With no dot, npos keeps the
    // whole name.
    return std::string(name.substr(0, name.find_last_of('.')));
}

std::string extensionPart(std::string_view path) {
    const std::string_view name = path.substr(nameStart(path));
    const auto dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot));
}

bool hasNoExtension(std::string_view path) {
    // A name ending in a dot, like "data.", counts as having an extension.
    return path.substr(nameStart(path)).find('.') == std::string_view::npos;
}

bool sameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    // The bytes are cast to unsigned char so that non-ASCII bytes do not reach tolower as negative
    // values.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::string resolveOutputPath(std::string_view typed, std::string_view experimentName,
                              std::string_view extension) {
    std::string path(typed);
    // Example: typed "out", extension ".txt" and experiment "/x/a.expm" give "out.txt", then
    // "/x/out.txt".
    if (hasNoExtension(path)) path += extension;
    // A typed name with any directory, relative or absolute, is kept as typed.
    if (nameStart(path) == 0) path = directoryPart(experimentName) + path;
    return path;
}
