/*
 * Offers the places a file chooser starts from, and the list boxes of the chooser. DriveList holds
 * the root and the user's home directory. PmDriveBox maps any absolute path to the deepest place
 * holding it, through normalDirectory and holds. PmFileBox shows a FileList owned elsewhere,
 * describes the selected file, re-reads the list for a new pattern, and cuts the list down to the
 * selection.
 */
#include "pmframe/driveboxes.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

std::string userHome() {
    // HOME wins when it is set and not empty. Otherwise the home directory comes from the password
    // entry of the real user id. An empty result leaves the root alone in the list.
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    if (const passwd* account = getpwuid(getuid()); account && account->pw_dir)
        return account->pw_dir;
    return "";
}

// The path's normal absolute form without a trailing separator (the root stays "/").
std::string normalDirectory(const std::string& path) {
    // For example, "/home/u//" normalizes to "/home/u/" and then loses the trailing separator,
    // giving "/home/u".
    std::string p = std::filesystem::path(path).lexically_normal().string();
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// Whether place holds path (or is it).
bool holds(const std::string& place, const std::string& path) {
    if (place == "/") return !path.empty() && path.front() == '/';
    // The separator check keeps "/home" from holding "/homework". Only a path equal to the place,
    // or one continuing it with '/', matches.
    return path == place ||
           (path.size() > place.size() && path.compare(0, place.size(), place) == 0 &&
            path[place.size()] == '/');
}

} // namespace

// ---- DriveList ----

DriveList::DriveList() : DriveList(userHome().c_str()) {}

DriveList::DriveList(const char* home) : Stringcol(5, 5) {
    add("/");
    // A relative home cannot be placed under the root, so it is ignored, as is a home that
    // normalizes to "/" itself.
    const std::string dir = home && *home == '/' ? normalDirectory(home) : "";
    if (!dir.empty() && dir != "/") add(dir.c_str());
}

// ---- PmDriveBox ----

PmDriveBox::PmDriveBox(int itemId) : PmDriveBox(itemId, new DriveList()) {}

PmDriveBox::PmDriveBox(int itemId, DriveList* places) : PmComboBox(itemId, places, 0) {
    std::error_code ec;
    // If current_path fails, its empty text makes placeOf return -1, and the box falls back to the
    // root at index 0.
    const int current = placeOf(std::filesystem::current_path(ec).string().c_str());
    current_ = current >= 0 ? current : 0;
}

PmDriveBox::~PmDriveBox() {
    delete items_;
}

int PmDriveBox::placeOf(const char* path) const {
    if (!path || *path != '/') return -1;
    const std::string target = normalDirectory(path);
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < places()->count(); ++i) {
        const char* place = places()->textAt(i);
        if (!place) continue;
        const std::string p = place;
        // The longest place that holds the path wins. With places "/" and "/home/u", the path
        // "/home/u/src" maps to index 1.
        if (holds(p, target) && (best < 0 || p.size() > bestLength)) {
            best = i;
            bestLength = p.size();
        }
    }
    return best;
}

void PmDriveBox::selectDrive(const char* path) {
    const int index = placeOf(path);
    if (index >= 0 && index < itemCount()) select(index);
}

Str& PmDriveBox::currentDirectory(Str& out) {
    Str shown("");
    getEntryText(shown);
    // Typed text counts only when some place holds it. Anything else falls back to the process's
    // current directory.
    if (!shown.isEmpty() && placeOf(shown.text()) >= 0) {
        out = shown;
    } else {
        std::error_code ec;
        out.assign(std::filesystem::current_path(ec).string().c_str());
    }
    return out;
}

// ---- PmFileBox ----

PmFileBox::PmFileBox(int itemId, FileList* files, bool multiple)
    : PmListBox(itemId, files, multiple) {}

PmFileBox::~PmFileBox() = default;

bool PmFileBox::itemText(int index, Str& text) {
    if (!files() || !files()->entryAt(index)) return false;
    files()->nameAt(index, text);
    return true;
}

bool PmFileBox::showDetails(PmText* target) {
    if (!target || itemCount() == 0) return false;
    const int selected = selection();
    if (selected < 0) {
        target->setText("<no file selected>");
        return false;
    }
    Str details("");
    files()->describeAt(selected, details, "   ", 1,
                        FileRec::ShowBareName | FileRec::ShowDate | FileRec::ShowTime |
                            FileRec::ShowSize);
    target->setText(details.text());
    return true;
}

void PmFileBox::setPattern(const char* pattern) {
    if (!files()) return;
    files()->refresh(pattern, false);
    refill();
}

Stringcol* PmFileBox::takeSelectedNames(bool fullPath) {
    auto* names = new Stringcol();
    FileList* list = files();
    if (!list) return names;
    // The selection bitmap is owned here and freed on return. The walk runs backwards so that
    // atFree does not shift indices not yet tested.
    std::unique_ptr<Bitlist> keep(getSelection(nullptr));
    for (int i = list->count() - 1; i >= 0; --i)
        if (!keep->test(static_cast<uint32_t>(i))) list->atFree(i);
    // The box is refilled before the names are taken, so its lines never point past the shortened
    // list.
    refill(); // the lines follow the list
    std::unique_ptr<Collection> taken = list->names(fullPath);
    for (int i = 0; i < taken->count(); ++i)
        if (const auto* name = dynamic_cast<const Str*>(taken->at(i))) names->add(name->text());
    return names;
}
