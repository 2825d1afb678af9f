#pragma once

// The graphics calls of the layer: presentation spaces, colours, lines, boxes, markers, paths,
// regions, fonts, text and bitmaps. Coordinates are pixels with the origin at the lower left of the
// window (or bitmap) and y going up; page, device and world coordinates are the same.
//
// Rectangles (RECTL) given for regions, clipping and fills include their lower-left edge and
// exclude their upper-right edge. GpiBox includes both of its corners.

#include "platform/pmdef.h"

// ---- Results --------------------------------------------------------------------------------

constexpr LONG GPI_ERROR = 0;
constexpr LONG GPI_OK = 1;
constexpr LONG GPI_ALTERROR = -1;

// ---- Structures -----------------------------------------------------------------------------

struct SIZEF {
    FIXED cx;
    FIXED cy;
};
using PSIZEF = SIZEF*;

// A direction: the character baseline runs along (x, y).
struct GRADIENTL {
    LONG x;
    LONG y;
};
using PGRADIENTL = GRADIENTL*;

struct STR8 {
    char str[8];
};

// Attributes of a logical font: 56 bytes.
struct FATTRS {
    USHORT usRecordLength;
    USHORT fsSelection;
    LONG lMatch;
    char szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lMaxBaselineExt; // 0 for an outline font sized by the character box
    LONG lAveCharWidth;
    USHORT fsType;
    USHORT fsFontUse;
};
static_assert(sizeof(FATTRS) == 56);
using PFATTRS = FATTRS*;

// Metrics of a font, in page units of the presentation space: 228 bytes.
struct FONTMETRICS {
    char szFamilyname[32];
    char szFacename[32];
    USHORT idRegistry;
    USHORT usCodePage;
    LONG lEmHeight;
    LONG lXHeight;
    LONG lMaxAscender;
    LONG lMaxDescender;
    LONG lLowerCaseAscent;
    LONG lLowerCaseDescent;
    LONG lInternalLeading;
    LONG lExternalLeading;
    LONG lAveCharWidth;
    LONG lMaxCharInc;
    LONG lEmInc;
    LONG lMaxBaselineExt;
    SHORT sXDeviceRes;
    SHORT sYDeviceRes;
    SHORT sNominalPointSize; // tenths of a point
    USHORT usWeightClass;
    USHORT fsType;
    USHORT fsDefn;
    USHORT fsSelection;
    USHORT fsCapabilities;
    LONG lUnderscoreSize;
    LONG lUnderscorePosition;
    LONG lStrikeoutSize;
    LONG lStrikeoutPosition;
    LONG lMatch;
    BYTE reserved[76];
};
static_assert(sizeof(FONTMETRICS) == 228);
using PFONTMETRICS = FONTMETRICS*;

// The header of a bitmap: the size and the bit count of its pixel rows.
struct BITMAPINFOHEADER2 {
    ULONG cbFix; // sizeof(BITMAPINFOHEADER2)
    ULONG cx;
    ULONG cy;
    USHORT cPlanes;
    USHORT cBitCount; // 24 or 32 for initial data
};
using PBITMAPINFOHEADER2 = BITMAPINFOHEADER2*;

// ---- Presentation spaces and device contexts ------------------------------------------------

constexpr ULONG PU_ARBITRARY = 0x0004;
constexpr ULONG PU_PELS = 0x0008;
constexpr ULONG GPIT_NORMAL = 0x0000;
constexpr ULONG GPIT_MICRO = 0x1000;
constexpr ULONG GPIA_NOASSOC = 0x0000;
constexpr ULONG GPIA_ASSOC = 0x4000;

constexpr LONG OD_SCREEN = 1;
constexpr LONG OD_MEMORY = 8;

