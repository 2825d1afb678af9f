#pragma once

#include <initializer_list>
#include <string>

// The bytes listed, as a string: the expected image of a stored record.
inline std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}
