// Every dialog template the program carries, loaded and shown as a user would see it: each
// visible item shows whole below the title bar and is reached by the pointer (layoutcheck.h).
// The templates come from the resource table, so those added later are checked with no change
// here; items of the program's own classes are stood in for by a plain window. Headless, and on
// a real display (an Xvfb in CI, CTest kv_resources_x11), where a picture of every dialog is
// written into the build tree (dialogs/ beside the test program).

#include <gtest/gtest.h>

#include <cairo.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "platform/driver.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/winmgr.h"
#include "platform/x11driver.h"
#include "resources/tests/layoutcheck.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

void pump() {
    QMSG q{};
    while (WinPeekMsg(0, &q, 0, 0, WM_TIMER - 1, PM_REMOVE) ||
           WinPeekMsg(0, &q, 0, WM_TIMER + 1, 0xFFFFFFFF, PM_REMOVE))
        WinDispatchMsg(0, &q);
}

// A stand-in for the program's own window classes, which this test does not register: it paints
// its rectangle and takes the pointer as a control does.
MRESULT standInProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_PAINT) {
        RECTL r{};
        HPS hps = WinBeginPaint(hwnd, 0, nullptr);
        WinQueryWindowRect(hwnd, &r);
        WinFillRect(hps, &r, CLR_DARKGRAY);
        WinEndPaint(hps);
        return nullptr;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

void registerStandIns(const ResDlgTemplate& t) {
    for (const ResDlgItem& item : t.items) {
        CLASSINFO ci{};
        if (!WinQueryClassInfo(0, item.className, &ci))
            WinRegisterClass(0, item.className, standInProc, 0, 8);
    }
}

// Loads a template and shows it on top, active and painted.
HWND showDialog(ULONG id) {
    registerControlClasses();
    if (const ResDlgTemplate* t = resFindDialog(NULLHANDLE, id)) registerStandIns(*t);
    HWND dlg = WinLoadDlg(HWND_DESKTOP, 0, nullptr, 0, id, nullptr);
    if (!dlg) return 0;
    WinShowWindow(dlg, TRUE);
    WinSetActiveWindow(HWND_DESKTOP, dlg);
    pump();
    WinUpdateWindow(dlg);
    return dlg;
}

std::string fileNameOf(const ResDlgTemplate& t) {
    std::string name = std::to_string(t.resourceId);
    std::string words;
    for (const char* p = t.title; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (std::isalnum(c))
            words += static_cast<char>(std::tolower(c));
        else if (!words.empty() && words.back() != '_')
            words += '_';
    }
    while (!words.empty() && words.back() == '_') words.pop_back();
    return words.empty() ? name : name + "_" + words;
}

class DialogLayout : public ::testing::Test {
protected:
    void SetUp() override {
        WinInitialize(0);
        WinCreateMsgQueue(WinQueryAnchorBlock(HWND_DESKTOP), 0);
    }
    void TearDown() override { pump(); }

    // Checks every template with the screen read by shownOf(dialog); asShown(dialog, template)
    // sees each dialog as the program first shows it, before the check fills its text controls.
    void checkAll(const std::function<layoutcheck::PixelAt(HWND)>& shownOf,
                  const std::function<void(HWND, const ResDlgTemplate&)>& asShown = {}) {
        const std::vector<ULONG> ids = resDialogIds(NULLHANDLE);
        ASSERT_FALSE(ids.empty());
        for (ULONG id : ids) {
            SCOPED_TRACE("dialog " + std::to_string(id));
            const ResDlgTemplate* t = resFindDialog(NULLHANDLE, id);
            ASSERT_NE(t, nullptr);
            HWND dlg = showDialog(id);
            ASSERT_NE(dlg, 0u);
            if (asShown) {
                pump();
                WinUpdateWindow(dlg);
                asShown(dlg, *t);
            }
            // Every line of text shows whole, underscores and descenders included.
            layoutcheck::fillTextControls(dlg);
            pump();
            WinUpdateWindow(dlg);
            const layoutcheck::PixelAt shown = shownOf(dlg);
            for (const std::string& fault : layoutcheck::checkDialog(dlg, *t, shown))
                ADD_FAILURE() << fault;
            for (const std::string& fault : layoutcheck::checkTextFits(dlg, *t, shown))
                ADD_FAILURE() << fault;
            WinDestroyWindow(dlg);
            pump();
        }
    }
};

TEST_F(DialogLayout, EveryTemplateShowsWholeAndItsControlsTakeThePointer) {
    if (!kvwin::headlessDriver()) kvwin::setDriver(std::make_unique<kvwin::HeadlessDriver>());
    kvwin::HeadlessDriver* headless = kvwin::headlessDriver();
    ASSERT_NE(headless, nullptr);
    kvwin::desktopResized(headless->desktopSize());
    checkAll([&](HWND dlg) -> layoutcheck::PixelAt {
        // The dialog's picture is taken once: the checks read many of its pixels.
        auto image = std::make_shared<std::vector<ULONG>>();
        LONG cx = 0, cy = 0;
        if (!kvwin::windowImage(dlg, *image, cx, cy)) cx = cy = 0;
        return [image, cx, cy](LONG x, LONG y) -> ULONG {
            if (x < 0 || y < 0 || x >= cx || y >= cy) return 0;
            return (*image)[static_cast<size_t>(cy - 1 - y) * static_cast<size_t>(cx) +
                            static_cast<size_t>(x)] &
                   0xFFFFFF;
        };
    });
}

// The same on a real display, read back from the server.
class DialogLayoutX11 : public DialogLayout {
protected:
    void SetUp() override {
        const char* d = std::getenv("DISPLAY");
        if (!d || !*d) GTEST_SKIP() << "no display";
        auto x = kvwin::X11Driver::open(d);
        if (!x) GTEST_SKIP() << "cannot open the display";
        x11 = x.get();
        kvwin::setDriver(std::move(x));
        kvwin::desktopResized(x11->desktopSize());
        display = XOpenDisplay(d);
        ASSERT_NE(display, nullptr);
        DialogLayout::SetUp();
    }
    void TearDown() override {
        DialogLayout::TearDown();
        if (!x11) return;
        kvwin::setDriver(std::make_unique<kvwin::HeadlessDriver>());
        kvwin::desktopResized(SIZEL{1024, 768});
        if (display) XCloseDisplay(display);
    }

    // What the server shows of the dialog, once it shows what the layer drew (at most 20 s).
    XImage* screenOf(HWND dlg) {
        SWP swp{};
        WinQueryWindowPos(dlg, &swp);
        RECTL part{0, 0, swp.cx, swp.cy};
        std::vector<ULONG> drawn;
        kvwin::windowImagePart(dlg, part, drawn);
        XImage* img = nullptr;
        for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             std::chrono::steady_clock::now() < end;) {
            pump();
            x11->sync();
            if (img) XDestroyImage(img);
            img = XGetImage(display, x11->xWindowOf(dlg), 0, 0, static_cast<unsigned>(swp.cx),
                            static_cast<unsigned>(swp.cy), AllPlanes, ZPixmap);
            if (img && matches(img, drawn, swp.cx, swp.cy)) return img;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the server never showed what the layer drew";
        return img;
    }
    static bool matches(XImage* img, const std::vector<ULONG>& drawn, LONG cx, LONG cy) {
        for (LONG row = 0; row < cy; ++row)
            for (LONG col = 0; col < cx; ++col)
                if ((XGetPixel(img, col, row) & 0xFFFFFF) !=
                    (drawn[static_cast<size_t>(row * cx + col)] & 0xFFFFFF))
                    return false;
        return true;
    }
    static void savePng(XImage* img, const std::string& path) {
        cairo_surface_t* s =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, img->width, img->height);
        cairo_surface_flush(s);
        unsigned char* data = cairo_image_surface_get_data(s);
        const int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x)
                reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                    static_cast<uint32_t>(XGetPixel(img, x, y) & 0xFFFFFF);
        cairo_surface_mark_dirty(s);
        EXPECT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
        cairo_surface_destroy(s);
    }

    kvwin::X11Driver* x11 = nullptr;
    Display* display = nullptr;
};

