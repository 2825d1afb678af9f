#pragma once

#include "graphics/multigraphic.h"

class Plot;

// The top graphic of a graph window (class id 314, no stream creator): it holds the plot, keeps
// the data ranges, fixes the data area and bridges every graphic to the window.
//
// Stream record: the Graphic record, then xMin, xMax, yMin, yMax (doubles) and the name.
class Graph : public MultiGraphic {
public:
    static constexpr int32_t ClassId = 314;

    GraphHost* host = nullptr;
    HWND hwnd = NULLHANDLE;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    HRGN clipRegion = NULLHANDLE;
    bool clipSet = false;
    Plot* currentPlot = nullptr;
    Str name;

    // A graph shown by the window: named "Graph", never hit itself.
    explicit Graph(GraphHost* window);
    // A graph without a window.
    Graph();
    Graph(const Graph& other);
    ~Graph() override;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Graph(*this); }
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    bool layout() override;
    bool draw(HPS hps) override;
    void endDraw(HPS hps) override;
    const char* typeName() const override { return "Graph"; }
    void describe(Str& out) const override;
    int kind() const override { return KindGraph; }
    int color(bool foreground) const override;
    void setColors(int back, int fore, bool withMembers) override;
    bool edit() override;
    HWND popupMenu() override;
    // The factory of the graph's plot.
    virtual Plot* newPlot();
    // The mutex a thread of the graph's own holds while it draws from the graph's objects (0: no
    // such thread). A change to them made outside the window's paints, an editor's, takes it.
    virtual HMTX drawMutex() const { return NULLHANDLE; }

    // Makes the plot and adds it.
    void addPlot();

    // Equal ends change nothing.
    void setXRange(double lo, double hi);
    void setYRange(double lo, double hi);
    void setRanges(double xlo, double xhi, double ylo, double yhi);
    void plotDataRange(Plot* p);
    void widenX(double lo, double hi);
    void widenY(double lo, double hi);
    void widenRanges(double xlo, double xhi, double ylo, double yhi);
    void xRange(double& lo, double& hi) const;
    void yRange(double& lo, double& hi) const;
    void ranges(double& xlo, double& xhi, double& ylo, double& yhi) const;
    // A range a logarithmic axis can use; false when none could be found.
    bool positiveRange(double& lo, double& hi, bool x);
    // A non-owning list of the plots.
    GraphicList plots() const;

    int32_t rgbAt(int index) const;
    bool pixelToData(const Point& p, double& x, double& y) const;
    void setTitle(const char* text);
    void collectKindAll(GraphicList& out, int k, bool fromWindow);
    void collectKindInWindow(GraphicList& out, int k);
    void setClip(bool on, HPS hps);
};
