#pragma once

#include <memory>
#include <vector>

#include "core/coreui.h"
#include "foundation/str.h"

class Collection;
class Stringcol;

// The work of loading experiment files in the background ("ExpLoader"): each named file is opened
// as an experiment; those that open are collected in order, each given its remembered window
// rectangle when there is one. The thread that runs it posts the result to its window as
// UM_OPEN_EXPERIMENTS and then resets the window's status line; the work itself touches nothing
// but its own names and the files it reads, so it may run in any thread. An unreadable file's
// error box is asked for through coreUi() from that thread, so the window layer's CoreUi must
// hand it to the user-interface thread.
class ExpLoadWork {
public:
    // The thread's name.
    static constexpr const char* ThreadName = "ExpLoader";

    // Takes the names over (the given list is emptied into the work's own and deleted). rects,
    // when not empty, pairs with the names by position. Memory that runs out throws
    // std::bad_alloc, the given list then left whole and the caller's.
    ExpLoadWork(Stringcol* names, bool readOnly, std::vector<WindowRect> rects);
    ~ExpLoadWork();
    ExpLoadWork(const ExpLoadWork&) = delete;
    ExpLoadWork& operator=(const ExpLoadWork&) = delete;

    // A new work, or null when names is null.
    static std::unique_ptr<ExpLoadWork> make(Stringcol* names, bool readOnly,
                                             std::vector<WindowRect> rects = {});
    // The work for one file.
    static std::unique_ptr<ExpLoadWork> forFile(const char* path, bool readOnly);
    // The status line while files load: "Loading experiment", "s" for more than one, "...".
    static Str statusText(int fileCount);
    Str statusText() const;
    // Tells the user through coreUi() that memory ran out (NotEnoughMemory, unfinishedsave.h); a
    // box that cannot be had either is left out.
    static void tellNoMemory();

    // Opens every file in order (an unreadable one has its error box asked for and is skipped).
    // An experiment is given the rectangle paired with its file when that one is not empty (an
    // empty one leaves it the rectangle saved in the file). Answers a new owning collection of
    // the experiments that opened, or null when none did. On a thread asked to stop it gives up
    // (within the file it reads) and answers what it has. Memory that runs out is told, never
    // thrown: before any file is read, with NotEnoughMemory (unfinishedsave.h) and null; for an
    // experiment that opened but cannot be kept, as an open that ran out of memory tells its file
    // (which then counts as unreadable), and the files after it are still read.
    std::unique_ptr<Collection> run();

    const Stringcol& names() const { return *names_; }
    bool readOnly() const { return readOnly_; }
    const std::vector<WindowRect>& rects() const { return rects_; }
    // The rectangle paired with file i; empty when none is.
    WindowRect rectAt(int i) const;
    // Whether run found file i unreadable (and asked for its error box); a file it did not reach,
    // or gave up reading when asked to stop, is not. Read once run has ended.
    bool unreadable(int i) const;

private:
    bool readOnly_;
    std::unique_ptr<Stringcol> names_;
    std::vector<WindowRect> rects_;
    std::vector<bool> unreadable_;
};
