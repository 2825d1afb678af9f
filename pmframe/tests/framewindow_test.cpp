// Standard frame windows: creation with frame controls and a bound client, placement, the title,
// WM_CLOSE ending the loop, and a frame window as the application's main window.

#include <string>

#include "platform/pmframewin.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmwindow.h"
#include "pmframe/tests/windowsupport.h"

namespace {

using windowsupport::WindowTest;

std::string textOf(HWND hwnd) {
    char buffer[128] = {};
    WinQueryWindowText(hwnd, sizeof buffer, buffer);
    return buffer;
}

class MainWindow : public PmWindow {
public:
    int creates = 0;
    MainWindow() : PmWindow("KvFrameClient", "Kalvor") {}
    MRESULT onCreate() override {
        ++creates;
        return PmWindow::onCreate();
    }
};

using FrameWindowTest = WindowTest;

TEST_F(FrameWindowTest, CreationMakesTheFrameAndBindsTheClient) {
    MainWindow w;
    ASSERT_TRUE(w.create(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER, WS_VISIBLE, 0));
    EXPECT_EQ(w.creates, 1);
    EXPECT_NE(w.frame(), 0u);
    EXPECT_EQ(WinQueryWindow(w.window(), QW_PARENT), w.frame());
    EXPECT_EQ(WinWindowFromID(w.frame(), FID_CLIENT), w.window());
    EXPECT_EQ(WinQueryWindowPtr(w.window(), QWP_USER), static_cast<PmMinWindow*>(&w));
    EXPECT_EQ(creatingObject(), nullptr);
    EXPECT_EQ(textOf(w.frame()), "Kalvor");
    w.setTitle("Kalvor - run1.expm");
    EXPECT_EQ(textOf(w.frame()), "Kalvor - run1.expm");

    // A second window of the same class: the registration fails quietly, the window is made.
    MainWindow second;
    EXPECT_TRUE(second.create(FCF_TITLEBAR, 0, 0));
    EXPECT_NE(second.window(), w.window());
}

TEST_F(FrameWindowTest, PlacedAtOnceWhenAsked) {
    MainWindow w;
    w.setFlag(WF_PLACE, true);
    ASSERT_TRUE(w.create(FCF_TITLEBAR, 0, 0));
    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    SWP swp{};
    WinQueryWindowPos(w.frame(), &swp);
    EXPECT_EQ(swp.cx, static_cast<LONG>(desk.xRight / 1.2));
    EXPECT_EQ(swp.cy, static_cast<LONG>(desk.yTop / 1.2));
    EXPECT_TRUE(WinIsWindowVisible(w.frame()));
}

TEST_F(FrameWindowTest, AFailedCreationIsMarked) {
    MainWindow w;
    w.setParent(0xDEAD00); // no such window
    EXPECT_FALSE(w.create(FCF_TITLEBAR, 0, 0));
    EXPECT_TRUE(w.hasFlag(WF_CREATEFAILED));
    EXPECT_EQ(creatingObject(), nullptr);
}

// An application whose main window is a frame window; closing it ends the loop.
class FrameApp : public PmApp {
public:
    using PmApp::PmApp;
    PmWinBase* createMainWindow() override {
        auto* w = new MainWindow;
        if (!w->create(FCF_TITLEBAR | FCF_SYSMENU, WS_VISIBLE, 0)) {
            delete w;
            return nullptr;
        }
        WinPostMsg(w->window(), WM_CLOSE, nullptr, nullptr);
        return w;
    }
};

TEST_F(FrameWindowTest, ClosingTheMainWindowEndsTheLoop) {
    char program[] = "prog";
    char* argv[] = {program, nullptr};
    FrameApp app(1, argv);
    EXPECT_EQ(app.run(), 1);
    const HWND frame = static_cast<PmWindow*>(PmApp::mainWindow())->frame();
    EXPECT_TRUE(WinIsWindow(hab_, frame)); // the window goes with the application
}

} // namespace
