#include "tools/kvrc/rcemitter.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace kvrc {

namespace {

std::string hex(uint32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%X", value);
    return buffer;
}

class Writer {
public:
    explicit Writer(std::ostringstream& out) : out_(out) {}

    // Defines a byte array and answers the expression for its span ("{}" when empty).
    std::string bytes(const std::vector<uint8_t>& data) {
        if (data.empty()) return "{}";
        std::string name = "kBytes" + std::to_string(counter_++);
        out_ << "const BYTE " << name << "[] = {";
        for (size_t i = 0; i < data.size(); ++i) {
            out_ << (i % 16 == 0 ? "\n    " : " ") << static_cast<unsigned>(data[i]) << ",";
        }
        out_ << "\n};\n";
        return name;
    }

    std::string presParams(const std::vector<PresParam>& params) {
        if (params.empty()) return "{}";
        std::vector<std::string> values;
        for (const auto& p : params) values.push_back(bytes(p.value));
        std::string name = "kPresParams" + std::to_string(counter_++);
        out_ << "const ResPresParam " << name << "[] = {\n";
        for (size_t i = 0; i < params.size(); ++i)
            out_ << "    {.attribute = " << params[i].attribute << ", .value = " << values[i]
                 << "},\n";
        out_ << "};\n";
        return name;
    }

    std::string items(const std::vector<DialogItem>& items) {
        if (items.empty()) return "{}";
        std::vector<std::string> data, params;
        for (const auto& item : items) {
            data.push_back(bytes(item.controlData));
            params.push_back(presParams(item.presParams));
        }
        std::string name = "kItems" + std::to_string(counter_++);
        out_ << "const ResDlgItem " << name << "[] = {\n";
        for (size_t i = 0; i < items.size(); ++i) {
            const DialogItem& it = items[i];
            out_ << "    {.className = " << cppStringLiteral(it.className)
                 << ", .text = " << cppStringLiteral(it.text) << ", .id = " << it.id
                 << ", .style = " << hex(it.style) << ", .x = " << it.x << ", .y = " << it.y
                 << ", .cx = " << it.cx << ", .cy = " << it.cy << ", .controlData = " << data[i]
                 << ", .presParams = " << params[i] << "},\n";
        }
        out_ << "};\n";
        return name;
    }

    // Children before parents, so that each array is defined before it is named.
    std::pair<std::string, size_t> menuItems(const std::vector<MenuItem>& items) {
        if (items.empty()) return {"nullptr", 0};
        std::vector<std::pair<std::string, size_t>> children;
        for (const auto& item : items) children.push_back(menuItems(item.children));
        std::string name = "kMenuItems" + std::to_string(counter_++);
        out_ << "const ResMenuItem " << name << "[] = {\n";
        for (size_t i = 0; i < items.size(); ++i) {
            const MenuItem& it = items[i];
            out_ << "    {.text = " << cppStringLiteral(it.text) << ", .id = " << it.id
                 << ", .style = " << hex(it.style) << ", .attribute = " << hex(it.attribute)
                 << ", .children = " << children[i].first
                 << ", .childCount = " << children[i].second << "},\n";
        }
        out_ << "};\n";
        return {name, items.size()};
    }

private:
    std::ostringstream& out_;
    int counter_ = 0;
};

std::string symbolFor(const std::string& scriptName) {
    std::string stem = std::filesystem::path(scriptName).stem().string();
    std::string symbol = "kvResModule_";
    for (char c : stem) symbol += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return symbol;
}

} // namespace

std::string cppStringLiteral(const std::string& bytes) {
    std::string s = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            s += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            s += buffer;
        }
    }
    return s + "\"";
}

