// Painting: update regions, coalescing, clipping, spaces from any thread, scrolling and images.

#include <cairo.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include "platform/gpilayer.h"
#include "platform/pssurface.h"
#include "platform/tests/wm_recorder.h"
#include "platform/winsurface.h"

namespace {

// One WM_PAINT as painterProc saw it: the window, the update rectangle from WinBeginPaint and the
// space's clip rectangles at that moment.
struct PaintRecord {
    HWND hwnd;
    RECTL rect;
    std::vector<RECTL> clip;
};
// Every paint handled by painterProc, in order. paintsOf and SetUp take paintsMutex when they read
// or clear it.
std::vector<PaintRecord> paints;
std::mutex paintsMutex;

// Paints itself in the colour held in word 0 (a CLR_ index), noting what it was asked to paint.
MRESULT painterProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg != WM_PAINT) return WinDefWindowProc(hwnd, msg, mp1, mp2);
    RECTL r{};
    HPS hps = WinBeginPaint(hwnd, 0, &r);
    // winPsTarget exposes the space's clip rectangles. Recording them shows exactly which region
    // WinBeginPaint limited drawing to.
    PsTarget t;
    winPsTarget(hps, &t);
    {
        std::lock_guard<std::mutex> g(paintsMutex);
        paints.push_back(PaintRecord{hwnd, r, t.clip});
    }
    // painter() stores the CLR_ index as a pointer-sized integer in window word 0. It is cast back
    // to a LONG here.
    WinFillRect(hps, &r, static_cast<LONG>(reinterpret_cast<intptr_t>(WinQueryWindowPtr(hwnd, 0))));
    WinEndPaint(hps);
    return nullptr;
}

// CLR_ indices. The tests expect them to show as 0x0000FF, 0xFF0000, 0x00FF00, 0x000080 and
// 0xCCCCCC.
constexpr LONG kBlue = 1, kRed = 2, kGreen = 4, kDarkBlue = 9, kPaleGray = 15;

class WmPaintTest : public WmTest {
protected:
    void SetUp() override {
        WmTest::SetUp();
        // Eight bytes of window words leave room for the pointer that painter() stores at offset
        // 0. The static registers the class only once per process.
        static bool registered = WinRegisterClass(0, "WmPainter", painterProc, 0, 8);
        (void)registered;
        std::lock_guard<std::mutex> g(paintsMutex);
        // Clearing the log makes each test see only its own paints.
        paints.clear();
    }
    HWND painter(HWND parent, ULONG style, LONG x, LONG y, LONG cx, LONG cy, LONG color) {
        HWND w = WinCreateWindow(parent, "WmPainter", "", style, x, y, cx, cy, 0, HWND_TOP, 0,
                                 nullptr, nullptr);
        // The colour is read only when WM_PAINT is handled, so setting it after creation works as
        // long as the paint waits for a pump.
        WinSetWindowPtr(w, 0, reinterpret_cast<PVOID>(static_cast<intptr_t>(color)));
        return w;
    }
    // Copies the matching records under the lock, so callers can index the result freely.
    std::vector<PaintRecord> paintsOf(HWND w) {
        std::lock_guard<std::mutex> g(paintsMutex);
        std::vector<PaintRecord> out;
        for (auto& p : paints)
            if (p.hwnd == w) out.push_back(p);
        return out;
    }
    // Sums the widths times the heights. Overlapping rectangles would be counted twice. The
    // widening to long keeps large products from overflowing.
    static long area(const std::vector<RECTL>& rs) {
        long a = 0;
        for (auto& r : rs) a += long(r.xRight - r.xLeft) * (r.yTop - r.yBottom);
        return a;
    }
};

