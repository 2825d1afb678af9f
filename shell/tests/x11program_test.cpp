// The program on a real X display (run under a virtual server by the kv_shell_x11 test): the main
// window appears, a screenshot taken from the display shows it, and closing it through the window
// manager's protocol ends the program, which then keeps its settings.
//
// The program runs in a process of its own and is seen through the X server only: each step waits
// for what the server shows (a window mapped, the keyboard on it, a list drawn) before it acts,
// since a program slowed by a busy machine or the thread sanitizer takes seconds for each.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/tests/coretestsupport.h"
#include "pmframe/tests/usersupport.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cairo.h>

#include "platform/tests/x11keys.h"

#ifdef KALVOR_PROGRAM

namespace {

// How often the server is asked: each question is a round trip that takes the program's time.
constexpr std::chrono::milliseconds kAskEvery{50};
constexpr std::chrono::milliseconds kPatience{20000};

bool waitFor(const std::function<bool()>& done) {
    return usersupport::waitUntil(done, kPatience, kAskEvery);
}

Window findNamed(Display* dpy, Window root, const char* name) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, root, &rootReturn, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
        char* text = nullptr;
        if (XFetchName(dpy, children[i], &text) && text) {
            if (std::strcmp(text, name) == 0) found = children[i];
            XFree(text);
        }
        if (!found) found = findNamed(dpy, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

// The shown window of that name once there is one (0 when none comes).
Window waitNamed(Display* dpy, const char* name) {
    Window shown = 0;
    waitFor([&] {
        const Window w = findNamed(dpy, DefaultRootWindow(dpy), name);
        XWindowAttributes a{};
        if (w && XGetWindowAttributes(dpy, w, &a) && a.map_state == IsViewable) shown = w;
        return shown != 0;
    });
    return shown;
}

// The screen as a PNG (through a Cairo image surface).
bool saveScreen(Display* dpy, const std::string& path) {
    const int screen = DefaultScreen(dpy);
    const int width = DisplayWidth(dpy, screen);
    const int height = DisplayHeight(dpy, screen);
    XImage* image = XGetImage(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    if (!image) return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(data + y * stride)[x] =
                static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF);
    cairo_surface_mark_dirty(surface);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    XDestroyImage(image);
    return ok;
}

// The window's top-left corner on the screen.
void cornerOf(Display* dpy, Window w, int& x, int& y) {
    Window ignored = 0;
    XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &ignored);
}

// What the screen shows at a point, as 0xRRGGBB (0 where it cannot be read).
unsigned long pixelAt(Display* dpy, int x, int y) {
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return 0;
    const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
}

// Whether a rectangle of the screen shows dark text on a light ground: a window not drawn yet
// shows all white, or all black.
bool textIn(Display* dpy, int x, int y, unsigned cx, unsigned cy) {
    XImage* image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, cx, cy, AllPlanes, ZPixmap);
    if (!image) return false;
    bool dark = false, light = false;
    for (unsigned row = 0; row < cy; ++row)
        for (unsigned col = 0; col < cx; ++col) {
            const unsigned long pixel =
                XGetPixel(image, static_cast<int>(col), static_cast<int>(row));
            dark = dark || (pixel & 0xC0C0C0) == 0;
            light = light || (pixel & 0xC0C0C0) == 0xC0C0C0;
        }
    XDestroyImage(image);
    return dark && light;
}

// Whether the dialog stands in the middle of the window, where the program places its dialogs.
bool centredOver(Display* dpy, Window dialog, Window over) {
    int dx = 0, dy = 0, ox = 0, oy = 0;
    cornerOf(dpy, dialog, dx, dy);
    cornerOf(dpy, over, ox, oy);
    XWindowAttributes d{}, o{};
    XGetWindowAttributes(dpy, dialog, &d);
    XGetWindowAttributes(dpy, over, &o);
    return std::abs(dx + d.width / 2 - (ox + o.width / 2)) <= 1 &&
           std::abs(dy + d.height / 2 - (oy + o.height / 2)) <= 1;
}

// Whether the server's keyboard focus is on the window.
bool hasFocus(Display* dpy, Window w) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(dpy, &focus, &revert);
    return focus == w;
}

