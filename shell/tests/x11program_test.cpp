// The program on a real X display (run under a virtual server by the kv_shell_x11 test): the main
// window appears, a screenshot taken from the display shows it, and closing it through the window
// manager's protocol ends the program, which then keeps its settings.

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cairo.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "core/tests/coretestsupport.h"

#ifdef KALVOR_PROGRAM

namespace {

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

// The screen as a PNG (through a Cairo image surface); answers the pixels for checks.
bool saveScreen(Display* dpy, const std::string& path, XImage*& image) {
    const int screen = DefaultScreen(dpy);
    const int width = DisplayWidth(dpy, screen);
    const int height = DisplayHeight(dpy, screen);
    image = XGetImage(dpy, RootWindow(dpy, screen), 0, 0, static_cast<unsigned>(width),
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
    return ok;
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
    Window main = 0;
    for (int i = 0; i < 200 && !main; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        main = findNamed(dpy, DefaultRootWindow(dpy), "Kalvor");
    }
    ASSERT_NE(main, 0u) << "no window named Kalvor";
    // Time to draw the menu, the list and the status line.
    std::this_thread::sleep_for(std::chrono::milliseconds(800));

    XWindowAttributes attributes{};
    XGetWindowAttributes(dpy, main, &attributes);
    int x = 0, y = 0;
    Window ignored = 0;
    XTranslateCoordinates(dpy, main, DefaultRootWindow(dpy), 0, 0, &x, &y, &ignored);
    // The first start: the screen divided by 1.2, centred (1280 x 1024 gives 1066 x 853).
    EXPECT_NEAR(attributes.width, 1066, 2);
    EXPECT_NEAR(attributes.height, 853, 2);

    XImage* image = nullptr;
    ASSERT_TRUE(
        saveScreen(dpy, std::string(KALVOR_TEST_OUTPUT_DIR) + "/kalvor_x11_screen.png", image));
    // The empty window list is blue in the middle of the window.
    const unsigned long middle =
        XGetPixel(image, x + attributes.width / 2, y + attributes.height / 2) & 0xFFFFFF;
    EXPECT_EQ(middle & 0xFF, 0xFFu) << std::hex << middle;
    EXPECT_LT((middle >> 16) & 0xFF, 0x40u) << std::hex << middle;
    XDestroyImage(image);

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
    pid_t done = 0;
    for (int i = 0; i < 100 && done == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        done = waitpid(child, &status, WNOHANG);
    }
    if (done == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << "the program did not end when its window was closed";
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(std::filesystem::exists(dir.file("kalvor.ini")));
    }
    XCloseDisplay(dpy);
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