constexpr LONG CAPS_WIDTH = 1;
constexpr LONG CAPS_HEIGHT = 2;
constexpr LONG CAPS_HORIZONTAL_RESOLUTION = 3; // pixels per metre
constexpr LONG CAPS_VERTICAL_RESOLUTION = 4;
constexpr LONG CAPS_CHAR_WIDTH = 5;
constexpr LONG CAPS_CHAR_HEIGHT = 6;
constexpr LONG CAPS_COLORS = 7;
constexpr LONG CAPS_HORIZONTAL_FONT_RES = 8; // dots per inch
constexpr LONG CAPS_VERTICAL_FONT_RES = 9;
constexpr LONG CAPS_COUNT = 10;

// The resolution the layer draws at, in dots per inch.
constexpr LONG DEVICE_DPI = 96;

constexpr LONG CVTC_WORLD = 1;
constexpr LONG CVTC_MODEL = 2;
constexpr LONG CVTC_DEFAULTPAGE = 3;
constexpr LONG CVTC_PAGE = 4;
constexpr LONG CVTC_DEVICE = 5;

constexpr ULONG GRES_ATTRS = 0x0001;
constexpr ULONG GRES_SEGMENTS = 0x0002;
constexpr ULONG GRES_ALL = 0x0004;

// A device context: OD_MEMORY for a memory context that bitmaps are drawn in; other types answer
// a screen context. Answers NULLHANDLE on failure.
HDC DevOpenDC(HAB hab, LONG lType, PCSZ pszToken, LONG lCount, PVOID pdopData, HDC hdcComp);
// Closes a context from DevOpenDC; presentation spaces on it stop drawing.
HDC DevCloseDC(HDC hdc);
// Answers lCount capabilities from lStart (CAPS_*): 96 dpi, the screen size in pixels.
BOOL DevQueryCaps(HDC hdc, LONG lStart, LONG lCount, LONG* alArray);

// A presentation space in pixels on hdc (a memory context, a window context, or none).
HPS GpiCreatePS(HAB hab, HDC hdc, SIZEL* psizlSize, ULONG flOptions);
BOOL GpiDestroyPS(HPS hps);
BOOL GpiAssociate(HPS hps, HDC hdc);
// The device context of the space: the screen context for window spaces.
HDC GpiQueryDevice(HPS hps);
// Back to the state of a fresh space (GRES_ATTRS: attributes; GRES_ALL: also the colour table,
// the logical fonts, the clip region and the save stack).
BOOL GpiResetPS(HPS hps, ULONG flOptions);
// Converts points between coordinate spaces; they all coincide in this layer.
BOOL GpiConvert(HPS hps, LONG lSrc, LONG lTarg, LONG lCount, POINTL* aptlPoints);

// Saves every attribute, the colour table, the clip region and the current position; answers the
// new stack depth (from 1) or GPI_ERROR.
LONG GpiSavePS(HPS hps);
// lPSid > 0: restores the state saved at that depth; lPSid < 0: goes back -lPSid levels.
BOOL GpiRestorePS(HPS hps, LONG lPSid);

// ---- Colours --------------------------------------------------------------------------------

constexpr LONG CLR_FALSE = -5;
constexpr LONG CLR_TRUE = -4;
constexpr LONG CLR_DEFAULT = -3;
constexpr LONG CLR_WHITE = -2;
constexpr LONG CLR_BLACK = -1;
constexpr LONG CLR_BACKGROUND = 0;
constexpr LONG CLR_BLUE = 1;
constexpr LONG CLR_RED = 2;
constexpr LONG CLR_PINK = 3;
constexpr LONG CLR_GREEN = 4;
constexpr LONG CLR_CYAN = 5;
constexpr LONG CLR_YELLOW = 6;
constexpr LONG CLR_NEUTRAL = 7;
constexpr LONG CLR_DARKGRAY = 8;
constexpr LONG CLR_DARKBLUE = 9;
constexpr LONG CLR_DARKRED = 10;
constexpr LONG CLR_DARKPINK = 11;
constexpr LONG CLR_DARKGREEN = 12;
constexpr LONG CLR_DARKCYAN = 13;
constexpr LONG CLR_BROWN = 14;
constexpr LONG CLR_PALEGRAY = 15;

