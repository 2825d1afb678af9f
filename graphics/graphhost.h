#pragma once

#include "platform/pmdef.h"

class ColorTable;
class FontList;
class GraphicList;

// What a graph needs of the window that shows it. The graph window implements it; tests use a
// host over a memory presentation space.
class GraphHost {
public:
    // Every host is known while it lives, so that a tool holding on to one can tell whether it
    // is still there (isLive).
    GraphHost();
    GraphHost(const GraphHost&) = delete;
    GraphHost& operator=(const GraphHost&) = delete;
    virtual ~GraphHost();

    // Whether the host exists (it is only compared, never dereferenced, here).
    static bool isLive(const GraphHost* host);

    // The client window (NULLHANDLE when there is none).
    virtual HWND clientHandle() const = 0;
    // A presentation space with the window's colour table installed; 0 when none can be had.
    virtual HPS getPS() = 0;
    virtual void releasePS(HPS hps) = 0;
    // Repaints the whole window, children included.
    virtual void invalidate() = 0;
    virtual ColorTable& colorTable() = 0;
    virtual FontList& fontList() = 0;
    // The text (or the help text of the id) in the window's status line.
    virtual void showStatusHelp(int helpId, const char* text) = 0;
    // The window's own colour index for the foreground or the background.
    virtual int color(bool foreground) const = 0;
    virtual void setBackColor(int index) = 0;
    // The graph pop-up menu (resource 10002); 0 when not loaded.
    virtual HWND popupMenu() = 0;
    // Every graph of the window, or null.
    virtual GraphicList* graphs() = 0;
};
