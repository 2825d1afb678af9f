// A model window after the x change: the window nobody narrowed holds every read whose x is a
// number whatever changed the x, before and after a save and an open; a narrowed window moves with
// the x of a Shift and keeps its ends through every other change.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/eqnnlr.h"
#include "core/equation.h"
#include "dataedit/ops/combine.h"
#include "dataedit/ops/editorsession.h"
#include "dataedit/ops/shiftnormalize.h"
#include "dataedit/ops/splicecull.h"
#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/transform.h"
#include "dataedit/ops/undosession.h"
#include "dataedit/ops/xyarrays.h"
#include "foundation/objstream.h"

namespace {

// The dataset as a save writes it and an open reads it.
std::unique_ptr<DataObject> savedAndOpened(const DataObject& d) {
    ObjMStream out;
    out.version = 10;
    d.write(out);
    auto back = std::make_unique<DataObject>();
    ObjMStream in(out.bytes());
    in.version = 10;
    back->read(in);
    EXPECT_EQ(in.status, ObjStream::Good);
    return back;
}

// Cell k (0: the name) of a tab-separated row.
std::string cell(const Str& row, int k) {
    std::stringstream in(row.text());
    std::string c;
    for (int i = 0; i <= k; ++i) std::getline(in, c, '\t');
    return c;
}

// Every user of the current model's window takes exactly the reads want: isValid, Statistics,
// the window's points, the Linear Regressions row and the fit.
void expectTaken(const DataObject& d, const std::vector<int>& want) {
    std::vector<int> valid;
    double sumX = 0;
    for (int i = 0; i < d.count(); ++i)
        if (d.isValid(i)) valid.push_back(i);
    EXPECT_EQ(valid, want) << "isValid";
    for (int i : want) sumX += d.x(i);
    double mean = 0, sd = 0;
    ASSERT_EQ(d.meanAndSD(mean, sd, true), !want.empty());
    if (!want.empty()) {
        EXPECT_NEAR(mean, sumX / static_cast<double>(want.size()), 1e-9);
    }
    Equation& m = *d.currentModel();
    const PointRange run = m.windowPoints();
    const XWindow ends = m.windowEnds();
    std::vector<int> walked;
    for (int i = run.first; i <= run.last; ++i)
        if (run.whole || ends.holds(d.x(i))) walked.push_back(i);
    EXPECT_EQ(walked, want) << "the window's points";
    Str row;
    d.regressionSummary(row);
    EXPECT_EQ(cell(row, 6), std::to_string(want.size())) << row.text();
    EqnNLR fit(&m, 0.95);
    EXPECT_EQ(fit.windowTaken(), static_cast<int>(want.size())) << "the fit";
}

std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

struct Change {
    const char* what;
    // Changes the dataset at position 0 of the experiment through the session.
    std::function<void(Experiment&, UndoSession&)> apply;
    std::vector<int> every;  // the reads the window nobody narrowed holds afterwards
    std::vector<int> narrow; // the reads the window 3 to 6 holds afterwards
    float from, to;          // its ends afterwards
};

TEST(WindowAfterXChange, TheWindowNobodyNarrowedHoldsEveryReadAfterEveryChangeOfTheX) {
    const auto transform = [](const char* text) {
        return [text](Experiment&, UndoSession& s) {
            std::string output;
            int errors = 0;
            ASSERT_EQ(transformDatasets(s, {0}, text, auxiliaryList(s, {}), false, nullptr, output,
                                        errors),
                      1)
                << output;
        };
    };
    const Change changes[] = {
        {"Shift of the x origin to 100",
         [](Experiment& e, UndoSession& s) {
             ASSERT_EQ(shiftDatasets(s, {e.dataset(0)}, SHIFT_X, 100, 0), 1);
         },
         range(0, 9), range(3, 6), 103, 106},
        {"Transform x = x + 5", transform("x = x + 5"), range(0, 9), {0, 1}, 3, 6},
        {"Transform x = x * 100", transform("x = x * 100"), range(0, 9), {}, 3, 6},
        {"the Dataset Editor's edit of the last x to 20",
         [](Experiment& e, UndoSession& s) {
             EditorSession editor(s);
             ASSERT_TRUE(editor.copyOf(e.dataset(0)).setValue(9, XYArrays::X, 20));
             editor.markEdited(e.dataset(0));
             ASSERT_EQ(editor.applyEdited(), 1);
         },
         range(0, 9), range(3, 6), 3, 6},
        {"Cull to every 2nd read",
         [](Experiment& e, UndoSession& s) {
             Str error;
             ASSERT_EQ(cullDatasets(s, {e.dataset(0)}, 2, error), 1) << error.text();
         },
         range(0, 4),
         {2, 3},
         3,
         6},
        {"Splice of reads at x 10 to 14",
         [](Experiment& e, UndoSession& s) {
             e.insert(makeDataset("more", {10, 11, 12, 13, 14}, {1, 2, 3, 4, 5}));
             ASSERT_EQ(spliceDatasets(s, e.dataset(0), e.dataset(1), true), 2);
         },
         range(0, 14), range(3, 6), 3, 6},
        {"Sort by x, falling",
         [](Experiment& e, UndoSession&) { e.dataset(0)->sortBy(SORT_BY_X, 0); }, range(0, 9),
         range(3, 6), 3, 6},
        {"Average with a longer dataset",
         [](Experiment& e, UndoSession& s) {
             e.insert(rampDataset("longer", 15));
             Str error;
             ASSERT_GT(averageSum(s, {e.dataset(1), e.dataset(0)}, e.dataset(0), nullptr,
                                  COMBINE_AVERAGE, false, false, error),
                       0)
                 << error.text();
         },
         range(0, 14), range(3, 6), 3, 6},
        {"Transform x = x + 5, undone",
         [&](Experiment& e, UndoSession& s) {
             transform("x = x + 5")(e, s);
             ASSERT_TRUE(s.undo(true));
         },
         range(0, 9), range(3, 6), 3, 6},
        {"Transform x = x + 5, undone and done again",
         [&](Experiment& e, UndoSession& s) {
             transform("x = x + 5")(e, s);
             ASSERT_TRUE(s.undo(true));
             transform("x = x + 5")(e, s);
         },
         range(0, 9),
         {0, 1},
         3,
         6},
        {"Shift, undone",
         [](Experiment& e, UndoSession& s) {
             ASSERT_EQ(shiftDatasets(s, {e.dataset(0)}, SHIFT_X, 100, 0), 1);
             ASSERT_TRUE(s.undo(true));
         },
         range(0, 9), range(3, 6), 3, 6},
    };
    for (const Change& c : changes) {
        for (const bool narrowed : {false, true}) {
            for (const bool openedFirst : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (narrowed ? ", window 3 to 6" : "") +
                             (openedFirst ? ", saved and opened before" : ""));
                std::unique_ptr<DataObject> d(rampDataset("d.dat", 10, 2.0, 1.0));
                if (narrowed) {
                    d->currentModel()->xFrom = 3;
                    d->currentModel()->xTo = 6;
                }
                if (openedFirst) d = savedAndOpened(*d);
                Experiment e;
                e.insert(d.release());
                UndoSession session(e, nullptr);
                c.apply(e, session);
                auto& changed = *static_cast<DataObject*>(e.dataset(0));
                const std::vector<int>& want = narrowed ? c.narrow : c.every;
                {
                    SCOPED_TRACE("after the change");
                    expectTaken(changed, want);
                }
                const std::unique_ptr<DataObject> opened = savedAndOpened(changed);
                {
                    SCOPED_TRACE("after a save and an open");
                    expectTaken(*opened, want);
                }
                float from = 0, to = 0;
                opened->currentModel()->shownWindow(from, to);
                if (narrowed) {
                    EXPECT_EQ(from, c.from);
                    EXPECT_EQ(to, c.to);
                } else {
                    EXPECT_TRUE(opened->currentModel()->isWindowUnset());
                }
            }
        }
    }
}

