/*
 * Builds, draws and tidies the tick marks of an axis and their labels. Each Tick keeps its foot,
 * its tip and its label position in points[0..2]. A TickList owns its ticks, mirrors them onto the
 * opposite side and snaps them to a line. It lays out labels in two passes: spaceLabels measures
 * every label's box in the window and hides those that crowd one already placed. hideLabelsMeeting
 * then hides those that meet boxes of another list, taken from shownLabelBoxes. So spaceLabels
 * must run first on both lists, since the later calls rely on the boxes it stores.
 */
#include "graphics/tick.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

#include "graphics/pixels.h"
#include "platform/pmgpi.h"
#include "platform/pmwin.h"

Tick::Tick(const Point& at, const Point& direction, int length, int labelOffset, const char* text)
    : label(text) {
    // The mark runs across the axis; the label point goes the opposite way from the tip, so the
    // mark and its label lie on either side of the foot.
    const Point across = direction.transposed();
    points[0] = at;
    points[1] = pixels::plus(at, across.scaled(length));
    points[2] = pixels::minus(at, across.scaled(labelOffset));
}

Tick::Tick(const Point& from, const Point& to) {
    points[0] = from;
    points[1] = to;
}

Tick* Tick::mirrored(const Point& offset) const {
    // A mark with equal foot and tip x crosses a horizontal axis: the copy keeps that x and takes
    // its y from the offset. Otherwise it keeps its y and takes its x. For example, foot (50,10),
    // tip (50,20) and offset (0,300) give foot (50,300) and tip (50,290).
    const Point base = foot().x == tip().x ? Point(foot().x, 0) : Point(0, foot().y);
    const Point newFoot = pixels::plus(offset, base);
    const Point newTip(pixels::add(newFoot.x, int64_t{foot().x} - tip().x),
                       pixels::add(newFoot.y, int64_t{foot().y} - tip().y));
    return new Tick(newFoot, newTip);
}

void Tick::draw(HPS hps) const {
    const POINTL a{points[0].x, points[0].y}, b{points[1].x, points[1].y};
    GpiMove(hps, &a);
    GpiLine(hps, &b);
    if (!label.isEmpty() && labelShown) {
        const POINTL at{points[2].x, points[2].y};
        GpiCharStringAt(hps, &at, label.length(), label.text());
    }
}

void Tick::snapTo(bool horizontal, int value, int tolerance) {
    const int c = horizontal ? foot().x : foot().y;
    // Compared in 64 bits so that coordinates near the ends of the int range cannot overflow. For
    // example, foot x 98, value 100 and tolerance 3 move all three points to x 100.
    if (std::abs(static_cast<long long>(c) - value) > tolerance) return;
    for (Point& p : points) (horizontal ? p.x : p.y) = value;
}

void TickList::addTick(const Point& at, const Point& direction, int length, int labelOffset,
                       const char* text) {
    insert(new Tick(at, direction, length, labelOffset, text));
}

void TickList::draw(HPS hps) {
    for (int i = 0; i < count(); ++i) tick(i)->draw(hps);
    built = 1;
}

void TickList::addMirrored(const Point& offset, TickList* out) {
    TickList* target = out ? out : this;
    // Counted before the loop, so that mirrors inserted into this same list are not mirrored
    // again.
    const int n = count();
    for (int i = 0; i < n; ++i) target->insert(tick(i)->mirrored(offset));
}

void TickList::appendAll(TickList& other) {
    for (int i = 0; i < other.count(); ++i) insert(other.at(i));
}

void TickList::takeAll(TickList& other) {
    appendAll(other);
    while (other.count() > 0) other.atRemove(other.count() - 1);
}

void TickList::snapAll(bool horizontal, int value, int tolerance) {
    for (int i = 0; i < count(); ++i) tick(i)->snapTo(horizontal, value, tolerance);
}

