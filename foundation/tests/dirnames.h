#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

// The names of the entries of a directory, hidden ones included, sorted: what a test expects to
// find there after a save.
inline std::vector<std::string> namesIn(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
