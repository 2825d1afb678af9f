// The numbers dialogs read from their entry fields: a field that holds none (empty, no number,
// beyond its range) is refused with the validation box and the focus, never read as 0.

#include <string>
#include <vector>

#include "pmframe/charsetinputline.h"
#include "pmframe/fieldnumber.h"
#include "pmframe/tests/controlsupport.h"

namespace {

using controlsupport::TestDialog;
using windowsupport::WindowTest;

class FieldNumberTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        kvwin::clearMessageBoxes();
    }
    void TearDown() override {
        kvwin::clearMessageBoxes();
        WindowTest::TearDown();
    }
};

TEST_F(FieldNumberTest, AFieldWithoutANumberIsRefusedAndKeepsWhatWasRead) {
    struct Case {
        const char* text;
        bool holds;
        double value;
    };
    const std::vector<Case> cases = {
        {"2.5", true, 2.5}, {" -3e2", true, -300}, {"0", true, 0},  {"7e", true, 7},
        {"", false, 0},     {"  ", false, 0},      {"-", false, 0}, {"e5", false, 0},
        {".", false, 0},    {"1e999", false, 0},
    };
    TestDialog dlg(DLG_CONTROLS);
    auto* real = new FloatInputline(ID_ENTRY, 1.0f);
    auto* whole = new LongInputline(ID_ENTRY2, 5, 1, 10);
    dlg.addChild(real);
    dlg.addChild(whole);
    ASSERT_TRUE(dlg.open());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        WinSetWindowText(real->window(), c.text);
        kvwin::scriptMessageBoxAnswer(MBID_OK);
        WinSetFocus(HWND_DESKTOP, dlg.item(DID_OK));
        double out = -1;
        EXPECT_EQ(readFieldNumber(dlg, *real, out), c.holds);
        EXPECT_EQ(out, c.holds ? c.value : -1);
        const auto shown = kvwin::messageBoxesShown();
        if (c.holds) {
            EXPECT_TRUE(shown.empty());
            kvwin::clearMessageBoxes();
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Validation Error");
        EXPECT_EQ(shown[0].text, std::string("Invalid value: ") + c.text);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), real->window());
        kvwin::clearMessageBoxes();
    }
    // A whole number: empty and beyond the range are refused alike; none is read as 0.
    for (const char* text : {"", "11", "-"}) {
        WinSetWindowText(whole->window(), text);
        long out = -1;
        EXPECT_FALSE(fieldNumber(*whole, out)) << text;
        EXPECT_EQ(out, -1);
    }
    WinSetWindowText(whole->window(), "10");
    long out = -1;
    EXPECT_TRUE(fieldNumber(*whole, out));
    EXPECT_EQ(out, 10);
}

} // namespace
