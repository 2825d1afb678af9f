// Every control class on its dialogs, saved as PNG images of the headless screen (kept where
// KALVOR_KEEP_PNG names a directory) for a look by eye.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "foundation/stringcol.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmlistbox.h"
#include "pmframe/pmpanel.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/pmtextview.h"
#include "pmframe/tests/controlsupport.h"
#include "pmframe/valueset.h"

namespace {

using controlsupport::TestDialog;
using windowsupport::pumpWaiting;

// Supplies the value set's colours from a fixed table of eight RGB values instead of asking for
// them elsewhere.
class Palette : public ValueSet {
public:
    using ValueSet::ValueSet;
    LONG itemRGB(int index) override {
        static const LONG colours[] = {0xFF0000, 0x00A000, 0x0000FF, 0xFFFF00,
                                       0x00FFFF, 0xFF00FF, 0x808080, 0x000000};
        // Indexes count from 1, so index 1 gives 0xFF0000 and index 9 wraps back to it; the 4-by-4
        // set's sixteen items repeat the table twice.
        return colours[(index - 1) % 8];
    }
};

std::string shotPath(const std::string& name) {
    const char* keep = std::getenv("KALVOR_KEEP_PNG");
    // A set and non-empty KALVOR_KEEP_PNG wins; otherwise the images go to the test framework's
    // temporary directory.
    const std::string dir = keep && *keep ? keep : testing::TempDir();
    return (std::filesystem::path(dir) / name).string();
}

void shoot(HWND dlg, const std::string& name) {
    // Updating and then pumping lets pending paints finish, so the saved image shows drawn
    // controls.
    WinUpdateWindow(dlg);
    pumpWaiting();
    const std::string path = shotPath(name);
    ASSERT_TRUE(kvwin::headlessDriver()->savePng(dlg, path));
    // A non-empty file shows that the image was really written.
    EXPECT_GT(std::filesystem::file_size(path), 0u);
}

using ControlShowcase = windowsupport::WindowTest;

TEST_F(ControlShowcase, EveryControlOnItsDialog) {
    {
        TestDialog dlg(DLG_CONTROLS);
        dlg.addChild(new PmButton(ID_BUTTON));
        dlg.addChild(new PmLabel(ID_LABEL, ID_ENTRY));
        dlg.addChild(new PmText(ID_STATIC, "A text of its own"));
        dlg.addChild(new PmText(ID_STATIC_TEMPLATE));
        dlg.addChild(new LongInputline(ID_ENTRY, 42, 0, 100));
        dlg.addChild(new FloatInputline(ID_ENTRY2, 0.05f));
        dlg.addChild(new PmCheckBox(ID_CHECK, 1));
        dlg.addChild(new PmCheckBox(ID_CHECK3, 2));
        dlg.addChild(new PmCheckBox(ID_CHECK_FIRST, ID_CHECK_LAST, 5));
        dlg.addChild(new PmRadioButtons(ID_RADIO_FIRST, ID_RADIO_LAST, 1));
        dlg.addChild(new PmLongSpinButton(ID_SPIN, 12, 1, 24));
        auto* panel = new PmPanel(ID_PANEL, 160, 30, 40, 30);
        dlg.addChild(panel);
        ASSERT_TRUE(dlg.open());
        shoot(dlg.window(), "controls_dialog.png");
        // Read after shoot, so the panel has already been painted.
        EXPECT_EQ(kvwin::headlessDriver()->pixel(panel->window(), 0, 0), 0x000000u);
    }
    {
        // Declared before the dialog so it outlives the dialog and the controls given its address.
        Stringcol items;
        for (const char* t : {"first", "second", "third", "fourth"}) items.add(t);
        TestDialog dlg(DLG_LISTS);
        dlg.addChild(new PmListBox(ID_LIST, &items, false));
        auto* multi = new PmListBox(ID_MULTI, &items, true);
        dlg.addChild(multi);
        dlg.addChild(new PmComboBox(ID_COMBO, &items, 2));
        dlg.addChild(new PmTextView(ID_MLE, Str("A line of text\nand another\n"), 64));
        dlg.addChild(new Palette(ID_VALUES, 4, 4, VIA_RGB));
        ASSERT_TRUE(dlg.open());
        // Set after open and before the shot, so the picture shows the multi-select list with two
        // flagged entries.
        Bitlist flags(4);
        flags.set(1);
        flags.set(3);
        multi->selectFlagged(&flags);
        shoot(dlg.window(), "lists_dialog.png");
    }
}

} // namespace