TEST_F(DialogLayoutX11, EveryTemplateShowsWholeAndItsControlsTakeThePointer) {
    // Beside the test program, in the build tree wherever the test is started from.
    const std::filesystem::path shots =
        std::filesystem::canonical("/proc/self/exe").parent_path() / "dialogs";
    std::filesystem::create_directories(shots);
    std::vector<XImage*> images;
    checkAll(
        [&](HWND dlg) -> layoutcheck::PixelAt {
            XImage* img = screenOf(dlg);
            images.push_back(img);
            if (!img) return [](LONG, LONG) { return 0ul; };
            const LONG cy = img->height;
            return [img, cy](LONG x, LONG y) {
                if (x < 0 || y < 0 || x >= img->width || y >= cy) return 0ul;
                return XGetPixel(img, static_cast<int>(x), static_cast<int>(cy - 1 - y)) &
                       0xFFFFFFul;
            };
        },
        // The picture shows the dialog as a user first sees it, without the check's filling.
        [&](HWND dlg, const ResDlgTemplate& t) {
            XImage* img = screenOf(dlg);
            if (!img) return;
            savePng(img, (shots / (fileNameOf(t) + ".png")).string());
            XDestroyImage(img);
        });
    for (XImage* img : images)
        if (img) XDestroyImage(img);
}

} // namespace
