/*
 * Measures and draws the tab-separated columns of one block of lines. compute fills the per-column
 * byte widths from the lines, and width and draw both turn those widths into pixels using the
 * block's spacing and a factor of 1.2 per character. Pixel positions are summed in 64-bit integers
 * or doubles and are brought into the LONG coordinate range by toCoordinate before they reach the
 * canvas.
 */
#include "foundation/tab.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>

#include "foundation/stringcol.h"
#include "foundation/textcanvas.h"

namespace {

constexpr int MaxWidth = std::numeric_limits<uint8_t>::max();
// Bound on the running x of a line in draw, far inside the 64-bit range, so adding one more step
// cannot overflow.
constexpr int64_t MaxPosition = int64_t{1} << 40;

// Pixel positions are computed wide and clamped to the coordinate range.
LONG toCoordinate(int64_t v) {
    return static_cast<LONG>(
        std::clamp<int64_t>(v, std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::max()));
}

} // namespace

Tab::Tab(const Stringcol& lines) : first_(0), last_(lines.count() - 1) {
    compute(lines, 0, lines.count());
}

Tab::Tab(const Stringcol& lines, int first, int last) : first_(first), last_(last) {
    // last + 1 is the exclusive end; at INT_MAX it is passed unchanged, which compute treats as
    // past the end, so the block is measured to the last line without overflow.
    compute(lines, first, last < std::numeric_limits<int>::max() ? last + 1 : last);
}

Tab::Tab(int n, const UCharArray& widths, int first, int last) : first_(first), last_(last) {
    if (!setSize(std::max(n, 0))) return;
    const int copied = std::min(count(), widths.count());
    if (copied > 0) std::memcpy(data(), widths.data(), static_cast<std::size_t>(copied));
}

void Tab::compute(const Stringcol& lines, int from, int to) {
    uint8_t widths[MaxColumns] = {};
    // A negative or too large end means the last line; a negative start is raised to 0 in the
    // loop.
    if (to < 0 || to > lines.count()) to = lines.count();
    int columns = 0;
    for (int i = std::max(from, 0); i < to; ++i) {
        const char* text = lines.textAt(i);
        if (!text || !std::strchr(text, '\t')) continue;
        const std::string_view line(text);
        int k = 0;
        std::size_t start = 0;
        // Each pass takes the field up to the next tab. At the final field k is stepped once more,
        // so k ends as the line's field count: "ab\tcdef" gives widths 2 and 4 and k = 2. A line
        // of more than MaxColumns fields stops at MaxColumns.
        for (; k < MaxColumns; ++k) {
            const std::size_t tab = line.find('\t', start);
            const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
            const int length = static_cast<int>(std::min<std::size_t>(end - start, MaxWidth));
            widths[k] = std::max(widths[k], static_cast<uint8_t>(length));
            if (tab == std::string_view::npos) {
                ++k;
                break;
            }
            start = tab + 1;
        }
        columns = std::max(columns, k);
    }
    // columns is the largest field count of any measured line; with no tabbed line it is 0 and the
    // block ends empty.
    if (setSize(columns) && columns > 0)
        std::memcpy(data(), widths, static_cast<std::size_t>(columns));
}

Str Tab::dashes(int minWidth) const {
    Str line("");
    bool first = true;
    for (int k = 0; k < count(); ++k) {
        const int w = at(k);
        // Zero-width columns are left out entirely, so widths {3, 0, 5} with minWidth 4 give
        // "----\t-----".
        if (w == 0) continue;
        if (!first) line.appendChar('\t');
        first = false;
        Str run;
        run.fill('-', std::max(w, minWidth));
        line.append(run.text());
    }
    return line;
}

int Tab::width(const Str& line, int charWidth) const {
    if (count() == 0)
        return static_cast<int>(
            toCoordinate(static_cast<int64_t>(line.length()) * static_cast<int64_t>(charWidth)));
    double total = 0;
    for (int k = 0; k < count(); ++k)
        total = std::trunc(total + (1.2 * at(k) + spacing_) * charWidth);
    return static_cast<int>(toCoordinate(static_cast<int64_t>(total)));
}

void Tab::draw(TextCanvas& canvas, int charWidth, int lineHeight, const Stringcol& lines,
               int firstLine, int lastLine, int xOffset, int* maxX) const {
    int64_t y = canvas.currentPosition().y;
    const int64_t x0 = 2 * static_cast<int64_t>(spacing_);
    canvas.moveTo({toCoordinate(x0 - xOffset), toCoordinate(y)});
    const int from = std::max(firstLine, first_);
    const int to = std::min(lastLine, last_);
    for (int64_t i = from; i <= to; ++i) {
        if (const char* text = lines.textAt(static_cast<int>(i))) {
            const std::string_view line(text);
            if (count() == 0) {
                canvas.drawText(line.data(), static_cast<int32_t>(line.size()));
            } else {
                std::size_t tab = line.find('\t');
                canvas.drawText(line.data(), static_cast<int32_t>(std::min(tab, line.size())));
                // total is the next field's offset from x = 0. Each step truncates 1.2 x width
                // before multiplying, so width 2 with spacing 3 and charWidth 8 steps by (3 + 2) x
                // 8 = 40.
                int64_t total = 0;
                for (int k = 1; tab != std::string_view::npos; ++k) {
                    const std::size_t start = tab + 1;
                    tab = line.find('\t', start);
                    const std::size_t end = tab == std::string_view::npos ? line.size() : tab;
                    // Fields beyond the measured columns take no room of their own.
                    const int64_t step =
                        (spacing_ + static_cast<int64_t>(1.2 * columnWidth(k - 1))) *
                        static_cast<int64_t>(charWidth);
                    // Bounded, so that no line, however many fields it holds, overflows it.
                    total = std::clamp<int64_t>(total + step, -MaxPosition, MaxPosition);
                    canvas.moveTo({toCoordinate(total - xOffset), toCoordinate(y)});
                    canvas.drawText(line.data() + start, static_cast<int32_t>(end - start));
                }
            }
            // The canvas's x after the last drawn field, plus xOffset, is the line's right end in
            // unscrolled coordinates.
            const int reached = static_cast<int>(
                toCoordinate(static_cast<int64_t>(canvas.currentPosition().x) + xOffset));
            if (maxX && reached > *maxX) *maxX = reached;
        }
        // The next line lies lineHeight lower; a line without text still takes its row.
        y -= lineHeight;
        canvas.moveTo({toCoordinate(x0 - xOffset), toCoordinate(y)});
    }
}
