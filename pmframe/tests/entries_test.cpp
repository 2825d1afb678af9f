// Entry fields with a character set and the numeric entry fields: refused keys, validation on OK
// with "Validation Error", reading and showing numbers.

#include <string>
#include <vector>

#include "platform/pmdos.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/tests/controlsupport.h"

namespace {

using controlsupport::input;
using controlsupport::TestDialog;
using controlsupport::typeInto;
using controlsupport::windowText;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

// Fixture for the entry-field tests. SetUp empties the beep log after the base SetUp, so every
// beep checked in a test comes from that test. open adds the field to the dialog before opening
// it, so the field has its window when it is returned.
class EntriesTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        clearBeepLog();
    }
    // A dialog showing one field, opened.
    template <class Field>
    Field* open(TestDialog& dlg, Field* field) {
        dlg.addChild(field);
        // EXPECT rather than ASSERT, so the field is still returned when the dialog fails to open
        // and the test goes on to report what follows.
        EXPECT_TRUE(dlg.open());
        return field;
    }
};

// The one beep record that a refused key is expected to leave. Refusals are counted by comparing
// the whole log with copies of this record.
const BeepRecord kRefusal{1800, 25};

// The cases run in order on one field, so each expected text builds on the ones before it. For
// example, "12" then "-" shows "12-", and the refused "x." leaves it unchanged while logging two
// refusals.
TEST_F(EntriesTest, RefusedCharactersBeepAndNeverReachTheField) {
    TestDialog dlg(DLG_CONTROLS);
    auto* field = open(dlg, new LongInputline(ID_ENTRY, 0));
    const HWND hwnd = field->window();
    // The text is emptied first, so the shown texts start from nothing and not from the text made
    // from the value 0.
    WinSetWindowText(hwnd, "");
    struct Case {
        std::string typed;
        std::string shown;
        int beeps;
    };
    const std::vector<Case> cases = {
        {"a", "", 1},     {"12", "12", 0},
        {"-", "12-", 0},                      // the sign is not checked while typing
        {"x.", "12-", 2}, {"\xE9", "12-", 1}, // codes 128..255 outside the set
        {"3", "12-3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // The log is cleared per case, so the count is the beeps for this case's characters only.
        clearBeepLog();
        typeInto(hwnd, c.typed);
        EXPECT_EQ(windowText(hwnd), c.shown);
        // Expects exactly c.beeps copies of the refusal, so a case with 2 needs the log to be two
        // equal refusal records and nothing else.
        EXPECT_EQ(beepLog(), std::vector<BeepRecord>(static_cast<size_t>(c.beeps), kRefusal));
    }
    // Fresh log, so the check that follows shows that these control keys and virtual keys caused
    // no refusal at all.
    clearBeepLog();
    input().virtualKey(VK_BACKSPACE); // control codes and virtual keys go on
    input().virtualKey(VK_LEFT);
    input().key('a', KC_CTRL);
    input().key('b', KC_ALT);
    pumpWaiting();
    EXPECT_EQ(windowText(hwnd), "12-");
    EXPECT_TRUE(beepLog().empty());
    // VK_SPACE carries a space character, and the whole-number set has none, so this virtual key
    // is refused with one beep while the others above were let through.
    input().virtualKey(VK_SPACE); // a virtual key with a character outside the set
    pumpWaiting();
    EXPECT_EQ(windowText(hwnd), "12-");
    EXPECT_EQ(beepLog(), std::vector<BeepRecord>{kRefusal});
}

// The allowed set is given as raw bytes above 127. Typing "\xE9z\xB5" keeps both high bytes and
// refuses only "z". The log is not cleared before the second field, so a count still at 1 there
// means the space and letters caused no new beep.
TEST_F(EntriesTest, CharactersAboveAsciiPassWhenTheyAreAllowed) {
    TestDialog dlg(DLG_CONTROLS);
    auto* field = open(dlg, new CharsetInputline(ID_ENTRY, "", 10, "\xE9\xB5"));
    typeInto(field->window(), "\xE9z\xB5");
    EXPECT_EQ(windowText(field->window()), "\xE9\xB5");
    EXPECT_EQ(beepLog().size(), 1u);
    TestDialog spaced(DLG_CONTROLS);
    auto* words = open(spaced, new CharsetInputline(ID_ENTRY, "", 10, "ab "));
    // input() sends keys without naming a window, so the field is focused first.
    WinSetFocus(HWND_DESKTOP, words->window());
    input().key('a');
    input().virtualKey(VK_SPACE);
    input().key('b');
    pumpWaiting();
    EXPECT_EQ(windowText(words->window()), "a b");
    EXPECT_EQ(beepLog().size(), 1u);
}

// validate with code 1 checks every character against the set. Codes 2 and 3 pass the same bad
// text. VALIDATE_SETUP passes only for a field attached to a dialog: "field" here is never added,
// so it fails.
TEST_F(EntriesTest, TheWholeTextIsCheckedOnOkOnly) {
    CharsetInputline field(ID_ENTRY, "", 10, "abc");
    TestDialog dlg(DLG_CONTROLS);
    auto* bound = open(dlg, new CharsetInputline(ID_ENTRY, "", 10, "abc"));
    // Setting the text directly skips the key filter, so a character outside the set reaches
    // validation.
    WinSetWindowText(bound->window(), "abx"); // pasted: not filtered on arrival
    Str message("kept");
    EXPECT_FALSE(bound->validate(1, message));
    // A failure from a character outside the set leaves the caller's message as it was.
    EXPECT_STREQ(message.text(), "kept");
    EXPECT_TRUE(bound->validate(2, message));
    EXPECT_TRUE(bound->validate(3, message));
    EXPECT_TRUE(bound->validate(VALIDATE_SETUP, message)); // subclassed on attach
    EXPECT_FALSE(field.validate(VALIDATE_SETUP, message)); // never attached
    WinSetWindowText(bound->window(), "cab");
    EXPECT_TRUE(bound->validate(1, message));
}

// Range 1..10 with start value 5. Failures on the value write "Invalid value: " plus text into the
// message, while a bad character leaves the message alone. In the last case the message holds only
// nine of the eleven characters set.
TEST_F(EntriesTest, AWholeNumberOutsideItsRangeFailsOkWithTheText) {
    struct Case {
        const char* text;
        bool valid;
        const char* message; // after "before"
    };
    const std::vector<Case> cases = {
        {"5", true, "before"},
        {"10", true, "before"},
        {"12", false, "Invalid value: 12"},
        {"", false, "Invalid value: "}, // reads 0, below 1
        {"-3", false, "Invalid value: -3"},
        {"1a", false, "before"}, // a character outside the set: no message
        {"00000000012", false, "Invalid value: 000000000"},
    };
    TestDialog dlg(DLG_CONTROLS);
    auto* field = open(dlg, new LongInputline(ID_ENTRY, 5, 1, 10));
    EXPECT_EQ(windowText(field->window()), "5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WinSetWindowText(field->window(), c.text);
        Str message("before");
        EXPECT_EQ(field->validate(1, message), c.valid);
        EXPECT_STREQ(message.text(), c.message);
    }
    Str message("");
    WinSetWindowText(field->window(), "12");
    // Code 2 accepts even 12, which is outside 1..10.
    EXPECT_TRUE(field->validate(2, message)); // Cancel is never refused for the value
}

// The message box is scripted to answer OK, so the box returns without a user. The test checks
// that OK with a bad value shows one box, leaves the dialog visible and puts the focus back on the
// field.
TEST_F(EntriesTest, OkWithABadNumberShowsValidationErrorAndKeepsTheDialog) {
    kvwin::clearMessageBoxes();
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    TestDialog dlg(DLG_CONTROLS);
    auto* field = open(dlg, new LongInputline(ID_ENTRY, 5, 1, 10));
    WinSetWindowText(field->window(), "12");
    // Focus starts on the OK button, so finding it on the field afterwards shows that the refusal
    // moved it there.
    WinSetFocus(HWND_DESKTOP, dlg.item(DID_OK));
    WinSendMsg(dlg.window(), WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_PUSHBUTTON, 0));
    pumpWaiting();
    const auto shown = kvwin::messageBoxesShown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Validation Error");
    EXPECT_EQ(shown[0].text, "Invalid value: 12");
    EXPECT_TRUE(WinIsWindowVisible(dlg.window()));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field->window());
    kvwin::clearMessageBoxes();
}

