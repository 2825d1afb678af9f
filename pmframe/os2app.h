#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "foundation/filelock.h"
#include "foundation/str.h"
#include "platform/pmdef.h"

class BaseObj;
class SystemObj;

// The application object below the window system: the command line, option queries, the
// process-wide settings store and the table of loaded resources (menus, pointers). Exactly one
// primary application lives per run, made first by the program entry; it registers the class
// library's persistent classes. Secondary copies (the applications of window threads) only share
// the primary one's command line.
class OS2App {
public:
    enum InstanceKind : int32_t { Primary = 0, SecondaryApp = 1, SecondaryPmApp = 2 };

    // The primary application: keeps argc and argv (not copied; argv[0] is the program's path),
    // becomes the global application and registers the class library's classes.
    OS2App(int argc, char** argv);
    // A secondary copy with the global application's command line (none without one).
    OS2App();
    OS2App(const OS2App&) = delete;
    OS2App& operator=(const OS2App&) = delete;
    // A secondary copy only leaves. The primary clears the global application, deletes the
    // settings store (saved when it changed) and the resource table, and frees the class registry.
    virtual ~OS2App();

    // Application-wide requests by number (what, arg, object); 0 here.
    virtual int32_t request(int what, int arg, void* object);
    // The requests whose answer is an object or a pointer into the application (a pointer does
    // not fit request's 32-bit answer); null here. A new object answered belongs to the asker.
    virtual void* requestObject(int what, int arg, void* object);

    // The global (primary) application, or null.
    static OS2App* app();
    // The number of living secondary copies.
    static int secondaryCount();

    int argc() const { return argc_; }
    char** argv() const { return argv_; }
    int32_t instanceKind() const { return kind_; }
    // A copy of argv[i]; empty for an index outside 0..argc-1.
    Str arg(int i) const;
    // A copy of argv[0].
    Str programName() const;
    // True when an argument (argv[0] included) equals option: the whole text, or with prefix its
    // first strlen(option) characters; letters compared without case unless caseSensitive. False
    // for a null or empty option.
    bool hasOption(const char* option, bool caseSensitive, bool prefix) const;

    // The settings store's file: the name of the running executable with ".ini" in place of its
    // extension, in the program's files directory (programFile).
    Str settingsFileName() const;
    // The full path of a file kept beside the program (see programfiles.h for the directory).
    Str programFile(const char* name) const;

    // Whether a name in the program's files directory is one of the program's own files: the
    // settings store's and the text files the framework keeps there (a derived application adds
    // its own). Only links of these names are followed when the directory is cleaned.
    virtual bool isProgramFile(const std::string& name) const;

    // Builds the settings store from fileName (settingsFileName when null) and makes it the
    // process-wide store, replacing (and saving) an earlier one. Called once by the application,
    // as it starts. The temporaries that saves killed before their rename left in the store's
    // directory, where the program keeps its files, and beside the files that the links of its
    // own files lead to (isProgramFile: the settings or the history kept elsewhere), are removed
    // first; other links are not followed. The store's saves wait lockWait at most for the lock of
    // its directory (SystemObj).
    void openSettings(const char* fileName,
                      std::chrono::milliseconds lockWait = FileLock::DefaultWait);
    // The process-wide settings store, or null.
    static SystemObj* settings();
    // The store's message about a damaged file it set aside, or one it may not read; empty when
    // there is none.
    static Str settingsDamageReport();
    // Saves the process-wide store when it changed, once, and ends it (a failed save is not tried
    // again when the store goes). Answers the store's words about a save it refused (saveReport:
    // the file in use by another program, memory that ran out), for the application to show;
    // empty otherwise. Throws std::bad_alloc only when the answer itself cannot be had, the store
    // ended by then all the same.
    static Str closeSettings();

    // The settings store's operations (see systemobj.h); without a store: null, false, false,
    // false and null.
    std::unique_ptr<BaseObj> getSetting(int32_t key) const;
    bool loadSetting(int32_t key, BaseObj& into) const;
    bool putSetting(int32_t key, const BaseObj& object);
    bool putSettingBytes(int32_t key, const void* data, int32_t size);
    const uint8_t* settingBytes(int32_t key) const;

    // Stores a loaded resource handle under its id. When the id is present already, the first
    // handle stays and is answered (the new one is neither stored nor freed); otherwise 0.
    LHANDLE addResource(LHANDLE handle, int id);
    // The handle stored under id; 0 when none.
    LHANDLE resource(int id) const;

protected:
    void setInstanceKind(int32_t kind) { kind_ = kind; }

private:
    int argc_ = 0;
    char** argv_ = nullptr;
    int32_t kind_ = Primary;
};

// The global application's answer to a request; 0 when there is no application.
int32_t appRequest(int what, int arg, void* object);
// The global application's answer to an object request; null when there is no application.
void* appRequestObject(int what, int arg, void* object);
