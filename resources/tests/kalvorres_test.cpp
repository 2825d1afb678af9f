#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/pmstyles.h"
#include "platform/resource.h"
#include "resources/kalvorres.h"

namespace {

struct Item {
    std::string text;
    int id;
    bool submenu;
    bool operator==(const Item&) const = default;
};

std::vector<Item> itemsOf(std::span<const ResMenuItem> items) {
    std::vector<Item> out;
    for (const ResMenuItem& item : items)
        out.push_back({item.text, (item.style & MIS_SEPARATOR) ? -1 : item.id,
                       (item.style & MIS_SUBMENU) != 0});
    return out;
}

const Item sep{"", -1, false};

TEST(KalvorResources, MainMenuHasItsPullDownsAndItems) {
    const ResMenuTemplate* menu = resFindMenu(NULLHANDLE, ID_KALVWIN);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(itemsOf(menu->items), (std::vector<Item>{{"~File", IDM_FILE, true},
                                                       {"~Plot", IDM_PLOT, true},
                                                       {"~Window", IDM_WINDOW, true}}));
    EXPECT_EQ(itemsOf(menu->items[0].submenu()),
              (std::vector<Item>{{"~Open...", 4353, false},
                                 {"~Define...", 4354, false},
                                 {"Sa~ve All", 4609, false},
                                 {"Save S~et...", 4613, false},
                                 {"Load Se~t...", 4614, false},
                                 {"~Recall", 4359, true},
                                 sep,
                                 {"~Close", 4611, false},
                                 {"Close All", 4612, false},
                                 sep,
                                 {"File ~Extensions...", 4356, false},
                                 {"~Preferences...", 4357, false},
                                 sep,
                                 {"She~ll", 4640, false},
                                 sep,
                                 {"~Quit", 4358, false}}));
    EXPECT_EQ(itemsOf(menu->items[1].submenu()),
              (std::vector<Item>{{"~Multiple expts...", 6177, false}}));
    EXPECT_EQ(itemsOf(menu->items[2].submenu()), (std::vector<Item>{{"~Go to Back", 8457, false},
                                                                    sep,
                                                                    {"Ca~scade", 8454, false},
                                                                    {"~Tile", 8455, false},
                                                                    sep,
                                                                    {"~List", 8480, true}}));
}

TEST(KalvorResources, MainMenuHelpStringsUseTheItemIds) {
    const std::pair<int, const char*> help[] = {
        {4353, "Open an experiment file."},
        {4354, "Define an experiment using new data."},
        {4609, "Save all changed experiments."},
        {4611, "Close this experiment/window."},
        {4612, "Close all experiment windows."},
        {4356, "Map filename extensions to importable data-file formats."},
        {4357, "Set Kalvor preferences."},
        {4358, "Quit Kalvor."},
        {6177, "Plot from multiple open experiments into a single datawindow."},
        {8457, "Send the main Kalvor window to the back."},
        {8454, "Reposition windows in a cascade from upper left corner."},
        {8455, "Reposition windows into a tiled arrangement."},
    };
    for (const auto& [id, text] : help) {
        const char* found = resFindString(NULLHANDLE, static_cast<ULONG>(id));
        ASSERT_NE(found, nullptr) << id;
        EXPECT_STREQ(found, text) << id;
    }
    EXPECT_EQ(resFindString(NULLHANDLE, IDM_FILE_SHELL), nullptr);
}

TEST(KalvorResources, StartUpResourcesArePresent) {
    const ResMenuTemplate* graph = resFindMenu(NULLHANDLE, IDR_GRAPH_POPUP);
    ASSERT_NE(graph, nullptr);
    EXPECT_EQ(itemsOf(graph->items), (std::vector<Item>{{"Show ~Key", 5633, false},
                                                        sep,
                                                        {"Selections ~On", 4451, false},
                                                        {"~Edit ...", 4572, false},
                                                        {"C~olor Tool...", 4574, false},
                                                        sep,
                                                        {"~Refresh Screen", 4450, false}}));
    const ResMenuTemplate* key = resFindMenu(NULLHANDLE, IDR_KEY_POPUP);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(itemsOf(key->items),
              (std::vector<Item>{
                  {"~Hide", 5633, false}, {"~Home", 5712, false}, {"~Settings", 5713, false}}));
    const ResMenuTemplate* text = resFindMenu(NULLHANDLE, IDR_TEXT_POPUP);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->items.size(), 7u);
    EXPECT_EQ(itemsOf(text->items)[6], (Item{"~Kalv Window", IDM_WINDOW_MAIN, false}));

    const ResMenuTemplate* plate = resFindMenu(NULLHANDLE, IDR_PLATE_POPUP);
    ASSERT_NE(plate, nullptr);
    ASSERT_EQ(itemsOf(plate->items), (std::vector<Item>{{"~Template", IDM_TEMPLATE, true},
                                                        {"~Wells", IDM_WELLS, true},
                                                        {"~Options", IDM_PLATEOPT, true}}));
    const auto templ = plate->items[0].submenu();
    ASSERT_EQ(templ.size(), 10u);
    EXPECT_EQ(templ[3].submenu().size(), 9u); // samples 1 to 8 and More...
    EXPECT_EQ(templ[3].submenu()[7].id, IDM_TEMPLATE_SAMPLE8);
    EXPECT_EQ(plate->items[1].submenu().size(), 6u);
    EXPECT_EQ(plate->items[2].submenu().size(), 8u);

    const ResImage* pointer = resFindImage(NULLHANDLE, ResImageKind::Pointer, IDR_DRAG_POINTER);
    ASSERT_NE(pointer, nullptr);
    EXPECT_EQ(pointer->width, 32);
    const ResImage* icon = resFindImage(NULLHANDLE, ResImageKind::Icon, ID_KALVWIN);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->height, 32);
    EXPECT_TRUE(resDuplicateIds(NULLHANDLE).empty());
}

} // namespace
