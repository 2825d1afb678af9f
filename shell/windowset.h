#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/coreui.h"

class Collection;
class Experiment;
class ExpLoadWork;
class Stringcol;

// Window-set files (".kvset"): binary, without file header or end mark: a Collection record
// (count, limit, growth step 0, flags 0) whose items are tagged window records (class id 2122),
// one per experiment window, in window-list order.

// The file pattern the save and load dialogs start from: the data directory and "*.kvset".
constexpr const char* WindowSetPattern = "*.kvset";
// The extension of window-set files.
constexpr const char* WindowSetExtension = ".kvset";

// A new collection (limit the number of experiments, step 0) of one window record per experiment,
// in order. The caller owns it.
std::unique_ptr<Collection> windowSetRecords(const std::vector<const Experiment*>& experiments);

// Writes the window set of the experiments' windows to the file (replacing it atomically). False,
// with nothing written, when there is no experiment or the file cannot be written whole.
bool saveWindowSet(const char* file, const std::vector<const Experiment*>& experiments);

// What a window-set file holds: the files and rectangles of its window records, paired by
// position. Empty for a file that does not open, is empty or damaged before its first record; a
// file damaged later gives the records before the damage. The file is readied first
// (openSavedFile): a save of it cut short is finished, through any of its names; one that cannot
// be finished is not read, and refusal says why.
struct WindowSetContents {
    std::unique_ptr<Stringcol> names;
    std::vector<WindowRect> rects;
    std::string refusal;
    bool empty() const;
};
WindowSetContents readWindowSet(const char* file);

// The loading work for the window set in the file (every file without the read-only mark, with
// its rectangle); null when the file gives no record, refusal (when given) then getting the
// words of a file that a save cut short left and that could not be finished.
std::unique_ptr<ExpLoadWork> loadWindowSet(const char* file, std::string* refusal = nullptr);