// The update rectangle is the bounding box 10,10..70,80 of both rectangles. The clip keeps the two
// separate pieces: 10x10 = 100 plus 20x20 = 400.
TEST_F(WmPaintTest, InvalidationsCoalesceIntoOnePaint) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 100, 100, kBlue);
    pumpMessages();
    paints.clear();
    RECTL first{10, 10, 20, 20};
    WinInvalidateRect(w, &first, FALSE);
    RECTL second{50, 60, 70, 80};
    WinInvalidateRect(w, &second, FALSE);
    RECTL upd{};
    ASSERT_TRUE(WinQueryUpdateRect(w, &upd));
    EXPECT_EQ(upd.xLeft, 10);
    EXPECT_EQ(upd.yTop, 80);
    // Both invalidations are handled by a single WM_PAINT, so exactly one message is dispatched.
    EXPECT_EQ(pumpMessages(), 1);
    auto p = paintsOf(w);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].rect.xLeft, 10);
    EXPECT_EQ(p[0].rect.yBottom, 10);
    EXPECT_EQ(p[0].rect.xRight, 70);
    EXPECT_EQ(p[0].rect.yTop, 80);
    EXPECT_EQ(area(p[0].clip), 100 + 400) << "the space is clipped to the update region itself";
    EXPECT_FALSE(WinQueryUpdateRect(w, &upd));
    EXPECT_EQ(pumpMessages(), 0) << "painting validated the region";
}

TEST_F(WmPaintTest, PaintIsLowerPriorityThanPostedMessages) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 10, 10, kBlue);
    // The posted message comes out first. WM_PAINT is produced only once no posted message is
    // waiting.
    WinPostMsg(w, WM_USER, nullptr, nullptr);
    QMSG q{};
    WinGetMsg(0, &q, 0, 0, 0);
    EXPECT_EQ(q.msg, WM_USER);
    WinGetMsg(0, &q, 0, 0, 0);
    EXPECT_EQ(q.msg, WM_PAINT);
    WinDispatchMsg(0, &q);
}

TEST_F(WmPaintTest, ClipChildrenAndSiblingsShapeTheVisibleRegion) {
    HWND top = painter(HWND_DESKTOP, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 100, 100, kPaleGray);
    HWND lower = painter(top, WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 60, 60, kRed);
    // The two siblings overlap in the square 40..60, which is 400 pixels. upper is created later
    // and lies above lower.
    HWND upper = painter(top, WS_VISIBLE | WS_CLIPSIBLINGS, 40, 40, 60, 60, kGreen);
    pumpMessages();
    auto pt = paintsOf(top), pl = paintsOf(lower), pu = paintsOf(upper);
    ASSERT_EQ(pt.size(), 1u);
    ASSERT_EQ(pl.size(), 1u);
    ASSERT_EQ(pu.size(), 1u);
    // 10000 minus the union of the children, 3600 + 3600 - 400. The parent draws nowhere under a
    // child.
    EXPECT_EQ(area(pt[0].clip), 100 * 100 - (3600 + 3600 - 400)) << "children are cut out";
    EXPECT_EQ(area(pl[0].clip), 3600 - 400) << "the sibling above is cut out";
    EXPECT_EQ(area(pu[0].clip), 3600);
    kvwin::HeadlessDriver& h = headless();
    EXPECT_EQ(h.pixel(top, 95, 5), 0xCCCCCCu);
    EXPECT_EQ(h.pixel(top, 5, 5), 0xFF0000u);
    // (50,50) is in the overlap. Both the parent and lower show upper's green there.
    EXPECT_EQ(h.pixel(top, 50, 50), 0x00FF00u) << "overlap belongs to the upper sibling";
    EXPECT_EQ(h.pixel(lower, 50, 50), 0x00FF00u);
    EXPECT_EQ(h.pixel(upper, 59, 59), 0x00FF00u);
}

