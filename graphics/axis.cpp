/*
 * Lays out, draws and stores a plot axis. layout must run before draw: it takes the parent's
 * rectangle, may take the range from the graph, checks it, works out the pixel span and the pixels
 * per unit or per decade in scale, plans the marks (autoLinearTicks or autoLogTicks), rebuilds
 * ticks through makeLinearTicks or makeLogTicks and collectMarks, and hands the final range back
 * to the graph. draw then spaces the labels in ticks, hides those that meet labels of axes drawn
 * earlier, and draws them. read and write keep the direction, the title's member index, the eleven
 * scale fields, the line type, the width and the font; readState and writeState keep only the
 * class id and the scale fields.
 */
#include "graphics/axis.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "foundation/textbuffer.h"
#include "graphics/axiseditor.h"
#include "graphics/graph.h"
#include "graphics/pixels.h"
#include "platform/pmgpi.h"

// The exponent is log10 cut toward zero, so values below 1 get a mantissa below 1: 250 gives sign
// 1, exponent 2, mantissa 2.5, and 0.03 gives exponent -1 (trunc of -1.52), mantissa 0.3. Zero and
// non-finite values return the Decomposed as it was built.
Decomposed decompose(double value) {
    Decomposed d;
    if (value == 0 || !std::isfinite(value)) return d;
    d.sign = value < 0 ? -1 : 1;
    const double l = std::log10(std::fabs(value));
    d.exponent = static_cast<int>(std::trunc(l));
    d.mantissa = std::pow(10.0, l - d.exponent);
    return d;
}

namespace {

// Exponents 2 and up get no decimals, 1 gives 0, 0 gives 1 and -1 gives 2.
int labelDecimals(int e) {
    if (e >= 2) return 0;
    return 1 - e;
}

// NaN and negative values fail the test and give 0; values above 32767 give 32767.
int16_t clampShort(double v) {
    if (!(v >= 0)) return 0;
    return v > 32767 ? int16_t{32767} : static_cast<int16_t>(v);
}

} // namespace

// A span of 250 (0 to 250) has exponent 2 and mantissa 2.5, so c is 3, base 0.5 and the step 50
// with 5 minor intervals; a span of 0.03 has mantissa 0.3, so c is 1 and the step is 0.2 × 10^-1 =
// 0.02. Equal ends return the default plan.
TickPlan autoLinearTicks(double from, double to) {
    TickPlan plan;
    if (from == to) return plan;
    const Decomposed d = decompose(to - from);
    const int c = static_cast<int>(std::ceil(d.mantissa));
    double base = 2;
    plan.minorIntervals = 4;
    switch (c) {
    case 1:
        base = 0.2, plan.minorIntervals = 2;
        break;
    case 2:
        base = 0.4, plan.minorIntervals = 4;
        break;
    case 3:
    case 4:
        base = 0.5, plan.minorIntervals = 5;
        break;
    case 5:
    case 6:
    case 7:
    case 8:
        base = 1, plan.minorIntervals = 5;
        break;
    default:
        break;
    }
    // The sign of the span carries into the step, so a range from high to low gets a negative
    // step.
    plan.step = d.sign * base * std::pow(10.0, d.exponent);
    // Both branches round from toward zero to a multiple of the step: 130 with step 50 gives 100
    // and -130 gives -100.
    if (plan.step != 0)
        plan.first = from >= 0 ? plan.step * std::floor(from / plan.step)
                               : plan.step * std::ceil(from / plan.step);
    // Spans with exponents of 5 and above or -2 and below get scientific labels.
    if (d.exponent >= 5 || d.exponent <= -2) {
        plan.decimals = 0;
        plan.scientific = true;
    } else {
        plan.decimals = labelDecimals(d.exponent);
    }
    return plan;
}

