#pragma once

// Runs of the import windows over a scratch data directory: the readers, the import windows and
// the program's file-type table installed as the program installs them, the user's answers to the
// import questions scripted, and files written into the directory.

#include <fstream>
#include <memory>
#include <string>

#include "core/tests/coretestsupport.h"
#include "import/filetypes.h"
#include "import/importui.h"
#include "import/instrumentreaders.h"
#include "import/loadtypes.h"
#include "import/ui/importcommands.h"
#include "import/ui/importwindows.h"
#include "platform/pmframewin.h"
#include "pmframe/tests/windowsupport.h"

namespace importtest {

class ImportRunTest : public windowsupport::WindowTest {
protected:
    // The directory is a fresh one of this process, named after the tag.
    explicit ImportRunTest(const std::string& tag) : dir_(tag) {}

    void SetUp() override {
        WindowTest::SetUp();
        ensureCoreStartup();
        registerInstrumentReaders();
        installImportWindows();
        kvwin::clearMessageBoxes();
        types_ = std::make_unique<LoadTypes>(dir_.file("kalvor").c_str(),
                                             (dir_.path().string() + "/").c_str());
        setImportFileTypes(types_.get());
    }
    void TearDown() override {
        setImportFileTypes(nullptr);
        // A table a test wrote leaves its codes as the program's list; the next test starts
        // from the known ones.
        dftList() = DFTList();
        removeImportWindows();
        WindowTest::TearDown();
    }
    // A tab-separated file of lines "i  2i  3i": two datasets of that many points.
    std::string columns(const std::string& name, int lines) const {
        const std::string path = dir_.file(name);
        std::ofstream out(path);
        for (int i = 0; i < lines; ++i) out << i << '\t' << 2 * i << '\t' << 3 * i << '\n';
        return path;
    }
    // A file of the bytes; its path.
    std::string file(const std::string& name, const std::string& bytes) const {
        const std::string path = dir_.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    ScratchDir dir_;
    std::unique_ptr<LoadTypes> types_;
    ScriptedImportUi importUi_;
    ScopedImportUi installedImportUi_{importUi_};
};

} // namespace importtest