TEST_F(WmPaintTest, ChildrenAreInvalidatedWithAParentWithoutClipChildren) {
    HWND clipping = painter(HWND_DESKTOP, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 50, 50, kBlue);
    HWND c1 = painter(clipping, WS_VISIBLE, 0, 0, 10, 10, kRed);
    HWND open = painter(HWND_DESKTOP, WS_VISIBLE, 100, 0, 50, 50, kBlue);
    HWND c2 = painter(open, WS_VISIBLE, 0, 0, 10, 10, kRed);
    pumpMessages();
    paints.clear();
    WinInvalidateRect(clipping, nullptr, FALSE);
    WinInvalidateRect(open, nullptr, FALSE);
    pumpMessages();
    // Invalidating a WS_CLIPCHILDREN parent without the children flag leaves c1 alone. The open
    // parent paints over c2's area, so c2 is invalidated too.
    EXPECT_EQ(paintsOf(c1).size(), 0u);
    EXPECT_EQ(paintsOf(c2).size(), 1u);
    paints.clear();
    // TRUE includes the children even when the parent clips them.
    WinInvalidateRect(clipping, nullptr, TRUE);
    pumpMessages();
    EXPECT_EQ(paintsOf(c1).size(), 1u);
    // Parents paint before their children.
    paints.clear();
    WinInvalidateRect(open, nullptr, TRUE);
    pumpMessages();
    // Exactly two paints, the parent first. The child's red then ends up on top at (1,1).
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].hwnd, open);
    EXPECT_EQ(headless().pixel(c2, 1, 1), 0xFF0000u);
}

TEST_F(WmPaintTest, HiddenWindowsDoNotPaintAndShowingPaints) {
    HWND w = painter(HWND_DESKTOP, 0, 0, 0, 30, 30, kBlue);
    // A hidden window's invalidation produces no WM_PAINT. Showing the window paints it once.
    WinInvalidateRect(w, nullptr, FALSE);
    pumpMessages();
    EXPECT_TRUE(paintsOf(w).empty());
    WinShowWindow(w, TRUE);
    pumpMessages();
    EXPECT_EQ(paintsOf(w).size(), 1u);
    EXPECT_EQ(headless().pixel(w, 0, 0), 0x0000FFu);
}

TEST_F(WmPaintTest, UpdateWindowPaintsNowAndSyncPaintWindowsPaintAtOnce) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 30, 30, kBlue);
    // WinUpdateWindow paints synchronously, without any pump.
    ASSERT_TRUE(WinUpdateWindow(w));
    EXPECT_EQ(paintsOf(w).size(), 1u);
    HWND s = painter(HWND_DESKTOP, WS_VISIBLE | WS_SYNCPAINT, 40, 0, 30, 30, kRed);
    WinUpdateWindow(s);
    paints.clear();
    WinInvalidateRect(s, nullptr, FALSE);
    // A WS_SYNCPAINT window gets its WM_PAINT during WinInvalidateRect itself.
    EXPECT_EQ(paintsOf(s).size(), 1u) << "painted inside WinInvalidateRect";
}

TEST_F(WmPaintTest, FillRectUsesTheDefaultAndSystemColoursAndStaysInsideTheWindow) {
    HWND top = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 40, 40, kPaleGray);
    HWND child = painter(top, WS_VISIBLE, 10, 10, 20, 20, kPaleGray);
    pumpMessages();
    HPS hps = WinGetPS(child);
    ASSERT_TRUE(hps);
    // The child covers 10..30 of top. This rectangle is clipped to the child, so only top pixels
    // 10..29 turn dark blue.
    RECTL big{-100, -100, 100, 100};
    ASSERT_TRUE(WinFillRect(hps, &big, kDarkBlue));
    RECTL corner{0, 0, 1, 1};
    // Child coordinates start at the lower left. (0,0) in the child is (10,10) in top, and (19,19)
    // is (29,29).
    WinFillRect(hps, &corner, -2); // CLR_WHITE
    RECTL other{19, 19, 20, 20};
    WinFillRect(hps, &other, SYSCLR_ENTRYFIELD);
    WinReleasePS(hps);
    auto& h = headless();
    EXPECT_EQ(h.pixel(top, 15, 15), 0x000080u);
    EXPECT_EQ(h.pixel(top, 10, 10), 0xFFFFFFu) << "lower-left origin";
    EXPECT_EQ(h.pixel(top, 29, 29), static_cast<ULONG>(WinQuerySysColor(0, SYSCLR_ENTRYFIELD, 0)))
        << "a system colour";
    EXPECT_EQ(h.pixel(top, 9, 9), 0xCCCCCCu) << "nothing outside the child";
    EXPECT_EQ(h.pixel(top, 30, 30), 0xCCCCCCu);
    PsTarget t;
    // Once released, a space is unknown to winPsTarget.
    EXPECT_FALSE(winPsTarget(hps, &t)) << "released spaces are forgotten";
}

