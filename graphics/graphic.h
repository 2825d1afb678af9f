#pragma once

#include <cstdint>

#include "foundation/grrect.h"
#include "foundation/str.h"
#include "platform/pmdef.h"

class ColorTable;
class FontList;
class Graph;
class GraphHost;
class GraphicList;
class MultiGraphic;

// The base of every drawable object: a rectangle of window pixels (its bounds, corner 1
// lower-left) that knows its graph and the composite holding it, with two colour indexes into the
// window's colour table (-1 inherits from the parent), layout flags and state flags (class id 311).
//
// Stream record: the bounds (x1, y1, x2, y2), then layer, foreColor, backColor, layoutFlags and
// stateFlags, all int32. Graph and parent are not stored. A coordinate beyond MaxStoredCoordinate
// fails the read; one a layout moved beyond it is written at that edge.
class Graphic : public GrRect {
public:
    static constexpr int32_t ClassId = 311;
    // The largest distance from the origin of a coordinate read from a stream (the bounds): far
    // beyond any window. A record beyond it is damaged. The layouts may still move a graphic
    // further (their arithmetic saturates, graphics/pixels.h); it is written back at this edge.
    static constexpr int32_t MaxStoredCoordinate = 1 << 27;
    static constexpr bool isStorableCoordinate(int32_t v) {
        return v >= -MaxStoredCoordinate && v <= MaxStoredCoordinate;
    }

    // State flags.
    static constexpr uint32_t Pickable = 0x01;
    static constexpr uint32_t Selected = 0x02;
    static constexpr uint32_t Initial = 0x04;
    static constexpr uint32_t Movable = 0x08;
    static constexpr uint32_t Visible = 0x10;
    static constexpr uint32_t Shared = 0x20;
    static constexpr uint32_t Structural = 0x40;
    static constexpr uint32_t UserMoved = 0x80;
    // Layout flags.
    static constexpr uint32_t CenterX = 0x01;
    static constexpr uint32_t CenterY = 0x02;
    static constexpr uint32_t Handles = 0x04;

    // Kind codes.
    static constexpr int KindPlain = 0;
    static constexpr int KindAxis = 10;
    static constexpr int KindPlot = 11;
    static constexpr int KindGraph = 12;
    static constexpr int KindText = 13;

    Graph* graph = nullptr;
    MultiGraphic* parent = nullptr;
    int32_t layer = 1;
    int32_t foreColor = -1;
    int32_t backColor = -1;
    uint32_t layoutFlags = 0;
    uint32_t stateFlags = 0x15;

    // Belongs to the current graph (none when no graph was made yet).
    Graphic();
    // Belongs to the graph, which becomes the current graph (null ends the program).
    explicit Graphic(Graph* g);
    Graphic(const Graphic& other);
    Graphic& operator=(const Graphic&) = delete;
    // Leaves its composite.
    ~Graphic() override;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Graphic(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    static BaseObj* newFromStream(ObjStream& s);

    // Prepares the geometry before a paint; false when the object cannot be drawn.
    virtual bool layout() { return true; }
    // Draws the object; the base draws the selection frame of a selected graphic.
    virtual bool draw(HPS hps);
    // After every graph of the window is drawn.
    virtual void endDraw(HPS) {}
    virtual const char* typeName() const { return ""; }
    virtual void describe(Str& out) const { out.assign(typeName()); }
    virtual int kind() const { return KindPlain; }
    // Recomputes the bounds from the content.
    virtual void calcBounds() {}
    // Both corners move by the offset, each coordinate clamped to the 32-bit range: a graphic a
    // layout pushes beyond it stays at its edge (the rectangle's own moveBy wraps around).
    void moveBy(int32_t dx, int32_t dy) override;
    // Corner 1 goes to (x, y), corner 2 follows: moveBy with the clamped difference.
    void moveTo(int32_t px, int32_t py) override;
    using GrRect::moveTo;
    // moveBy, then marks the graphic as moved by the user.
    virtual void dragBy(const Point& offset);
    // The own index, else the parent's, else 1 (foreground) or 0 (background).
    virtual int color(bool foreground) const;
    virtual void setColors(int back, int fore, bool members);
    virtual void resetColors(bool members);
    virtual int count() const { return 0; }
    // The members whose state shares a bit with mask (deep: with their descendants).
    virtual void collect(GraphicList& out, bool deep, uint32_t mask) const;
    // Reports itself when pickable and p lies strictly inside.
    virtual bool hitTest(GraphicList& hits, const Point& p);
    // Reports itself when pickable and both corners lie strictly inside r.
    virtual bool hitTestRect(GraphicList& hits, const GrRect& r);
    // Sets or clears the selected bit and draws or erases the inverted frame; nothing for a null
    // space or an unchanged state.
    virtual void setSelected(bool on, HPS hps);
    // Inserts itself when kind is negative or equals kind().
    virtual void collectKind(GraphicList& out, int k);
    // Opens the object's editor; true when something changed.
    virtual bool edit() { return false; }
    virtual HWND popupMenu();

    bool isSelected() const { return (stateFlags & Selected) != 0; }
    bool isVisible() const { return (stateFlags & Visible) != 0; }
    bool isMovable() const { return (stateFlags & Movable) != 0; }
    void setState(uint32_t bits, bool on) {
        stateFlags = on ? stateFlags | bits : stateFlags & ~bits;
    }

    // Window services through the graph; they do nothing (or answer 0) without a window.
    void invalidate();
    HPS getPS();
    void releasePS(HPS hps);
    GraphHost* window() const;
    HWND windowHandle() const;
    ColorTable* colorTable() const;
    void colorsRgb(int& back, int& fore) const;
    FontList* fontList() const;
    void showStatus(const char* text);
    // showStatus, then a beep.
    void warn(const char* text);

    // GpiSetColor with color(true), GpiSetBackColor with color(false).
    bool applyColors(HPS hps);
    // Fills the bounds with the background (or foreground) colour, then applyColors.
    bool fillBounds(HPS hps, bool background);
    // Centres a movable graphic on its parent along the axes the layout flags ask for.
    void centerOnParent();
    int depth() const;
    // Leaves the present parent's members (not deleted), then stores the new parent.
    void setParent(MultiGraphic* newParent);
    void drawSelection(HPS hps);
    static void drawHandle(HPS hps, const Point& at, int size);
};

// The graph new graphics belong to. setCurrentGraph(null), and currentGraph() while none is set,
// end the program with exit code 1.
void setCurrentGraph(Graph* g);
Graph* currentGraph();
// The current graph without the check (null when none).
Graph* currentGraphOrNull();
// Forgets the current graph when it is g (a graph that goes away).
void forgetCurrentGraph(const Graph* g);