TEST(ProgramX11, TheMainWindowAppearsOnTheDisplayAndClosesCleanly) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) GTEST_SKIP() << "no X display";
    ScratchDir dir{"x11program"};
    // A copy of its own, so that its settings are kept in the scratch directory.
    const std::string program = dir.file("kalvor");
    std::filesystem::copy_file(KALVOR_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("KALVOR_HEADLESS");
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const Window main = waitNamed(dpy, "Kalvor");
    ASSERT_NE(main, 0u) << "no window named Kalvor";

    // The first start: the screen divided by 1.2, centred (1280 x 1024 gives 1066 x 853), and
    // the empty window list blue in the middle of the window, once the program has placed and
    // drawn it.
    XWindowAttributes attributes{};
    unsigned long middle = 0;
    waitFor([&] {
        XGetWindowAttributes(dpy, main, &attributes);
        int x = 0, y = 0;
        cornerOf(dpy, main, x, y);
        middle = pixelAt(dpy, x + attributes.width / 2, y + attributes.height / 2);
        return attributes.width > 1 && (middle & 0xFF) == 0xFF && ((middle >> 16) & 0xFF) < 0x40;
    });
    EXPECT_TRUE(saveScreen(dpy, std::string(KALVOR_TEST_OUTPUT_DIR) + "/kalvor_x11_screen.png"));
    EXPECT_NEAR(attributes.width, 1066, 2);
    EXPECT_NEAR(attributes.height, 853, 2);
    EXPECT_EQ(middle & 0xFF, 0xFFu) << std::hex << middle;
    EXPECT_LT((middle >> 16) & 0xFF, 0x40u) << std::hex << middle;

    // The window manager's close ends the program as Quit does.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = main;
    event.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, main, False, NoEventMask, &event);
    XFlush(dpy);
    int status = -1;
    if (!waitFor([&] { return waitpid(child, &status, WNOHANG) != 0; })) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the program did not end when its window was closed";
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(std::filesystem::exists(dir.file("kalvor.ini")));
    }
    XCloseDisplay(dpy);
}

// The topmost viewable child of the root at a point of the screen (a manager's frame, or a
// window of the program).
Window topmostAt(Display* dpy, int x, int y) {
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window top = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &rootReturn, &parent, &children, &count)) return 0;
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes a{};
        if (XGetWindowAttributes(dpy, children[i], &a) && a.map_state == IsViewable && x >= a.x &&
            x < a.x + a.width && y >= a.y && y < a.y + a.height)
            top = children[i];
    }
    if (children) XFree(children);
    return top;
}

// The child of the root that holds w: a manager's frame around it, or w itself.
Window rootChildOf(Display* dpy, Window w) {
    for (int guard = 0; w && guard < 16; ++guard) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(dpy, w, &rootReturn, &parent, &children, &count)) return 0;
        if (children) XFree(children);
        if (parent == rootReturn) return w;
        w = parent;
    }
    return 0;
}