TEST_F(WmPaintTest, AWorkerPaintsAWindowOfTheMainThreadWhileItPaints) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 64, 64, kBlue);
    pumpMessages();
    std::atomic<bool> done{false};
    // The worker keeps filling red through its own spaces and invalidating. Meanwhile the main
    // thread keeps invalidating and pumping, so red fills and blue paints interleave.
    std::thread worker([&] {
        for (int i = 0; i < 200; ++i) {
            HPS hps = WinGetPS(w);
            RECTL r{0, 0, 64, 64};
            WinFillRect(hps, &r, kRed);
            WinReleasePS(hps);
            WinInvalidateRect(w, nullptr, FALSE);
        }
        done = true;
    });
    while (!done) {
        WinInvalidateRect(w, nullptr, FALSE);
        pumpMessages();
    }
    worker.join();
    // After the worker ends, this pump handles the last invalidation, so painterProc's blue is the
    // final colour.
    pumpMessages();
    EXPECT_EQ(headless().pixel(w, 32, 32), 0x0000FFu) << "the last paint wins";
}

TEST_F(WmPaintTest, ASpaceDrawsOnWhileAnotherThreadMakesAndDestroysWindows) {
    // Making or destroying any window retargets every space; a space in a drawing call on another
    // thread keeps its context until the call is over.
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 64, 64, kBlue);
    pumpMessages();
    std::atomic<bool> stop{false};
    std::thread maker([&] {
        // A thread needs its own anchor block and message queue before it can create windows.
        HAB hab = WinInitialize(0);
        HMQ hmq = WinCreateMsgQueue(hab, 0);
        while (!stop) WinDestroyWindow(makeWindow(HWND_OBJECT, 0, 0, 0, 1, 1));
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    });
    HPS hps = WinGetPS(w);
    for (int i = 0; i < 20000; ++i) {
        // Lines swept across the window keep the space inside drawing calls while the other thread
        // retargets spaces.
        const POINTL from{0, i % 64}, to{63, 63 - i % 64};
        GpiMove(hps, &from);
        GpiLine(hps, &to);
    }
    RECTL r{0, 0, 64, 64};
    EXPECT_TRUE(WinFillRect(hps, &r, kRed));
    stop = true;
    maker.join();
    WinReleasePS(hps);
    EXPECT_EQ(headless().pixel(w, 32, 32), 0xFF0000u);
}

TEST_F(WmPaintTest, ScrollingMovesPixelsAndInvalidatesTheUncoveredStrip) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 40, 20, kPaleGray);
    pumpMessages();
    HPS hps = WinGetPS(w);
    RECTL left{0, 0, 10, 20};
    // Paints a red strip over x 0..10 on the gray window.
    WinFillRect(hps, &left, kRed);
    WinReleasePS(hps);
    RECTL upd{};
    // Shifting by 5 moves the red to 5..15. The uncovered strip 0..5 is returned as a single
    // rectangle and invalidated.
    EXPECT_EQ(WinScrollWindow(w, 5, 0, nullptr, nullptr, 0, &upd, SW_INVALIDATERGN), RGN_RECT);
    auto& h = headless();
    EXPECT_EQ(h.pixel(w, 12, 5), 0xFF0000u);
    EXPECT_EQ(h.pixel(w, 16, 5), 0xCCCCCCu);
    EXPECT_EQ(upd.xLeft, 0);
    EXPECT_EQ(upd.xRight, 5);
    RECTL pending{};
    ASSERT_TRUE(WinQueryUpdateRect(w, &pending));
    EXPECT_EQ(pending.xRight, 5);
}

