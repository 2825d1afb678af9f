#pragma once

#include <string>
#include <string_view>

// Paths on this system use "/" and have no drive. Names that come from files written on the old
// system, or from texts built in its style, may hold "C:\DATA\RUN1.TD": the helpers below accept
// both separators and a drive prefix on input.

// True when the path begins with a drive prefix: a letter and a colon ("C:").
bool hasDrivePrefix(std::string_view path);

// The host form of a path: a drive prefix is dropped and every "\" becomes "/".
// "C:\DATA\RUN1.TD" gives "/DATA/RUN1.TD"; "data\x.asc" gives "data/x.asc".
std::string hostPath(std::string_view path);

// The absolute, lexically normal host form of a path ("." and ".." resolved, repeated separators
// folded), taken relative to the current directory when it is relative. The file need not exist.
// A path that ends in a separator keeps it; the root is "/". Empty text for an empty path or when
// the current directory cannot be read.
std::string absoluteHostPath(std::string_view path);

// Splits a host or old-style path after its last separator: the directory with its trailing
// separator as written ("" when there is none), and the name after it.
void splitPath(std::string_view path, std::string_view& directory, std::string_view& name);
