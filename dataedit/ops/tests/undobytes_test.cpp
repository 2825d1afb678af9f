// Every tool's work, applied and then cancelled (or undone wholly), leaves the experiment file
// byte for byte as it was, and the modified mark as it was.
#include <gtest/gtest.h>

#include <functional>

#include "core/eqnparam.h"
#include "core/equation.h"
#include "core/xybas.h"
#include "dataedit/ops/combine.h"
#include "dataedit/ops/errorbars.h"
#include "dataedit/ops/leveltrim.h"
#include "dataedit/ops/shiftnormalize.h"
#include "dataedit/ops/splicecull.h"
#include "dataedit/ops/tests/edittestsupport.h"
#include "dataedit/ops/transform.h"
#include "dataedit/ops/undosession.h"

namespace {

class UndoBytes : public ::testing::Test {
protected:
    void SetUp() override {
        e.name = dir.file("twenty.expm").c_str();
        e.variableName = "conc";
        for (int k = 0; k < 20; ++k) {
            std::string name = "set" + std::to_string(k) + ".dat";
            DataObject* d = rampDataset(name.c_str(), 12 + k / 2, 0.5 + k, 0.1 * k);
            d->variable = k / 4; // groups of four
            d->description = "run";
            d->headerLines.add("instrument 7");
            d->headerLines.add("operator: somebody");
            if (k % 5 == 1) {
                d->omitted.addRange(2.5f, 3.5f);
                d->omitted.addRange(5.5f, 6.5f);
                d->omitted.addRange(8.5f, 9.5f);
            }
            if (k % 3 == 0) {
                d->yErrors = DoubleArray(d->count());
                d->yErrors.fill(0.01 * (k + 1));
            }
            d->currentModel()->findParam("m")->value = 0.5 + k;
            d->currentModel()->iterations = 4;
            d->currentModel()->relativeChange = 1e-6;
            d->currentModel()->setFitted(true);
            e.insert(d);
        }
        ASSERT_TRUE(e.save());
        original = readWholeFile(e.name.text());
        ASSERT_FALSE(original.empty());
        ASSERT_TRUE(e.save());
        ASSERT_EQ(readWholeFile(e.name.text()), original);
    }

    // Runs the tool's work in a session, ends it with end, saves, and compares.
    void check(const char* what, const std::function<void(UndoSession&)>& work,
               const std::function<void(UndoSession&)>& end) {
        SCOPED_TRACE(what);
        e.modified = 0;
        {
            UndoSession s(e, nullptr);
            work(s);
            e.modified = 1; // the window reported the change
            ASSERT_TRUE(s.anyChanged());
            end(s);
        }
        EXPECT_EQ(e.modified, 0);
        ASSERT_TRUE(e.save());
        EXPECT_TRUE(holdsBytes(e.name.text(), original));
    }

    std::vector<XYBas*> all() const {
        std::vector<XYBas*> v;
        for (int i = 0; i < e.count(); ++i) v.push_back(e.dataset(i));
        return v;
    }

    ScratchDir dir{"undobytes"};
    Experiment e;
    std::string original;
};

const auto cancel = [](UndoSession& s) { s.cancel(); };
const auto undoAll = [](UndoSession& s) { s.undo(true); };

TEST_F(UndoBytes, EveryToolCancelledOrUndoneLeavesTheFileAsItWas) {
    const std::function<void(UndoSession&)> tools[] = {
        [&](UndoSession& s) {
            std::vector<int> positions;
            for (int i = 0; i < 20; ++i) positions.push_back(i);
            std::string out;
            int errors = 0;
            ASSERT_EQ(transformDatasets(s, positions, "y = 0.5*(y + y(1)) - 0.01*x",
                                        auxiliaryList(s, {}), false, nullptr, out, errors),
                      20);
        },
        [&](UndoSession& s) {
            Str error;
            ASSERT_EQ(autoAverage(s, {0, 2, 4}, false, nullptr, true, true, error), 12);
            ASSERT_EQ(e.count(), 11);
        },
        [&](UndoSession& s) {
            Str error;
            ASSERT_EQ(autoAverage(s, {1, 3}, true, "avg", true, true, error), 8);
        },
        [&](UndoSession& s) { ASSERT_EQ(spliceDatasets(s, e.dataset(3), e.dataset(7), true), 2); },
        [&](UndoSession& s) {
            Str error;
            ASSERT_TRUE(errorsFromDataset(s, *e.dataset(10), e.dataset(11), false, true, error))
                << error.text();
        },
        [&](UndoSession& s) { ASSERT_TRUE(errorsToDataset(s, *e.dataset(3), false, false)); },
        [&](UndoSession& s) {
            Str status;
            ASSERT_EQ(levelTrimDatasets(s, all(), LevelTrimOp::Trim, 1, 10, CLOSE_X_GAP, status),
                      20);
            ASSERT_EQ(cullDatasets(s, all(), 2, status), 20);
        },
        [&](UndoSession& s) {
            // Shifting x drops the omitted ranges; more ranges grow the collection's limit.
            ASSERT_EQ(shiftDatasets(s, all(), SHIFT_X | SHIFT_Y, -3.0, 1.0), 20);
            auto* d = static_cast<DataObject*>(e.dataset(6));
            for (int r = 0; r < 6; ++r) d->omitted.addRange(r + 0.2f, r + 0.4f);
            d->headerLines.add("one more");
        },
        [&](UndoSession& s) {
            Str error;
            ASSERT_EQ(averageSum(s, {e.dataset(0), e.dataset(5), e.dataset(19)}, nullptr, "mean",
                                 COMBINE_AVERAGE, true, true, error),
                      4);
        },
    };
    int k = 0;
    for (const auto& tool : tools) {
        const std::string name = "tool " + std::to_string(k++);
        check((name + " then Cancel").c_str(), tool, cancel);
        check((name + " then Undo All").c_str(), tool, undoAll);
    }
}

} // namespace