// A negative end refuses the plan, and layout then falls back to a fixed range.
bool autoLogTicks(double from, double to, TickPlan& plan) {
    const Decomposed a = decompose(from), b = decompose(to);
    if (a.sign <= 0 || b.sign <= 0) return false;
    // The marks are multiples of decades: they start at the decade that holds `from` (marks below
    // it fall outside the axis and are not drawn). Starting at ceil(mantissa) x 10^exponent would
    // make 3e10 the base and label 4e10, 1.2e11, 4e11, ...
    plan.first = std::pow(10.0, std::floor(std::log10(from)));
    // The count of decades comes from the truncated exponents: 1 to 1000 gives 3, so 2 majors per
    // step with 2 minor intervals; 0.5 and 5 both have exponent 0 and count as one decade.
    const int n = std::abs(b.exponent - a.exponent);
    plan.minorIntervals = 0;
    if (n == 0) {
        // Here step is not a distance: makeLogTicks takes it, clamped to 0 to 9, as the count
        // passed to logMultipliers for the major marks.
        plan.step = 9;
        plan.decimals = a.exponent >= 5 || a.exponent <= -2 ? 0 : labelDecimals(a.exponent);
        return true;
    }
    plan.decimals = -1;
    if (n == 1)
        plan.step = 5, plan.minorIntervals = 2;
    else if (n == 2)
        plan.step = 4, plan.minorIntervals = 2;
    else if (n <= 4)
        plan.step = 2, plan.minorIntervals = 2;
    else
        plan.step = 1, plan.minorIntervals = 5;
    return true;
}

// The title is made and added as a member here; the axis is shown and structural but cannot be
// moved.
Axis::Axis(double start, double end, const char* titleText, float titleAngle)
    : from(start), to(end) {
    title = new GrText(titleText, titleAngle, 0x10007);
    add(title);
    stateFlags |= Visible | Structural;
    stateFlags &= ~Movable;
}

// The blank text becomes a member without title being set to it; read takes title from the stored
// member index.
Axis::Axis() {
    add(new GrText());
    stateFlags |= Visible | Structural;
    stateFlags &= ~Movable;
}

Axis::Axis(const Axis& other)
    : MultiGraphic(other), direction(other.direction), title(other.title), ticks(other.ticks),
      lowPlacement(other.lowPlacement), highPlacement(other.highPlacement), from(other.from),
      to(other.to), majorIntervals(other.majorIntervals), tickLength(other.tickLength),
      minorIntervals(other.minorIntervals), firstTick(other.firstTick), decimals(other.decimals),
      flags(other.flags), lineType(other.lineType), lineWidth(other.lineWidth), font(other.font),
      scale(other.scale), step(other.step), pixelStart(other.pixelStart), pixelEnd(other.pixelEnd) {
}

// All fields are read into locals first, so a short or bad record changes nothing but title and
// ticks, which are cleared before the status check. The members come first, so the title index can
// be checked against count().
ObjStream& Axis::read(ObjStream& s) {
    MultiGraphic::read(s);
    int32_t dir[2]{}, titleIndex = 0;
    ScaleFields scaleFields;
    int32_t lineTypeValue = 0, width = 0, fontIndex = 0;
    s.getArray(dir, 2);
    s.get(titleIndex);
    readScale(s, scaleFields);
    s.get(lineTypeValue);
    s.get(width);
    s.get(fontIndex);
    title = nullptr;
    ticks.freeAll();
    ticks.built = 0;
    if (s.status != ObjStream::Good) return s;
    // A record whose direction fails isUsableDirection is refused with ReadFailed, and its scale,
    // line and font values are not applied.
    if (!isUsableDirection(dir[0], dir[1])) {
        s.status = ObjStream::ReadFailed;
        return s;
    }
    direction = Point(dir[0], dir[1]);
    // An index out of range, or a member that is not a GrText, leaves the axis without a title.
    if (titleIndex >= 0 && titleIndex < count()) title = dynamic_cast<GrText*>(member(titleIndex));
    applyScale(scaleFields);
    lineType = lineTypeValue;
    lineWidth = width;
    font = fontIndex;
    return s;
}

ObjStream& Axis::write(ObjStream& s) const {
    MultiGraphic::write(s);
    s.put<int32_t>(direction.x);
    s.put<int32_t>(direction.y);
    // With no title, -1 is stored, which read's range check turns back into no title.
    s.put<int32_t>(title ? members.indexOf(title) : -1);
    writeScale(s);
    s.put(lineType);
    s.put(lineWidth);
    s.put(font);
    return s;
}

// The order of the fields must match readScale one for one, since write and writeState both store
// them this way.
void Axis::writeScale(ObjStream& s) const {
    s.put(lowPlacement);
    s.put(highPlacement);
    s.put(from);
    s.put(to);
    s.put(majorIntervals);
    s.put(tickLength);
    s.put(minorIntervals);
    s.put(firstTick);
    s.put(decimals);
    s.put(step);
    s.put(flags);
}

