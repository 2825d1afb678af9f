#pragma once

#include <cstdint>

#include "core/datasetserial.h"
#include "core/header.h"
#include "core/pointrange.h"
#include "foundation/baseobj.h"
#include "foundation/str.h"
#include "foundation/typedarrays.h"

class Bitlist;
class Stringcol;

// Display flags of a dataset (the 32-bit word that plots and tools read). Bits not named here are
// kept and stored as they are.
constexpr uint32_t DF_SHOWN = 0x00000001;         // drawn in its experiment's plot
constexpr uint32_t DF_FIT_SHOWN = 0x00000002;     // the curve of its current model is drawn
constexpr uint32_t DF_FIXED_COLOUR = 0x00000008;  // automatic colouring leaves the colour alone
constexpr uint32_t DF_FIXED_WIDTH = 0x00000010;   // automatic width setting leaves the line alone
constexpr uint32_t DF_LINE = 0x00000020;          // points joined by a line
constexpr uint32_t DF_MARKERS = 0x00000040;       // a marker at every point
constexpr uint32_t DF_YERR_UP = 0x00000080;       // y error bar from y to y + |y error|
constexpr uint32_t DF_YERR_DOWN = 0x00000100;     // y error bar from y to y - |y error|
constexpr uint32_t DF_XERR_LEFT = 0x00000200;     // x error bar from x to x - |x error|
constexpr uint32_t DF_XERR_RIGHT = 0x00000400;    // x error bar from x to x + |x error|
constexpr uint32_t DF_DEFAULT_BIT29 = 0x20000000; // set in new datasets; kept, tested nowhere
constexpr uint32_t DF_OWNED = 0x80000000;         // a derived curve the showing display deletes
// The flags of a new dataset.
constexpr uint32_t DF_NEW_DATASET = DF_DEFAULT_BIT29 | DF_LINE | DF_SHOWN;

// Point-range modes of firstIndex and lastIndex.
constexpr int RANGE_ALL = 0;          // every point
constexpr int RANGE_NOT_OMITTED = 1;  // the points not in an omitted x range
constexpr int RANGE_MODEL_WINDOW = 2; // the current model's x window
constexpr int RANGE_DROP_OMITTED = 3; // every point, after the omitted ranges are dropped

// Keys of sortBy.
constexpr unsigned SORT_BY_X = 0x20000000;
constexpr unsigned SORT_BY_Y = 0x40000000;

// Axis bits of shiftOrigin.
constexpr unsigned SHIFT_Y = 1;
constexpr unsigned SHIFT_X = 2;

// The base of every dataset: a named series of x/y points with optional x and y errors, the header
// lines of the file it came from, the texts naming its two quantities, its y range and the
// settings a plot draws it with. x is either stored (one value per point) or implicit
// (x0 + i * dx, the x array empty). The point count is the number of y values; the x array and the
// error arrays are empty or as long as the y array (an error array may be longer in files thinned
// by older versions; the error accessors tolerate any length).
//
// Every walk over the points goes through the virtual accessors (x, y, firstIndex, lastIndex,
// isValid, indexOf), so that a derived dataset can restrict or compute its points.
//
// Stored record, in this order: name, description (Str records), the header lines (Stringcol
// record without a class id), x unit, y unit (Str), x, y, x errors, y errors (DoubleArray records),
// flags (uint32), y min, y max, x0, dx (double), colour (int32), then the four style bytes (thick
// line, marker symbol, marker size, reserved). Streams of format version 0 hold instead of the
// style bytes the thick-line byte, a dropped byte and a Transformer record (dropped).
class XYBas : public BaseObj {
public:
    static constexpr int32_t ClassId = 2100;
    // The initial y max and y min: minus and plus the largest double below 1.0e30.
    static const double InitialRange;

    Str name;            // may hold a path; displayName shows it without the directory
    Str description;     // free text
    Header headerLines;  // lines kept from the imported file's header
    Str xUnit{"X"};      // text naming the x quantity or its unit
    Str yUnit{"Y"};      // text naming the y quantity or its unit
    DoubleArray xArray;  // empty when x is implicit
    DoubleArray yArray;  // one value per point
    DoubleArray xErrors; // empty, or one x error per point
    DoubleArray yErrors; // empty, or one y error per point
    double yMax = -InitialRange;
    double yMin = InitialRange;
    double x0 = 0.0;           // x of point 0 when x is implicit
    double dx = 0.0;           // x step when x is implicit
    int32_t colour = 1;        // RGB value 0x00RRGGBB
    uint8_t thickLine = 0;     // 1: the joining line is drawn thick
    uint8_t markerSymbol = 1;  // marker shape, 1 to 11
    uint8_t markerSize = 1;    // marker size factor
    uint8_t reservedStyle = 1; // kept, copied and stored
    uint8_t changed = 0;       // data changed since read; not stored
    uint32_t flags = DF_NEW_DATASET;