constexpr ULONG LCOL_RESET = 0x0001;
constexpr ULONG LCOL_REALIZABLE = 0x0002;
constexpr ULONG LCOL_PURECOLOR = 0x0004;
constexpr LONG LCOLF_DEFAULT = 0;
constexpr LONG LCOLF_INDRGB = 1;
constexpr LONG LCOLF_CONSECRGB = 2;
constexpr LONG LCOLF_RGB = 3;
constexpr ULONG LCOLOPT_INDEX = 0x0002;
constexpr LONG QLCT_ERROR = -1;
constexpr LONG QLCT_RGB = -2;
constexpr LONG QCD_LCT_FORMAT = 0;
constexpr LONG QCD_LCT_LOINDEX = 1;
constexpr LONG QCD_LCT_HIINDEX = 2;

// The sixteen colours (0x00RRGGBB) of a fresh space's table, indexes 0 to 15.
extern const LONG kDefaultColorTable[16];

// Installs a logical colour table. LCOL_RESET starts from the default table; LCOLF_CONSECRGB sets
// entries lStart.. from alTable; LCOLF_INDRGB takes (index, rgb) pairs; LCOLF_RGB switches the
// space to RGB mode, where colour values are 0x00RRGGBB; LCOLF_DEFAULT with LCOL_RESET restores
// the default table.
BOOL GpiCreateLogColorTable(HPS hps, ULONG flOptions, LONG lFormat, LONG lStart, LONG lCount,
                            const LONG* alTable);
// Up to lCount entries from lStart (as (index, rgb) pairs with LCOLOPT_INDEX); answers the count
// of values written, QLCT_RGB in RGB mode, QLCT_ERROR on failure.
LONG GpiQueryLogColorTable(HPS hps, ULONG flOptions, LONG lStart, LONG lCount, LONG* alArray);
// Format (LCOLF_*), lowest and highest index of the current table, as many as lCount asks.
BOOL GpiQueryColorData(HPS hps, LONG lCount, LONG* alArray);
// The RGB value a colour index (or CLR_ value) draws with; -1 on failure.
LONG GpiQueryRGBColor(HPS hps, ULONG flOptions, LONG lColorIndex);
// The index of the table entry nearest to an RGB value (the value itself in RGB mode).
LONG GpiQueryColorIndex(HPS hps, ULONG flOptions, LONG lRgbColor);

// Foreground colour of lines, areas, markers and text; fails for an index outside the table.
BOOL GpiSetColor(HPS hps, LONG lColor);
LONG GpiQueryColor(HPS hps);
// Background colour, used by the background mix of text.
BOOL GpiSetBackColor(HPS hps, LONG lColor);
LONG GpiQueryBackColor(HPS hps);
// Fills everything the space can draw on with the background entry (index 0, white in RGB mode).
BOOL GpiErase(HPS hps);

// ---- Mixes ----------------------------------------------------------------------------------

constexpr LONG FM_DEFAULT = 0;
constexpr LONG FM_OR = 1;
constexpr LONG FM_OVERPAINT = 2;
constexpr LONG FM_XOR = 4;
constexpr LONG FM_LEAVEALONE = 5;
constexpr LONG FM_AND = 6;
constexpr LONG FM_INVERT = 13;
constexpr LONG BM_DEFAULT = 0;
constexpr LONG BM_OVERPAINT = 2;
constexpr LONG BM_LEAVEALONE = 5;

// FM_INVERT inverts every pixel the primitive covers exactly once, so drawing it twice restores
// the surface; FM_XOR does the same with the colour's bits.
BOOL GpiSetMix(HPS hps, LONG lMixMode);
LONG GpiQueryMix(HPS hps);
BOOL GpiSetBackMix(HPS hps, LONG lMixMode);
LONG GpiQueryBackMix(HPS hps);

