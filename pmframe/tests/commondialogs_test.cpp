// The small common dialogs: the dataset list, and the prompts for a text and a whole number.

#include <string>
#include <vector>

#include "core/dcolbase.h"
#include "core/xybas.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "pmframe/popuplist.h"
#include "pmframe/promptdialogs.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "pmframe/xybox.h"

namespace {

using usersupport::keys;
using usersupport::type;
using usersupport::User;
using usersupport::waitUntil;
using windowsupport::pumpWaiting;
using windowsupport::WindowTest;

using CommonDialogsTest = WindowTest;

// A dialog holding one multiple-selection dataset list (the popup's template serves).
struct ListHolder : PmDialog {
    // The list placed in the dialog through addChild; the tests reach it through this pointer.
    XYBox* box;
    explicit ListHolder(DataCollection* datasets)
        : PmDialog(PopupList::TemplateId, HWND(0), nullptr),
          box(new XYBox(PopupList::ListId, datasets, true)) {
        addChild(box);
    }
};

TEST_F(CommonDialogsTest, TheDatasetListShowsNamesAndHandsOutTheSelection) {
    DataCollection datasets("run");
    // A Unix path, a DOS path and a bare name, so that both path separators are tried.
    for (const char* name : {"/data/sub/run1.asc", "C:\\OLD\\RUN2.TD", "plain"}) {
        XYBas* dataset = XYBas::create();
        dataset->name = name;
        datasets.insert(dataset);
    }
    ListHolder holder(&datasets);
    ASSERT_TRUE(holder.create(0, 0, 0));
    XYBox& box = *holder.box;

    Str text;
    // Shown names lose their directory and extension but keep their case: "RUN2" stays upper case.
    const std::vector<std::string> expected = {"run1", "RUN2", "plain"};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(box.itemText(i, text));
        EXPECT_STREQ(text.text(), expected[static_cast<std::size_t>(i)].c_str());
    }
    // Indexes past the end or below zero yield no text.
    EXPECT_FALSE(box.itemText(3, text));
    EXPECT_FALSE(box.itemText(-1, text));

    box.deselectAll();
    EXPECT_EQ(box.currentDataset(), nullptr);
    // With nothing selected the result is an empty collection, not null; the caller deletes it.
    TempDatacol* none = box.selectedDatasets();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->count(), 0);
    delete none;

    // Flags the first and third datasets, for the list to select together.
    Bitlist chosen(3);
    chosen.set(0);
    chosen.set(2);
    box.selectFlagged(&chosen);
    // The current dataset is the first one selected.
    EXPECT_EQ(box.currentDataset(), datasets.dataset(0));
    TempDatacol* view = box.selectedDatasets();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->count(), 2);
    // Selected datasets come out in list order.
    EXPECT_EQ(view->dataset(0), datasets.dataset(0));
    EXPECT_EQ(view->dataset(1), datasets.dataset(2));
    delete view; // not owning: the datasets stay
    EXPECT_STREQ(datasets.dataset(2)->name.text(), "plain");
}

// The caption and the entry's text of the prompt that is up.
struct Seen {
    std::string caption;
    std::string entry;
};

// Reads through a 128-byte buffer, so longer texts come back cut off.
Seen look(HWND dialog) {
    char buffer[128] = {};
    Seen seen;
    WinQueryWindowText(dialog, sizeof buffer, buffer);
    seen.caption = buffer;
    // The entry of the prompt, found by its item id inside the dialog.
    WinQueryWindowText(WinWindowFromID(dialog, TextDialog::EntryId), sizeof buffer, buffer);
    seen.entry = buffer;
    return seen;
}

void clearEntry() {
    // Twelve backspaces, which is more than the longest text used here ("a long name", 11
    // characters); the tests press End first, so the text is deleted from its end.
    for (int i = 0; i < 12; ++i) keys({VK_BACKSPACE});
}

TEST_F(CommonDialogsTest, TheTextPromptCopiesTheEntryOnOkOnly) {
    // A capacity of 8 limits how much of the typed text the target can take.
    Str target = Str::ofCapacity(8);
    target = "old";
    Seen seen;
    {
        User user(TextDialog::TemplateId, [&](HWND dialog) {
            seen = look(dialog);
            keys({VK_END});
            clearEntry();
            type("a long name");
            keys({VK_ENTER});
        });
        EXPECT_TRUE(askText("Rename", "New name:", &target));
    }
    EXPECT_EQ(seen.caption, "Rename");
    EXPECT_EQ(seen.entry, "old");
    // "a long name" has 11 characters; the target keeps the first 8.
    EXPECT_STREQ(target.text(), "a long n"); // as many characters as the target holds

    {
        // Typing and then Escape: the prompt is cancelled.
        User user(TextDialog::TemplateId, [](HWND) {
            type("xyz");
            keys({VK_ESC});
        });
        EXPECT_FALSE(askText("Rename", "New name:", &target));
    }
    // A cancelled prompt leaves the target as it was.
    EXPECT_STREQ(target.text(), "a long n");
}

TEST_F(CommonDialogsTest, TheIntegerPromptRefusesWhatIsNoWholeNumberInTheRange) {
    int target = 5;
    kvwin::clearMessageBoxes();
    // One OK answer for each refused value: 200 and the empty entry.
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    kvwin::scriptMessageBoxAnswer(MBID_OK);
    Seen seen;
    {
        User user(TextDialog::TemplateId, [&](HWND dialog) {
            seen = look(dialog);
            keys({VK_END});
            clearEntry();
            type("200");
            keys({VK_ENTER}); // outside 1..96: refused
            // Waits for the first refusal box before typing on, since the dialog stays open after
            // each refusal.
            waitUntil([] { return kvwin::messageBoxesShown().size() == 1; });
            clearEntry();
            keys({VK_ENTER}); // empty reads 0: refused
            waitUntil([] { return kvwin::messageBoxesShown().size() == 2; });
            clearEntry();
            type("42");
            keys({VK_ENTER});
        });
        // Accepts whole numbers from 1 to 96.
        EXPECT_TRUE(askInteger("Wells", "Number of wells:", &target, 1, 96));
    }
    EXPECT_EQ(seen.caption, "Wells");
    // The prompt opens showing the target's value at that time.
    EXPECT_EQ(seen.entry, "5");
    EXPECT_EQ(target, 42);
    const auto boxes = kvwin::messageBoxesShown();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, "Validation Error");
    // The first box names the refused text.
    EXPECT_EQ(boxes[0].text, "Invalid value: 200");

    {
        User user(TextDialog::TemplateId, [](HWND) { keys({VK_ESC}); });
        // Without a range; Escape cancels and leaves target at 42.
        EXPECT_FALSE(askInteger("Count", "How many?", &target));
    }
    EXPECT_EQ(target, 42);
    kvwin::clearMessageBoxes();
}

} // namespace
