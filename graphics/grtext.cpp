/*
 * Lays out and draws a rotatable block of text lines. layoutIn measures each visible GrTextLine
 * with the character angle set, aligns the lines, and stacks them along the rotated direction by
 * the spacing. It then centres the block on its parent and reapplies the user's drag. The block
 * holds a presentation space in hps only during layoutIn and draw. Lines reach that space through
 * their parent, so a line measured at any other time gets empty bounds.
 */
#include "graphics/grtext.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "foundation/classregistry.h"
#include "foundation/objstream.h"
#include "graphics/pixels.h"
#include "graphics/textdlg.h"
#include "platform/pmgpi.h"

GrTextLine::GrTextLine() = default;

GrTextLine::GrTextLine(const char* t) : textValue(t) {
    stateFlags |= Visible | Structural;
    stateFlags &= ~Pickable;
}

GrTextLine::GrTextLine(const GrTextLine& other)
    : Graphic(other), textValue(other.textValue), font(other.font),
      charFonts(other.charFonts ? std::make_unique<FontArray>(*other.charFonts) : nullptr) {}

ObjStream& GrTextLine::read(ObjStream& s) {
    Graphic::read(s);
    Str t;
    t.read(s);
    int16_t f = 0;
    s.get(f);
    // Nothing of the line has changed yet, so a stream that has already failed leaves the line's
    // text and fonts as they were.
    if (s.status != ObjStream::Good) return s;
    std::unique_ptr<BaseObj> fonts(s.readObject());
    if (s.status != ObjStream::Good) return s;
    textValue = t;
    font = f;
    charFonts.reset();
    if (fonts) {
        auto* shorts = dynamic_cast<ShortArray*>(fonts.get());
        // The array must hold one short per character: text "abc" with two entries fails the read
        // and leaves the new text with no character fonts.
        if (!shorts || shorts->count() != textValue.length()) {
            s.status = ObjStream::ReadFailed;
            return s;
        }
        charFonts = std::make_unique<FontArray>(shorts->count());
        std::copy(shorts->begin(), shorts->end(), charFonts->begin());
    }
    return s;
}

ObjStream& GrTextLine::write(ObjStream& s) const {
    Graphic::write(s);
    textValue.write(s);
    s.put(font);
    if (charFonts) {
        ShortArray plain(*charFonts);
        s.writeObject(&plain);
    } else {
        s.writeObject(nullptr);
    }
    return s;
}

BaseObj* GrTextLine::newFromStream(ObjStream& s) {
    return streamFactory<GrTextLine>(s);
}

void GrTextLine::describe(Str& out) const {
    out.assign("Text: \"");
    out.append(textValue.text());
    out.append("\"");
}

void GrTextLine::setText(const char* t) {
    textValue.assign(t);
    charFonts.reset();
}

int GrTextLine::fontAt(int index) const {
    const int n = textValue.length();
    if (!charFonts || n == 0) return font;
    // An index past either end is clamped: for "abc" with fonts {1, 2, 3}, index 10 gives 3 and
    // index -5 gives 1.
    if (index >= n) index = n - 1;
    if (index < 0) index = 0;
    return index < charFonts->count() ? (*charFonts)[index] : font;
}

void GrTextLine::setFont(int f, int from, int to) {
    const int n = textValue.length();
    // Empty text, both ends negative, or a range that covers every character all mean the whole
    // line: the line font changes and the per-character array is dropped.
    if (n == 0 || (from < 0 && to < 0) || (from <= 0 && to >= n - 1)) {
        font = static_cast<int16_t>(f);
        charFonts.reset();
        return;
    }
    if (!charFonts || charFonts->count() != n) splitFonts();
    // Every character is rewritten, with f inside from..to and the line font outside it: "hello"
    // with (7, 1, 2) becomes {font, 7, 7, font, font}.
    for (int i = 0; i < n; ++i)
        (*charFonts)[i] = static_cast<int16_t>(i >= from && i <= to ? f : font);
}

void GrTextLine::splitFonts() {
    charFonts = std::make_unique<FontArray>(textValue.length());
    charFonts->fill(font);
}

void GrTextLine::append(const GrTextLine& other) {
    const int added = other.textValue.length();
    if (added == 0) return;
    // A split is needed when the appended part brings character fonts or another font, so that the
    // present characters keep this line's font.
    if ((!charFonts && other.charFonts) || font != other.font) splitFonts();
    textValue.append(other.textValue.text());
    if (!charFonts) return;
    for (int i = 0; i < added; ++i)
        charFonts->appendValue(
            other.charFonts && i < other.charFonts->count() ? (*other.charFonts)[i] : other.font);
}

void GrTextLine::appendText(const char* t) {
    if (!t) return;
    // fontAt at the text length clamps to the last character, so the added characters continue
    // that character's font.
    if (charFonts)
        charFonts->appendValue(static_cast<int16_t>(fontAt(textValue.length())),
                               static_cast<int>(std::strlen(t)));
    textValue.append(t);
}

