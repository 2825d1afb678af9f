// "MicroPlate Display" driven as a user would on the headless backend: what the wells show, the
// plot range and its refusal, digits and the font.

#include "plate/ui/platecondlg.h"
#include "plate/ui/tests/platedlgtestsupport.h"
#include "platform/pmframewin.h"
#include "resources/platedlgres.h"
#include "resources/plateuires.h"

namespace {

using namespace platedlgtest;

// Fixture that counts the non-white pixels drawn inside a well, to see what the display settings
// paint.
class PlateDisplay : public PlateDialogTest {
protected:
    // Pixels inside the well (its frame left out) that are not white.
    int marked(const char* id) {
        // Pending repaints are processed first, so the pixels reflect the latest settings.
        windowsupport::pumpWaiting();
        // wellAt is 1-based, so A1 (index 0) is wellAt(1).
        const HWND w = plate->wellAt(wellIndex(id) + 1)->window();
        SWP swp{};
        WinQueryWindowPos(w, &swp);
        int n = 0;
        // x and y run from 1 to size - 2, which skips the one-pixel frame. Anything not 0xFFFFFF
        // counts.
        for (LONG x = 1; x < swp.cx - 1; ++x)
            for (LONG y = 1; y < swp.cy - 1; ++y)
                n += kvwin::headlessDriver()->pixel(w, x, y) != 0xFFFFFFu;
        return n;
    }
};

TEST_F(PlateDisplay, WithEveryBoxClearedTheWellsShowOnlyTheirFrames) {
    open(96);
    ASSERT_GT(marked("A1"), 10);
    {
        User user(DLG_PLATECON, [](HWND d) {
            EXPECT_EQ(
                SHORT1FROMMR(WinSendDlgItemMsg(d, DID_PC_WELLID, BM_QUERYCHECK, nullptr, nullptr)),
                1);
            // This loop relies on the check box ids running consecutively from DID_PC_WELLID to
            // DID_PC_WELLVALUE.
            for (int id = DID_PC_WELLID; id <= DID_PC_WELLVALUE; ++id)
                WinSendDlgItemMsg(d, id, BM_SETCHECK, MPFROMSHORT(0), nullptr);
            // Fixed turns scientific notation off, and the model then stores scientific as 0.
            WinSendDlgItemMsg(d, DID_PC_FIXED, BM_CLICK, nullptr, nullptr);
            WinSetDlgItemText(d, DID_PC_DIGITS, "5");
            press(d, DID_OK);
        });
        command(IDM_PLATEOPT_WELLCONTENTS);
    }
    const PlateModel& m = plate->model();
    EXPECT_EQ(m.contents, 0);
    EXPECT_EQ(m.scientific, 0);
    EXPECT_EQ(m.digits, 5);
    EXPECT_EQ(marked("A1"), 0);
}

// A range from 50 to 50 is refused with a beep and a status message. Digits of 16 are refused in a
// message box. Cancel then leaves the range and digits as they were.
TEST_F(PlateDisplay, AnEmptyRangeOrDigitsBeyond15AreRefused) {
    open(96);
    PlateModel& m = plate->model();
    const double xMin = m.xMin, xMax = m.xMax;
    const uint8_t digits = m.digits;
    // The answer is queued before the dialog opens, so the refusal box for digits 16 closes with
    // OK.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        User user(DLG_PLATECON, [this](HWND d) {
            WinSetDlgItemText(d, DID_PC_XMIN, "50");
            WinSetDlgItemText(d, DID_PC_XMAX, "50");
            press(d, DID_OK);
            usersupport::waitUntil([] { return !beepLog().empty(); });
            usersupport::waitUntil([this] { return !status().empty(); });
            EXPECT_EQ(status(), "The plot range must run from a lower to a higher value.");
            WinSetDlgItemText(d, DID_PC_XMAX, "60");
            WinSetDlgItemText(d, DID_PC_DIGITS, "16");
            press(d, DID_OK);
            usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
            press(d, DID_CANCEL);
        });
        command(IDM_PLATEOPT_WELLCONTENTS);
    }
    EXPECT_EQ(m.xMin, xMin);
    EXPECT_EQ(m.xMax, xMax);
    EXPECT_EQ(m.digits, digits);
}

TEST_F(PlateDisplay, AClearedRangeFieldIsRefusedNotReadAsZero) {
    open(96);
    PlateModel& m = plate->model();
    const double xMin = m.xMin, xMax = m.xMax;
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    {
        User user(DLG_PLATECON, [](HWND d) {
            WinSetDlgItemText(d, DID_PC_XMIN, "");
            press(d, DID_OK);
            usersupport::waitUntil([] { return !kvwin::messageBoxesShown().empty(); });
            press(d, DID_CANCEL);
        });
        command(IDM_PLATEOPT_WELLCONTENTS);
    }
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Validation Error");
    // The field's empty text follows the colon, so the message ends in ": ".
    EXPECT_EQ(shown[0].text, "Invalid value: ");
    EXPECT_EQ(m.xMin, xMin);
    EXPECT_EQ(m.xMax, xMax);
}

TEST_F(PlateDisplay, OkTakesTheRangeAndTheFont) {
    open(96);
    {
        User user(DLG_PLATECON, [](HWND d) {
            WinSetDlgItemText(d, DID_PC_XMIN, "-10");
            WinSetDlgItemText(d, DID_PC_XMAX, "100");
            // The list runs 6 to 18 (13 rows, indices 0-12), so row 13 is 22.
            WinSendDlgItemMsg(d, DID_PC_SIZE, LM_SELECTITEM, MPFROMSHORT(13), MPFROMSHORT(TRUE));
            press(d, DID_OK);
        });
        // run returns true when the dialog ends with OK.
        EXPECT_TRUE(PlateConDlg::run(*plate));
    }
    const PlateModel& m = plate->model();
    EXPECT_EQ(m.xMin, -10.0);
    EXPECT_EQ(m.xMax, 100.0);
    EXPECT_EQ(m.fontSize, 22) << "row 13 of the sizes: 6 to 18, then 22";
    // The plate's font table gets the chosen size as well as the model.
    EXPECT_EQ(plate->fonts().fontAt(plate->font())->size, 22);
}

} // namespace