// "wide" has no range beyond the value 0 it is given. "narrow" has the range 1..10. A refused
// setValue returns false and keeps the old text.
TEST_F(EntriesTest, WholeNumbersAreSetAndReadWithinTheirRange) {
    TestDialog dlg(DLG_CONTROLS);
    auto* wide = open(dlg, new LongInputline(ID_ENTRY, 0));
    auto* narrow = new LongInputline(ID_ENTRY2, 5, 1, 10);
    dlg.addChild(narrow);

    EXPECT_FALSE(narrow->setValue(11));
    EXPECT_EQ(windowText(narrow->window()), "5");
    EXPECT_TRUE(narrow->setValue(10));
    EXPECT_EQ(windowText(narrow->window()), "10");

    // Every 32-bit number fits, the most negative one with its sign.
    EXPECT_TRUE(wide->setValue(-2147483648L));
    EXPECT_EQ(windowText(wide->window()), "-2147483648");
    long l = 0;
    EXPECT_TRUE(wide->getLong(l));
    EXPECT_EQ(l, -2147483648L);

    // 40000 is beyond a short. getShort returns false and leaves s at 7, while getLong and getInt
    // read it.
    WinSetWindowText(wide->window(), "40000");
    short s = 7;
    EXPECT_FALSE(wide->getShort(s));
    EXPECT_EQ(s, 7);
    EXPECT_TRUE(wide->getLong(l));
    EXPECT_EQ(l, 40000);
    int i = 0;
    EXPECT_TRUE(wide->getInt(i));
    EXPECT_EQ(i, 40000);

    // Eleven nines overflow 32 bits. getLong fails and leaves l at its preset 3.
    WinSetWindowText(wide->window(), "99999999999"); // beyond 32 bits
    l = 3;
    EXPECT_FALSE(wide->getLong(l));
    EXPECT_EQ(l, 3);

    // In radix 16, 255 is shown as "ff". getLongInRadix reads it back in that radix. getLong still
    // reads decimal, finds no leading digit and gives 0 with success.
    wide->setRadix(16);
    EXPECT_TRUE(wide->setValue(255));
    EXPECT_EQ(windowText(wide->window()), "ff");
    EXPECT_TRUE(wide->getLongInRadix(l));
    EXPECT_EQ(l, 255);
    EXPECT_TRUE(wide->getLong(l)); // atol reads the leading decimal number: none
    EXPECT_EQ(l, 0);
}