TEST_F(WmPaintTest, ScrollingFillsTheUpdateRegionAndRectangle) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 40, 20, kPaleGray);
    pumpMessages();
    HPS hps = WinGetPS(w);
    // A region with no rectangles, used to receive the uncovered area.
    HRGN rgn = GpiCreateRegion(hps, 0, nullptr);
    WinReleasePS(hps);
    ASSERT_NE(rgn, 0u);
    // Diagonally: an L of uncovered pixels along the left and the top edges.
    RECTL upd{};
    // Shifting by (5,-3) leaves uncovered an L of 800 - 35*17 = 205 pixels. It is not a rectangle,
    // so the result is RGN_COMPLEX and its bounding box is the whole window.
    EXPECT_EQ(WinScrollWindow(w, 5, -3, nullptr, nullptr, rgn, &upd, 0), RGN_COMPLEX);
    std::vector<RECTL> rects;
    ASSERT_TRUE(gpiRegionRects(rgn, rects));
    EXPECT_EQ(area(rects), 40 * 20 - 35 * 17);
    EXPECT_EQ(upd.xLeft, 0);
    EXPECT_EQ(upd.yBottom, 0);
    EXPECT_EQ(upd.xRight, 40);
    EXPECT_EQ(upd.yTop, 20);
    EXPECT_FALSE(WinQueryUpdateRect(w, &upd)) << "nothing invalidated without SW_INVALIDATERGN";
    // Within a scroll rectangle, clipped: only that part moves.
    RECTL part{10, 0, 30, 20};
    RECTL clip{0, 0, 20, 20};
    // Scrolling up by 4 inside part uncovers y 0..4 of part. Clipping to x 0..20 leaves only x
    // 10..20 of it.
    EXPECT_EQ(WinScrollWindow(w, 0, 4, &part, &clip, rgn, &upd, SW_INVALIDATERGN), RGN_RECT);
    EXPECT_EQ(upd.xLeft, 10);
    EXPECT_EQ(upd.yBottom, 0);
    EXPECT_EQ(upd.xRight, 20);
    EXPECT_EQ(upd.yTop, 4);
    RECTL pending{};
    ASSERT_TRUE(WinQueryUpdateRect(w, &pending));
    EXPECT_EQ(pending.xLeft, 10);
    EXPECT_EQ(pending.yTop, 4);
    // Moved out entirely: all of it is uncovered.
    EXPECT_EQ(WinScrollWindow(w, 100, 0, nullptr, nullptr, rgn, nullptr, 0), RGN_RECT);
    ASSERT_TRUE(gpiRegionRects(rgn, rects));
    EXPECT_EQ(area(rects), 40 * 20);
    // A zero shift uncovers nothing.
    EXPECT_EQ(WinScrollWindow(w, 0, 0, nullptr, nullptr, rgn, nullptr, 0), RGN_NULL);
    // rgn + 1 is not a live region and 0xDEAD is not a window, so both calls give RGN_ERROR.
    EXPECT_EQ(WinScrollWindow(w, 1, 0, nullptr, nullptr, rgn + 1, nullptr, 0), RGN_ERROR);
    EXPECT_EQ(WinScrollWindow(0xDEAD, 1, 0, nullptr, nullptr, 0, nullptr, 0), RGN_ERROR);
    GpiDestroyRegion(0, rgn);
}

TEST_F(WmPaintTest, PixelsHiddenUnderAChildAreNotScrolledIntoView) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 60, 20, kPaleGray);
    // The red child covers x 0..10. Because of WS_CLIPCHILDREN, the strip 0..5 uncovered by the
    // shift lies under it and is clipped out.
    painter(w, WS_VISIBLE, 0, 0, 10, 20, kRed);
    pumpMessages();
    RECTL upd{};
    EXPECT_EQ(WinScrollWindow(w, 5, 0, nullptr, nullptr, 0, &upd, SW_INVALIDATERGN), RGN_RECT);
    // Pixels moved to 10..15 came from 5..10, under the child, so they hold nothing of the
    // parent's and must be repainted.
    EXPECT_EQ(upd.xLeft, 10) << "what came from under the child must be painted again";
    EXPECT_EQ(upd.xRight, 15);
    pumpMessages();
    EXPECT_EQ(headless().pixel(w, 12, 5), 0xCCCCCCu);
}