// All eleven fields are read even after a failure; the return value tells the caller whether to
// apply them.
bool Axis::readScale(ObjStream& s, ScaleFields& out) {
    s.get(out.lowPlacement);
    s.get(out.highPlacement);
    s.get(out.from);
    s.get(out.to);
    s.get(out.majorIntervals);
    s.get(out.tickLength);
    s.get(out.minorIntervals);
    s.get(out.firstTick);
    s.get(out.decimals);
    s.get(out.step);
    s.get(out.flags);
    return s.status == ObjStream::Good;
}

// No value is checked here; layout copes with zero, non-finite or out-of-range fields.
void Axis::applyScale(const ScaleFields& f) {
    lowPlacement = f.lowPlacement;
    highPlacement = f.highPlacement;
    from = f.from;
    to = f.to;
    majorIntervals = f.majorIntervals;
    tickLength = f.tickLength;
    minorIntervals = f.minorIntervals;
    firstTick = f.firstTick;
    decimals = f.decimals;
    step = f.step;
    flags = f.flags;
}

void Axis::describe(Str& out) const {
    out.assign("Axis: ");
    if (title) out.append(title->lineText(0).text());
}

void Axis::setTitle(const char* text) {
    if (title) title->setLineText(text, 0);
}

// Clearing AutoRange keeps layout from replacing this range with the graph's.
void Axis::setRange(double start, double end) {
    from = start;
    to = end;
    flags &= ~AutoRange;
}

// The title is copied as text, and only when both axes have one; ticks, line type, width and font
// stay as they were.
void Axis::assign(const Axis& o) {
    direction = o.direction;
    if (title && o.title) setTitle(o.title->lineText(0).text());
    lowPlacement = o.lowPlacement;
    highPlacement = o.highPlacement;
    from = o.from;
    to = o.to;
    majorIntervals = o.majorIntervals;
    tickLength = o.tickLength;
    minorIntervals = o.minorIntervals;
    firstTick = o.firstTick;
    decimals = o.decimals;
    step = o.step;
    flags = o.flags;
    scale = o.scale;
    pixelStart = o.pixelStart;
    pixelEnd = o.pixelEnd;
}

bool Axis::toPixel(double value, int& pixel) const {
    return pixelMap().map(value, pixel);
}

// This inverts the scale: with from 0, pixelStart 50 and scale 4, pixel 250 gives 50; on a log
// axis with from 1 and scale 200, a pixel 400 past pixelStart gives 100. A zero scale gives 0
// before clamping, and the result is always clamped to from and to.
double Axis::toValue(int pixel) const {
    double v = 0;
    if (scale != 0) {
        const double d = (pixel - static_cast<double>(pixelStart)) / scale;
        v = logarithmic() ? from * std::pow(10.0, d) : d + from;
    }
    if (v < from) v = from;
    if (v > to) v = to;
    return v;
}

const char* Axis::formatLabel(float value) const {
    // A stored or edited precision beyond what a float holds is taken as that: a damaged record's
    // huge count would otherwise ask the formatter for that many digits.
    const int places = std::min(decimals, 15);
    // Exponent labels come with 0 decimals from the automatic interval; the mantissa then shows
    // as its integer part (1.2E5 as 1E5), so they get at least one.
    if (flags & Scientific) return scientificText(value, std::max(places, 1));
    return numberText(value, places);
}

// Without a graph there is no data range to ask for, so the answer is false.
bool Axis::positiveRange(double& low, double& high) const {
    if (!graph) return false;
    return graph->positiveRange(low, high, horizontal());
}

void Axis::writeState(ObjStream& s) const {
    s.put<int32_t>(classId());
    writeScale(s);
}

// A wrong class id returns false and changes nothing; the scale is applied only when all eleven
// fields have been read.
bool Axis::readState(ObjStream& s) {
    int32_t id = 0;
    s.get(id);
    if (s.status != ObjStream::Good || id != classId()) return false;
    ScaleFields scaleFields;
    if (!readScale(s, scaleFields)) return false;
    applyScale(scaleFields);
    return true;
}

// The axis measures against the graph's rectangle when it belongs to one other than itself.
GrRect Axis::area() const {
    if (graph && graph != static_cast<const Graphic*>(this)) return GrRect(*graph);
    return GrRect(*this);
}

