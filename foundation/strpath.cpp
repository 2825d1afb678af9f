// The path members of Str.
#include <filesystem>
#include <string>

#include "foundation/pathtext.h"
#include "foundation/str.h"

Str Str::fileName() const {
    return fromText(splitPath(text()).name);
}

Str Str::fileNameExt() const {
    PathParts parts = splitPath(text());
    return fromText(std::string(parts.name) + std::string(parts.extension));
}

Str Str::drive() const {
    return fromText(splitPath(text()).drive);
}

Str Str::directory() const {
    PathParts parts = splitPath(text());
    return fromText(std::string(parts.drive) + std::string(parts.directory));
}

Str Str::withoutExtension() const {
    PathParts parts = splitPath(text());
    return fromText(std::string(parts.drive) + std::string(parts.directory) +
                    std::string(parts.name));
}

Str Str::extension(bool withDot) const {
    std::string_view ext = splitPath(text()).extension;
    if (!withDot && !ext.empty()) ext.remove_prefix(1);
    return fromText(ext);
}

// An empty text stays empty; otherwise a dot is appended unless one ends the text already, so
// "run" gives "run." and "run." is unchanged.
Str Str::withDot() const {
    Str result(*this);
    const int len = length();
    if (len > 0 && text()[len - 1] != '.') result.append(".");
    return result;
}

Str Str::withBackslash() const {
    Str result(*this);
    const int len = length();
    // Either separator kind counts as already present; only pathSeparator is appended, and an
    // empty text gets none.
    if (len > 0 && !isPathSeparator(text()[len - 1])) result.appendChar(pathSeparator);
    return result;
}

Str Str::withoutBackslash() const {
    Str result(*this);
    if (endsWithBackslash()) result.truncate(length() - 1);
    return result;
}

bool Str::endsWithBackslash() const {
    const int len = length();
    return len > 0 && isPathSeparator(text()[len - 1]);
}

Str Str::currentDirectory() {
    std::error_code ec;
    // On failure the error code is set and current_path yields an empty path, so the result is
    // then empty.
    return fromText(std::filesystem::current_path(ec).string());
}

// In order: one trailing separator goes (a lone root stays), a drive prefix of two characters is
// dropped, backslashes become pathSeparator, and the text is made absolute and normalised. So
// "C:\data\run\" becomes "\data\run" before conversion, and a null or empty path gives the current
// directory.
Str Str::fullPath(const char* path) {
    std::string p = path ? path : "";
    if (p.size() > 1 && isPathSeparator(p.back())) p.pop_back(); // the root itself stays
    if (hasDrivePrefix(p)) p.erase(0, 2);
    for (char& c : p)
        if (c == '\\') c = pathSeparator;
    std::error_code ec;
    std::filesystem::path full =
        p.empty() ? std::filesystem::current_path(ec) : std::filesystem::absolute(p, ec);
    std::string text = full.lexically_normal().string();
    // Normalising a path that ends in "." leaves a trailing separator, which is removed unless the
    // text is the root alone.
    if (text.size() > 1 && text.back() == pathSeparator) text.pop_back();
    return fromText(text);
}