// ---- Lines, boxes, markers ------------------------------------------------------------------

constexpr LONG LINETYPE_DEFAULT = 0;
constexpr LONG LINETYPE_DOT = 1;
constexpr LONG LINETYPE_SHORTDASH = 2;
constexpr LONG LINETYPE_DASHDOT = 3;
constexpr LONG LINETYPE_DOUBLEDOT = 4;
constexpr LONG LINETYPE_LONGDASH = 5;
constexpr LONG LINETYPE_DASHDOUBLEDOT = 6;
constexpr LONG LINETYPE_SOLID = 7;
constexpr LONG LINETYPE_INVISIBLE = 8;
constexpr LONG LINETYPE_ALTERNATE = 9;

constexpr FIXED LINEWIDTH_DEFAULT = 0;
constexpr FIXED LINEWIDTH_NORMAL = 0x00010000;
constexpr FIXED LINEWIDTH_THICK = 0x00020000;

constexpr LONG LINEEND_DEFAULT = 0;
constexpr LONG LINEEND_FLAT = 1;
constexpr LONG LINEEND_SQUARE = 2;
constexpr LONG LINEEND_ROUND = 3;
constexpr LONG LINEJOIN_DEFAULT = 0;
constexpr LONG LINEJOIN_BEVEL = 1;
constexpr LONG LINEJOIN_ROUND = 2;
constexpr LONG LINEJOIN_MITRE = 3;

constexpr LONG PATSYM_DEFAULT = 0;
constexpr LONG PATSYM_SOLID = 16;
constexpr LONG PATSYM_BLANK = 64;

constexpr LONG DRO_FILL = 1;
constexpr LONG DRO_OUTLINE = 2;
constexpr LONG DRO_OUTLINEFILL = 3;

constexpr LONG MARKSYM_DEFAULT = 0;
constexpr LONG MARKSYM_CROSS = 1;
constexpr LONG MARKSYM_PLUS = 2;
constexpr LONG MARKSYM_DIAMOND = 3;
constexpr LONG MARKSYM_SQUARE = 4;
constexpr LONG MARKSYM_SIXPOINTSTAR = 5;
constexpr LONG MARKSYM_EIGHTPOINTSTAR = 6;
constexpr LONG MARKSYM_SOLIDDIAMOND = 7;
constexpr LONG MARKSYM_SOLIDSQUARE = 8;
constexpr LONG MARKSYM_DOT = 9;
constexpr LONG MARKSYM_SMALLCIRCLE = 10;
constexpr LONG MARKSYM_BLANK = 64;
constexpr LONG LCID_DEFAULT = 0;

// The marker box of a fresh space, in pixels.
constexpr LONG DEFAULT_MARKER_BOX = 9;

// Cosmetic line type: a dash pattern in pixels that restarts with every primitive.
BOOL GpiSetLineType(HPS hps, LONG lLineType);
LONG GpiQueryLineType(HPS hps);
// Cosmetic width of lines, polylines and box outlines (LINEWIDTH_NORMAL = 1 pixel, THICK = 2).
BOOL GpiSetLineWidth(HPS hps, FIXED fxLineWidth);
FIXED GpiQueryLineWidth(HPS hps);
// Geometric width, in page units, used only when a path is stroked.
BOOL GpiSetLineWidthGeom(HPS hps, LONG lLineWidth);
LONG GpiQueryLineWidthGeom(HPS hps);
BOOL GpiSetLineEnd(HPS hps, LONG lLineEnd);
BOOL GpiSetLineJoin(HPS hps, LONG lLineJoin);
// Area pattern: PATSYM_BLANK fills nothing, every other pattern fills solid.
BOOL GpiSetPattern(HPS hps, LONG lPatternSymbol);
LONG GpiQueryPattern(HPS hps);

