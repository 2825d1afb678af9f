// Rectangle helpers and system colours.

#include "platform/sysclr.h"
#include "platform/winmgr.h"
#include "platform/winregion.h"

using namespace kvwin;

// Stores the four edges exactly as given, with no ordering check: a rectangle whose xRight lies
// left of xLeft is kept as is and later reads as empty.
BOOL WinSetRect(HAB, PRECTL prcl, LONG xLeft, LONG yBottom, LONG xRight, LONG yTop) {
    if (!prcl) return FALSE;
    *prcl = RECTL{xLeft, yBottom, xRight, yTop};
    return TRUE;
}

BOOL WinSetRectEmpty(HAB, PRECTL prcl) {
    if (!prcl) return FALSE;
    *prcl = RECTL{0, 0, 0, 0};
    return TRUE;
}

BOOL WinCopyRect(HAB, PRECTL prclDst, const RECTL* prclSrc) {
    if (!prclDst || !prclSrc) return FALSE;
    *prclDst = *prclSrc;
    return TRUE;
}

// A null pointer counts as empty; otherwise emptiness is a width or height of zero or less, as
// rectEmpty decides.
BOOL WinIsRectEmpty(HAB, const RECTL* prcl) {
    return !prcl || rectEmpty(*prcl);
}

// Compares all four edges exactly, so two different empty rectangles such as {0,0,0,0} and
// {5,5,5,5} are not equal; a null on either side gives FALSE.
BOOL WinEqualRect(HAB, const RECTL* a, const RECTL* b) {
    return a && b && a->xLeft == b->xLeft && a->yBottom == b->yBottom && a->xRight == b->xRight &&
           a->yTop == b->yTop;
}

BOOL WinIntersectRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
    if (!prclDst || !a || !b) return FALSE;
    *prclDst = rectIntersect(*a, *b);
    // rectIntersect already gives {0,0,0,0} when there is no overlap, so FALSE here always comes
    // with a zeroed result.
    return !rectEmpty(*prclDst);
}

BOOL WinUnionRect(HAB, PRECTL prclDst, const RECTL* a, const RECTL* b) {
    if (!prclDst || !a || !b) return FALSE;
    bool ea = rectEmpty(*a), eb = rectEmpty(*b);
    // Both empty yields a zeroed rectangle and FALSE.
    if (ea && eb) {
        *prclDst = RECTL{0, 0, 0, 0};
        return FALSE;
    }
    // With one side empty the other is copied unchanged, so an empty rectangle does not stretch
    // the union: {0,0,0,0} with {10,10,20,20} gives {10,10,20,20}, not {0,0,20,20}.
    if (ea || eb) {
        *prclDst = ea ? *b : *a;
        return TRUE;
    }
    *prclDst = RECTL{std::min(a->xLeft, b->xLeft), std::min(a->yBottom, b->yBottom),
                     std::max(a->xRight, b->xRight), std::max(a->yTop, b->yTop)};
    return TRUE;
}

BOOL WinOffsetRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
    if (!prcl) return FALSE;
    *prcl = rectOffset(*prcl, cx, cy);
    return TRUE;
}

BOOL WinInflateRect(HAB, PRECTL prcl, LONG cx, LONG cy) {
    if (!prcl) return FALSE;
    *prcl = RECTL{prcl->xLeft - cx, prcl->yBottom - cy, prcl->xRight + cx, prcl->yTop + cy};
    return TRUE;
}

BOOL WinPtInRect(HAB, const RECTL* prcl, const POINTL* pptl) {
    // Right and top edges are exclusive: a point at x == xRight or y == yTop is outside.
    return prcl && pptl && pptl->x >= prcl->xLeft && pptl->x < prcl->xRight &&
           pptl->y >= prcl->yBottom && pptl->y < prcl->yTop;
}

// Maps a SYSCLR_ index to a fixed 0xRRGGBB value; any other index gives -1, which no real colour
// in this form can equal.
LONG kvwin::systemColorRgb(LONG clr) {
    switch (clr) {
    case SYSCLR_ACTIVETITLETEXT:
        return 0xFFFFFF;
    case SYSCLR_INACTIVETITLETEXT:
        return 0x404040;
    case SYSCLR_ACTIVETITLETEXTBGND:
        return 0x2050A0;
    case SYSCLR_INACTIVETITLETEXTBGND:
        return 0xCCCCCC;
    case SYSCLR_WINDOW:
        return 0xFFFFFF;
    case SYSCLR_WINDOWTEXT:
        return 0x000000;
    case SYSCLR_ENTRYFIELD:
        return 0xFFFFE0;
    case SYSCLR_BACKGROUND:
        return 0x3A6EA5;
    case SYSCLR_DIALOGBACKGROUND:
        return 0xCCCCCC;
    case SYSCLR_BUTTONMIDDLE:
        return 0xCCCCCC;
    case SYSCLR_BUTTONLIGHT:
        return 0xFFFFFF;
    case SYSCLR_BUTTONDARK:
        return 0x808080;
    case SYSCLR_BUTTONDEFAULT:
        return 0x000000;
    case SYSCLR_MENU:
        return 0xCCCCCC;
    case SYSCLR_MENUTEXT:
        return 0x000000;
    case SYSCLR_MENUHILITE:
        return 0xFFFFFF;
    case SYSCLR_MENUHILITEBGND:
        return 0x2050A0;
    case SYSCLR_HILITEFOREGROUND:
        return 0xFFFFFF;
    case SYSCLR_HILITEBACKGROUND:
        return 0x2050A0;
    case SYSCLR_ACTIVETITLE:
        return 0x2050A0;
    case SYSCLR_INACTIVETITLE:
        return 0xCCCCCC;
    case SYSCLR_WINDOWFRAME:
        return 0x000000;
    case SYSCLR_SCROLLBAR:
        return 0xE0E0E0;
    case SYSCLR_ACTIVEBORDER:
        return 0xA0A0C0;
    case SYSCLR_INACTIVEBORDER:
        return 0xCCCCCC;
    case SYSCLR_WINDOWSTATICTEXT:
        return 0x000080;
    case SYSCLR_DISABLEDTEXT:
        return 0x808080;
    case SYSCLR_SHADOW:
        return 0x808080;
    default:
        return -1;
    }
}

LONG WinQuerySysColor(HWND, LONG clr, LONG) {
    const LONG rgb = systemColorRgb(clr);
    // The -1 for an unknown index is still returned to the caller, with the error set beside it.
    if (rgb < 0) setError(PMERR_PARAMETER_OUT_OF_RANGE);
    return rgb;
}
