#pragma once

// The logical colour table of a presentation space: index mode with a table of RGB values (the
// sixteen default colours to start with), or RGB mode, where colour values are RGB themselves.

#include <cstdint>
#include <vector>

#include "platform/pmgpi.h"

namespace gpi {

class LogColorTable {
public:
    LogColorTable();

    LONG format() const { return format_; }
    bool rgbMode() const { return format_ == LCOLF_RGB; }
    const std::vector<uint32_t>& entries() const { return entries_; }

    // GpiCreateLogColorTable; false (table unchanged) on bad arguments.
    bool create(ULONG options, LONG format, LONG start, LONG count, const LONG* table);
    // GpiQueryLogColorTable.
    LONG query(ULONG options, LONG start, LONG count, LONG* out) const;
    // The RGB of a colour value (CLR_ and SYSCLR_ values included); false for an index outside the
    // table. CLR_DEFAULT is the neutral colour for the foreground, the background entry for the
    // back.
    bool resolve(LONG value, bool background, uint32_t& rgb) const;
    // The index whose entry is nearest to rgb.
    LONG nearestIndex(uint32_t rgb) const;

private:
    LONG format_ = LCOLF_DEFAULT;
    std::vector<uint32_t> entries_;
};

} // namespace gpi