BOOL GpiMove(HPS hps, const POINTL* pptlPoint);
BOOL GpiSetCurrentPosition(HPS hps, const POINTL* pptlPoint);
BOOL GpiQueryCurrentPosition(HPS hps, POINTL* pptlPoint);
// A line from the current position to the point, both ends included; the point becomes current.
LONG GpiLine(HPS hps, const POINTL* pptlEndPoint);
// Lines from the current position through the points, as one primitive.
LONG GpiPolyLine(HPS hps, LONG lCount, const POINTL* aptlPoints);
// The box with corners at the current position and the point, both included. Rounding is not
// drawn. The current position stays.
LONG GpiBox(HPS hps, LONG lControl, const POINTL* pptlPoint, LONG lHRound, LONG lVRound);

// Only the default marker set (LCID_DEFAULT) exists.
BOOL GpiSetMarkerSet(HPS hps, LONG lSet);
BOOL GpiSetMarker(HPS hps, LONG lSymbol);
LONG GpiQueryMarker(HPS hps);
BOOL GpiSetMarkerBox(HPS hps, const SIZEF* psizfxBox);
BOOL GpiQueryMarkerBox(HPS hps, SIZEF* psizfxBox);
// A marker centred on the point, which becomes current.
LONG GpiMarker(HPS hps, const POINTL* pptlPoint);
LONG GpiPolyMarker(HPS hps, LONG lCount, const POINTL* aptlPoints);

// ---- Paths ----------------------------------------------------------------------------------

constexpr LONG FPATH_ALTERNATE = 0;
constexpr LONG FPATH_WINDING = 2;

// Between GpiBeginPath and GpiEndPath, moves, lines, polylines and boxes build the path instead of
// drawing.
BOOL GpiBeginPath(HPS hps, LONG lPath);
BOOL GpiEndPath(HPS hps);
BOOL GpiCloseFigure(HPS hps);
// Strokes the path with the geometric width, then discards it.
LONG GpiStrokePath(HPS hps, LONG lPath, ULONG flOptions);
// Fills the path (figures closed), then discards it.
LONG GpiFillPath(HPS hps, LONG lPath, LONG lOptions);
// Draws the path with the cosmetic line attributes, then discards it.
LONG GpiOutlinePath(HPS hps, LONG lPath, LONG lOptions);

// ---- Regions and clipping -------------------------------------------------------------------

constexpr LONG CRGN_OR = 1;
constexpr LONG CRGN_COPY = 2;
constexpr LONG CRGN_XOR = 4;
constexpr LONG CRGN_AND = 6;
constexpr LONG CRGN_DIFF = 7;
constexpr LONG RGN_ERROR = 0;
constexpr LONG RGN_NULL = 1;
constexpr LONG RGN_RECT = 2;
constexpr LONG RGN_COMPLEX = 3;
constexpr LONG PRGN_ERROR = 0;
constexpr LONG PRGN_OUTSIDE = 1;
constexpr LONG PRGN_INSIDE = 2;
constexpr HRGN HRGN_ERROR = static_cast<HRGN>(-1);

// A region made of the union of the rectangles (none: empty).
HRGN GpiCreateRegion(HPS hps, LONG lCount, const RECTL* arclRectangles);
// Fails for the clip region of a presentation space.
BOOL GpiDestroyRegion(HPS hps, HRGN hrgn);
BOOL GpiSetRegion(HPS hps, HRGN hrgn, LONG lCount, const RECTL* arclRectangles);
// hrgnDest := src1 op src2 (CRGN_COPY: src1); answers RGN_NULL, RGN_RECT, RGN_COMPLEX or RGN_ERROR.
LONG GpiCombineRegion(HPS hps, HRGN hrgnDest, HRGN hrgnSrc1, HRGN hrgnSrc2, LONG lMode);
BOOL GpiOffsetRegion(HPS hps, HRGN hrgn, const POINTL* pptlOffset);
LONG GpiQueryRegionBox(HPS hps, HRGN hrgn, RECTL* prclBound);
LONG GpiPtInRegion(HPS hps, HRGN hrgn, const POINTL* pptlPoint);
// Fills the region with the foreground colour and mix.
LONG GpiPaintRegion(HPS hps, HRGN hrgn);