void GrTextLine::calcBounds() {
    // The bounds stay empty at the origin unless the parent is a GrText that holds a presentation
    // space.
    moveTo(0, 0);
    corner2 = Point(0, 0);
    auto* text = dynamic_cast<GrText*>(parent);
    const HPS space = text ? text->hps : NULLHANDLE;
    if (space == NULLHANDLE) return;
    if (FontList* fonts = fontList()) fonts->select(font, space);
    // An empty line is measured as "X" so that it still takes a line's height in the stack.
    const char* chars = textValue.isEmpty() ? "X" : textValue.text();
    POINTL box[TXTBOX_COUNT]{};
    if (!GpiQueryTextBox(space, static_cast<LONG>(std::strlen(chars)), chars, TXTBOX_COUNT, box))
        return;
    // The box is measured with the angle set: its bounding box is already the rotated extent.
    fitPoints(box, 4, true);
    // The measured box may reach below the baseline, so the fitted bounds are moved back to the
    // origin before the block unites them.
    moveTo(0, 0);
    text->unite(*this);
}

bool GrTextLine::draw(HPS space) {
    auto* text = dynamic_cast<GrText*>(parent);
    if (!text) return false;
    const float a = text->angle;
    const Point ll = corner(0), ul = corner(1), ur = corner(2), lr = corner(3);
    auto mid = [](const Point& p, const Point& q) { return pixels::halfway(p, q); };
    // The angle picks a column by quarter: below 45 degrees column 0, below 135 column 1, below
    // 225 column 2, otherwise 3. Negative angles fall in column 0.
    const int column = a < 45 ? 0 : a < 135 ? 1 : a < 225 ? 2 : 3;
    Point start;
    // Mode 1 starts at the centre and mode 3 at ll. Modes 2 and 0 start at an edge midpoint, e.g.
    // a mode-0 line at 0 degrees starts halfway between ll and ul.
    switch (text->anchorMode()) {
    case 1:
        start = center();
        break;
    case 3:
        start = ll;
        break;
    case 2: {
        const Point choices[4] = {mid(ur, lr), mid(ul, ur), mid(ll, ul), mid(ll, lr)};
        start = choices[column];
        break;
    }
    default: {
        const Point choices[4] = {mid(ll, ul), mid(ll, lr), mid(ur, lr), mid(ul, ur)};
        start = choices[column];
        break;
    }
    }
    if (FontList* fonts = fontList()) fonts->select(font, space);
    const POINTL at{start.x, start.y};
    if (!textValue.isEmpty())
        GpiCharStringAt(space, &at, static_cast<LONG>(textValue.length()), textValue.text());
    return Graphic::draw(space);
}

GrText::GrText(const char* text, float degrees, uint32_t flags) : spacing(6), angle(degrees) {
    layoutFlags |= flags;
    stateFlags |= Movable;
    add(new GrTextLine(text));
}

GrText::GrText(const GrText& other)
    : MultiGraphic(other), spacing(other.spacing), angle(other.angle) {}

ObjStream& GrText::read(ObjStream& s) {
    MultiGraphic::read(s);
    int32_t sp = 0;
    float a = 0;
    s.get(sp);
    s.get(a);
    // A member that is not a text line, or a spacing out of range, fails the read and deletes the
    // owned members.
    for (int i = 0; i < count(); ++i)
        if (!dynamic_cast<GrTextLine*>(member(i))) s.status = ObjStream::ReadFailed;
    if (s.status == ObjStream::Good && !isStorableSpacing(sp)) s.status = ObjStream::ReadFailed;
    if (s.status != ObjStream::Good) {
        deleteOwned();
        return s;
    }
    spacing = sp;
    angle = std::isfinite(a) ? a : 0;
    return s;
}

ObjStream& GrText::write(ObjStream& s) const {
    MultiGraphic::write(s);
    s.put(spacing);
    s.put(angle);
    return s;
}

BaseObj* GrText::newFromStream(ObjStream& s) {
    return streamFactory<GrText>(s);
}

void GrText::describe(Str& out) const {
    out = lineText(0);
    if (count() > 1) out.append("...");
}

GrTextLine* GrText::line(int n) const {
    return n >= 0 && n < count() ? dynamic_cast<GrTextLine*>(member(n)) : nullptr;
}

GrTextLine* GrText::setLineText(const char* text, int n) {
    GrTextLine* l = line(n);
    if (l) l->setText(text);
    return l;
}

Str GrText::lineText(int n) const {
    if (const GrTextLine* l = line(n)) return l->text();
    if (const GrTextLine* first = line(0)) return first->text();
    return Str();
}

GrTextLine* GrText::lineAt(int n) {
    if (n < 0 || n >= MaxLines) return nullptr;
    while (count() <= n) add(new GrTextLine(""));
    return line(n);
}

void GrText::setLineFont(int f, int from, int to, int n) {
    if (GrTextLine* l = line(n)) l->setFont(f, from, to);
}

int GrText::edgeFont(bool last) const {
    if (count() == 0) return 1;
    const GrTextLine* l = line(last ? count() - 1 : 0);
    return l ? l->fontAt(last ? 257 : 0) : 1;
}

