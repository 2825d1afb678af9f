// The experiment window on the headless backend: its title, its first refresh and its tools.

#include <gtest/gtest.h>

#include "experiment/datagraph.h"
#include "experiment/expwindow.h"
#include "experimenttestsupport.h"

namespace {

using namespace exptest;

class ExpWindowTest : public windowsupport::WindowTest {};

TEST_F(ExpWindowTest, OpensTitledAndPlotsTheShownDatasets) {
    auto* e = experimentOf("/data/run.expm", {generated("a", 20, [](int i) { return i; }),
                                              generated("b", 20, [](int i) { return 2 * i; })});
    ExpWindow w(e, 0);
    ASSERT_TRUE(w.frame());
    ASSERT_TRUE(settle(w));
    EXPECT_EQ(std::string(w.title().text()), "Plot: /DATA/RUN.EXPM");
    EXPECT_EQ(w.dataGraph()->datasets().count(), 2);
}

} // namespace