// Selects hrgn (NULLHANDLE: none) as the clip region; the previous one is answered in *phrgnOld.
// A selected region belongs to the space until it is deselected.
LONG GpiSetClipRegion(HPS hps, HRGN hrgn, HRGN* phrgnOld);
HRGN GpiQueryClipRegion(HPS hps);
// Narrow the clip region; they last until the space is reset, restored or released.
LONG GpiExcludeClipRectangle(HPS hps, const RECTL* prclRectangle);
LONG GpiIntersectClipRectangle(HPS hps, const RECTL* prclRectangle);
LONG GpiQueryClipBox(HPS hps, RECTL* prclBound);

// ---- Fonts and text -------------------------------------------------------------------------

constexpr LONG FONT_DEFAULT = 1; // the default font stands in for the face asked for
constexpr LONG FONT_MATCH = 2;   // the face asked for

constexpr USHORT FATTR_SEL_ITALIC = 0x0001;
constexpr USHORT FATTR_SEL_UNDERSCORE = 0x0002;
constexpr USHORT FATTR_SEL_OUTLINE = 0x0008;
constexpr USHORT FATTR_SEL_STRIKEOUT = 0x0010;
constexpr USHORT FATTR_SEL_BOLD = 0x0020;
constexpr USHORT FATTR_TYPE_KERNING = 0x0004;
constexpr USHORT FATTR_FONTUSE_NOMIX = 0x0002;
constexpr USHORT FATTR_FONTUSE_OUTLINE = 0x0004;
constexpr USHORT FATTR_FONTUSE_TRANSFORMABLE = 0x0008;

constexpr USHORT FM_TYPE_FIXED = 0x0001;
constexpr USHORT FM_TYPE_KERNING = 0x0004;
constexpr USHORT FM_DEFN_OUTLINE = 0x0001;

constexpr ULONG QF_PUBLIC = 0x0001;
constexpr ULONG QF_PRIVATE = 0x0002;

constexpr LONG TA_NORMAL_HORIZ = 1;
constexpr LONG TA_LEFT = 2;
constexpr LONG TA_CENTER = 3;
constexpr LONG TA_RIGHT = 4;
constexpr LONG TA_STANDARD_HORIZ = 5;
constexpr LONG TA_NORMAL_VERT = 6;
constexpr LONG TA_TOP = 7;
constexpr LONG TA_HALF = 8;
constexpr LONG TA_BASE = 9;
constexpr LONG TA_BOTTOM = 10;
constexpr LONG TA_STANDARD_VERT = 11;

constexpr LONG TXTBOX_TOPLEFT = 0;
constexpr LONG TXTBOX_BOTTOMLEFT = 1;
constexpr LONG TXTBOX_TOPRIGHT = 2;
constexpr LONG TXTBOX_BOTTOMRIGHT = 3;
constexpr LONG TXTBOX_CONCAT = 4;
constexpr LONG TXTBOX_COUNT = 5;

// The em height, in pixels, of the default font (lcid 0, "System Proportional").
constexpr LONG DEFAULT_FONT_EM = 13;

