// The plot key in a data window: its rows, place and spacing, drag and home, hiding from its menu,
// an opaque key over a dataset, and the Key Options dialog driven by a user.

#include <gtest/gtest.h>

#include <memory>

#include "core/dataobject.h"
#include "core/eqnparam.h"
#include "core/equation.h"
#include "experiment/datagraph.h"
#include "experiment/dataplot.h"
#include "experiment/datawindow.h"
#include "experiment/gkdlg.h"
#include "experiment/grkey.h"
#include "experimenttestsupport.h"
#include "graphics/plot.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmlist.h"
#include "pmframe/tests/usersupport.h"
#include "resources/kalvorres.h"
#include "resources/plotkeyres.h"

namespace {

using namespace exptest;

// Datasets the test keeps, all selected, shown in a data window of 520 by 400.
class PlotKey : public windowsupport::WindowTest {
protected:
    void show(std::initializer_list<DataObject*> list, bool threaded = false) {
        for (DataObject* d : list) datasets.insert(d);
        datasets.selection.setSize(datasets.count() + 1);
        for (int i = 0; i < datasets.count(); ++i) datasets.selection.set(static_cast<uint32_t>(i));
        window = std::make_unique<DataWindow>(&datasets, 0, threaded);
        WinSetWindowPos(window->frame(), HWND_TOP, 20, 20, 520, 400,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW);
        repaint();
    }
    void repaint() {
        window->invalidate();
        pumpWaiting();
        ASSERT_TRUE(settle(*window));
    }
    DataGraph& graph() { return *window->dataGraph(); }
    GrKey& key() { return *graph().key(); }

