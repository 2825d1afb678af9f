/*
 * Holds a space's logical colour table, starting as the 16 default entries. create builds the new
 * table in a copy and assigns it only on success, so a refused call leaves the old table
 * untouched. query reads entries back, resolve turns a colour value into 24-bit RGB, and
 * nearestIndex maps an RGB value back to the closest entry. In RGB mode, values stand for their
 * own RGB, so query writes nothing and nearestIndex returns the RGB itself.
 */
#include "platform/gpicolortable.h"

#include <cstddef>
#include <iterator>
#include <limits>
#include <utility>

#include "platform/sysclr.h"

const LONG kDefaultColorTable[16] = {
    0xFFFFFF, // background (white)
    0x0000FF, // blue
    0xFF0000, // red
    0xFF00FF, // pink
    0x00FF00, // green
    0x00FFFF, // cyan
    0xFFFF00, // yellow
    0x000000, // neutral (black)
    0x808080, // dark gray
    0x000080, // dark blue
    0x800000, // dark red
    0x800080, // dark pink
    0x008000, // dark green
    0x008080, // dark cyan
    0x808000, // brown
    0xCCCCCC, // pale gray
};

namespace gpi {

namespace {
// Indexes above this are refused: a table is a small thing, and a bad count must not allocate.
constexpr LONG kMaxIndex = 65535;
} // namespace

LogColorTable::LogColorTable()
    : entries_(std::begin(kDefaultColorTable), std::end(kDefaultColorTable)) {}

bool LogColorTable::create(ULONG options, LONG format, LONG start, LONG count, const LONG* table) {
    // Any refusal returns before the final assignment, leaving *this as it was.
    if (count < 0 || (count > 0 && !table)) return false;
    LogColorTable next = (options & LCOL_RESET) ? LogColorTable() : *this;
    switch (format) {
    case LCOLF_DEFAULT:
        // LCOLF_DEFAULT means only "back to the defaults", so it needs LCOL_RESET.
        if (!(options & LCOL_RESET)) return false;
        break;
    case LCOLF_RGB:
        // Switching to RGB keeps the entries, though resolve and query ignore them while in RGB
        // mode.
        next.format_ = LCOLF_RGB;
        break;
    case LCOLF_CONSECRGB: {
        // This check keeps start + count within kMaxIndex + 1. For example, start 65530 with count
        // 10 is refused, since only 6 entries fit.
        if (start < 0 || start > kMaxIndex || count > kMaxIndex - start + 1) return false;
        // Entries kept from RGB mode are dropped, so gaps created by resize become 0 instead of
        // stale colours.
        if (next.format_ == LCOLF_RGB) next.entries_.clear();
        const size_t end = static_cast<size_t>(start) + static_cast<size_t>(count);
        if (next.entries_.size() < end) next.entries_.resize(end, 0);
        for (LONG i = 0; i < count; ++i)
            next.entries_[start + i] = static_cast<uint32_t>(table[i]) & 0xFFFFFF;
        next.format_ = LCOLF_CONSECRGB;
        break;
    }
    case LCOLF_INDRGB: {
        // The table holds index and colour pairs, so an odd count is refused. For example, {3,
        // 0x123456} sets entry 3.
        if (count % 2 != 0) return false;
        if (next.format_ == LCOLF_RGB) next.entries_.clear();
        for (LONG i = 0; i < count; i += 2) {
            const LONG index = table[i];
            // One bad index refuses the whole call, and entries written earlier in this call are
            // discarded along with next.
            if (index < 0 || index > kMaxIndex) return false;
            if (next.entries_.size() <= static_cast<size_t>(index))
                next.entries_.resize(index + 1, 0);
            next.entries_[index] = static_cast<uint32_t>(table[i + 1]) & 0xFFFFFF;
        }
        next.format_ = LCOLF_INDRGB;
        break;
    }
    default:
        return false;
    }
    *this = std::move(next);
    return true;
}

LONG LogColorTable::query(ULONG options, LONG start, LONG count, LONG* out) const {
    // In RGB mode nothing is written, and the caller is told so by QLCT_RGB.
    if (rgbMode()) return QLCT_RGB;
    if (start < 0 || count < 0 || (count > 0 && !out)) return QLCT_ERROR;
    LONG written = 0;
    const bool pairs = options & LCOLOPT_INDEX;
    for (size_t i = static_cast<size_t>(start); i < entries_.size(); ++i) {
        if (pairs) {
            // Only whole pairs are written: count 5 with LCOLOPT_INDEX writes two pairs, 4 values.
            // A start past the end writes nothing and returns 0.
            if (written + 2 > count) break;
            out[written++] = static_cast<LONG>(i);
        } else if (written + 1 > count) {
            break;
        }
        out[written++] = static_cast<LONG>(entries_[i]);
    }
    return written;
}

bool LogColorTable::resolve(LONG value, bool background, uint32_t& rgb) const {
    switch (value) {
    case CLR_FALSE:
    case CLR_BLACK:
        rgb = 0x000000;
        return true;
    case CLR_TRUE:
    case CLR_WHITE:
        rgb = 0xFFFFFF;
        return true;
    case CLR_DEFAULT:
        if (rgbMode()) {
            rgb = background ? 0xFFFFFF : 0x000000;
        } else {
            // The table's background and neutral entries stand for the defaults; if the table is
            // shorter, white and black are used.
            const size_t index = background ? CLR_BACKGROUND : CLR_NEUTRAL;
            rgb = index < entries_.size() ? entries_[index] : (background ? 0xFFFFFF : 0);
        }
        return true;
    default:
        break;
    }
    if (value < 0) {
        // The system colours stand for themselves in either mode.
        const LONG system = kvwin::systemColorRgb(value);
        // A negative value that systemColorRgb does not know makes resolve fail.
        if (system < 0) return false;
        rgb = static_cast<uint32_t>(system);
        return true;
    }
    if (rgbMode()) {
        rgb = static_cast<uint32_t>(value) & 0xFFFFFF;
        return true;
    }
    // An index past the table's end fails instead of giving a colour.
    if (static_cast<size_t>(value) >= entries_.size()) return false;
    rgb = entries_[value];
    return true;
}

// The closest entry by squared RGB distance wins, and on a tie the lower index stays. With the
// default table, 0x7F7F7F is at distance 3 from dark gray, giving index 8. An empty table gives 0.
LONG LogColorTable::nearestIndex(uint32_t rgb) const {
    if (rgbMode()) return static_cast<LONG>(rgb & 0xFFFFFF);
    LONG best = 0;
    long bestDistance = std::numeric_limits<long>::max();
    for (size_t i = 0; i < entries_.size(); ++i) {
        const long dr = static_cast<long>((entries_[i] >> 16) & 0xFF) - ((rgb >> 16) & 0xFF);
        const long dg = static_cast<long>((entries_[i] >> 8) & 0xFF) - ((rgb >> 8) & 0xFF);
        const long db = static_cast<long>(entries_[i] & 0xFF) - (rgb & 0xFF);
        const long distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) bestDistance = distance, best = static_cast<LONG>(i);
    }
    return best;
}

} // namespace gpi
