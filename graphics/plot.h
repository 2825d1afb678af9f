#pragma once

#include "foundation/objstream.h"
#include "graphics/axis.h"
#include "graphics/grtext.h"

// The framed data area of a graph (class id 315): its members are the x axis, the y axis and the
// title. It converts pixels to data through its axes and zooms to a rectangle, remembering one
// earlier axis state. Stream record: the MultiGraphic record (the zoom state is not stored).
class Plot : public MultiGraphic {
public:
    static constexpr int32_t ClassId = 315;

    XAxis* xAxis = nullptr;
    YAxis* yAxis = nullptr;
    GrText* title = nullptr;
    ZoomStream zoom;

    Plot();
    // Shares the members; no saved zoom state.
    Plot(const Plot& other);

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new Plot(*this); }
    // The axes and title are the first XAxis, YAxis and GrText among the members read.
    ObjStream& read(ObjStream& s) override;
    static BaseObj* newFromStream(ObjStream& s);
    bool layout() override;
    bool draw(HPS hps) override;
    const char* typeName() const override { return "Plot"; }
    void describe(Str& out) const override;
    int kind() const override { return KindPlot; }
    void calcBounds() override;
    // The axis editor over the plot's axes (the x axis's edit); false without both axes.
    bool edit() override;
    // The extent of the data shown; the base plot has none.
    virtual bool dataRange(double& xLo, double& xHi, double& yLo, double& yHi);
    virtual bool axisDataRange(double& lo, double& hi, bool x);

    void setTitle(const char* text);
    bool pixelToData(const Point& p, double& x, double& y) const;
    // Zooms the axes to the data under the pixel rectangle; the first zoom saves the axes.
    // Virtual, as unzoom: a plot whose axes a thread of its own reads changes them under that
    // thread's lock.
    virtual void zoomTo(const GrRect& pixels);
    // Back to the axes before the first zoom; false when there was no zoom.
    virtual bool unzoom();
};

// The plot's one saved pair of axis states in its zoom stream.
bool saveAxes(ZoomStream& zoom, XAxis* x, YAxis* y);
bool restoreAxes(ZoomStream& zoom, XAxis* x, YAxis* y);