TEST_F(WmPaintTest, InvalidateRegionAddsOnlyTheRegion) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 100, 100, kBlue);
    pumpMessages();
    HPS hps = WinGetPS(w);
    // The third rectangle reaches past the window's 100. Only 95..100, 5x5 = 25 pixels, remains,
    // so the total is 100 + 100 + 25.
    const RECTL parts[3] = {{0, 0, 10, 10}, {60, 60, 70, 70}, {95, 95, 120, 120}};
    HRGN rgn = GpiCreateRegion(hps, 3, parts);
    WinReleasePS(hps);
    ASSERT_NE(rgn, 0u);
    paints.clear();
    ASSERT_TRUE(WinInvalidateRegion(w, rgn, FALSE));
    RECTL upd{};
    ASSERT_TRUE(WinQueryUpdateRect(w, &upd));
    EXPECT_EQ(upd.xRight, 100) << "clipped to the window";
    pumpMessages();
    auto p = paintsOf(w);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(area(p[0].clip), 100 + 100 + 25);

    // Children: with the flag, or when the parent does not clip them (the region meets the child).
    struct Case {
        ULONG parentStyle;
        BOOL include;
        bool childPaints;
    };
    const Case cases[] = {
        {0, FALSE, true}, {WS_CLIPCHILDREN, FALSE, false}, {WS_CLIPCHILDREN, TRUE, true}};
    for (const Case& c : cases) {
        HWND parent = painter(HWND_DESKTOP, WS_VISIBLE | c.parentStyle, 200, 0, 100, 100, kBlue);
        // The child spans 50..80, so of the region only {60,60,70,70} meets it.
        HWND child = painter(parent, WS_VISIBLE, 50, 50, 30, 30, kRed);
        pumpMessages();
        paints.clear();
        WinInvalidateRegion(parent, rgn, c.include);
        pumpMessages();
        auto pc = paintsOf(child);
        ASSERT_EQ(pc.size(), c.childPaints ? 1u : 0u) << c.parentStyle << " " << c.include;
        if (c.childPaints) {
            // That piece is 10x10 = 100 pixels, at 10..20 in the child's coordinates.
            EXPECT_EQ(area(pc[0].clip), 100) << "only the region's part";
        }
        WinDestroyWindow(parent);
    }

    paints.clear();
    // A zero region invalidates the whole window.
    ASSERT_TRUE(WinInvalidateRegion(w, 0, FALSE));
    pumpMessages();
    p = paintsOf(w);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(area(p[0].clip), 100 * 100) << "no region: the whole window";
    EXPECT_FALSE(WinInvalidateRegion(w, rgn + 1, FALSE));
    GpiDestroyRegion(0, rgn);
    EXPECT_FALSE(WinInvalidateRegion(w, rgn, FALSE)) << "a destroyed region";

    // On the desktop the rectangle is in screen coordinates and reaches each window under it.
    HWND right = painter(HWND_DESKTOP, WS_VISIBLE, 200, 0, 50, 50, kRed);
    pumpMessages();
    paints.clear();
    // The rectangle overlaps w (x 0..100) in 95..100 and right (x 200..250) in 200..205. Each
    // piece is 5 wide and 10 high.
    RECTL screen{95, 0, 205, 10};
    WinInvalidateRect(HWND_DESKTOP, &screen, FALSE);
    pumpMessages();
    for (HWND h : {w, right}) {
        p = paintsOf(h);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(area(p[0].clip), 5 * 10);
    }
}

TEST_F(WmPaintTest, LockedWindowsPaintOnceWhenUnlocked) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 20, 20, kBlue);
    pumpMessages();
    paints.clear();
    // While a window is locked, its spaces get an empty clip and invalidations only accumulate.
    // Unlocking restores the clip of live spaces and leads to one paint.
    WinLockWindowUpdate(HWND_DESKTOP, w);
    EXPECT_FALSE(WinIsWindowUpdateEnabled(w));
    HPS hps = WinGetPS(w);
    PsTarget t;
    winPsTarget(hps, &t);
    EXPECT_TRUE(t.clip.empty()) << "drawing is held back";
    for (int i = 0; i < 3; ++i) WinInvalidateRect(w, nullptr, FALSE);
    pumpMessages();
    EXPECT_TRUE(paintsOf(w).empty());
    WinLockWindowUpdate(HWND_DESKTOP, 0);
    winPsTarget(hps, &t);
    EXPECT_FALSE(t.clip.empty()) << "live spaces follow";
    WinReleasePS(hps);
    pumpMessages();
    EXPECT_EQ(paintsOf(w).size(), 1u);

    // Disabling updates also defers painting. Enabling them again paints once.
    WinEnableWindowUpdate(w, FALSE);
    WinInvalidateRect(w, nullptr, FALSE);
    pumpMessages();
    EXPECT_EQ(paintsOf(w).size(), 1u);
    WinEnableWindowUpdate(w, TRUE);
    pumpMessages();
    EXPECT_EQ(paintsOf(w).size(), 2u);
}