// A Shift keeps a narrowed window's reads where single precision near the new origin cannot part
// them as the old ends did: the ends go to the reads held.
TEST(WindowAfterXChange, AShiftKeepsTheReadsOfANarrowedWindowWhereItsEndsRound) {
    // 100.2f lies below 100.2 and takes it within its rounding; moved to near 0.1 it would not.
    std::unique_ptr<DataObject> d(makeDataset("d", {100.1, 100.2, 100.3, 100.4}, {1, 2, 3, 4}));
    Equation& m = *d->currentModel();
    m.xFrom = 100.1f;
    m.xTo = 100.2f;
    expectTaken(*d, {0, 1});
    Experiment e;
    e.insert(d.release());
    UndoSession s(e, nullptr);
    ASSERT_EQ(shiftDatasets(s, {e.dataset(0)}, SHIFT_X, 0, 0), 1);
    expectTaken(*static_cast<DataObject*>(e.dataset(0)), {0, 1});
    // Ends that would land on 0 and 0 are not the window not set.
    std::unique_ptr<DataObject> one(makeDataset("one", {5, 6, 7}, {1, 2, 3}));
    one->currentModel()->xFrom = one->currentModel()->xTo = 5;
    ASSERT_TRUE(one->shiftOrigin(SHIFT_X, 0, 0));
    EXPECT_FALSE(one->currentModel()->isWindowUnset());
    expectTaken(*one, {0});
}

} // namespace

namespace {

// A Shift of x whose first is missing moves by the first x that is a number, and a narrowed
// window with it, by the dialog's path and by the dataset's own: the window 3 to 6 goes to 103 to
// 106 and holds the same reads, where the missing first x made every x and the window's ends no
// number and the window held nothing.
TEST(WindowAfterXChange, AShiftFromAMissingFirstXKeepsTheWindowsReads) {
    const std::function<void(Experiment&, UndoSession&)> shifts[] = {
        [](Experiment& e, UndoSession& s) {
            ASSERT_EQ(shiftDatasets(s, {e.dataset(0)}, SHIFT_X, 101, 0), 1);
        },
        [](Experiment& e, UndoSession&) {
            ASSERT_TRUE(static_cast<DataObject*>(e.dataset(0))->shiftOrigin(SHIFT_X, 101, 0));
        },
    };
    for (const auto& shift : shifts) {
        std::unique_ptr<DataObject> d(rampDataset("d.dat", 10, 2.0, 1.0));
        d->xArray[0] = std::nan("");
        d->currentModel()->xFrom = 3;
        d->currentModel()->xTo = 6;
        expectTaken(*d, range(3, 6));
        Experiment e;
        e.insert(d.release());
        UndoSession session(e, nullptr);
        shift(e, session);
        auto& changed = *static_cast<DataObject*>(e.dataset(0));
        EXPECT_TRUE(std::isnan(changed.x(0)));
        EXPECT_EQ(changed.x(1), 101.0);
        EXPECT_EQ(changed.x(9), 109.0);
        expectTaken(changed, range(3, 6));
        float from = 0, to = 0;
        changed.currentModel()->shownWindow(from, to);
        EXPECT_EQ(from, 103.0f);
        EXPECT_EQ(to, 106.0f);
    }
}

} // namespace