    DataCollection datasets;
    std::unique_ptr<DataWindow> window;
};

void dialogPress(HWND d, USHORT id) {
    WinPostMsg(d, WM_COMMAND, MPFROMSHORT(id), nullptr);
}

DataObject* line(const char* name, int32_t rgb) {
    DataObject* d = generated(name, 11, [](int i) { return i; });
    d->colour = rgb;
    return d;
}

TEST_F(PlotKey, RowsSitInTheUpperRightCornerAtTheirSpacing) {
    show({line("a", 0xFF0000), line("b", 0x00FF00), line("c", 0x0000FF)});
    EXPECT_FALSE(graph().isKeyShown()); // hidden at first
    EXPECT_TRUE(graph().toggleKey());
    repaint();
    GrKey& k = key();
    EXPECT_EQ(k.rows.count(), 3);
    EXPECT_EQ(k.rowHeight, 12); // 8 lines per inch at 96 dots per inch
    EXPECT_EQ(k.width(), k.tableWidth + 10);
    EXPECT_EQ(k.height(), 4 * 12);
    EXPECT_EQ(k.corner2.x, graph().corner2.x - 20);
    EXPECT_EQ(k.corner2.y, graph().corner2.y - 20);
    // The first column leaves room for the 40-pixel line sample.
    EXPECT_GE(k.rows.columnWidth(0, 0) * k.charWidth, 45 - k.charWidth);

    k.linesPerInch = 24;
    k.style = GrKey::Header;
    repaint();
    EXPECT_EQ(k.rowHeight, 4);
    EXPECT_EQ(k.rows.count(), 5); // the header and its dashes over the rows
    EXPECT_STREQ(k.rows.textAt(0), "Symbol\tDataset");
    EXPECT_EQ(k.height(), 6 * 4);
}

TEST_F(PlotKey, DraggedKeyKeepsItsOffsetUntilHomeAndHidingUnselects) {
    show({line("a", 0xFF0000)});
    graph().toggleKey();
    repaint();
    GrKey& k = key();
    const int32_t homeX = k.x, homeY = k.y;
    // The user selects the key and drags it with the drag button, twice.
    auto screen = [&](Point p) {
        POINTL pt{p.x, p.y};
        WinMapWindowPoints(window->window(), HWND_DESKTOP, &pt, 1);
        return pt;
    };
    kvwin::HeadlessDriver& input = *kvwin::headlessDriver();
    ULONG now = 100000;
    const POINTL c = screen(k.center());
    input.mouseMove(c.x, c.y, now);
    input.mouseDown(1, c.x, c.y, now);
    input.mouseUp(1, c.x, c.y, now + 100);
    pumpWaiting();
    ASSERT_TRUE(k.isSelected());
    for (const Point& by : {Point(-30, -40), Point(5, 0)}) {
        now += 2000;
        const POINTL a = screen(k.center());
        const POINTL b = screen(Point(k.center().x + by.x, k.center().y + by.y));
        input.mouseMove(a.x, a.y, now);
        input.mouseDown(2, a.x, a.y, now);
        input.mouseMove(b.x, b.y, now + 100);
        pumpWaiting();
        input.mouseUp(2, b.x, b.y, now + 200);
        pumpWaiting();
    }
    // A new layout keeps the offset.
    repaint();
    EXPECT_EQ(k.x, homeX - 25);
    EXPECT_EQ(k.y, homeY - 40);
    WinSendMsg(window->window(), WM_COMMAND, MPFROMSHORT(IDM_KEY_HOME), nullptr);
    repaint();
    EXPECT_EQ(k.x, homeX);
    EXPECT_EQ(k.y, homeY);
    EXPECT_FALSE(k.home()); // home already

    k.setState(Graphic::Selected, true);
    WinSendMsg(window->window(), WM_COMMAND, MPFROMSHORT(IDM_PLOT_SHOWKEY), nullptr);
    EXPECT_FALSE(k.isVisible());
    EXPECT_FALSE(k.isSelected());
    EXPECT_FALSE(k.isMovable());
    EXPECT_TRUE(graph().showKey());
    EXPECT_FALSE(graph().showKey()); // shown already
}

// A red line across the key's blank lower edge, in the first column (no text there): drawn in
// the paint, or by a draw thread for 5000 points.
class OpaqueKey : public PlotKey, public testing::WithParamInterface<int> {};

TEST_P(OpaqueKey, IsNotOverdrawnByTheDatasets) {
    const int points = GetParam();
    DataObject* frame = generated("frame", 2, [](int i) { return 10.0 * i; });
    frame->xArray[1] = 10;
    frame->colour = 0x000000;
    frame->flags &= ~DF_LINE;
    show({frame}, points >= 5000);
    graph().toggleKey();
    repaint();
    const int32_t px = key().x + 20, py = key().y + 2;
    double xd = 0, yd = 0;
    graph().currentPlot->pixelToData(Point(px, py), xd, yd);
    DataObject* across = generated("across", points, [&](int) { return yd; });
    for (int i = 0; i < points; ++i) across->xArray[i] = 10.0 * i / (points - 1);
    across->colour = 0xFF0000;
    datasets.insert(across);
    datasets.selection.set(1);
    graph().setDatasets(datasets);
    repaint();
    auto redNear = [&] {
        for (int dy = -2; dy <= 2; ++dy)
            if (kvwin::headlessDriver()->pixel(window->window(), px, py + dy) == 0xFF0000)
                return true;
        return false;
    };
    EXPECT_TRUE(redNear()) << "the line runs under the transparent key";
    key().style = GrKey::Opaque;
    repaint();
    EXPECT_FALSE(redNear());
}

INSTANTIATE_TEST_SUITE_P(PlotKey, OpaqueKey, testing::Values(2, 6000));

TEST_F(PlotKey, KeyOptionsAsAUserChoosesThem) {
    DataObject* fitted = line("fitted", 0xFF0000);
    fitted->models.selectOrAdd("Rise", "b1*(1-exp(-b2*x))");
    ASSERT_EQ(fitted->currentModel()->paramCount(), 2);
    show({fitted, line("b", 0x00FF00), line("c", 0x0000FF)});
    GrKey& k = key();
    {
        usersupport::User user(DLG_KEYOPTIONS, [](HWND d) {
            auto item = [d](ULONG id) { return WinWindowFromID(d, id); };
            // No parameter chosen yet: the box is off and cannot be ticked.
            EXPECT_FALSE(WinIsWindowEnabled(item(DID_KO_PARAMETERS)));
            EXPECT_EQ(WinSendMsg(item(DID_KO_DATASETS), LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST),
                                 nullptr),
                      MRFROMSHORT(0));
            WinSendMsg(item(DID_KO_DATASETS), LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(FALSE));
            WinSendMsg(item(DID_KO_PARAMLIST), LM_SELECTITEM, MPFROMSHORT(1), MPFROMSHORT(TRUE));
            usersupport::waitUntil(
                [&] { return WinIsWindowEnabled(item(DID_KO_PARAMETERS)) != FALSE; });
            EXPECT_EQ(WinSendMsg(item(DID_KO_PARAMETERS), BM_QUERYCHECK, nullptr, nullptr),
                      MRFROMSHORT(1));
            WinSendMsg(item(DID_KO_HEADER), BM_SETCHECK, MPFROMSHORT(1), nullptr);
            WinSendMsg(item(DID_KO_OPAQUE), BM_SETCHECK, MPFROMSHORT(1), nullptr);
            WinSendMsg(item(DID_KO_LPI), SPBM_SETCURRENTVALUE, MPFROMLONG(6), nullptr);
            dialogPress(d, DID_OK);
        });
        EXPECT_TRUE(graph().keyOptions());
    }
    EXPECT_TRUE(k.isVisible());
    EXPECT_TRUE(k.included.test(0));
    EXPECT_FALSE(k.included.test(1));
    EXPECT_TRUE(k.included.test(2));
    EXPECT_EQ(k.contents, 0x01 | 0x02 | 0x04);
    EXPECT_EQ(k.parameterMask, 0x2u);
    EXPECT_EQ(k.style, GrKey::Header | GrKey::Opaque);
    EXPECT_EQ(k.linesPerInch, 6);
    EXPECT_EQ(k.size, 12);
    repaint();
    // The header names the chosen parameter; the excluded dataset has no row.
    ASSERT_EQ(k.rows.count(), 4);
    EXPECT_STREQ(k.rows.textAt(0), "Symbol\tDataset\tb2");
    EXPECT_EQ(k.rowHeight, 16);
}

TEST_F(PlotKey, WithoutAModelTheParameterChoicesAreOff) {
    show({line("a", 0xFF0000)});
    // A fitted curve only: no experiment dataset, no model.
    datasets.freeAll();
    auto* curve = new XYData();
    curve->name = "Fit_a";
    datasets.insert(curve);
    graph().setDatasets(datasets);
    EXPECT_EQ(key().firstModel(), nullptr);
    usersupport::User user(DLG_KEYOPTIONS, [](HWND d) {
        EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(d, DID_KO_PARAMETERS)));
        EXPECT_FALSE(WinIsWindowEnabled(WinWindowFromID(d, DID_KO_PARAMLIST)));
        dialogPress(d, DID_CANCEL);
    });
    EXPECT_FALSE(graph().keyOptions());
    EXPECT_FALSE(key().isVisible());
}

} // namespace