// What the window gained shows the blank colour of a new surface until it is painted.
TEST_F(WmPaintTest, ResizingKeepsTheLowerLeftAndRetargetsSpaces) {
    // The red window grows from 20x20 to 50x40. No pump follows the resize, so the gained area has
    // not been painted yet.
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 20, 20, kRed);
    pumpMessages();
    HPS hps = WinGetPS(w);
    PsTarget before;
    winPsTarget(hps, &before);
    WinSetWindowPos(w, 0, 0, 0, 50, 40, SWP_SIZE);
    PsTarget after;
    winPsTarget(hps, &after);
    EXPECT_EQ(before.surfaceHeight, 20);
    EXPECT_EQ(after.surfaceHeight, 40);
    EXPECT_EQ(area(after.clip), 50 * 40);
    // Old pixels stay at the lower left because the origin is at the bottom.
    EXPECT_EQ(headless().pixel(w, 5, 5), 0xFF0000u) << "old pixels stay at the lower left";
    EXPECT_EQ(headless().pixel(w, 45, 5), 0xFFFFFFu) << "gained to the right";
    EXPECT_EQ(headless().pixel(w, 5, 35), 0xFFFFFFu) << "gained above";
    WinReleasePS(hps);
    WinDestroyWindow(w);
}

TEST_F(WmPaintTest, SpacesOfADestroyedWindowDrawNowhere) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 20, 20, kRed);
    // The space outlives its window. Its clip becomes empty, so drawing succeeds but changes
    // nothing.
    HPS hps = WinGetPS(w);
    WinDestroyWindow(w);
    PsTarget t;
    ASSERT_TRUE(winPsTarget(hps, &t));
    EXPECT_TRUE(t.clip.empty());
    RECTL r{0, 0, 5, 5};
    EXPECT_TRUE(WinFillRect(hps, &r, kBlue));
    EXPECT_TRUE(WinReleasePS(hps));
    // The second release fails because the first one already forgot the space.
    EXPECT_FALSE(WinReleasePS(hps));
    EXPECT_EQ(ERRORIDERROR(WinGetLastError(0)), PMERR_INVALID_HPS);
}

TEST_F(WmPaintTest, LongLivedSpaceOnAWindowDCIsClippedDuringPaint) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 20, 20, kRed);
    pumpMessages();
    HDC hdc = WinOpenWindowDC(w);
    EXPECT_EQ(winWindowOfDC(hdc), w);
    // A space made on a window DC stays alive across paints and is forgotten with winForgetPs
    // rather than WinReleasePS.
    HPS hps = winCreateDCPs(hdc);
    ASSERT_TRUE(hps);
    RECTL part{0, 0, 5, 5};
    WinInvalidateRect(w, &part, FALSE);
    RECTL r{};
    // WinBeginPaint returns the given space, clipped to the 5x5 update rectangle until
    // WinEndPaint.
    EXPECT_EQ(WinBeginPaint(w, hps, &r), hps);
    PsTarget t;
    winPsTarget(hps, &t);
    EXPECT_EQ(area(t.clip), 25);
    WinEndPaint(hps);
    winPsTarget(hps, &t);
    EXPECT_EQ(area(t.clip), 400) << "back to the whole window";
    winForgetPs(hps);
}