// Defines logical font lLcid (1-254). Face names of the old system map to installed families
// ("Helvetica", "Helv", "System Proportional": DejaVu Sans; "Times New Roman", "Tms Rmn": DejaVu
// Serif; "Courier", "System VIO": DejaVu Sans Mono). Answers FONT_MATCH when the face (or its
// mapping) is installed, FONT_DEFAULT when the default font stands in, GPI_ERROR on bad arguments.
// An outline font (lMaxBaselineExt 0) takes its size from the character box when drawn.
LONG GpiCreateLogFont(HPS hps, const STR8* pName, LONG lLcid, const FATTRS* pfat);
BOOL GpiDeleteSetId(HPS hps, LONG lLcid);
// Selects a logical font (0: the default font).
BOOL GpiSetCharSet(HPS hps, LONG lLcid);
LONG GpiQueryCharSet(HPS hps);
// Character box in page units (FIXED); the em of an outline font.
BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox);
BOOL GpiQueryCharBox(HPS hps, SIZEF* psizfxBox);
// Baseline direction; (0, 0) means along the x axis.
BOOL GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle);
BOOL GpiQueryCharAngle(HPS hps, GRADIENTL* pgradlAngle);
// Where the reference point lies on the text (TA_*); applied when the text is drawn or measured.
BOOL GpiSetTextAlignment(HPS hps, LONG lHoriz, LONG lVert);
BOOL GpiQueryTextAlignment(HPS hps, LONG* plHoriz, LONG* plVert);
// Metrics of the selected font at the current character box.
BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics);
// The installed outline families, one record each, the old system's names for the mapped ones.
// *plReqFonts in: records wanted (0: only count), out: records written. Answers how many of the
// fonts asked for were not written, GPI_ALTERROR on failure.
LONG GpiQueryFonts(HPS hps, ULONG flOptions, PCSZ pszFacename, LONG* plReqFonts,
                   LONG lMetricsLength, FONTMETRICS* afmMetrics);

// Texts are single-byte strings in code page 437; a string that is valid UTF-8 with multi-byte
// sequences is taken as UTF-8. The current position moves from the reference point along the
// baseline by the text's advance. Kerning is not applied.
LONG GpiCharString(HPS hps, LONG lCount, const char* pchString);
LONG GpiCharStringAt(HPS hps, const POINTL* pptlStart, LONG lCount, const char* pchString);
// TXTBOX_COUNT points (top-left, bottom-left, top-right, bottom-right, concatenation point)
// relative to the reference point, with the alignment and the character angle applied.
BOOL GpiQueryTextBox(HPS hps, LONG lCount1, const char* pchString, LONG lCount2,
                     POINTL* aptlPoints);
// lCount + 1 positions: where each character starts when the text is drawn from the current
// position (or pptlStart), and where the next would start. alXincrements, when given, replaces
// the advances.
BOOL GpiQueryCharStringPos(HPS hps, ULONG flOptions, LONG lCount, const char* pchString,
                           const LONG* alXincrements, POINTL* aptlPositions);
BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG flOptions, LONG lCount,
                             const char* pchString, const LONG* alXincrements,
                             POINTL* aptlPositions);

// ---- Bitmaps --------------------------------------------------------------------------------

constexpr ULONG CBM_INIT = 0x0004;
constexpr HBITMAP HBM_ERROR = static_cast<HBITMAP>(-1);

// A bitmap of the header's size, white, or filled from pbInitData (rows bottom-up, 24 or 32 bits
// per pixel as blue, green, red[, unused], each row padded to 4 bytes) with CBM_INIT.
HBITMAP GpiCreateBitmap(HPS hps, const BITMAPINFOHEADER2* pbmpNew, ULONG flOptions,
                        const BYTE* pbInitData, const void* pbmiInfoTable);
// Bitmap resource id of module hmod (NULLHANDLE: the program's own), stretched to cx x cy
// (0, 0: its own size) when it is loaded; NULLHANDLE when there is no such resource.
HBITMAP GpiLoadBitmap(HPS hps, HMODULE hmod, ULONG id, LONG cx, LONG cy);
BOOL GpiDeleteBitmap(HBITMAP hbm);
BOOL GpiQueryBitmapInfoHeader(HBITMAP hbm, BITMAPINFOHEADER2* pbmpData);
// Selects a bitmap into a memory space, which then draws on it; answers the previous bitmap
// (NULLHANDLE for none) or HBM_ERROR.
HBITMAP GpiSetBitmap(HPS hps, HBITMAP hbm);
