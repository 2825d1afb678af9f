/*
 * Drives the plate options dialog the way a user would. Each test scripts the user's part with a
 * User watching for DLG_ASCENT, reads the controls by window messages and records what it saw,
 * then checks that record after the dialog has closed. The fixture's loader is first analysed on a
 * file of the readers' tests, so the dialog starts from the layout that analysis guessed. One test
 * instead runs a whole DataLoader over a single file, so OK's options can be checked through the
 * datasets the run produces.
 */
#include "import/ui/ascentdlg.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/dataobject.h"
#include "foundation/stringcol.h"
#include "import/ascentloader.h"
#include "import/dataloader.h"
#include "import/tests/readerdata.h"
#include "import/ui/importwindows.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmwin.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "resources/importuiloader.h"

using usersupport::itemText;
using usersupport::press;

namespace {

using usersupport::User;

bool checked(HWND dialog, ULONG id) {
    // BM_QUERYCHECK answers a nonzero result for a ticked button, which comes back as a non-null
    // MRESULT.
    return WinSendDlgItemMsg(dialog, id, BM_QUERYCHECK, nullptr, nullptr) != nullptr;
}

bool enabled(HWND dialog, ULONG id) {
    return WinIsWindowEnabled(WinWindowFromID(dialog, id)) != FALSE;
}

void click(HWND dialog, USHORT id) {
    // BM_CLICK is posted rather than sent, so the dialog handles it later; each click is followed
    // by a waitUntil on its visible effect.
    WinPostMsg(WinWindowFromID(dialog, id), BM_CLICK, nullptr, nullptr);
}

// The target of the run. It deletes every dataset it holds itself and is marked not owning before
// the base destructor runs.
struct Target : Collection {
    BaseObj* clone() const override { return nullptr; }
    ~Target() override {
        for (int i = 0; i < count(); ++i) delete at(i);
        setNotOwner(true);
    }
};

class AscentOptions : public windowsupport::WindowTest {
protected:
    // The loader analysed on a file of the readers' tests.
    void analyse(const char* name) {
        loader_.setFile(readerDataFile(name).c_str());
        loader_.analyse();
    }
    AscentLdr loader_;
};

TEST_F(AscentOptions, ShowsTheGuessedLayoutAndTheZeroOptionFollowsIt) {
    analyse("columns_kinetic.plt");
    struct Seen {
        std::string file, zeros, xUnits, yUnits, xStart, xDelta;
        bool columns = false, headings = false, kinetic = false, orderEnabled = true;
        std::string zerosSingleImage;
        bool orderEnabledForImages = false;
    } seen;
    {
        User user(DLG_ASCENT, [&seen](HWND d) {
            seen.file = itemText(d, DID_AC_FILE);
            seen.zeros = itemText(d, DID_AC_ZEROS);
            seen.xUnits = itemText(d, DID_AC_XUNITS);
            seen.yUnits = itemText(d, DID_AC_YUNITS);
            seen.xStart = itemText(d, DID_AC_XSTART);
            seen.xDelta = itemText(d, DID_AC_XDELTA);
            seen.columns = checked(d, DID_AC_COLUMNS);
            seen.headings = checked(d, DID_AC_HEADINGS);
            seen.kinetic = checked(d, DID_AC_KINETIC);
            seen.orderEnabled = enabled(d, DID_AC_ROWWISE);
            // Switching to single plate images changes the label of the zero option and enables
            // the reading-order buttons, and the wait holds until both have happened.
            click(d, DID_AC_IMAGES);
            click(d, DID_AC_SINGLE);
            usersupport::waitUntil([d] {
                return itemText(d, DID_AC_ZEROS) == "delete contiguous ~zeros" &&
                       enabled(d, DID_AC_ROWWISE);
            });
            seen.zerosSingleImage = itemText(d, DID_AC_ZEROS);
            seen.orderEnabledForImages = enabled(d, DID_AC_COLUMNWISE);
            press(d, DID_CANCEL);
        });
        AscentDlg dialog(loader_);
        EXPECT_EQ(dialog.runModal(), static_cast<int32_t>(DID_CANCEL));
    }
    EXPECT_EQ(seen.file, "File: " + readerDataFile("columns_kinetic.plt"));
    EXPECT_TRUE(seen.columns);
    EXPECT_TRUE(seen.headings);
    EXPECT_TRUE(seen.kinetic);
    // In the columns layout guessed for this file, the reading order is disabled.
    EXPECT_FALSE(seen.orderEnabled);
    EXPECT_EQ(seen.zeros, "delete all-~zero datasets.");
    EXPECT_EQ(seen.xUnits, "seconds");
    EXPECT_EQ(seen.yUnits, "fluorescence");
    EXPECT_EQ(std::stod(seen.xStart), 0.0);
    EXPECT_EQ(std::stod(seen.xDelta), 30.0);
    EXPECT_EQ(seen.zerosSingleImage, "delete contiguous ~zeros");
    EXPECT_TRUE(seen.orderEnabledForImages);
    // Cancel leaves the loader as it was.
    EXPECT_TRUE(loader_.layout.columnsLayout);
    EXPECT_TRUE(loader_.layout.kinetic);
}

TEST_F(AscentOptions, OkReadsTheFileWithTheOptionsShown) {
    installImportWindows();
    Stringcol files;
    files.add(readerDataFile("columns_kinetic.plt").c_str());
    Target target;
    {
        // The user ticks "delete all-zero datasets." (the file does not suggest it).
        User user(DLG_ASCENT, [](HWND d) {
            // Ticks the box only if it is clear, since a click on a ticked box would clear it
            // again.
            if (!checked(d, DID_AC_ZEROS)) click(d, DID_AC_ZEROS);
            usersupport::waitUntil([d] { return checked(d, DID_AC_ZEROS); });
            press(d, DID_OK);
        });
        // The run's message boxes and windows come from installImportWindows, so they are removed
        // only after the run has ended.
        DataLoader run(files, target, nullptr, nullptr);
        // The plate loader for a file typed by its table entry (code 17).
        delete run.file(0)->loader;
        run.file(0)->loader = AscentLdr::make();
        EXPECT_TRUE(run.run());
    }
    removeImportWindows();
    // Well A6 reads only zeros: 95 datasets, each carrying its well.
    ASSERT_EQ(target.count(), 95);
    bool a6 = false;
    // Well index 5, counting A1 as 0, is A6.
    for (int i = 0; i < target.count(); ++i)
        a6 = a6 || plateWellOf(*static_cast<XYBas*>(target.at(i))) == 5;
    EXPECT_FALSE(a6);
    // With A6 skipped, datasets 0 to 4 carry wells 0 to 4 and dataset 5 carries well 6.
    EXPECT_EQ(plateWellOf(*static_cast<XYBas*>(target.at(5))), 6);
}

TEST_F(AscentOptions, ImagesShowPlateImagesAndUntickingTheFirstLineSkipsNone) {
    analyse("images_kinetic.plt");
    bool images = false;
    bool kinetic = false;
    {
        User user(DLG_ASCENT, [&](HWND d) {
            images = checked(d, DID_AC_IMAGES);
            kinetic = checked(d, DID_AC_KINETIC);
            // Unticking "ignore first line" must leave the loader skipping no lines at all once OK
            // is pressed.
            if (checked(d, DID_AC_IGNOREFIRST)) click(d, DID_AC_IGNOREFIRST);
            usersupport::waitUntil([d] { return !checked(d, DID_AC_IGNOREFIRST); });
            press(d, DID_OK);
        });
        AscentDlg dialog(loader_);
        EXPECT_EQ(dialog.runModal(), static_cast<int32_t>(DID_OK));
    }
    EXPECT_TRUE(images);
    EXPECT_TRUE(kinetic);
    EXPECT_EQ(loader_.linesSkipped(), 0);
}

} // namespace