TEST_F(WmPaintTest, PngsOfAWindowAndOfTheDesktop) {
    // SetUp fixes the desktop at 1024x768. The window's lower-left corner is at screen (10,10).
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 10, 10, 30, 20, kRed);
    pumpMessages();
    std::string win = ::testing::TempDir() + "kv_window.png";
    std::string desk = ::testing::TempDir() + "kv_desktop.png";
    ASSERT_TRUE(headless().savePng(w, win));
    ASSERT_TRUE(headless().savePng(HWND_DESKTOP, desk));
    cairo_surface_t* a = cairo_image_surface_create_from_png(win.c_str());
    cairo_surface_t* b = cairo_image_surface_create_from_png(desk.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(a), 30);
    EXPECT_EQ(cairo_image_surface_get_height(a), 20);
    EXPECT_EQ(cairo_image_surface_get_width(b), 1024);
    EXPECT_EQ(cairo_image_surface_get_height(b), 768);
    // The window sits 10 pixels above the bottom edge of the screen.
    cairo_surface_flush(b);
    // The image has 32 bits per pixel. The stride is in bytes, so it is divided by 4, and the mask
    // drops the alpha byte.
    const uint32_t* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(b));
    int stride = cairo_image_surface_get_stride(b) / 4;
    // PNG rows run top-down. Screen row y is row 767 - y, so 768-11 is screen y=10 (inside the
    // window) and 768-9 is y=8 (below it).
    EXPECT_EQ(px[(768 - 11) * stride + 10] & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(px[(768 - 9) * stride + 10] & 0xFFFFFF, 0xFF0000u);
    cairo_surface_destroy(a);
    cairo_surface_destroy(b);
    std::remove(win.c_str());
    std::remove(desk.c_str());
}

TEST_F(WmPaintTest, BeepsAreLogged) {
    headless().clearBeeps();
    WinAlarm(HWND_DESKTOP, WA_ERROR);
    ASSERT_EQ(headless().beeps().size(), 1u);
}

} // namespace

namespace {

TEST_F(WmPaintTest, BorderIsDrawnInsideTheRectangle) {
    HWND w = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 20, 20, kPaleGray);
    pumpMessages();
    HPS hps = WinGetPS(w);
    RECTL r{2, 2, 12, 12};
    // The border is 2 wide at the sides and 1 high at top and bottom, drawn inside 2..12. Colour
    // -1 is expected to show as black and the interior as red.
    ASSERT_TRUE(WinDrawBorder(hps, &r, 2, 1, -1, kRed, DB_INTERIOR));
    WinReleasePS(hps);
    auto& h = headless();
    EXPECT_EQ(h.pixel(w, 2, 6), 0x000000u);
    EXPECT_EQ(h.pixel(w, 3, 6), 0x000000u) << "two pixels wide at the sides";
    EXPECT_EQ(h.pixel(w, 4, 6), 0xFF0000u);
    EXPECT_EQ(h.pixel(w, 6, 2), 0x000000u);
    EXPECT_EQ(h.pixel(w, 6, 3), 0xFF0000u) << "one pixel high at the bottom";
    EXPECT_EQ(h.pixel(w, 11, 11), 0x000000u);
    // The rectangle excludes (12,12), so nothing is drawn there.
    EXPECT_EQ(h.pixel(w, 12, 12), 0xCCCCCCu) << "nothing outside";
}

} // namespace

namespace {

TEST_F(WmPaintTest, OverlappingSiblingsPaintBottomUp) {
    HWND top = painter(HWND_DESKTOP, WS_VISIBLE, 0, 0, 40, 40, kPaleGray);
    // The siblings overlap in 10..30. upper is created later and lies above lower.
    HWND lower = painter(top, WS_VISIBLE, 0, 0, 30, 30, kRed);
    HWND upper = painter(top, WS_VISIBLE, 10, 10, 30, 30, kGreen);
    pumpMessages();
    EXPECT_EQ(headless().pixel(top, 20, 20), 0x00FF00u);
    // After a full repaint that includes the children, the sibling higher in the order still shows
    // at the overlap.
    WinInvalidateRect(top, nullptr, TRUE);
    WinUpdateWindow(top);
    EXPECT_EQ(headless().pixel(top, 20, 20), 0x00FF00u);
    EXPECT_EQ(headless().pixel(lower, 5, 5), 0xFF0000u);
    (void)upper;
}

} // namespace