// Decimals grow as the magnitude falls: 1 from 1000 up, 2 for 100..999, 3 for 10..99.9, then one
// more roughly per tenfold drop, up to 7 near 0.001. From 0.0001 down the result is -1. Zero and
// minus zero give 3, and negatives go by their magnitude.
TEST_F(EntriesTest, DecimalsFollowTheMagnitude) {
    struct Case {
        double x;
        int decimals;
    };
    for (const Case c :
         {Case{0, 3},      Case{-0.0, 3},    Case{1234.5, 1},   Case{1000, 1},    Case{999, 2},
          Case{100, 2},    Case{99.9, 3},    Case{10, 3},       Case{9.99, 4},    Case{0.5, 4},
          Case{0.1, 5},    Case{0.05, 5},    Case{0.01, 6},     Case{0.005, 6},   Case{0.001, 7},
          Case{0.0005, 7}, Case{0.0001, -1}, Case{0.00002, -1}, Case{-1234.5, 1}, Case{-0.05, 5}}) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(FloatInputline::decimalsFor(c.x), c.decimals);
    }
}

// Range 0..10 with the start value 1.5, shown with 4 decimals. showValue writes the same text to
// the field and to the copy, and records the decimals it used. For example, 0.00002 gives -1 and
// the exponent form "2.000E-5".
TEST_F(EntriesTest, RealNumbersAreShownInTheirFormat) {
    TestDialog dlg(DLG_CONTROLS);
    auto* field = open(dlg, new FloatInputline(ID_ENTRY, 1.5f, 0.0f, 10.0f));
    EXPECT_EQ(windowText(field->window()), "1.5000");
    struct Case {
        float x;
        const char* shown;
        short decimals;
    };
    for (const Case c : {Case{1234.5f, "1234.5", 1}, Case{0.05f, "0.05000", 5},
                         Case{0.00002f, "2.000E-5", -1}, Case{0.0f, "0.000", 3}}) {
        SCOPED_TRACE(c.x);
        Str copy;
        field->showValue(c.x, copy);
        EXPECT_EQ(windowText(field->window()), c.shown);
        EXPECT_STREQ(copy.text(), c.shown);
        EXPECT_EQ(field->decimals(), c.decimals);
    }
    field->setValue(1234.5f);
    // Each setFormat shows the current 1234.5 again: fixed with 2 decimals gives "1234.50", and
    // the exponent form gives "1.23E3". The range is untouched by either call.
    field->setFormat(0, 2); // shown again in the new format
    EXPECT_EQ(windowText(field->window()), "1234.50");
    field->setFormat(1, 2);
    EXPECT_EQ(windowText(field->window()), "1.23E3");
    EXPECT_EQ(field->minimum(), 0.0f);
    EXPECT_EQ(field->maximum(), 10.0f);
}