    XYBas() = default;
    // Every field copied, the changed byte included; the copy has a serial number of its own.
    XYBas(const XYBas& other) = default;
    XYBas& operator=(const XYBas&) = delete;
    ~XYBas() override = default;

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new XYBas(*this); }
    // Reads the stored record (see above). Afterwards the x array must be empty or as long as the
    // y array, and an error array must not be shorter than it: otherwise the status becomes -2
    // and the offending arrays are emptied. The changed byte is cleared.
    ObjStream& read(ObjStream& s) override;
    ObjStream& write(ObjStream& s) const override;

    // y value i; 0.0 outside the points.
    virtual double y(int i) const;
    // x value i (stored, or x0 + i * dx); 0.0 outside the points.
    virtual double x(int i) const;
    // The stored values that y(i) and x(i) read for the points first to first + n - 1, as one
    // array; null when the range is not within the points, when x is implicit, or when a derived
    // dataset computes its points (a class that overrides x or y overrides these too).
    virtual const double* storedY(int first, int n) const;
    virtual const double* storedX(int first, int n) const;
    // The first point whose x is not clearly below v (isClearlyLess, a tolerance of 1e-5 of x).
    // Implicit x: from (v - x0) / dx, clamped to 0..count-1 (-1 for an empty dataset; 0 for a
    // zero step). Stored x: count when every x is clearly below v; with lastOfEqual the last
    // point of the run of x values equal to v within the tolerance.
    virtual int indexOf(double v, bool lastOfEqual) const;
    // The points an x window takes (XWindow::between(from, to): the points whose x is a number
    // and lies between the two ends, given in either order) as the run from the first of them to
    // the last. The run is whole when it holds no other point; otherwise a point with a missing x
    // or, x out of order, an x outside lies in between (PointRange::whole, inOrder), and whoever
    // walks the run passes over those. Empty when the window holds no point or an end is not a
    // number. Every place where a model window or a plate's regression window becomes points
    // goes through this.
    virtual PointRange pointsWithin(double from, double to) const;
    // The points of a window as a model or a plate keeps its ends (XWindow::ofEnds): for 0 and 0,
    // a window not set, every point whose x is a number (pointsOfEveryX); otherwise pointsWithin.
    PointRange pointsOfWindow(double from, double to) const {
        if (XWindow::unset(from, to)) return pointsOfEveryX();
        return pointsWithin(from, to);
    }
    // Every point whose x is a number, as the run from the first of them to the last (inOrder:
    // only a missing x lies outside). Over stored x the run is found from its two ends, without a
    // look at the x in between, and is not known whole (whole false unless it is one point): a
    // walk over it asks XWindow::holds of each x, which passes over a missing one. The window
    // nobody narrowed is this at every use, so that it costs no walk over the x and follows
    // whatever writes them.
    PointRange pointsOfEveryX() const;
    // The first and last point of a range mode (RANGE_*); a plain dataset answers 0 and count - 1
    // for every mode.
    virtual int firstIndex(int mode) const;
    virtual int lastIndex(int mode) const;
    // True when 0 <= i < count.
    virtual bool isValid(int i) const;
    // What isValid confines points to before looking at each one, found once for a walk over many
    // points: isValidWithin(i, validBounds()) answers isValid(i) without searching again (a
    // dataset with stored x finds its model window by a scan of x). Here 0..count-1.
    struct ValidBounds {
        int first = 0;
        int last = -1;
        bool everyPoint = true; // no per-point exclusion applies
        // With checkX a point counts only where window holds its x (a window whose run of points
        // is not whole: PointRange::whole).
        bool checkX = false;
        XWindow window = {};
        // With checkX: nothing but the window's test of the x leaves a point out, so that a walk
        // can ask it of the stored x beside the values it sums.
        bool onlyX = false;
    };
    virtual ValidBounds validBounds() const { return {0, count() - 1, true}; }
    virtual bool isValidWithin(int i, const ValidBounds& b) const {
        return i >= 0 && i < count() && b.first <= i && i <= b.last;
    }
    // A new empty dataset of the kind derived data are built in; the caller owns it.
    virtual XYBas* newEmpty() const { return new XYBas(); }

    // The dataset's number in this run (see DatasetSerial): what tools key their holdings by.
    uint64_t serial() const { return serial_.value(); }
    // The number of points: the number of y values.
    int count() const { return yArray.count(); }
    // The check of every reader: the accessors index the x and error arrays by point, so an x
    // array must be empty or as long as the y array and an error array must not be shorter.
    // Arrays that fail are emptied; false when any did.
    bool checkArrays();
    // x error i / y error i when the error array holds more than i values; else 0.0.
    double xError(int i) const;
    double yError(int i) const;

    // Recomputes y max and y min: the first value at full precision, the others rounded to single
    // precision; a missing value (not a number) is left out, and "first" is the first that is a
    // number. Both 0.0 for an empty dataset or one without a number. Goes through the virtual y.
    void updateRange();
    // Copies whichever array is given. Evenly spaced x values (BaseArray::isRegular) become x0
    // and dx with the x array emptied. Then updateRange. The caller keeps the arrays.
    void setData(const DoubleArray* xValues, const DoubleArray* yValues);
    // Copies whichever error array is given.
    void setErrors(const DoubleArray* xErrorValues, const DoubleArray* yErrorValues);
    // Appends a copy of every line to the header lines.
    void appendHeader(const Stringcol& lines);
    // The name without directory, with or without extension; the description when the name is
    // empty, "<No Name>" when both are.
    Str displayName(bool withExtension) const;
    // A new empty XYBas.
    static XYBas* create() { return new XYBas(); }
    // A new XYBas read from the stream (class id 2100 is not registered: a plain dataset is only
    // ever stored inside the record of an experiment dataset).
    static BaseObj* newFromStream(ObjStream& s);

    // --- numerics (datasetnumerics.cpp); all go through the virtual accessors

    // Least-squares line y = slope * x + intercept over the points first..last (either order).
    // The standard deviations use the residual variance with n - 2 degrees of freedom (0 for two
    // points). All four results are 0 for first == last or when every x is equal. With
    // rejectOutliers, points further than 5 standard errors of the prediction from the line are
    // left out and the fit repeated until no point changes, at most MaxRejectionPasses times.
    // Indexes outside the points are left out, and so is a point whose x or y is missing (not a
    // number). The sums are taken about the data (SpreadSums), so that equal x values give the
    // zeros and a level far above the spread keeps its digits. Returns the number of points the
    // line went through (the last fit's, with rejection); for first == last 1 when that point has
    // both values. With within, only the points whose x it holds are used (a window's run of points
    // that is not whole). With sloped, whether the line has a slope goes there: false for fewer
    // than two points and for points all at one x, whose zeros are no line.
    int linearRegression(int first, int last, double& slope, double& intercept, double& sdSlope,
                         double& sdIntercept, bool rejectOutliers, const XWindow* within = nullptr,
                         bool* sloped = nullptr) const;
    static constexpr int MaxRejectionPasses = 25;
    // Mean and sample standard deviation of the y values (x values with useX) of the valid points
    // of firstIndex(1)..lastIndex(1); a missing value (not a number) is left out. The sd is 0 below
    // two values (and for equal values); false without values. Sums about the data, as above.
    bool meanAndSD(double& mean, double& sd, bool useX) const;
    // Keeps the points 0, n, 2n, ... (count / n of them), errors with their points; only for
    // 1 < n < count, else false with nothing changed.
    bool thin(unsigned n);
    // Reorders the points by x (SORT_BY_X), by y (SORT_BY_Y) or by both in turn, every array with
    // its points; descending leaves every array in descending order. Sorting by y makes an
    // implicit x explicit so that the points keep their x values.
    void sortBy(unsigned key, int ascending);
    // Puts decreasing x into increasing order (every array with its points); nothing otherwise.
    void reverseOrder();
    // Writes "x    y" lines (6 significant digits) to displayName(false) + ".ASC" in the current
    // directory. False when the file cannot be created or written.
    bool exportAsc() const;
    // Writes the same lines to a new file replacing the named one whole (writeFileAtomically);
    // false, with the old file untouched, when that fails.
    bool exportAscTo(const char* fileName) const;
    // The Str(float) text of x(i) (which 0) or y(i) (which 1), padded to width when width > 0,
    // else followed by "9"; past the points width blanks or "9". Stored in out, which is returned.
    Str& valueText(Str& out, int which, int i, int width) const;
    // y value i := value when 0 <= i < count.
    void setY(int i, double value);

