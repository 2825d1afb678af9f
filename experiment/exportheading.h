#pragma once

#include <string>

class Experiment;

// The heading of the export dialogs: "Experiment <name>    <n> datasets.".
std::string exportHeading(const Experiment& experiment);

// The message of an empty file name in the export dialogs.
inline constexpr const char* ValidFilenameText = "Please enter a valid filename.";
