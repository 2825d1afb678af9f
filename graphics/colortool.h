#pragma once

#include "graphics/colordrag.h"
#include "graphics/colorset.h"
#include "graphics/colortable.h"
#include "pmframe/pmdialog.h"
#include "pmframe/pmpanel.h"
#include "pmframe/valueset.h"

class PmLongSpinButton;
class PmRadioButtons;

// A panel filled with one RGB colour inside a border.
class ColorPanel : public PmPanel {
public:
    ColorPanel(int itemId, int32_t rgb, int x, int y, int cx, int cy);
    MRESULT onPaint() override;
    int32_t rgb;
};

// The sixteen custom colours in a 4 by 4 value set (cells 1 to 16, row by row from the top).
class UserColors : public ValueSet {
public:
    // The first min(16, entries) colours of the table.
    UserColors(int itemId, const ColorTable& table);
    LONG itemRGB(int index) override;
    // The selected cell's colour becomes rgb (the set is marked changed).
    void setCurrent(int32_t rgb);
    // Selects the first cell holding the colour.
    void selectColor(int32_t rgb);
    int32_t colorAt(int index) const;
    // Copies the colours into the first min(16, entries) entries of the table.
    void storeTo(ColorTable& table);
    // Through the standard file dialogs ("Save Colorset", "Open Colorset", "*.clr").
    bool saveFile();
    bool loadFile();
    // The same with a file name; a loaded set is shown at once. A file refused as no colour set
    // (too large) or as left unfinished by a save is said so in a message box.
    bool saveFile(const char* path);
    bool loadFile(const char* path);

    ColorSet colors;
    bool changed = false;
    bool stored = false;
};

// The colour tool's custom colours: every cell can be dragged, and the end of a drag goes to the
// tool.
class TUserColors : public UserColors {
public:
    using UserColors::UserColors;
    void attach() override;
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
};

// The modeless "Color Selector" (dialog 1070) of a graph window: sixteen custom colours to
// compose, load, save and make the graph windows' defaults, dragged onto any graph window to
// recolour its selection (or its graph) as background or foreground. Every recolouring is logged
// so that Undo restores them all.
class ColorTool : public PmDialog {
public:
    // A new tool on the window's table, owned by the window (0: the main window), shown at once.
    // The tool is kept until it is dismissed and the next one opens, or until closeAll.
    static ColorTool* open(ColorTable& table, HWND owner);
    // Deletes every tool (at the end of the program, before its windows go).
    static void closeAll();

    ColorTool(ColorTable& table, HWND owner);
    ~ColorTool() override;

    void onPlace() override;
    // Undo: with a non-empty log, "Undo color-changes?" (Yes undoes and closes, No closes,
    // Cancel stays); an empty log closes.
    bool cancel(int source) override;
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    MRESULT onControl(USHORT itemId, USHORT notifyCode, MPARAM mp2) override;
    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;

    // The large layout with the composing controls, or back to the small one.
    void toggleMore();
    // The spin buttons and the preview take the selected cell's colour.
    void showSelected();
    // The preview shows the colour (-1: the one the spin buttons compose).
    void showColor(int32_t rgb);
    // The custom colours into the owner window's table, and that table into the settings store
    // (key 301), so that graph windows made later start with them.
    bool saveDefaultColors();
    // Drops the colour being dragged on the window at the desktop point.
    void dropAt(const POINTL& desktopPoint);
    // Starts dragging the colour (as the value set's drag notification does).
    void beginDrag(int32_t rgb);

    TUserColors& custom() { return *custom_; }
    ColorDragRec& log() { return log_; }
    ColorPanel& preview() { return *preview_; }
    bool large() const { return large_; }
    int32_t dragColor() const { return dragColor_; }

private:
    // The owner window's table while it lives, else the tool's own copy.
    ColorTable& table();

    ColorPanel* preview_ = nullptr;
    PmLongSpinButton* red_ = nullptr;
    PmLongSpinButton* green_ = nullptr;
    PmLongSpinButton* blue_ = nullptr;
    TUserColors* custom_ = nullptr;
    PmRadioButtons* target_ = nullptr;
    HWND ownerClient_;
    ColorTable ownCopy_;
    bool large_ = false;
    int32_t dragColor_ = -1;
    ColorDragRec log_;
};

// Makes graph windows open a colour tool for their Color Tool command.
void installColorToolHook();
