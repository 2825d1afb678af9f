#pragma once

// What the compiler read from a script, before it is written out as tables.

#include <cstdint>
#include <string>
#include <vector>

namespace kvrc {

struct PresParam {
    uint32_t attribute = 0;
    std::vector<uint8_t> value;
};

struct DialogItem {
    std::string className;
    std::string text;
    uint16_t id = 0;
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::vector<uint8_t> controlData;
    std::vector<PresParam> presParams;
    int line = 0;
};

struct Dialog {
    uint16_t resourceId = 0;
    uint16_t windowId = 0;
    std::string title;
    uint32_t style = 0;
    uint32_t frameFlags = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::vector<PresParam> presParams;
    std::vector<DialogItem> items;
};

struct MenuItem {
    std::string text;
    uint16_t id = 0;
    uint16_t style = 0;
    uint16_t attribute = 0;
    std::vector<MenuItem> children;
};

struct Menu {
    uint16_t id = 0;
    std::vector<MenuItem> items;
};

enum class ImageKind { Pointer = 1, Icon = 2, Bitmap = 3 };

struct Image {
    ImageKind kind = ImageKind::Bitmap;
    uint16_t id = 0;
    int32_t width = 0, height = 0;
    std::vector<uint8_t> png;
};

struct StringEntry {
    uint16_t id = 0;
    std::string text;
};

// One entry of an accelerator table: the key (a character, a virtual key or a scan code, as the
// AF_ flags say), its shift states and what it sends, and the command.
struct AccelEntry {
    uint16_t flags = 0;
    uint16_t key = 0;
    uint16_t command = 0;
};

struct AccelTable {
    uint16_t id = 0;
    std::vector<AccelEntry> entries;
};

// Everything in one script; each list in script order (the writer sorts).
struct Script {
    std::vector<Dialog> dialogs;
    std::vector<Menu> menus;
    std::vector<StringEntry> strings;
    std::vector<Image> images;
    std::vector<AccelTable> accelTables;
};

} // namespace kvrc
