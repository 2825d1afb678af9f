// WinDrawText and WinDrawBitmap, and the text layout the controls share with them.

#include <algorithm>
#include <cstring>

#include "platform/drawtext.h"
#include "platform/gpilayer.h"
#include "platform/pmstyles.h"
#include "platform/winmgr.h"

namespace kvwin {

MarkedText stripMarks(std::string_view text, bool marks) {
    MarkedText out;
    out.text.reserve(text.size());
    out.source.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        if (marks && text[i] == '~') {
            if (i + 1 < text.size() && text[i + 1] == '~') {
                out.source.push_back(i);
                out.text += '~';
                ++i;
            } else if (out.mnemonic < 0 && i + 1 < text.size()) {
                out.mnemonic = static_cast<long>(out.text.size());
            }
            continue;
        }
        out.source.push_back(i);
        out.text += text[i];
    }
    out.source.push_back(text.size());
    return out;
}

LONG textAdvance(HPS hps, std::string_view text) {
    if (text.empty()) return 0;
    POINTL box[TXTBOX_COUNT]{};
    if (!GpiQueryTextBox(hps, static_cast<LONG>(text.size()), text.data(), TXTBOX_COUNT, box))
        return 0;
    return box[TXTBOX_CONCAT].x;
}

size_t breakLine(HPS hps, std::string_view s, size_t start, LONG width) {
    if (start >= s.size() || textAdvance(hps, s.substr(start)) <= width) return s.size();
    size_t fit = start;
    size_t lastSpace = std::string_view::npos;
    while (fit < s.size() && textAdvance(hps, s.substr(start, fit - start + 1)) <= width) {
        if (s[fit] == ' ') lastSpace = fit;
        ++fit;
    }
    // The character at fit is the first that does not fit: a space there ends a whole word.
    if (fit < s.size() && s[fit] == ' ' && fit > start) lastSpace = fit;
    return lastSpace != std::string_view::npos && lastSpace > start ? lastSpace
                                                                    : std::max(fit, start + 1);
}

void drawLine(HPS hps, std::string_view line, long mnemonic, POINTL at, LONG color) {
    GpiSetColor(hps, color);
    if (!line.empty()) GpiCharStringAt(hps, &at, static_cast<LONG>(line.size()), line.data());
    if (mnemonic >= 0 && mnemonic < static_cast<long>(line.size())) {
        const LONG x0 = at.x + textAdvance(hps, line.substr(0, static_cast<size_t>(mnemonic)));
        const LONG x1 = at.x + textAdvance(hps, line.substr(0, static_cast<size_t>(mnemonic) + 1));
        gpiFillRect(hps, {x0, at.y - 2, std::max(x1, x0 + 1), at.y - 1}, color);
    }
}

} // namespace kvwin

using namespace kvwin;

namespace {

// The colour halfway between two colours of the space, as RGB.
LONG halftoneOf(HPS hps, LONG fore, LONG back) {
    const LONG a = GpiQueryRGBColor(hps, 0, fore), b = GpiQueryRGBColor(hps, 0, back);
    if (a < 0 || b < 0) return a < 0 ? 0x808080 : a;
    LONG mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8)
        mixed |= ((((a >> shift) & 0xFF) + ((b >> shift) & 0xFF)) / 2) << shift;
    return mixed;
}

} // namespace

