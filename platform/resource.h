#pragma once

// Compiled resources: the static tables that the resource compiler (tools/kvrc) writes from a
// resource script, the registry of linked resource modules and the lookups by id that the loaders
// (WinLoadDlg, WinDlgBox, WinLoadMenu, WinLoadPointer, GpiLoadBitmap, frame creation) read.
//
// Every table is plain constant data, made at compile time; nothing here owns memory. Texts are
// single-byte strings as the script wrote them (mnemonics still marked with '~'), never null.
// Arrays of tables are sorted by id, so lookups are binary searches.

#include <span>
#include <string>
#include <vector>

#include "platform/pmdef.h"

// A presentation parameter of a dialog or an item: the attribute (PP_*) and its value bytes
// (numbers 32-bit little-endian each, strings with their terminating zero).
struct ResPresParam {
    ULONG attribute;
    std::span<const BYTE> value;
};

// One item of a dialog template, in template order (which is the tab order).
struct ResDlgItem {
    const char*
        className;      // a system class ("#3" for WC_BUTTON, see resstyles.h) or a registered one
    const char* text;   // "" when the script gave none; an icon item holds "#<icon id>"
    USHORT id;          // -1 in the script is 0xFFFF
    ULONG style;        // WS_* with the class's own style bits
    SHORT x, y, cx, cy; // dialog units, lower-left corner relative to the dialog
    std::span<const BYTE> controlData; // CTLDATA bytes (words and longs little-endian)
    std::span<const ResPresParam> presParams;
};

// A dialog template: the DLGTEMPLATE resource with its DIALOG window and items.
struct ResDlgTemplate {
    USHORT resourceId; // the id the loaders are given
    USHORT windowId;   // the id of the dialog window itself
    const char* title;
    ULONG style;        // window style of the dialog frame (WS_*, FS_*)
    ULONG frameFlags;   // FCF_* frame controls
    SHORT x, y, cx, cy; // dialog units, lower-left corner relative to the owner
    std::span<const ResPresParam> presParams;
    std::span<const ResDlgItem> items;
};

// One entry of a menu template. A submenu item has MIS_SUBMENU in its style and its own items
// (possibly none: a pull-down the program fills at run time).
struct ResMenuItem {
    const char* text; // "" for separators
    USHORT id;
    USHORT style;     // MIS_*
    USHORT attribute; // MIA_*
    const ResMenuItem* children;
    ULONG childCount;

    std::span<const ResMenuItem> submenu() const { return {children, childCount}; }
};

// A menu template: the items of the action bar (or of a pop-up menu), in order.
struct ResMenuTemplate {
    USHORT id;
    std::span<const ResMenuItem> items;
};

struct ResString {
    USHORT id;
    const char* text;
};

// The three kinds of image resources; an id may be used once per kind.
enum class ResImageKind : BYTE { Pointer = 1, Icon = 2, Bitmap = 3 };

// An image resource: the PNG file the script named, embedded whole.
struct ResImage {
    ResImageKind kind;
    USHORT id;
    LONG width, height; // in pixels, from the PNG header
    std::span<const BYTE> png;
};

// One entry of an accelerator table: the key (a character, virtual key or scan code, as the AF_
// flags say), the shift states it needs, and the command it sends.
struct ResAccel {
    USHORT flags; // AF_*
    USHORT key;
    USHORT command;
};

struct ResAccelTable {
    USHORT id;
    std::span<const ResAccel> entries;
};

// Everything compiled from one resource script.
struct ResModule {
    const char* name; // the script's file name, for messages
    std::span<const ResDlgTemplate> dialogs;
    std::span<const ResMenuTemplate> menus;
    std::span<const ResString> strings;
    std::span<const ResImage> images; // sorted by kind, then id
    std::span<const ResAccelTable> accelTables = {};
};

// Adds a compiled module under a module handle (NULLHANDLE: the program's own resources). Several
// scripts may be registered under one handle; lookups search them in registration order. The
// tables must live as long as the program (generated tables are static). Thread-safe.
void resRegisterModule(HMODULE module, const ResModule& tables);
// Removes a module registered before (tests); false when it was not registered.
bool resUnregisterModule(HMODULE module, const ResModule& tables);

// Lookups by id in the modules registered under the handle; null when there is none.
const ResDlgTemplate* resFindDialog(HMODULE module, ULONG id);
const ResMenuTemplate* resFindMenu(HMODULE module, ULONG id);
const char* resFindString(HMODULE module, ULONG id);
const ResImage* resFindImage(HMODULE module, ResImageKind kind, ULONG id);
const ResAccelTable* resFindAccelTable(HMODULE module, ULONG id);

// The ids of every dialog template registered under the handle, ascending, each once (the one
// the loaders find when two scripts define it).
std::vector<ULONG> resDialogIds(HMODULE module);

// Describes every id defined twice under one handle (by two scripts registered under it), one line
// each such as "dialog 2020 in main.rc and plate.rc"; empty when there is no clash.
std::vector<std::string> resDuplicateIds(HMODULE module);

// Copies string resource id into buffer (at most max - 1 characters and a terminating zero) and
// answers the number of characters copied. A missing string gives an empty buffer and 0; a null
// buffer or a max below 1 gives 0 and leaves the buffer alone.
LONG WinLoadString(HAB hab, HMODULE module, ULONG id, LONG max, PSZ buffer);