int TickList::spaceLabels(HPS hps, bool horizontal, int gap) {
    // Along the axis, from and to. A tick read from a file may stand anywhere in the LONG range:
    // positions are added in 64 bits, and the box is kept within the range.
    std::vector<std::pair<int64_t, int64_t>> placed;
    const auto clamped = [](int64_t v) { return static_cast<LONG>(pixels::clamp(v)); };
    int hidden = 0;
    // Ticks of any rank other than 0 and 1 are never measured and keep their labelShown.
    for (int rank = 0; rank <= 1; ++rank) {
        for (int i = 0; i < count(); ++i) {
            Tick* t = tick(i);
            if (t->label.isEmpty() || t->rank != rank) continue;
            POINTL box[TXTBOX_COUNT];
            // A label whose box cannot be queried keeps its earlier labelShown and labelBox.
            if (!GpiQueryTextBox(hps, t->label.length(), t->label.text(), TXTBOX_COUNT, box))
                continue;
            // The box turns with the character angle; its extent along the axis is what
            // neighbouring labels share.
            int64_t low = 0, high = 0;
            RECTL& b = t->labelBox;
            // Only the four corners are used; the fifth entry, the concatenation point, is left
            // out.
            for (int k = 0; k < 4; ++k) {
                const int64_t c = horizontal ? box[k].x : box[k].y;
                low = k == 0 ? c : std::min(low, c);
                high = k == 0 ? c : std::max(high, c);
                const LONG x = clamped(int64_t{t->points[2].x} + box[k].x);
                const LONG y = clamped(int64_t{t->points[2].y} + box[k].y);
                b = k == 0 ? RECTL{x, y, x, y}
                           : RECTL{std::min(b.xLeft, x), std::min(b.yBottom, y),
                                   std::max(b.xRight, x), std::max(b.yTop, y)};
            }
            const int64_t at = horizontal ? t->points[2].x : t->points[2].y;
            const int64_t from = at + low, to = at + high;
            // Two extents crowd when they overlap or stand less than gap apart. For example, with
            // a label placed at 100..140 and gap 4, a label at 142..180 is hidden (142 < 144).
            const bool crowded = std::any_of(placed.begin(), placed.end(), [&](const auto& p) {
                return from < p.second + gap && p.first < to + gap;
            });
            t->labelShown = !crowded;
            if (crowded) {
                ++hidden;
            } else {
                placed.emplace_back(from, to);
            }
        }
    }
    return hidden;
}

std::vector<RECTL> TickList::shownLabelBoxes() const {
    std::vector<RECTL> boxes;
    for (int i = 0; i < count(); ++i) {
        const Tick* t = tick(i);
        // An empty box is a label that spaceLabels never measured.
        if (!t->label.isEmpty() && t->labelShown && !WinIsRectEmpty(0, &t->labelBox))
            boxes.push_back(t->labelBox);
    }
    return boxes;
}

int TickList::hideLabelsMeeting(const std::vector<RECTL>& boxes, int gap) {
    int hidden = 0;
    // Boxes may stand at the ends of the range (spaceLabels clamps them there): the gap is added
    // in 64 bits.
    const int64_t g = gap;
    for (int i = 0; i < count(); ++i) {
        Tick* t = tick(i);
        if (t->label.isEmpty() || !t->labelShown || WinIsRectEmpty(0, &t->labelBox)) continue;
        const RECTL& a = t->labelBox;
        for (const RECTL& b : boxes) {
            // The same test as spaceLabels, applied on both axes at once.
            if (a.xLeft < b.xRight + g && b.xLeft < a.xRight + g && a.yBottom < b.yTop + g &&
                b.yBottom < a.yTop + g) {
                t->labelShown = false;
                ++hidden;
                break;
            }
        }
    }
    return hidden;
}

std::vector<int> logMultipliers(int n) {
    static const std::vector<int> rows[10] = {
        {1},
        {1, 10},
        {1, 3, 10},
        {1, 3, 7, 10},
        {1, 2, 3, 5, 10},
        {1, 2, 3, 5, 7, 10},
        {1, 2, 3, 5, 7, 9, 10},
        {1, 2, 3, 4, 5, 7, 9, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
    };
    // Row n holds n + 1 multipliers; for example, n = 4 gives 1, 2, 3, 5, 10.
    if (n > 9) n = 9;
    if (n < 0) n = 0;
    return rows[n];
}