// Fields read the text they keep before any window exists. The format set before attaching still
// decides the text shown once the dialog opens.
TEST_F(EntriesTest, FieldsReadTheirKeptTextBeforeTheyExist) {
    auto* real = new FloatInputline(ID_ENTRY, 1234.5f);
    real->setFormat(0, 2); // as a dialog's constructor would
    float f = 0;
    EXPECT_TRUE(real->getFloat(f));
    EXPECT_FLOAT_EQ(f, 1234.5f);
    LongInputline whole(ID_ENTRY2, 77, 0, 100);
    long l = 0;
    EXPECT_TRUE(whole.getLong(l));
    EXPECT_EQ(l, 77);

    TestDialog dlg(DLG_CONTROLS);
    dlg.addChild(real);
    EXPECT_TRUE(dlg.open());
    EXPECT_EQ(windowText(dlg.item(ID_ENTRY)), "1234.50");
}

// The reads take the leading number of the text, while validation checks only the characters. So
// "1e5e5" reads 100000 and passes. "1e39" fails only as a float. "1e999" fails both reads and
// still passes validation. "12a" reads 12 but fails validation, and here the message names the
// text.
TEST_F(EntriesTest, RealNumbersAreReadFromTheLeadingNumber) {
    TestDialog dlg(DLG_CONTROLS);
    auto* field = open(dlg, new FloatInputline(ID_ENTRY));
    EXPECT_EQ(windowText(field->window()), "");
    struct Case {
        const char* text;
        bool asFloat;
        bool asDouble;
        double value;
        bool validOk;
    };
    const std::vector<Case> cases = {
        {"1e5e5", true, true, 100000, true}, // only the characters are checked
        {"", true, true, 0, true},           {"-2.5", true, true, -2.5, true},
        {"1e39", false, true, 1e39, true}, // beyond a float
        {"1e999", false, false, 0, true},    {"12a", true, true, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        WinSetWindowText(field->window(), c.text);
        // Both are preset to -7, so a failed read is seen to leave its output untouched.
        float f = -7;
        double d = -7;
        EXPECT_EQ(field->getFloat(f), c.asFloat);
        EXPECT_EQ(field->getDouble(d), c.asDouble);
        EXPECT_FLOAT_EQ(f, c.asFloat ? static_cast<float>(c.value) : -7.0f);
        EXPECT_DOUBLE_EQ(d, c.asDouble ? c.value : -7.0);
        Str message("");
        EXPECT_EQ(field->validate(1, message), c.validOk);
        EXPECT_STREQ(message.text(),
                     c.validOk ? "" : (std::string("Invalid value: ") + c.text).c_str());
    }
}

} // namespace