bool Axis::layout() {
    if (parent) GrRect::assign(static_cast<const GrRect&>(*parent));
    // On a log axis the range is taken from the graph even when it has no positive data, after the
    // warning.
    if (flags & AutoRange) {
        if (logarithmic()) {
            double lo = from, hi = to;
            const bool usable = positiveRange(lo, hi);
            if (graph && !usable) warn("Data is incompatible with logarithmic axis.");
            if (graph) from = lo, to = hi;
        } else if (graph) {
            if (horizontal())
                graph->xRange(from, to);
            else
                graph->yRange(from, to);
        }
    }
    // A bad range ends the layout before ticks or scale are touched, so the marks of the last good
    // layout remain.
    if (from == to || !std::isfinite(from) || !std::isfinite(to)) {
        warn("Illegal axis range.  Cannot draw axis.");
        return false;
    }
    const GrRect a = area();
    const double lo = horizontal() ? a.x : a.y;
    const double hi = horizontal() ? a.corner2.x : a.corner2.y;
    // The pixel span runs along the rectangle's x edges for a horizontal axis and its y edges
    // otherwise, by absolute value; a span of zero width cannot be scaled.
    pixelStart = coord::fromDouble(std::fabs(lo));
    pixelEnd = coord::fromDouble(std::fabs(hi));
    if (pixelStart == pixelEnd) return false;

    if (logarithmic()) {
        TickPlan plan;
        bool planned = true;
        // A plan is made when asked for, when the stored step or minor count is above 9, or when
        // an end is not positive. Non-positive ends always refuse the plan, and the axis falls
        // back to 0.1 to 1.
        if ((flags & AutoInterval) || step > 9 || minorIntervals > 9 || from <= 0 || to <= 0)
            planned = autoLogTicks(from, to, plan);
        if (!planned) {
            warn("Invalid logarithmic axis settings.  Cannot draw axis.");
            from = 0.1;
            to = 1;
            minorIntervals = 0;
            step = 1;
            firstTick = 0.1;
        } else if ((flags & AutoInterval) || step > 9 || minorIntervals > 9) {
            firstTick = plan.first;
            step = plan.step;
            decimals = plan.decimals;
            minorIntervals = static_cast<int16_t>(plan.minorIntervals);
        }
        // Pixels per decade: 400 pixels from 1 to 1000 give 400 / 3, about 133.
        scale = (pixelEnd - pixelStart) / std::log10(to / from);
        makeLogTicks();
    } else {
        // A zero majorIntervals also takes the automatic plan, which keeps the manual branch from
        // dividing by zero. From 0 to 250 the plan gives first 0, step 50 and trunc(250 / 50) = 5
        // intervals.
        if ((flags & AutoInterval) || majorIntervals == 0) {
            const TickPlan plan = autoLinearTicks(from, to);
            firstTick = plan.first;
            step = plan.step;
            decimals = plan.decimals;
            minorIntervals = static_cast<int16_t>(plan.minorIntervals);
            flags = plan.scientific ? flags | Scientific : flags & ~Scientific;
            majorIntervals = step != 0 ? clampShort(std::trunc((to - firstTick) / step)) : 0;
            // With AutoRange the range widens to the marks: from 10 to 260 the first mark is 0, so
            // from becomes 0, while the last mark, 0 + 5 × 50 = 250, lies inside and to stays 260.
            if (flags & AutoRange) {
                if (firstTick < from) from = firstTick;
                const double last = firstTick + majorIntervals * step;
                if (last > to) to = last;
            }
        } else {
            // With manual intervals the step is made to fit: first mark 0, to 100 and 4 intervals
            // give a step of 25.
            step = (to - firstTick) / majorIntervals;
        }
        // Pixels per unit: 500 pixels over 0 to 250 give 2.
        scale = (pixelEnd - pixelStart) / (to - from);
        makeLinearTicks();
    }
    // The range, widened or not, is handed back to the graph.
    if (graph) {
        if (horizontal())
            graph->setXRange(from, to);
        else
            graph->setYRange(from, to);
    }
    return true;
}

// For each kind the opposite copies are added before takeAll, so they come from majors and minors
// as built. built is set to 1 when the list is complete.
void Axis::collectMarks(TickList& majors, TickList& minors) {
    const GrRect a(*this);
    const Point offset = pixels::times(direction.transposed(), a.corner2);
    if (flags & MajorOnOpposite) majors.addMirrored(offset, &ticks);
    if (flags & MajorOnAxis) ticks.takeAll(majors);
    if (flags & MinorOnOpposite) minors.addMirrored(offset, &ticks);
    if (flags & MinorOnAxis) ticks.takeAll(minors);
    ticks.snapAll(horizontal(), pixelEnd, 2);
    ticks.built = 1;
}

