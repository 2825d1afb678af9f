// The experiment window's commands open its dialogs, and each control of the dialogs has its
// status-line help.

#include "experiment/expcoreui.h"
#include "experiment/expwindow.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experimenttestsupport.h"
#include "platform/resource.h"
#include "resources/expdialogs.h"
#include "resources/experimentres.h"
#include "resources/kalvorres.h"

namespace {

using dialogtest::press;
using usersupport::User;

// Shares DialogTest's setup and teardown under this suite name.
class DialogCommands : public dialogtest::DialogTest {};

TEST_F(DialogCommands, MenuCommandsRunTheirDialogsAndCancelChangesNothing) {
    // The experiment core UI is installed for the whole test and removed when ui leaves scope.
    ScopedCoreUi ui(experimentCoreUi());
    auto* e = exptest::experimentOf("/d/cmd.expm",
                                    {exptest::generated("a", 4, [](int i) { return i; }),
                                     exptest::generated("b", 4, [](int i) { return -i; })});
    ExpWindow w(e, 0);
    ASSERT_TRUE(exptest::settle(w));
    const struct {
        USHORT command;
        ULONG dialog;
    } cases[] = {{IDM_EXPERIMENT_REORDER, DLG_SORT},
                 {IDM_DATA_SETVARIABLES, DLG_EXPVAR},
                 {IDM_EXPORT_DATA, DLG_EXPORT},
                 {IDM_EXPORT_PARAMETERS, DLG_PRMEXPORT},
                 {IDM_EXPERIMENT_SPLIT, DLG_SPLIT},
                 {IDM_EXPERIMENT_NAMEMODEL, DLG_EXPDEF},
                 {IDM_EXPERIMENT_DELETEDATASETS, DLG_DSEL}};
    // Each menu command must open its own dialog. The scripted Cancel must leave the experiment
    // unmodified with both datasets.
    for (const auto& c : cases) {
        {
            // The User ends with this block, before the window is settled and checked.
            User user(c.dialog, [](HWND d) { press(d, DID_CANCEL); });
            w.onCommand(c.command, 0);
        }
        exptest::settle(w);
        EXPECT_FALSE(e->modified) << c.command;
        EXPECT_EQ(e->count(), 2) << c.command;
    }
}

TEST_F(DialogCommands, EveryControlNamedForHelpHasItsText) {
    const HAB hab = WinQueryAnchorBlock(HWND_DESKTOP);
    // Ids of dialog controls that carry status-line help.
    const int ids[] = {
        2052, 2152, 2154, 2157, 2159, 2160, 2161, 2163, 2164, 2169, 2171, 2172, 2174, 2179,  2180,
        2201, 2202, 2203, 2204, 2205, 3102, 3104, 3105, 3106, 3107, 3108, 3109, 3132, 3134,  3135,
        3137, 3138, 3202, 3203, 3204, 3206, 3207, 3208, 3209, 3210, 3212, 3213, 3214, 3501,  3504,
        3505, 3506, 3507, 3508, 3509, 3510, 3511, 3512, 3514, 3516, 3517, 3518, 3520, 3521,  3522,
        3523, 3702, 3703, 3704, 3706, 3708, 3709, 3742, 3743, 3744, 3745, 3747, 3748, 10002, 10003};
    for (int id : ids) {
        char text[256] = {};
        // The help string resource id is the control id plus 10000. A positive length means the
        // string exists.
        EXPECT_GT(WinLoadString(hab, 0, static_cast<ULONG>(id + 10000), sizeof text, text), 0)
            << id;
    }
    char text[256] = {};
    // Resource 13523 is the help for id 3523 (3523 + 10000), and its text is checked exactly.
    WinLoadString(hab, 0, 13523, sizeof text, text);
    EXPECT_STREQ(text, "Apply unique (non-background) colors to all selected datasets.");
}

} // namespace