protected:
    bool isValidIndex(int i) const { return i >= 0 && i < count(); }

private:
    DatasetSerial serial_;
};

// The plain dataset (class id 2101, not registered).
class XYData : public XYBas {
public:
    static constexpr int32_t ClassId = 2101;

    XYData() = default;
    XYData(const XYData& other) = default;
    explicit XYData(const XYBas& other) : XYBas(other) {}

    int32_t classId() const override { return ClassId; }
    BaseObj* clone() const override { return new XYData(*this); }
    XYBas* newEmpty() const override { return new XYData(); }

    // A new list of six summary lines (file name, start time, time step, min y, max y, point
    // count); the caller owns it.
    virtual Stringcol* infoLines() const;
    // SHIFT_X moves x so that the first x becomes x0 (implicit x: x0 itself), SHIFT_Y moves y so
    // that the first y becomes y0 (the first that is a number: shiftArray); then updateRange and
    // the changed byte set. True when either bit was given.
    virtual bool shiftOrigin(unsigned axes, float newX0, float newY0);

    static BaseObj* newFromStream(ObjStream& s);
};

// The amount shiftArray moves a by: its first finite element less first. False, with offset 0,
// when no element is finite (an empty array included): a missing first value gives no origin.
bool shiftOffset(const DoubleArray& a, double first, double& offset);
// Subtracts shiftOffset from every element, so that the first finite element becomes first and
// missing ones stay missing; an array without a finite element is left alone.
void shiftArray(DoubleArray& a, double first);
// a - b < 0 and |a - b| > |a| * 1e-5: the tolerant comparison of indexOf.
bool isClearlyLess(double a, double b);
