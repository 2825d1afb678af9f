/*
 * Checks that the resource tables of a test script come back whole through the lookup functions:
 * dialog templates with their items, styles, control data and presentation parameters, menu trees,
 * strings through WinLoadString, and embedded images along with the bitmaps and pointers made from
 * them. Most tests only read the shared module 0 tables. The registry test adds a hand-made module
 * under handles 0 and 5 and removes it from both before it ends, so the dialog and clash counts it
 * checks at its start hold for any later test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/pmframewin.h"
#include "platform/pmgpi.h"
#include "platform/resource.h"
#include "platform/resstyles.h"
#include "platform/tests/data/testres.h"

// The tables of tests/data/test.rc are linked into this program by kalvor_resources and registered
// under module 0 before main.

namespace {

// Item ids of the OK and Cancel push buttons in the template, used where the cases below look
// items up by id.
constexpr USHORT didOk = 1, didCancel = 2;

// Turns a symbolic style name into its value, so the expectations read like the script; the result
// is narrowed to ULONG.
ULONG styleOf(const char* name) {
    return static_cast<ULONG>(*resStyleValue(name));
}

// Linear search in template order that returns the first item with the id, or nullptr. For 0xFFFF,
// which more than one static text may carry, that means the first such item; callers assert
// non-null before use.
const ResDlgItem* itemById(const ResDlgTemplate& dialog, USHORT id) {
    for (const auto& item : dialog.items) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

// Copies the span into a std::string so byte runs with embedded zeros compare against
// std::string(literal, length).
std::string bytes(std::span<const BYTE> data) {
    return std::string(data.begin(), data.end());
}

TEST(ResourceTables, DialogTemplateCarriesFrameTitlePositionAndPresParams) {
    const ResDlgTemplate* dialog = resFindDialog(0, DLG_ALL);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->resourceId, DLG_ALL);
    EXPECT_EQ(dialog->windowId, DLG_ALL);
    EXPECT_STREQ(dialog->title, "Kalvor Datafile Selection");
    // Negative origins from the script stay signed.
    EXPECT_EQ(dialog->x, -7);
    EXPECT_EQ(dialog->y, -32);
    EXPECT_EQ(dialog->cx, 366);
    EXPECT_EQ(dialog->cy, 169);
    EXPECT_EQ(dialog->style, styleOf("WS_SAVEBITS"));
    EXPECT_EQ(dialog->frameFlags,
              styleOf("FCF_TITLEBAR") | styleOf("FCF_SYSMENU") | styleOf("FCF_DLGBORDER"));
    ASSERT_EQ(dialog->presParams.size(), 1u);
    EXPECT_EQ(dialog->presParams[0].attribute, styleOf("PP_FONTNAMESIZE"));
    EXPECT_EQ(bytes(dialog->presParams[0].value), std::string("8.Helv", 7)); // with its zero
}

TEST(ResourceTables, ItemsKeepScriptOrderClassesTextsAndPositions) {
    const ResDlgTemplate* dialog = resFindDialog(0, DLG_ALL);
    ASSERT_NE(dialog, nullptr);
    // 25 items in all, so index 24 is the last; the first two and the last pin the order.
    ASSERT_EQ(dialog->items.size(), 25u);
    // Template order is the tab order.
    EXPECT_EQ(dialog->items[0].id, ID_FILES);
    EXPECT_EQ(dialog->items[1].id, ID_STATUS);
    EXPECT_EQ(dialog->items[24].id, ID_USER);

    struct Expected {
        USHORT id;
        const char* className;
        const char* text;
        SHORT x, y, cx, cy;
    };
    // Predefined classes appear as "#n" names and the panel by its registered name. The icon
    // item's text names a resource in "#" form (10003, the PTR_HAND id per the image test) with a
    // zero size.
    const Expected cases[] = {
        {ID_FILES, "#7", "", 8, 40, 150, 100},
        {ID_DRIVES, "#2", "", 170, 60, 80, 60},
        {ID_ALL, "#3", "~All Files", 8, 8, 50, 14},
        {didOk, "#3", "O~K", 270, 8, 40, 14},
        {ID_ENTRY, "#6", "", 260, 60, 80, 8},
        {ID_MLE, "#10", "notes", 260, 70, 90, 30},
        {ID_SPIN, "#32", "", 260, 110, 40, 12},
        {ID_COLORS, "#39", "", 170, 80, 60, 60},
        {ID_PROGRESS, "#38", "", 170, 150, 120, 12},
        {ID_GROUP, "#5", "Options", 300, 100, 60, 40},
        {ID_PANEL, "PmPanel", "Panel", 4, 25, 135, 43},
        {ID_ICON, "#5", "#10003", 340, 150, 0, 0},
        {ID_SCROLL, "#8", "", 350, 40, 8, 50},
        {0xFFFF, "#5", "Dri~ves:", 170, 70, 40, 8},
    };
    // SCOPED_TRACE tags each failure with the case's id; an ASSERT inside the loop ends the whole
    // test at the first missing item.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ResDlgItem* item = itemById(*dialog, c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_STREQ(item->className, c.className);
        EXPECT_STREQ(item->text, c.text);
        EXPECT_EQ(item->x, c.x);
        EXPECT_EQ(item->y, c.y);
        EXPECT_EQ(item->cx, c.cx);
        EXPECT_EQ(item->cy, c.cy);
    }
}

TEST(ResourceTables, ItemStylesAddToTheDefaultsOfTheirStatement) {
    const ResDlgTemplate* dialog = resFindDialog(0, DLG_ALL);
    ASSERT_NE(dialog, nullptr);
    const ULONG visible = styleOf("WS_VISIBLE"), tab = styleOf("WS_TABSTOP"),
                group = styleOf("WS_GROUP");
    struct Expected {
        USHORT id;
        ULONG style;
    };
    // Statements differ in their defaults: buttons, lists, entry fields and the panel carry
    // WS_TABSTOP, while static kinds carry WS_GROUP without a tab stop. The cancel button,
    // CBS_DROPDOWNLIST and BS_USERBUTTON entries show that a statement's own flags are kept
    // exactly as written.
    const Expected cases[] = {
        {ID_FILES, styleOf("LS_MULTIPLESEL") | styleOf("LS_EXTENDEDSEL") | tab | visible},
        {ID_DRIVES, styleOf("CBS_DROPDOWNLIST") | tab | visible}, // NOT CBS_SIMPLE
        {ID_KEEP, styleOf("BS_AUTOCHECKBOX") | tab | visible},
        {didOk, styleOf("BS_PUSHBUTTON") | styleOf("BS_DEFAULT") | tab | visible},
        {didCancel, styleOf("BS_PUSHBUTTON") | visible}, // NOT WS_TABSTOP
        {ID_LABEL_FILES, styleOf("BS_NOBORDER") | tab | visible},
        {2039, styleOf("BS_CHECKBOX") | tab | visible},
        {ID_RADIO1, styleOf("BS_RADIOBUTTON") | group | tab | visible},
        {ID_RADIO2, styleOf("BS_AUTORADIOBUTTON") | tab | visible},
        {ID_CHECK3, styleOf("BS_AUTO3STATE") | tab | visible},
        {ID_ENTRY, styleOf("ES_MARGIN") | styleOf("ES_AUTOSCROLL") | tab | visible},
        {ID_MLE, styleOf("MLS_BORDER") | styleOf("MLS_VSCROLL") | styleOf("MLS_WORDWRAP") |
                     styleOf("MLS_IGNORETAB") | tab | visible},
        {ID_SPIN, styleOf("SPBS_MASTER") | styleOf("SPBS_NUMERICONLY") | tab | visible},
        {ID_COLORS, styleOf("VS_RGB") | styleOf("VS_BORDER") | tab | visible},
        {ID_PROGRESS, styleOf("SLS_READONLY") | tab | visible},
        {ID_GROUP, styleOf("SS_GROUPBOX") | group | visible},
        {ID_RIGHT,
         styleOf("SS_TEXT") | styleOf("DT_RIGHT") | styleOf("DT_WORDBREAK") | group | visible},
        {ID_CENTER,
         styleOf("SS_TEXT") | styleOf("DT_CENTER") | styleOf("DT_WORDBREAK") | group | visible},
        {0xFFFF,
         styleOf("SS_TEXT") | styleOf("DT_VCENTER") | styleOf("DT_MNEMONIC") | group | visible},
        {ID_PANEL, styleOf("WS_SYNCPAINT") | tab | visible},
        {ID_ICON, styleOf("SS_ICON") | visible},
        {ID_SCROLL, styleOf("SBS_VERT") | visible},
        {ID_USER, styleOf("BS_USERBUTTON") | styleOf("BS_NOPOINTERFOCUS") | visible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ResDlgItem* item = itemById(*dialog, c.id);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->style, c.style);
    }
}

TEST(ResourceTables, ControlDataAndPresentationParametersAreLittleEndianBytes) {
    const ResDlgTemplate* dialog = resFindDialog(0, DLG_ALL);
    ASSERT_NE(dialog, nullptr);
    // Words by default: 8, 0, 4, 4 is a 32-bit size of 8 and 4 rows by 4 columns.
    const ResDlgItem* colors = itemById(*dialog, ID_COLORS);
    ASSERT_NE(colors, nullptr);
    // The block's first 32-bit word is its own length: 8 here for an 8-byte block.
    EXPECT_EQ(bytes(colors->controlData), std::string("\x08\0\0\0\x04\0\x04\0", 8));
    // An L suffix makes a 32-bit value.
    const ResDlgItem* slider = itemById(*dialog, ID_PROGRESS);
    ASSERT_NE(slider, nullptr);
    // Same rule at 12 bytes: 0x0C first, then 0x65 (101) stored as a full 32-bit value because of
    // its L suffix, then four zero bytes.
    EXPECT_EQ(bytes(slider->controlData), std::string("\x0C\0\0\0\x65\0\0\0\0\0\0\0", 12));
    // An item with no control data gives an empty span, not a block holding only a length.
    EXPECT_TRUE(itemById(*dialog, ID_FILES)->controlData.empty());

    // Parameters keep script order; a colour index and an RGB value are each stored as four
    // little-endian bytes, so 0xCCCCCC becomes CC CC CC 00.
    const ResDlgItem* label = itemById(*dialog, 0xFFFF);
    ASSERT_EQ(label->presParams.size(), 2u);
    EXPECT_EQ(label->presParams[0].attribute, styleOf("PP_FOREGROUNDCOLORINDEX"));
    EXPECT_EQ(bytes(label->presParams[0].value), std::string("\x09\0\0\0", 4));
    EXPECT_EQ(label->presParams[1].attribute, styleOf("PP_BACKGROUNDCOLOR"));
    EXPECT_EQ(bytes(label->presParams[1].value), std::string("\xCC\xCC\xCC\0", 4));
}

TEST(ResourceTables, SmallDialogsAndEmptyOnes) {
    const ResDlgTemplate* prompt = resFindDialog(0, DLG_PROMPT);
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->style, 0u); // the empty style argument
    EXPECT_EQ(prompt->frameFlags, styleOf("FCF_TITLEBAR"));
    ASSERT_EQ(prompt->items.size(), 4u);
    EXPECT_STREQ(prompt->items[2].text, "~Ok");

    const ResDlgTemplate* empty = resFindDialog(0, DLG_EMPTY);
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->items.empty());
    EXPECT_STREQ(empty->title, "");

    // A lookup of 0x10000 + DLG_ALL fails rather than wrapping to DLG_ALL.
    EXPECT_EQ(resFindDialog(0, 4242), nullptr);
    EXPECT_EQ(resFindDialog(0, 0x10000 + DLG_ALL), nullptr); // ids are 16-bit
    EXPECT_EQ(resFindDialog(7, DLG_ALL), nullptr);           // no module 7
}

TEST(ResourceTables, MenuTreeWithSubmenusSeparatorsAndAttributes) {
    const ResMenuTemplate* menu = resFindMenu(0, MENU_MAIN);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->items.size(), 2u);
    const ULONG text = styleOf("MIS_TEXT"), submenu = styleOf("MIS_SUBMENU");

    const ResMenuItem& file = menu->items[0];
    EXPECT_STREQ(file.text, "~File");
    EXPECT_EQ(file.id, IDM_FILE);
    EXPECT_EQ(file.style, text | submenu);
    // submenu() returns the children of a MIS_SUBMENU item; "~File" holds four of them: an item,
    // an empty pull-down, a separator and a disabled item.
    ASSERT_EQ(file.submenu().size(), 4u);
    EXPECT_STREQ(file.submenu()[0].text, "~Open...");
    EXPECT_EQ(file.submenu()[0].style, text);
    EXPECT_EQ(file.submenu()[0].attribute, 0u);
    const ResMenuItem& recall = file.submenu()[1];
    EXPECT_EQ(recall.id, IDM_RECALL);
    EXPECT_EQ(recall.style, text | submenu); // an empty pull-down stays a submenu
    EXPECT_TRUE(recall.submenu().empty());
    // Separators carry no text, only the MIS_SEPARATOR style.
    EXPECT_EQ(file.submenu()[2].style, styleOf("MIS_SEPARATOR"));
    EXPECT_STREQ(file.submenu()[2].text, "");
    EXPECT_STREQ(file.submenu()[3].text, "~Quit\tF3");
    EXPECT_EQ(file.submenu()[3].attribute, styleOf("MIA_DISABLED"));

    const ResMenuItem& window = menu->items[1];
    ASSERT_EQ(window.submenu().size(), 4u);
    EXPECT_EQ(window.submenu()[0].attribute, styleOf("MIA_CHECKED") | styleOf("MIA_DISABLED"));
    EXPECT_EQ(window.submenu()[1].style, styleOf("MIS_SEPARATOR"));
    EXPECT_EQ(window.submenu()[2].style, text | styleOf("MIS_BREAK"));
    EXPECT_EQ(window.submenu()[3].id, IDM_LIST);

    const ResMenuTemplate* popup = resFindMenu(0, MENU_POPUP);
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->items.size(), 2u);
    EXPECT_EQ(popup->items[0].id, 32805);
    EXPECT_EQ(popup->items[1].style, styleOf("MIS_BITMAP"));
    // A bitmap menu item keeps its image reference as "#" text instead of a caption.
    EXPECT_STREQ(popup->items[1].text, "#1306");
    EXPECT_EQ(resFindMenu(0, DLG_ALL), nullptr);
}

TEST(ResourceTables, WinLoadStringCopiesCutsAndAnswersEmptyForMissing) {
    char buffer[256];
    // The answer is the number of characters copied without the zero: "Open an experiment file."
    // is 24.
    EXPECT_EQ(WinLoadString(0, 0, IDM_OPEN, sizeof buffer, buffer), 24);
    EXPECT_STREQ(buffer, "Open an experiment file.");
    // String ids can be built from control ids, here ID_FILES plus 10000.
    EXPECT_EQ(WinLoadString(0, 0, ID_FILES + 10000, sizeof buffer, buffer), 48);
    EXPECT_EQ(WinLoadString(0, 0, 10001, sizeof buffer, buffer), 47);
    EXPECT_STREQ(buffer, "Accept these settings and leave dialog. Joined.");
    EXPECT_EQ(WinLoadString(0, 0, 10002, sizeof buffer, buffer), 21);
    EXPECT_STREQ(buffer, "Epsilon \xEE and check \xFB"); // code-page bytes pass through

    // Cut to max - 1 characters and a zero.
    EXPECT_EQ(WinLoadString(0, 0, IDM_QUIT, 6, buffer), 5);
    EXPECT_STREQ(buffer, "Leave");
    EXPECT_EQ(WinLoadString(0, 0, IDM_QUIT, 1, buffer), 0);
    EXPECT_STREQ(buffer, "");

    // Missing: empty answer, length 0.
    std::strcpy(buffer, "old");
    // A missing id or unknown module still writes an empty string over the old contents.
    EXPECT_EQ(WinLoadString(0, 0, 12345, sizeof buffer, buffer), 0);
    EXPECT_STREQ(buffer, "");
    std::strcpy(buffer, "old");
    EXPECT_EQ(WinLoadString(0, 9, IDM_OPEN, sizeof buffer, buffer), 0); // unknown module
    EXPECT_STREQ(buffer, "");

    // No room at all: nothing written.
    std::strcpy(buffer, "old");
    // A max of 0 leaves the buffer untouched, and a null buffer is refused with 0.
    EXPECT_EQ(WinLoadString(0, 0, IDM_OPEN, 0, buffer), 0);
    EXPECT_STREQ(buffer, "old");
    EXPECT_EQ(WinLoadString(0, 0, IDM_OPEN, 80, nullptr), 0);
}

TEST(ResourceTables, ImagesAreEmbeddedPngsByKindAndId) {
    const ResImage* bitmap = resFindImage(0, ResImageKind::Bitmap, BMP_ARROW);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 4);
    EXPECT_EQ(bitmap->height, 3);
    // Each image is a PNG blob (80 bytes here) with its pixel size held beside it, 4 by 3 for the
    // arrow.
    ASSERT_EQ(bitmap->png.size(), 80u);
    EXPECT_EQ(bytes(bitmap->png.first(8)), "\x89PNG\r\n\x1A\n");

    const ResImage* pointer = resFindImage(0, ResImageKind::Pointer, PTR_HAND);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->png.size(), 80u);
    // Kinds are separate namespaces: an icon may share MENU_MAIN's id with the menu.
    EXPECT_NE(resFindImage(0, ResImageKind::Icon, MENU_MAIN), nullptr);

    // Kinds are separate: no bitmap or icon 10003.
    EXPECT_EQ(resFindImage(0, ResImageKind::Bitmap, PTR_HAND), nullptr);
    EXPECT_EQ(resFindImage(0, ResImageKind::Icon, PTR_HAND), nullptr);
}

TEST(ResourceTables, LoadedBitmapsAndPointersComeFromTheImages) {
    // Called before any GpiLoadBitmap or WinLoadPointer in this test.
    kvwin::installResourceImages();
    HBITMAP own = GpiLoadBitmap(0, 0, BMP_ARROW, 0, 0);
    ASSERT_NE(own, 0u);
    BITMAPINFOHEADER2 info{};
    info.cbFix = sizeof info;
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(own, &info));
    EXPECT_EQ(info.cx, 4u);
    EXPECT_EQ(info.cy, 3u);
    // With 0, 0 the bitmap keeps its own 4 by 3 size; with 16, 12 it is stretched to the size
    // asked.
    HBITMAP scaled = GpiLoadBitmap(0, 0, BMP_ARROW, 16, 12); // stretched to the size asked
    ASSERT_TRUE(GpiQueryBitmapInfoHeader(scaled, &info));
    EXPECT_EQ(info.cx, 16u);
    EXPECT_EQ(info.cy, 12u);
    // PTR_HAND exists only as a pointer, so the bitmap loader answers 0.
    EXPECT_EQ(GpiLoadBitmap(0, 0, PTR_HAND, 0, 0), 0u); // a pointer, not a bitmap
    GpiDeleteBitmap(own);
    GpiDeleteBitmap(scaled);

    HPOINTER hand = WinLoadPointer(HWND_DESKTOP, 0, PTR_HAND);
    ASSERT_NE(hand, 0u);
    EXPECT_NE(kvwin::pointerImage(hand), 0u);
    // With no pointer of that id, WinLoadPointer takes the icon of the same id.
    EXPECT_NE(WinLoadPointer(HWND_DESKTOP, 0, MENU_MAIN), 0u); // an icon will do
    // A missing pointer answers 0 and leaves PMERR_RESOURCE_NOT_FOUND for WinGetLastError.
    EXPECT_EQ(WinLoadPointer(HWND_DESKTOP, 0, 999), 0u);
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_RESOURCE_NOT_FOUND);
    // A pointer handle is destroyed once; the second call on the same handle fails.
    EXPECT_TRUE(WinDestroyPointer(hand));
    EXPECT_FALSE(WinDestroyPointer(hand));
}

// A second module of hand-made tables: lookups search the modules of a handle in registration
// order, and clashing ids are reported.
const ResString extraStrings[] = {{4, "Only here."}, {IDM_OPEN, "Shadowed."}}; // sorted by id
// One dialog, id 3000 and no items, which lands between DLG_EMPTY and DLG_PROMPT when ids are
// listed in order.
const ResDlgTemplate extraDialogs[] = {{3000, 3000, "Extra", 0, 0, 0, 0, 10, 10, {}, {}}};
// The module name is the one quoted in clash reports.
const ResModule extraModule = {.name = "extra.rc",
                               .dialogs = extraDialogs,
                               .menus = {},
                               .strings = extraStrings,
                               .images = {}};

TEST(ResourceRegistry, ModulesOfOneHandleAreSearchedInOrderAndClashesReported) {
    // The script tables alone hold no duplicate ids.
    EXPECT_TRUE(resDuplicateIds(0).empty());
    resRegisterModule(0, extraModule);
    resRegisterModule(0, extraModule); // once only
    // Id 4 exists only in the extra module, but IDM_OPEN is found first in test.rc, which was
    // registered earlier.
    EXPECT_STREQ(resFindString(0, 4), "Only here.");
    EXPECT_STREQ(resFindString(0, IDM_OPEN), "Open an experiment file.");
    auto clashes = resDuplicateIds(0);
    ASSERT_EQ(clashes.size(), 1u);
    // The report names the kind, the id in decimal (IDM_OPEN) and both modules in registration
    // order.
    EXPECT_EQ(clashes[0], "string 4353 in test.rc and extra.rc");

    // Every dialog of the handle, in order of id.
    EXPECT_EQ(resDialogIds(0),
              (std::vector<ULONG>{DLG_ALL, DLG_GROUPED, DLG_EMPTY, 3000, DLG_PROMPT}));
    // A handle with no modules lists no dialogs.
    EXPECT_TRUE(resDialogIds(77).empty());

    // Removal works once; afterwards its string is gone and the count drops back to the four
    // script dialogs.
    EXPECT_TRUE(resUnregisterModule(0, extraModule));
    EXPECT_FALSE(resUnregisterModule(0, extraModule));
    EXPECT_EQ(resFindString(0, 4), nullptr);
    EXPECT_EQ(resDialogIds(0).size(), 4u);

    resRegisterModule(5, extraModule);
    // Under handle 5 the extra module stands alone, so its own IDM_OPEN text is what a lookup
    // finds.
    EXPECT_STREQ(resFindString(5, IDM_OPEN), "Shadowed.");
    // Leaves handle 5 empty again.
    EXPECT_TRUE(resUnregisterModule(5, extraModule));
}

} // namespace