void GrText::setAlignment(int mode) {
    // The mask also clears AlignAnchor, so any mode other than 1 and 2 leaves the text
    // left-aligned.
    layoutFlags &= ~0xF0000u;
    if (mode == 1) layoutFlags |= AlignCenter;
    if (mode == 2) layoutFlags |= AlignRight;
}

int GrText::anchorMode() const {
    // At exactly 180 degrees the centre and right flags are ignored; at any other angle centre
    // wins over right, and right wins over anchor.
    if (angle == 180.0f) return (layoutFlags & AlignAnchor) ? 3 : 0;
    if (layoutFlags & AlignCenter) return 1;
    if (layoutFlags & AlignRight) return 2;
    if (layoutFlags & AlignAnchor) return 3;
    return 0;
}

void GrText::dragBy(const Point& offset) {
    if (stateFlags & UserMoved)
        dragOffset = pixels::plus(dragOffset, offset);
    else
        dragOffset = offset;
    Graphic::dragBy(offset);
}

void GrText::calcBounds() {
    const HPS space = getPS();
    layoutIn(space);
    releasePS(space);
}

void GrText::layoutIn(HPS space) {
    // Lines read this through their parent in calcBounds; the angle and base alignment make their
    // text boxes come out rotated.
    hps = space;
    if (space != NULLHANDLE) {
        setCharAngle(space, angle);
        GpiSetTextAlignment(space, TA_NORMAL_HORIZ, TA_BASE);
    }
    // The lines move along; those shown are measured afresh below, the hidden ones keep their
    // place relative to the block.
    MultiGraphic::moveTo(0, 0);
    corner2 = Point(0, 0);
    for (int i = 0; i < count(); ++i)
        if (Graphic* g = member(i); g && g->isVisible()) g->calcBounds();
    if (count() == 0) {
        hps = NULLHANDLE;
        return;
    }
    // Angles are folded by 180: 200 degrees aligns like 20 and 270 like 90. Negative angles stay
    // as they are and take the first branch.
    const double reduced = angle >= 180 ? std::fmod(angle, 180.0) : angle;
    const int mode = anchorMode();
    // Each line shifts along the text direction to the block's centre or right edge: in x up to 45
    // degrees, in y up to 135, and not at all beyond that. Right edges of 100 and 60 move the line
    // by 40.
    for (int i = 0; i < count(); ++i) {
        Graphic* l = member(i);
        if (!l) continue;
        if (reduced <= 45) {
            if (mode == 1) l->moveBy(pixels::sub(center().x, l->center().x), 0);
            if (mode == 2) l->moveBy(pixels::sub(corner2.x, l->corner2.x), 0);
        } else if (reduced <= 135) {
            if (mode == 1) l->moveBy(0, pixels::sub(center().y, l->center().y));
            if (mode == 2) l->moveBy(0, pixels::sub(corner2.y, l->corner2.y));
        }
    }
    const double r = angle * std::numbers::pi / 180;
    double dx = 0, dy = 0;
    for (int i = 1; i < count(); ++i) {
        Graphic* cur = member(i);
        Graphic* prev = member(i - 1);
        if (!cur || !prev) continue;
        // A hidden line may lie anywhere: its extent is taken in 64 bits.
        const auto d = static_cast<double>(spacing + pixels::half(pixels::width(*cur)) +
                                           pixels::half(pixels::width(*prev)));
        const auto e = static_cast<double>(spacing + pixels::half(pixels::height(*cur)) +
                                           pixels::half(pixels::height(*prev)));
        dx = std::trunc(dx + d * std::sin(r));
        dy = std::trunc(dy - e * std::cos(r));
        cur->moveBy(coord::fromDouble(dx), coord::fromDouble(dy));
        unite(*cur);
    }
    centerOnParent();
    if (stateFlags & UserMoved) moveBy(dragOffset.x, dragOffset.y);
    hps = NULLHANDLE;
}

bool GrText::draw(HPS space) {
    // The saved state is restored at the end, so this block's angle, alignment and colours stay
    // out of later drawing.
    hps = space;
    const LONG saved = GpiSavePS(space);
    const POINTL ll{x, y};
    GpiMove(space, &ll);
    setCharAngle(space, angle);
    // At any angle other than exactly 180 degrees, the text is centred vertically on each line's
    // start point, and the horizontal alignment follows the centre and right flags.
    if (angle == 180.0f)
        GpiSetTextAlignment(space, TA_NORMAL_HORIZ, TA_NORMAL_VERT);
    else
        GpiSetTextAlignment(space,
                            (layoutFlags & AlignCenter)  ? TA_CENTER
                            : (layoutFlags & AlignRight) ? TA_RIGHT
                                                         : TA_NORMAL_HORIZ,
                            TA_HALF);
    applyColors(space);
    const bool ok = MultiGraphic::draw(space);
    hps = NULLHANDLE;
    GpiRestorePS(space, saved);
    return ok || true;
}

bool GrText::edit() {
    return TextDlg::run(this);
}
