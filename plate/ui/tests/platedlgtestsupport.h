#pragma once

// The plate dialogs under test: an experiment window and a plate window on the test thread of
// the headless backend, with a scripted plate interface, and the dialogs driven by a user thread.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/experiment.h"
#include "experiment/expwinrec.h"
#include "experiment/tests/dialogtestsupport.h"
#include "experiment/tests/experimenttestsupport.h"
#include "plate/mptemplates.h"
#include "plate/plateui.h"
#include "plate/ui/platewindow.h"
#include "plate/ui/wellwindow.h"
#include "pmframe/statusbar.h"
#include "pmframe/tests/usersupport.h"
#include "shell/templaterec.h"
#include "shell/tests/shelltestsupport.h"

namespace platedlgtest {

using dialogtest::itemEnabled;
using dialogtest::itemText;
using dialogtest::press;
using usersupport::User;

// The index of a well from its name ("B7").
inline int wellIndex(const char* id) {
    return (id[0] - 'A') * 12 + std::atoi(id + 1) - 1;
}

class PlateDialogTest : public windowsupport::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ensureShellStartup();
        kvwin::clearMessageBoxes();
        previousUi_ = setPlateUi(&ui);
        clearBeepLog();
        WinRegisterClass(hab_, "KvPlateTestCaller", callProc, 0, 0);
        caller_ = WinCreateWindow(HWND_OBJECT, "KvPlateTestCaller", "", 0, 0, 0, 0, 0, 0, HWND_TOP,
                                  0, nullptr, nullptr);
    }
    void TearDown() override {
        plate.reset();
        record.reset();
        expWindow.reset();
        setPlateUi(previousUi_);
        if (caller_) WinDestroyWindow(caller_);
        WindowTest::TearDown();
    }

    // A plate over an experiment "/data/plate96.expm" of n datasets of 3 points (dataset i:
    // y = 10 i + x + 1 at x 0, 30, 60).
    void open(int datasets, const std::string& path = "/data/plate96.expm") {
        auto* e = new Experiment();
        e->name = path.c_str();
        for (int i = 0; i < datasets; ++i)
            e->insert(exptest::generated(("well" + std::to_string(i)).c_str(), 3,
                                         [i](int k) { return 10.0 * i + 30.0 * k + 1.0; }));
        e->selection.setSize(e->count() + 1);
        e->modified = 0;
        expWindow = std::make_unique<ExpWindow>(e, 0);
        ASSERT_TRUE(exptest::settle(*expWindow));
        record = std::make_unique<ExpWinRec>(expWindow.get(), ExpWindow::KeyPlate, nullptr);
        plate = std::make_unique<PlateWindow>(record.get());
        windowsupport::pumpWaiting();
    }
    // Control in A1-A3, sample 1 in B1-B3, and the set made from that markup.
    MPTemplates& markUp() {
        select({"A1", "A2", "A3"});
        plate->assignSample(TemplateRec::ControlSample);
        select({"B1", "B2", "B3"});
        plate->assignSample(1);
        return plate->model().templateSet();
    }
    // A fresh directory in the build tree.
    static std::filesystem::path scratch(const std::string& name) {
        auto dir = std::filesystem::current_path() / "platedlg_scratch" / name;
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        return dir;
    }
    void select(std::initializer_list<const char*> wells) {
        plate->model().selection.clearAll();
        for (const char* w : wells)
            plate->model().selection.set(static_cast<uint32_t>(wellIndex(w)));
    }
    int sampleOf(const char* well) const {
        return plate->model().well(wellIndex(well))->sampleNumber;
    }
    // The plate's status line, read in the windows' thread (the test thread), which writes it: a
    // user thread asks through a sent message.
    std::string status() {
        std::string text;
        std::function<void()> read = [&] {
            auto* bar = dynamic_cast<StatusBar*>(plate->statusBarIfAny());
            text = bar ? bar->text().text() : "";
        };
        WinSendMsg(caller_, WM_USER, &read, nullptr);
        return text;
    }
    void command(USHORT id) {
        plate->onCommand(id, CMDSRC_MENU);
        windowsupport::pumpWaiting();
    }

    ScriptedPlateUi ui;
    ScriptedCoreUi coreUi;
    ScopedCoreUi scopedCore{coreUi};
    std::unique_ptr<ExpWindow> expWindow;
    std::unique_ptr<ExpWinRec> record;
    std::unique_ptr<PlateWindow> plate;

private:
    // Runs the function mp1 points to in the thread of the window.
    static MRESULT callProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        if (msg != WM_USER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
        (*static_cast<std::function<void()>*>(mp1))();
        return nullptr;
    }

    PlateUi* previousUi_ = nullptr;
    HWND caller_ = 0;
};

} // namespace platedlgtest
