#include "dataedit/ops/editorsession.h"

#include <gtest/gtest.h>

#include <optional>

#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/undosession.h"

namespace {

class EditorSessionTest : public ::testing::Test {
protected:
    // The editor on the experiment with the dataset; its undo session opens with the dataset in it.
    EditorSession& open(DataObject* first) {
        e.insert(first);
        undo.emplace(e, nullptr);
        return editor.emplace(*undo);
    }
    Experiment e;
    std::optional<UndoSession> undo;
    std::optional<EditorSession> editor;
};

TEST_F(EditorSessionTest, RenameAtOnceEditOnApplyUndoBringsBothBack) {
    DataObject* d = rampDataset("old", 4);
    EditorSession& editor = open(d);

    EXPECT_FALSE(editor.commitTexts(*d, "old", "", "X", "Y"));
    EXPECT_TRUE(editor.commitTexts(*d, "new", nullptr, nullptr, nullptr));
    EXPECT_STREQ(d->name.text(), "new");

    XYArrays& copy = editor.copyOf(d);
    ASSERT_TRUE(copy.setValue(1, XYArrays::Y, 1000.5));
    editor.markEdited(d);
    EXPECT_EQ(d->y(1), 1.0); // not before Apply
    EXPECT_EQ(editor.applyEdited(), 1);
    EXPECT_EQ(d->y(1), 1000.5);
    EXPECT_FALSE(editor.anyEdited());

    EXPECT_EQ(undo->undoPositions(bitsOf({0})), 1);
    editor.reload(d);
    EXPECT_STREQ(d->name.text(), "old");
    EXPECT_EQ(editor.copyOf(d).value(1, XYArrays::Y), 1.0);
}

TEST_F(EditorSessionTest, ADatasetAddedLaterGetsItsCopyOnDemand) {
    EditorSession& editor = open(rampDataset("a", 3));
    editor.copyOf(e.dataset(0));
    DataObject* later = rampDataset("later", 7);
    e.insert(later); // another tool's result
    EXPECT_EQ(editor.copyOf(later).count(), 7);
    e.atFree(0);
    editor.resync();
    EXPECT_EQ(editor.copyOf(later).count(), 7);
}

// A dataset made where a freed one was gets a copy of its own, not the freed one's edited copy.
TEST_F(EditorSessionTest, ADatasetMadeWhereAFreedOneWasGetsItsOwnCopy) {
    auto* d = rampDataset("a", 3);
    EditorSession& editor = open(d);
    ASSERT_TRUE(editor.copyOf(d).setValue(1, XYArrays::Y, 99.0));
    editor.markEdited(d);
    e.atRemove(0); // another tool frees a and makes b at its address
    DataObject* b = remakeAtSameAddress(d);
    b->yArray = DoubleArray(5);
    e.insert(b);
    editor.resync();
    EXPECT_FALSE(editor.isEdited(b));
    EXPECT_EQ(editor.copyOf(b).count(), 5);
    EXPECT_EQ(editor.applyEdited(), 0);
    EXPECT_EQ(b->count(), 5);
}

} // namespace