LONG WinDrawText(HPS hps, LONG cchText, PCSZ lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd) {
    if (!psIsValid(hps)) {
        setError(PMERR_INVALID_HPS);
        return 0;
    }
    if (!prcl || cchText < -1 || (cchText > 0 && !lpchText)) {
        setError(PMERR_INVALID_PARAMETER);
        return 0;
    }
    const std::string_view text =
        !lpchText ? std::string_view{}
        : cchText == -1
            ? std::string_view(lpchText)
            : std::string_view(lpchText, strnlen(lpchText, static_cast<size_t>(cchText)));

    // Measured and drawn with the reference point at the left of the baseline, whatever the
    // program left in the space; its own state comes back at the end.
    const LONG saved = GpiSavePS(hps);
    GpiSetTextAlignment(hps, TA_NORMAL_HORIZ, TA_NORMAL_VERT);
    FONTMETRICS fm{};
    LONG ascent = 10, lineHeight = 13;
    if (GpiQueryFontMetrics(hps, sizeof fm, &fm) && fm.lMaxAscender > 0) {
        ascent = fm.lMaxAscender;
        lineHeight = std::max<LONG>(fm.lMaxBaselineExt, fm.lMaxAscender + fm.lMaxDescender);
    }
    if (flCmd & DT_TEXTATTRS) {
        clrFore = GpiQueryColor(hps);
        clrBack = GpiQueryBackColor(hps);
    }

    const MarkedText marked = stripMarks(text, (flCmd & DT_MNEMONIC) != 0);
    const RECTL r = *prcl;
    size_t end = marked.text.size();
    if (flCmd & DT_WORDBREAK) end = breakLine(hps, marked.text, 0, r.xRight - r.xLeft);
    // The count takes in the spaces after the line, so that the next call starts at a word.
    size_t next = end;
    while (next < marked.text.size() && marked.text[next] == ' ') ++next;
    const LONG count = next >= marked.text.size() ? static_cast<LONG>(text.size())
                                                  : static_cast<LONG>(marked.source[next]);
    const std::string_view line = std::string_view(marked.text).substr(0, end);

    const LONG width = textAdvance(hps, line);
    LONG x = r.xLeft;
    if (flCmd & DT_CENTER)
        x = r.xLeft + ((r.xRight - r.xLeft) - width) / 2;
    else if (flCmd & DT_RIGHT)
        x = r.xRight - width;
    LONG top = r.yTop;
    if (flCmd & DT_VCENTER)
        top = r.yTop - ((r.yTop - r.yBottom) - lineHeight) / 2;
    else if (flCmd & DT_BOTTOM)
        top = r.yBottom + lineHeight;
    const POINTL at{x, top - ascent};

    if (flCmd & DT_QUERYEXTENT) {
        *prcl = RECTL{x, top - lineHeight, x + width, top};
    } else {
        if (flCmd & DT_ERASERECT) gpiFillRect(hps, r, clrBack);
        LONG color = clrFore;
        if (flCmd & DT_HALFTONE) {
            color = halftoneOf(hps, clrFore, clrBack);
            GpiCreateLogColorTable(hps, 0, LCOLF_RGB, 0, 0, nullptr);
        }
        const long mnemonic = marked.mnemonic < static_cast<long>(end) ? marked.mnemonic : -1;
        drawLine(hps, line, mnemonic, at, color);
        if (flCmd & DT_UNDERSCORE) gpiFillRect(hps, {x, at.y - 2, x + width, at.y - 1}, color);
        if (flCmd & DT_STRIKEOUT) {
            const LONG y = at.y + ascent / 3;
            gpiFillRect(hps, {x, y, x + width, y + 1}, color);
        }
    }
    if (saved > 0) GpiRestorePS(hps, saved);
    return count;
}

BOOL WinDrawBitmap(HPS hpsDst, HBITMAP hbm, PRECTL pwrcSrc, PPOINTL pptlDst, LONG clrFore,
                   LONG clrBack, ULONG fl) {
    // Every bitmap of this layer holds its own colours: clrFore, clrBack and DBM_IMAGEATTRS,
    // which colour the two values of a monochrome bitmap, have nothing to change.
    (void)clrFore;
    (void)clrBack;
    if (!psIsValid(hpsDst)) {
        setError(PMERR_INVALID_HPS);
        return FALSE;
    }
    if (!pptlDst || !gpiBitmapSurface(hbm)) {
        setError(PMERR_INVALID_PARAMETER);
        return FALSE;
    }
    RECTL dst{pptlDst->x, pptlDst->y, pptlDst->x, pptlDst->y};
    if (fl & DBM_STRETCH) {
        dst = *reinterpret_cast<const RECTL*>(pptlDst);
        // An empty rectangle stretches the bitmap to nothing (a point would mean its own size).
        if (dst.xRight <= dst.xLeft || dst.yTop <= dst.yBottom) return TRUE;
    }
    if (pwrcSrc && (pwrcSrc->xRight <= pwrcSrc->xLeft || pwrcSrc->yTop <= pwrcSrc->yBottom))
        return TRUE;
    return gpiDrawBitmap(hpsDst, hbm, pwrcSrc, dst, (fl & DBM_INVERT) != 0) ? TRUE : FALSE;
}
