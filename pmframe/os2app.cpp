#include "pmframe/os2app.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <string>

#include "foundation/atomicfile.h"
#include "foundation/classregistry.h"
#include "pmframe/libraryclasses.h"
#include "pmframe/popuplist.h"
#include "pmframe/programfiles.h"
#include "pmframe/stringqueue.h"
#include "pmframe/systemobj.h"

namespace {

OS2App* globalApp = nullptr;
// Window threads make and end their application objects at the same time.
std::atomic<int> secondaries{0};
std::unique_ptr<SystemObj>& store() {
    static std::unique_ptr<SystemObj> s;
    return s;
}
std::map<int, LHANDLE>& resourceTable() {
    static std::map<int, LHANDLE> table;
    return table;
}

bool sameText(const char* a, const char* b, std::size_t n, bool caseSensitive) {
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(a[i]);
        const auto cb = static_cast<unsigned char>(b[i]);
        if (caseSensitive ? ca != cb : std::tolower(ca) != std::tolower(cb)) return false;
    }
    return true;
}

} // namespace

OS2App::OS2App(int argc, char** argv) : argc_(argc), argv_(argv), kind_(Primary) {
    globalApp = this;
    registerLibraryClasses();
}

OS2App::OS2App() : kind_(SecondaryApp) {
    if (globalApp) {
        argc_ = globalApp->argc_;
        argv_ = globalApp->argv_;
    }
    ++secondaries;
}

OS2App::~OS2App() {
    if (kind_ != Primary) {
        --secondaries;
        return;
    }
    if (globalApp == this) globalApp = nullptr;
    store().reset();
    resourceTable().clear();
    freeClassRegistry();
}

int32_t OS2App::request(int, int, void*) {
    return 0;
}

void* OS2App::requestObject(int, int, void*) {
    return nullptr;
}

OS2App* OS2App::app() {
    return globalApp;
}

int OS2App::secondaryCount() {
    return secondaries;
}

Str OS2App::arg(int i) const {
    if (i < 0 || i >= argc_ || !argv_ || !argv_[i]) return Str("");
    return Str(argv_[i]);
}

Str OS2App::programName() const {
    return arg(0);
}

bool OS2App::hasOption(const char* option, bool caseSensitive, bool prefix) const {
    if (!option || !*option || !argv_) return false;
    const std::size_t n = std::strlen(option);
    for (int i = 0; i < argc_; ++i) {
        const char* a = argv_[i];
        if (!a) continue;
        const std::size_t len = std::strlen(a);
        if (prefix ? len < n : len != n) continue;
        if (sameText(option, a, n, caseSensitive)) return true;
    }
    return false;
}

Str OS2App::settingsFileName() const {
    const Str program(executablePath(programName().text()).c_str());
    Str name = program.fileName();
    name.append(".ini");
    return programFile(name.text());
}

Str OS2App::programFile(const char* name) const {
    const Str program(executablePath(programName().text()).c_str());
    std::string dir = program.directory().text();
    if (dir.empty()) dir = Str::currentDirectory().text();
    std::string path = filesDirectoryFor(dir);
    path += name ? name : "";
    return Str(path.c_str());
}

bool OS2App::isProgramFile(const std::string& name) const {
    return name == settingsFileName().fileNameExt().text() || name == StringQueue::FileName ||
           name == VarPopupDlg::FileName;
}

void OS2App::openSettings(const char* fileName, std::chrono::milliseconds lockWait) {
    const Str name = fileName ? Str(fileName) : settingsFileName();
    const std::string own = name.fileNameExt().text();
    removeLeftTemporariesIn(name.directory().text(), [&](const std::string& entry) {
        return entry == own || isProgramFile(entry);
    });
    store() = std::make_unique<SystemObj>(name.text(), lockWait);
}

SystemObj* OS2App::settings() {
    return store().get();
}

Str OS2App::settingsDamageReport() {
    return store() ? store()->damageReport() : Str("");
}

Str OS2App::closeSettings() {
    const std::unique_ptr<SystemObj> closing = std::move(store());
    if (!closing || !closing->changed()) return Str("");
    if (closing->save()) return Str("");
    // A second try as the store goes would only wait for the lock again.
    closing->discardChanges();
    return closing->saveReport();
}

std::unique_ptr<BaseObj> OS2App::getSetting(int32_t key) const {
    return store() ? store()->get(key) : nullptr;
}

bool OS2App::loadSetting(int32_t key, BaseObj& into) const {
    return store() && store()->load(key, into);
}

bool OS2App::putSetting(int32_t key, const BaseObj& object) {
    return store() && store()->put(key, object);
}

bool OS2App::putSettingBytes(int32_t key, const void* data, int32_t size) {
    return store() && store()->putBytes(key, data, size);
}

const uint8_t* OS2App::settingBytes(int32_t key) const {
    return store() ? store()->bytes(key) : nullptr;
}

LHANDLE OS2App::addResource(LHANDLE handle, int id) {
    auto [it, inserted] = resourceTable().emplace(id, handle);
    return inserted ? 0 : it->second;
}

LHANDLE OS2App::resource(int id) const {
    const auto it = resourceTable().find(id);
    return it == resourceTable().end() ? 0 : it->second;
}

int32_t appRequest(int what, int arg, void* object) {
    return globalApp ? globalApp->request(what, arg, object) : 0;
}

void* appRequestObject(int what, int arg, void* object) {
    return globalApp ? globalApp->requestObject(what, arg, object) : nullptr;
}
