#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/coreui.h"
#include "foundation/collection.h"
#include "foundation/str.h"
#include "shell/exploadwork.h"

class Experiment;
class ExpWinIniRec;
class Stringcol;

// The application's settings record (class id 2121, settings key 800): the main window's
// rectangle, the data path current at the last exit, a flag byte, and the experiment windows that
// were open then (an owning collection of ExpWinIniRec, limit 5, step 5).
//
// Stored record: the rectangle (four int32), the data path (Str record), the flag byte, then the
// Collection record with the tagged window records. Items of any other class read back are kept
// but never reopened.
class KalvInis : public Collection {
public:
    static constexpr int32_t ClassId = 2121;
    // Where the settings store keeps the record.
    static constexpr int32_t SettingsKey = 800;

    WindowRect mainRect;
    Str dataPath;
    uint8_t flag = 0;

    // No windows, rectangle 0, empty data path, flag 0.
    KalvInis();
    // The records cloned, the rectangle, path and flag copied.
    KalvInis(const KalvInis& other);

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new KalvInis(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    // The stream factory of class id 2121.
    static BaseObj* newFromStream(ObjStream& s);
    // A record cut short or damaged is dropped, not kept half read.
    BaseObj* readItem(ObjStream& s) override;

    // Unless keep is true, the main rectangle becomes the desktop's size divided by 1.2 in each
    // direction (truncated), centred on the desktop.
    void defaultRect(const WindowRect& desktop, bool keep = false);
    // Forgets the remembered windows, then remembers one record per experiment, in order.
    void rememberWindows(const std::vector<const Experiment*>& experiments);
    // Remembers a copy of the record after those there (a file still loading at the quit), unless
    // a record of its file (compared without regard to case) is there already.
    void rememberFile(const ExpWinIniRec& record);
    // The remembered window records (class 2122), in order.
    std::vector<const ExpWinIniRec*> windowRecords() const;
    // A new list (limit the record count, step 10) of the remembered files, in order; null when
    // none is remembered. The caller owns it.
    Stringcol* fileNames() const;
    // The remembered rectangles, one per entry of fileNames.
    std::vector<WindowRect> windowRects() const;
    // The loading work that reopens the remembered windows (every file without the read-only
    // mark, each with its rectangle); null when none is remembered.
    std::unique_ptr<ExpLoadWork> reopenWindows() const;
};