std::string emitTables(const Script& input, const EmitOptions& options) {
    Script script = input;
    auto byId = [](const auto& a, const auto& b) { return a.id < b.id; };
    std::stable_sort(script.dialogs.begin(), script.dialogs.end(),
                     [](const Dialog& a, const Dialog& b) { return a.resourceId < b.resourceId; });
    std::stable_sort(script.menus.begin(), script.menus.end(), byId);
    std::stable_sort(script.strings.begin(), script.strings.end(), byId);
    std::stable_sort(script.images.begin(), script.images.end(),
                     [](const Image& a, const Image& b) {
                         return std::make_pair(a.kind, a.id) < std::make_pair(b.kind, b.id);
                     });

    std::ostringstream out;
    out << "// Generated by kvrc from "
        << std::filesystem::path(options.scriptName).filename().string()
        << ". Do not edit: change the script, and the build makes this again.\n\n"
        << "#include \"platform/resource.h\"\n\nnamespace {\n\n";
    Writer w(out);

    std::vector<std::string> dialogPres, dialogItems;
    for (const auto& d : script.dialogs) {
        dialogPres.push_back(w.presParams(d.presParams));
        dialogItems.push_back(w.items(d.items));
    }
    std::string dialogs = "{}";
    if (!script.dialogs.empty()) {
        dialogs = "kDialogs";
        out << "const ResDlgTemplate kDialogs[] = {\n";
        for (size_t i = 0; i < script.dialogs.size(); ++i) {
            const Dialog& d = script.dialogs[i];
            out << "    {.resourceId = " << d.resourceId << ", .windowId = " << d.windowId
                << ", .title = " << cppStringLiteral(d.title) << ", .style = " << hex(d.style)
                << ", .frameFlags = " << hex(d.frameFlags) << ", .x = " << d.x << ", .y = " << d.y
                << ", .cx = " << d.cx << ", .cy = " << d.cy << ", .presParams = " << dialogPres[i]
                << ", .items = " << dialogItems[i] << "},\n";
        }
        out << "};\n";
    }

    std::vector<std::pair<std::string, size_t>> menuItems;
    for (const auto& m : script.menus) menuItems.push_back(w.menuItems(m.items));
    std::string menus = "{}";
    if (!script.menus.empty()) {
        menus = "kMenus";
        out << "const ResMenuTemplate kMenus[] = {\n";
        for (size_t i = 0; i < script.menus.size(); ++i) {
            std::string items = menuItems[i].second == 0 ? "{}" : menuItems[i].first;
            out << "    {.id = " << script.menus[i].id << ", .items = " << items << "},\n";
        }
        out << "};\n";
    }

    std::string strings = "{}";
    if (!script.strings.empty()) {
        strings = "kStrings";
        out << "const ResString kStrings[] = {\n";
        for (const auto& s : script.strings)
            out << "    {.id = " << s.id << ", .text = " << cppStringLiteral(s.text) << "},\n";
        out << "};\n";
    }

    std::vector<std::string> pngs;
    for (const auto& image : script.images) pngs.push_back(w.bytes(image.png));
    std::string images = "{}";
    if (!script.images.empty()) {
        static const char* const kinds[] = {"", "Pointer", "Icon", "Bitmap"};
        images = "kImages";
        out << "const ResImage kImages[] = {\n";
        for (size_t i = 0; i < script.images.size(); ++i) {
            const Image& image = script.images[i];
            out << "    {.kind = ResImageKind::" << kinds[static_cast<int>(image.kind)]
                << ", .id = " << image.id << ", .width = " << image.width
                << ", .height = " << image.height << ", .png = " << pngs[i] << "},\n";
        }
        out << "};\n";
    }

    std::stable_sort(script.accelTables.begin(), script.accelTables.end(), byId);
    std::string accels;
    if (!script.accelTables.empty()) {
        std::vector<std::string> entries;
        for (size_t t = 0; t < script.accelTables.size(); ++t) {
            const auto& table = script.accelTables[t];
            if (table.entries.empty()) {
                entries.push_back("{}");
                continue;
            }
            entries.push_back("kAccels" + std::to_string(t));
            out << "const ResAccel " << entries.back() << "[] = {\n";
            for (const auto& e : table.entries)
                out << "    {.flags = " << hex(e.flags) << ", .key = " << e.key
                    << ", .command = " << e.command << "},\n";
            out << "};\n";
        }
        out << "const ResAccelTable kAccelTables[] = {\n";
        for (size_t t = 0; t < script.accelTables.size(); ++t)
            out << "    {.id = " << script.accelTables[t].id << ", .entries = " << entries[t]
                << "},\n";
        out << "};\n";
        accels = ", .accelTables = kAccelTables";
    }

    std::string name = std::filesystem::path(options.scriptName).filename().string();
    out << "\nconst ResModule kModule = {.name = " << cppStringLiteral(name)
        << ", .dialogs = " << dialogs << ", .menus = " << menus << ", .strings = " << strings
        << ", .images = " << images << accels << "};\n\n"
        << "// The tables join their module as the program starts.\n"
        << "struct Registration {\n"
        << "    Registration() { resRegisterModule(" << options.module << ", kModule); }\n"
        << "} registration;\n\n"
        << "} // namespace\n\n"
        << "// This script's tables, for code that reads them directly.\n"
        << "const ResModule& "
        << (options.symbol.empty() ? symbolFor(options.scriptName) : options.symbol)
        << "() { return kModule; }\n";
    return out.str();
}

} // namespace kvrc
