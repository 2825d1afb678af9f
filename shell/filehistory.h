#pragma once

#include <string>

#include "foundation/str.h"
#include "shell/menulist.h"

// The Recall list: the most recently closed experiment files, most recent first, kept between
// runs in the text file "kvfiles.history" (one name per line). Only files that exist are taken or
// kept; names are compared without regard to case.
class ExpmFileHistory : public MenuList {
public:
    static constexpr const char* FileName = "kvfiles.history";
    // The main window's list: ten entries with the command ids 4359 to 4368.
    static constexpr int DefaultCapacity = 10;
    static constexpr int DefaultBaseId = 4358;

    // historyFile: the file the list is loaded from and written back to (empty: none).
    ExpmFileHistory(const char* historyFile, int capacity = DefaultCapacity,
                    int baseId = DefaultBaseId);
    // Writes the file back when the list was ever loaded (see save).
    ~ExpmFileHistory() override;

    // The history file in the directory (a separator is added when it lacks one).
    static Str pathIn(const char* directory);

    // True when a file of that name exists.
    bool isValid(const char* name) const override;
    // Appends the file's first lines, at most the capacity, in file order; a line end of CR LF
    // is taken as LF, and a name met a second time (in any case) is taken once. A missing file
    // loads nothing. The file is readied first (openSavedFile): a save of it cut short is
    // finished; one that cannot be finished, or one too large to be a history, loads nothing,
    // and refusal() says why.
    void load() override;
    // Rewrites the file (atomically) with the names in list order, one per line; an empty list
    // gives an empty file. False when it could not be written, and, without a write, when the
    // load was refused: the file is left as it is.
    bool save() const;

    const Str& historyFile() const { return historyFile_; }
    // Why the last load read nothing of a file that a save cut short left, or of one too large to
    // be a history; empty otherwise.
    const std::string& refusal() const { return refusal_; }
    // Whether the refusal is of a file too large to be a history.
    bool refusedAsTooLarge() const { return tooLarge_; }
    // For a file refused as too large, the message for the user at the program's start: it names
    // the file and says that the session's recent experiments are not kept in it; empty
    // otherwise.
    std::string startReport() const;

private:
    Str historyFile_;
    std::string refusal_;
    bool tooLarge_ = false;
};
