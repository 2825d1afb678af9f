// A window restored from a saved rectangle lies on the screen it opens on.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

#include "platform/headless.h"
#include "pmframe/screenfit.h"
#include "pmframe/tests/windowsupport.h"

inline std::ostream& operator<<(std::ostream& out, const WindowRect& r) {
    return out << "{" << r.xLeft << ", " << r.yBottom << ", " << r.xRight << ", " << r.yTop << "}";
}

namespace {

struct Case {
    int32_t screenCx, screenCy;
    WindowRect saved, placed;
};

// Rectangles are (xLeft, yBottom, xRight, yTop) with the origin at the screen's lower left.
TEST(FitToScreen, ARectangleSavedOnAnotherScreenLiesOnThisOne) {
    const WindowRect large{133, 100, 1466, 1100}; // 1333 x 1000 near the top of 1600 x 1200
    const Case cases[] = {
        // The top edge at 1100 was 332 pixels above a 768-pixel screen: moved down and made as
        // tall as the screen; it was narrower than the screen, so moved left only as it must.
        {1366, 768, large, {33, 0, 1366, 768}},
        // 1000 pixels tall fit 1000 exactly: moved down, not made smaller.
        {1600, 1000, large, {133, 0, 1466, 1000}},
        {1600, 1200, large, large},
        {1366, 768, {40, 50, 540, 450}, {40, 50, 540, 450}},
        // Upper right of a large screen, off a small one to the right and above.
        {1366, 768, {900, 600, 1500, 1150}, {766, 218, 1366, 768}},
        // Partly left of and below the screen.
        {1024, 768, {-300, -200, 200, 300}, {0, 0, 500, 500}},
        // Wholly off the screen.
        {1366, 768, {2000, 1300, 2400, 1600}, {966, 468, 1366, 768}},
        {1366, 768, {-900, -900, -500, -600}, {0, 0, 400, 300}},
        // Wider and taller than the screen both ways.
        {800, 600, {-10, -10, 1590, 1190}, {0, 0, 800, 600}},
        // Nothing to place, or no screen to place it on.
        {800, 600, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {0, 0, large, large},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitToScreen(c.saved, c.screenCx, c.screenCy), c.placed)
            << c.saved << " on " << c.screenCx << " x " << c.screenCy;
}

// Rectangles from a damaged settings or experiment file, whose ends lie further apart than a
// 32-bit difference holds: each comes onto the screen with a positive size, none larger than the
// screen.
TEST(FitToScreen, ARectangleWhoseEndsLieFarApartStillComesOntoTheScreen) {
    constexpr int32_t Far = 2000000000;
    constexpr int32_t Least = std::numeric_limits<int32_t>::min();
    constexpr int32_t Most = std::numeric_limits<int32_t>::max();
    const Case cases[] = {
        {1366, 768, {-Far, -Far, Far, Far}, {0, 0, 1366, 768}},
        {1366, 768, {Least, Least, Most, Most}, {0, 0, 1366, 768}},
        // Far apart one way only.
        {1366, 768, {-Far, 100, Far, 400}, {0, 100, 1366, 400}},
        {1366, 768, {40, Least, 540, Most}, {40, 0, 540, 768}},
        // Wide, and wholly off the screen to one side.
        {1366, 768, {Most - 1000, Most - 1000, Most, Most}, {366, 0, 1366, 768}},
        {1366, 768, {Least, Least, Least + 500, Least + 400}, {0, 0, 500, 400}},
        {1600, 1200, {Least, -Far, -Far, Far}, {0, 0, 1600, 1200}},
    };
    for (const Case& c : cases) {
        const WindowRect placed = fitToScreen(c.saved, c.screenCx, c.screenCy);
        EXPECT_EQ(placed, c.placed) << c.saved << " on " << c.screenCx << " x " << c.screenCy;
        EXPECT_TRUE(placed.xLeft >= 0 && placed.yBottom >= 0 && placed.xRight > placed.xLeft &&
                    placed.yTop > placed.yBottom && placed.xRight <= c.screenCx &&
                    placed.yTop <= c.screenCy)
            << c.saved << " placed at " << placed;
    }
}

class FitToScreenHere : public windowsupport::WindowTest {};

// Without a size given, the screen is the one the windows are shown on.
TEST_F(FitToScreenHere, TakesTheScreenOfTheWindows) {
    kvwin::HeadlessDriver& driver = *kvwin::headlessDriver();
    const SIZEL before = driver.desktopSize();
    driver.setDesktopSize(SIZEL{1366, 768});
    EXPECT_EQ(fitToScreen(WindowRect{133, 100, 1466, 1100}), (WindowRect{33, 0, 1366, 768}));
    driver.setDesktopSize(before);
}

} // namespace