void clickAt(Display* dpy, int x, int y) {
    XTestFakeMotionEvent(dpy, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(dpy, 1, False, CurrentTime);
    XSync(dpy, False);
}

using wmtest::typeOnServer;

// File > Define with a delimited file: the "Ascii-file Load Options" dialog over the main window
// stays on top when the user clicks the main window and its File menu, the menu stays shut, and
// the dialog still answers Esc.
TEST(ProgramX11, TheAsciiOptionsDialogStaysInFrontOfTheClickedMainWindow) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) GTEST_SKIP() << "no X display";
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTEST";
    // Windows of the program go while the test looks at them: a failed request is no fault.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    ScratchDir dir{"x11define"};
    const std::string program = dir.file("kalvor");
    std::filesystem::copy_file(KALVOR_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    std::ofstream(dir.file("run17.asc")) << "Run 17 kinetics\nOperator: lab\nInstrument: none\n"
                                            "Time,A,B\n0,0.5,100\n1,2.5,99\n2,4.5,98\n";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsetenv("KALVOR_HEADLESS");
        if (chdir(dir.path().c_str()) != 0) _exit(126);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    auto finish = [&] {
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        XCloseDisplay(dpy);
    };
    const Window main = waitNamed(dpy, "Kalvor");
    // Keys reach the window that has the server's focus: the program gives it to its main window.
    if (!main || !waitFor([&] { return hasFocus(dpy, main); })) {
        finish();
        FAIL() << (main ? "the main window never took the keyboard" : "no window named Kalvor");
    }
    int mx = 0, my = 0;
    typeOnServer(dpy, XK_f, XK_Alt_L);
    if (!waitFor([&] {
            cornerOf(dpy, main, mx, my);
            return topmostAt(dpy, mx + 40, my + 60) != rootChildOf(dpy, main);
        })) {
        finish();
        FAIL() << "Alt+F opened no File menu";
    }
    typeOnServer(dpy, XK_d);
    const Window files = waitNamed(dpy, "Kalvor Datafile Selection");
    if (!files) {
        finish();
        FAIL() << "File > Define showed no file selection";
    }
    // The dialog shows, then moves to the middle of the main window and draws there: its first
    // file is clicked once the list shows it there, and OK once its text has turned from grey to
    // black (the program has taken the selection).
    int fx = 0, fy = 0;
    if (!waitFor([&] {
            cornerOf(dpy, files, fx, fy);
            return centredOver(dpy, files, main) && textIn(dpy, fx + 16, fy + 52, 100, 14);
        })) {
        finish();
        FAIL() << "the file selection never listed its file over the main window";
    }
    clickAt(dpy, fx + 55, fy + 59);
    if (!waitFor([&] { return textIn(dpy, fx + 28, fy + 275, 40, 12); })) {
        finish();
        FAIL() << "the click on the file did not turn OK on";
    }
    clickAt(dpy, fx + 48, fy + 280); // OK
    const Window options = waitNamed(dpy, "Ascii-file Load Options");
    if (!options ||
        !waitFor([&] { return centredOver(dpy, options, main) && hasFocus(dpy, options); })) {
        finish();
        FAIL() << (options ? "the Ascii-file Load Options dialog never stood over the main "
                             "window with the keyboard"
                           : "no Ascii-file Load Options dialog");
    }
    cornerOf(dpy, main, mx, my);
    XWindowAttributes ma{};
    XGetWindowAttributes(dpy, main, &ma);
    // The main window's client clear of the dialog, then its File menu.
    for (const auto& [x, y] :
         {std::pair{mx + 30, my + ma.height - 60}, std::pair{mx + 20, my + 34}}) {
        clickAt(dpy, x, y);
        // What a click does shows at once; this is how long nothing else may show: the dialog
        // on top where it is, and no pull-down opened over the main window.
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        int ox = 0, oy = 0;
        cornerOf(dpy, options, ox, oy);
        EXPECT_EQ(topmostAt(dpy, ox + 40, oy + 12), rootChildOf(dpy, options))
            << "after a click at " << x << "," << y;
        EXPECT_EQ(topmostAt(dpy, mx + 40, my + 60), rootChildOf(dpy, main))
            << "the main window's File menu opened";
    }
    typeOnServer(dpy, XK_Escape);
    EXPECT_TRUE(waitFor([&] {
        XWindowAttributes a{};
        return !XGetWindowAttributes(dpy, options, &a) || a.map_state != IsViewable;
    })) << "Esc did not end the dialog";
    finish();
}

TEST(ProgramX11, WithoutADisplayItSaysSoAndNamesTheHeadlessSwitch) {
    ScratchDir dir{"nodisplay"};
    const std::string out = dir.file("err.txt");
    const std::string command =
        std::string("env -u DISPLAY -u KALVOR_HEADLESS '") + KALVOR_PROGRAM + "' 2>'" + out + "'";
    const int status = std::system(command.c_str());
    EXPECT_NE(status, 0);
    const std::string text = readWholeFile(out);
    EXPECT_NE(text.find("DISPLAY is not set"), std::string::npos) << text;
    EXPECT_NE(text.find("KALVOR_HEADLESS=1"), std::string::npos) << text;
}

} // namespace

#endif