// Without major marks on either side no marks are built at all, minors included.
void Axis::makeLinearTicks() {
    ticks.freeAll();
    ticks.built = 0;
    if (!(flags & (MajorOnAxis | MajorOnOpposite))) return;
    const GrRect a = area();
    const int majorLength = markLength(a);
    const int minorLength = majorLength / 2;
    TickList majors, minors;
    // A step of 50 with 5 minor intervals gives minor marks at +10, +20, +30 and +40; k starts at
    // 1 because the major mark is the first.
    const double minorStep = minorIntervals > 0 ? step / minorIntervals : 1;
    auto footOf = [&](int pixel) { return markFoot(pixel); };
    // MaxMarks counts minor and major marks together.
    int marks = 0;
    double v = firstTick;
    // A step that does not advance the value (zero, or lost in the value's precision) ends the
    // marks after the first.
    for (; v <= to && marks < MaxMarks; ++marks) {
        int pixel = 0;
        // Minor marks are placed only after a major mark that maps to a pixel.
        if (toPixel(v, pixel)) {
            Str label(formatLabel(static_cast<float>(v)));
            majors.addTick(footOf(pixel), direction, majorLength, 15, label.text());
            double mv = v;
            for (int k = 1; k < minorIntervals && marks < MaxMarks; ++k, ++marks) {
                mv += minorStep;
                if (toPixel(mv, pixel))
                    minors.addTick(footOf(pixel), direction, minorLength, 0, "");
            }
        }
        const double next = v + step;
        if (!(next > v)) break;
        v = next;
    }
    collectMarks(majors, minors);
}

void Axis::makeLogTicks() {
    ticks.freeAll();
    ticks.built = 0;
    const GrRect a = area();
    const int majorLength = markLength(a);
    const int minorLength = majorLength / 2;
    auto footOf = [&](int pixel) { return markFoot(pixel); };
    // With the plan for one decade (step 5, 2 minor intervals) the majors come from
    // logMultipliers(5) and the minors from logMultipliers(7).
    const int majorCount = static_cast<int>(std::trunc(std::fmin(std::fmax(step, 0.0), 9.0)));
    const std::vector<int> major = logMultipliers(majorCount);
    const std::vector<int> minor = logMultipliers(
        std::min(9, static_cast<int>(std::trunc(minorIntervals + std::fmax(step, 0.0)))));
    TickList majors, minors;
    double decade = firstTick;
    double previous = -1;
    int marks = 0;
    // The checks on decade stop the loop on a zero, negative or overflowing first tick, and the
    // ++marks for each decade ends it even when the multiplier lists are empty.
    while (decade <= to && decade > 0 && std::isfinite(decade) && marks < MaxMarks) {
        // j persists across the majors of a decade, so each minor multiplier is tried once and
        // only between the previous mark and this one.
        std::size_t j = 0;
        for (int m : major) {
            const double v = m * decade;
            // A value equal to the last mark, such as a decade's ×10 and the next decade's ×1, is
            // drawn once.
            if (v == previous) continue;
            for (; j < minor.size() && minor[j] < m; ++j) {
                const double w = minor[j] * decade;
                int pixel = 0;
                if (previous < w && w < v && toPixel(w, pixel)) {
                    minors.addTick(footOf(pixel), direction, minorLength, 0, "");
                    ++marks;
                }
            }
            int pixel = 0;
            if (toPixel(v, pixel)) {
                Str label(formatLabel(static_cast<float>(v)));
                majors.addTick(footOf(pixel), direction, majorLength, 15, label.text());
                // Where labels crowd, the decades keep theirs.
                if (m != 1 && m != 10) majors.tick(majors.count() - 1)->rank = 1;
                previous = v;
                ++marks;
            }
        }
        decade *= 10;
        ++marks;
    }
    collectMarks(majors, minors);
}

// tickLength is a percentage of the rectangle across the axis (its height for a horizontal axis):
// 3 on a height of 400 gives 12 pixels, and minor marks get half of that.
int Axis::markLength(const GrRect& a) const {
    const int64_t across = horizontal() ? pixels::height(a) : pixels::width(a);
    return pixels::clamp(tickLength * across / 100);
}

// The foot lies along the direction from corner1, at the pixel's distance from pixelStart.
Point Axis::markFoot(int pixel) const {
    return pixels::plus(corner1(), direction.scaled(static_cast<double>(pixel) - pixelStart));
}

