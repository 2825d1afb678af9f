#pragma once

#include "graphics/grtext.h"
#include "graphics/multigraphic.h"
#include "graphics/pixelmap.h"
#include "graphics/tick.h"

class ObjStream;

// The parts of a value the interval rules use: sign (-1, 0, 1), exponent (log10 |v| truncated
// toward zero) and mantissa (10 ^ (log10 |v| - exponent)).
struct Decomposed {
    int sign = 0;
    int exponent = 0;
    double mantissa = 0;
};
Decomposed decompose(double value);

// What an automatic interval rule chooses.
struct TickPlan {
    double first = 0;
    double step = 0;
    int decimals = -1;
    int minorIntervals = 0;
    bool scientific = false;
};
// The simple linear interval for the range (0.2, 0.4, 0.5, 1 or 2 times a power of ten).
TickPlan autoLinearTicks(double from, double to);
// The marks per decade for a logarithmic range (plan.scientific unused); false for a zero or
// negative end.
bool autoLogTicks(double from, double to, TickPlan& plan);

// A plot axis: maps data values to pixels along one side of the plot and draws its lines, tick
// marks, labels and title. Its class id is the composite's (313); XAxis and YAxis have their own.
//
// Stream record: the MultiGraphic record, direction (x, y), the title's member index, low and high
// placement, from, to (doubles), major intervals, tick length, minor intervals (int16 each), first
// tick (double), decimals, step (double), flags, line type, line width, font. A direction that is
// not isUsableDirection fails the read.
class Axis : public MultiGraphic {
public:
    // Flags.
    static constexpr uint32_t AxisLine = 0x01;
    static constexpr uint32_t OppositeLine = 0x02;
    static constexpr uint32_t Logarithmic = 0x04;
    static constexpr uint32_t AutoRange = 0x08;
    static constexpr uint32_t MajorOnAxis = 0x10;
    static constexpr uint32_t MajorOnOpposite = 0x20;
    static constexpr uint32_t MinorOnAxis = 0x40;
    static constexpr uint32_t MinorOnOpposite = 0x80;
    static constexpr uint32_t AutoInterval = 0x100;
    static constexpr uint32_t AutoFormat = 0x200;
    static constexpr uint32_t Scientific = 0x400;
    // The builders stop after this many marks (major and minor), whatever the settings.
    static constexpr int MaxMarks = 2000;
    // The least room, in pixels, between two number labels along the axis.
    static constexpr int LabelGap = 4;
    // The zoom state's size in bytes.
    static constexpr int StateBytes = 58;

    Point direction{1, 0};
    GrText* title = nullptr;
    TickList ticks;
    int32_t lowPlacement = 0;
    int32_t highPlacement = 100;
    double from = 0;
    double to = 100;
    int16_t majorIntervals = 5;
    int16_t tickLength = 5;
    int16_t minorIntervals = 0;
    double firstTick = 0;
    int32_t decimals = -1;
    uint32_t flags = 0x33B;
    int32_t lineType = 7;
    int32_t lineWidth = 1;
    int32_t font = 1;
    double scale = 0;
    double step = 0;
    int32_t pixelStart = 0;
    int32_t pixelEnd = 0;

    Axis(double start, double end, const char* titleText, float titleAngle = 0);
    Axis();
    Axis(const Axis& other);

    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;
    bool layout() override;
    bool draw(HPS hps) override;
    void endDraw(HPS hps) override;
    void describe(Str& out) const override;
    int kind() const override { return KindAxis; }
    void calcBounds() override;
    // The axis editor over every axis of the graph, this one first; true on OK.
    bool edit() override;

    bool horizontal() const { return direction.x > 0; }
    // A direction an axis can be drawn along: each component -1, 0 or 1 (the axes are made with
    // (1, 0) and (0, 1)). A record with another is damaged.
    static constexpr bool isUsableDirection(int32_t dx, int32_t dy) {
        return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
    }
    bool logarithmic() const { return (flags & Logarithmic) != 0; }
    void setTitle(const char* text);
    // Stores the range and switches the automatic range off.
    void setRange(double start, double end);
    // Copies the scale settings (not line type, width or font).
    void assign(const Axis& other);
    // The pixel of the value; true when it lies on the axis.
    bool toPixel(double value, int& pixel) const;
    // The mapping toPixel applies, for loops over many values.
    PixelMap pixelMap() const { return {from, scale, pixelStart, pixelEnd, logarithmic()}; }
    // The value at the pixel, clamped to the range (0 before the first layout).
    double toValue(int pixel) const;
    // The label of a tick value, taken in single precision: with the exponent flag the
    // mantissa-exponent text (at least one decimal), else the fixed-form number text with the
    // axis's decimals (the text is the formatter's shared buffer).
    const char* formatLabel(float value) const;
    bool positiveRange(double& low, double& high) const;
    void writeState(ObjStream& s) const;
    // False (nothing changed) when the state is another axis class's or cannot be read.
    bool readState(ObjStream& s);

    void makeLinearTicks();
    void makeLogTicks();

protected:
    // The scale fields the stream record and the zoom state share, from the placements to the
    // flags, in their stored order.
    struct ScaleFields {
        int32_t lowPlacement = 0;
        int32_t highPlacement = 0;
        double from = 0;
        double to = 0;
        int16_t majorIntervals = 0;
        int16_t tickLength = 0;
        int16_t minorIntervals = 0;
        double firstTick = 0;
        int32_t decimals = 0;
        double step = 0;
        uint32_t flags = 0;
    };
    void writeScale(ObjStream& s) const;
    // False when the stream failed (out is then incomplete and must not be applied).
    static bool readScale(ObjStream& s, ScaleFields& out);
    void applyScale(const ScaleFields& fields);

    // Reduces the rectangle to the 20-pixel strip along the axis line.
    void pickStrip();
    // The length of a major mark: tickLength percent of the area's extent across the axis.
    int markLength(const GrRect& area) const;
    // Where the mark of a pixel stands on the axis line.
    Point markFoot(int pixel) const;
    // The rectangle the axis spans (the graph's data area, or its own without a graph).
    GrRect area() const;
    // Moves the working marks the flags ask for into the axis's list.
    void collectMarks(TickList& majors, TickList& minors);
};

class XAxis : public Axis {
public:
    static constexpr int32_t ClassId = 320;
    XAxis(double start, double end, const char* titleText) : Axis(start, end, titleText) {}
    XAxis() = default;
    XAxis(const XAxis&) = default;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new XAxis(*this); }
    static BaseObj* newFromStream(ObjStream& s);
    const char* typeName() const override { return "X Axis"; }
    void calcBounds() override;
};

class YAxis : public Axis {
public:
    static constexpr int32_t ClassId = 321;
    YAxis(double start, double end, const char* titleText);
    YAxis();
    YAxis(const YAxis&) = default;
    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new YAxis(*this); }
    static BaseObj* newFromStream(ObjStream& s);
    const char* typeName() const override { return "Y Axis"; }
    void calcBounds() override;
};
