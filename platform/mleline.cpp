// The multi-line edit's layout of one line: tab stops, the position under a point, and where a
// line wraps; and a text's display lines, laid out whole or again after an edit.

#include "platform/mleline.h"

#include <algorithm>
#include <atomic>

#include "platform/uistyle.h"

namespace kvwin {
namespace {

// Tab stops lie this many average character widths apart.
constexpr LONG kMleTabChars = 8;

std::atomic<size_t> fittedCount{0};

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

MleLineLayout::MleLineLayout(HPS hps, std::string_view line) : hps_(hps), line_(line) {
    FONTMETRICS fm{};
    const LONG ave = GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lAveCharWidth > 0
                         ? fm.lAveCharWidth
                         : kvui::defaultFont().aveWidth;
    step_ = std::max<LONG>(1, kMleTabChars * ave);
}

LONG MleLineLayout::xOf(size_t n) const {
    n = std::min(n, line_.size());
    LONG x = 0;
    size_t run = 0; // the start of the run of characters since the last tab
    for (size_t i = 0; i < n; ++i) {
        if (line_[i] != '\t') continue;
        x += kvui::textWidth(hps_, line_.substr(run, i - run));
        x = (x / step_ + 1) * step_;
        run = i + 1;
    }
    return x + kvui::textWidth(hps_, line_.substr(run, n - run));
}

size_t MleLineLayout::indexAt(LONG x) const {
    // xOf never decreases along the line: the last boundary at or left of x, then the nearer of it
    // and the next. A pixel column is taken at its middle.
    size_t lo = 0, hi = line_.size();
    if (x <= 0) return 0;
    if (xOf(hi) <= x) return hi;
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        (xOf(mid) <= x ? lo : hi) = mid;
    }
    const LONG before = xOf(lo), after = xOf(hi);
    return 2 * x + 1 >= before + after ? hi : lo;
}

size_t mleLinesFitted() {
    return fittedCount.load(std::memory_order_relaxed);
}

size_t MleLineLayout::fitted(LONG width) const {
    fittedCount.fetch_add(1, std::memory_order_relaxed);
    const size_t n = line_.size();
    if (n == 0 || xOf(n) <= width) return n;
    // The longest start that fits: xOf(lo) <= width < xOf(hi).
    size_t lo = 0, hi = n;
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        (xOf(mid) <= width ? lo : hi) = mid;
    }
    if (isBlank(line_[lo])) {
        // The words up to lo fit whole: the blanks after them hang on this display line.
        size_t end = lo;
        while (end < n && isBlank(line_[end])) ++end;
        return end;
    }
    size_t wordStart = lo;
    while (wordStart > 0 && !isBlank(line_[wordStart - 1])) --wordStart;
    if (wordStart > 0) return wordStart;
    return std::max<size_t>(lo, 1);
}

void MleLineLayout::draw(LONG x, LONG y, size_t from, size_t to, LONG rgb) const {
    to = std::min(to, line_.size());
    while (from < to) {
        const size_t end = std::min(line_.find('\t', from), to);
        if (end > from) kvui::text(hps_, x + xOf(from), y, line_.substr(from, end - from), rgb);
        from = end + 1;
    }
}

} // namespace kvwin

namespace kvwin {

std::vector<size_t> mleDisplayLines(std::string_view text, size_t from, size_t to,
                                    const MleFit& fit) {
    std::vector<size_t> out;
    for (size_t line = from;;) {
        out.push_back(line);
        const size_t end = text.find('\n', line);
        const size_t lineEnd = end == std::string_view::npos ? text.size() : end;
        for (size_t at = line; fit && at < lineEnd;) {
            at += std::max<size_t>(1, fit(text.substr(at, lineEnd - at)));
            if (at >= lineEnd) break;
            out.push_back(at);
        }
        if (end == std::string_view::npos || end >= to) break;
        line = end + 1;
    }
    return out;
}

std::pair<size_t, size_t> mleEditedLines(std::string_view text, size_t from, size_t added) {
    const size_t lineStart = from == 0 ? 0 : text.rfind('\n', from - 1) + 1;
    return {lineStart, from + added};
}

void mleReplaceDisplayLines(std::vector<size_t>& starts, std::string_view text, size_t from,
                            size_t count, size_t added, const std::vector<size_t>& laid) {
    const auto [lineStart, to] = mleEditedLines(text, from, added);
    // The end of the last line the edit went into, in the text before it: its line end, or the
    // text's end. No display line of a later line starts at or before it.
    const size_t newEnd = text.find('\n', to);
    const size_t oldEnd = (newEnd == std::string_view::npos ? text.size() : newEnd) - added + count;
    const auto first = std::lower_bound(starts.begin(), starts.end(), lineStart);
    const auto last = std::upper_bound(first, starts.end(), oldEnd);
    std::vector<size_t> after(last, starts.end());
    starts.erase(first, starts.end());
    starts.insert(starts.end(), laid.begin(), laid.end());
    starts.reserve(starts.size() + after.size());
    for (size_t at : after) starts.push_back(at + added - count);
}

} // namespace kvwin