// The rectangle is narrowed to 20 units past its low edge, across the axis.
void Axis::pickStrip() {
    if (horizontal())
        corner2.y = pixels::add(y, 20);
    else
        corner2.x = pixels::add(x, 20);
}

// The ticks and pixel span come from layout. The presentation space is restored before the members
// draw, and the rectangle is narrowed only after the marks are drawn.
bool Axis::draw(HPS hps) {
    const LONG saved = GpiSavePS(hps);
    applyColors(hps);
    setCharAngle(hps, horizontal() ? 0 : 90);
    GpiSetTextAlignment(hps, TA_CENTER, TA_HALF);
    if (FontList* fonts = fontList()) fonts->select(font, hps);
    const Point ll = corner1(), ur = corner2;
    const int extent = pixels::clamp(horizontal() ? pixels::width(*this) : pixels::height(*this));
    // The axis lines take the line type and width the user chose; the marks stay solid.
    GpiSetLineType(hps, lineType);
    // Any width above 1 is drawn at twice the normal width.
    GpiSetLineWidth(hps, lineWidth > 1 ? LINEWIDTH_NORMAL * 2 : LINEWIDTH_NORMAL);
    if (flags & AxisLine) {
        const POINTL a{ll.x, ll.y};
        const Point e = pixels::plus(ll, direction.scaled(extent));
        const POINTL b{e.x, e.y};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
    }
    if (flags & OppositeLine) {
        const POINTL a{ur.x, ur.y};
        const Point e = pixels::minus(ur, direction.scaled(extent));
        const POINTL b{e.x, e.y};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
    }
    GpiSetLineType(hps, LINETYPE_SOLID);
    GpiSetLineWidth(hps, LINEWIDTH_NORMAL);
    // In a small window the labels of close marks would run into each other: those that would
    // are left out, their marks stay.
    ticks.spaceLabels(hps, horizontal(), LabelGap);
    // Where two axes meet (the plot's corner) their first labels would touch: the axes drawn
    // before this one keep theirs.
    if (parent) {
        // Only axes before this one in the parent's order count as drawn earlier.
        for (int i = 0; i < parent->count(); ++i) {
            Graphic* sibling = parent->member(i);
            if (sibling == this) break;
            if (auto* other = dynamic_cast<Axis*>(sibling))
                ticks.hideLabelsMeeting(other->ticks.shownLabelBoxes(), LabelGap);
        }
    }
    ticks.draw(hps);
    GpiRestorePS(hps, saved);
    pickStrip();
    return MultiGraphic::draw(hps);
}

void Axis::endDraw(HPS hps) {
    pickStrip();
    MultiGraphic::endDraw(hps);
}

// Like layout, this first takes the parent's rectangle; the title is measured after the strip is
// set.
void Axis::calcBounds() {
    if (parent) GrRect::assign(static_cast<const GrRect&>(*parent));
    pickStrip();
    if (title) title->calcBounds();
}

BaseObj* XAxis::newFromStream(ObjStream& s) {
    return streamFactory<XAxis>(s);
}

void XAxis::calcBounds() {
    Axis::calcBounds();
    // The title is shifted by minus half the axis's height, less 45 more, in y.
    if (title) title->moveBy(0, pixels::sub(0, pixels::half(pixels::height(*this)) + 45));
}

// A y axis runs upward, with marks 3 percent of its width long.
YAxis::YAxis(double start, double end, const char* titleText) : Axis(start, end, titleText, 90) {
    direction = Point(0, 1);
    tickLength = 3;
}

YAxis::YAxis() {
    direction = Point(0, 1);
    tickLength = 3;
}

BaseObj* YAxis::newFromStream(ObjStream& s) {
    return streamFactory<YAxis>(s);
}

void YAxis::calcBounds() {
    Axis::calcBounds();
    if (title) title->moveBy(pixels::sub(0, pixels::half(pixels::width(*this)) + 60), 0);
}

// The editor gets a list that owns nothing, with this axis first and then the graph's other axes.
bool Axis::edit() {
    GraphicList all = GraphicList::nonOwning();
    if (graph) graph->collectKind(all, KindAxis);
    GraphicList axes = GraphicList::nonOwning();
    axes.insert(this);
    for (int i = 0; i < all.count(); ++i)
        if (all.graphicAt(i) != this) axes.insert(all.graphicAt(i));
    return AxisEditor::run(&axes, this);
}
