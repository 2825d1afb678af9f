// The demonstration of the framework: an application object opens a frame window with a status
// line and the clock, starts a worker thread, and when the work is done runs a dialog with every
// control class over the owner's status line; a PNG of the screen is left in the test's build
// directory ("demonstration.png").

#include <cairo.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "core/dcolbase.h"
#include "core/xybas.h"
#include "platform/gpilayer.h"
#include "platform/headless.h"
#include "platform/pmdlg.h"
#include "platform/pmframewin.h"
#include "platform/pmlist.h"
#include "platform/resource.h"
#include "pmframe/charsetinputline.h"
#include "pmframe/dirlistbox.h"
#include "pmframe/driveboxes.h"
#include "pmframe/kvdialog.h"
#include "pmframe/pmapp.h"
#include "pmframe/pmcheckbox.h"
#include "pmframe/pmcontrol.h"
#include "pmframe/pmpanel.h"
#include "pmframe/pmspinbutton.h"
#include "pmframe/pmtextview.h"
#include "pmframe/pmwindow.h"
#include "pmframe/statusbar.h"
#include "pmframe/tests/data/kvdialogs_testres.h"
#include "pmframe/tests/resourcebitmaps.h"
#include "pmframe/tests/testsupport.h"
#include "pmframe/tests/usersupport.h"
#include "pmframe/tests/windowsupport.h"
#include "pmframe/valueset.h"
#include "pmframe/xybox.h"

namespace {

using testsupport::TempDir;
using testsupport::writeFile;
using usersupport::User;
using usersupport::waitUntil;

// Command id that workDone posts to the window and onCommand answers. Because it is posted rather
// than handled on the spot, the modal dialog starts from the message loop after workDone has
// returned.
constexpr USHORT kShowDialog = 0x7F01;

// Nothing installs the layer's bitmap loader yet: the demonstration reads the bitmap resources
// itself, through a file (the layer makes bitmaps from PNG files).
// A value set of eight colours.
class Colours : public ValueSet {
public:
    explicit Colours(int id) : ValueSet(id, 2, 4, VIA_RGB) {}
    // The index is taken as counting from 1: indices 1 through 8 pick table entries 0 through 7.
    // The added 8 keeps index 0 on entry 7 instead of a negative subscript.
    LONG itemRGB(int index) override {
        static const LONG rgb[] = {0xC00000, 0x00A000, 0x0000C0, 0xC0C000,
                                   0x00A0A0, 0xA000A0, 0x404040, 0xFF8000};
        return rgb[(index - 1 + 8) % 8];
    }
};

// The dialog with every control class, its controls members of it.
class EveryControlDialog : public KvDialog {
public:
    EveryControlDialog(HWND owner, const std::string& directory)
        : KvDialog(DLG_DEMO, owner, nullptr), datasets_("demo"),
          files_((directory + "/*.*").c_str(), false, true),
          directories_(ID_DEMO_DIRS, directory.c_str()), fileBox_(ID_DEMO_FILES, &files_, true) {
        // The controls are members destroyed with the dialog object itself, so the dialog must not
        // delete its children as well.
        setChildrenNotOwned(true);
        // These are the datasets that datasetBox_ lists, through datasets_.
        for (const char* name : {"/data/run1.asc", "/data/run2.asc", "/data/blank.td"}) {
            XYBas* dataset = XYBas::create();
            dataset->name = name;
            datasets_.insert(dataset);
        }
        for (const char* model : {"Linear Regression", "Exponential Decay", "Michaelis-Menten"})
            models_.add(model);
        // All twenty member controls are registered here, before the dialog window exists. Each
        // one is bound to its template item by its id when the dialog attaches.
        for (PmWinBase* child : std::initializer_list<PmWinBase*>{
                 &label_,  &name_,         &lettersLabel_, &letters_,  &wells_,
                 &rate_,   &keep_,         &scale_,        &spin_,     &notes_,
                 &button_, &bitmapButton_, &datasetBox_,   &modelBox_, &colours_,
                 &panel_,  &directories_,  &places_,       &fileBox_,  &details_})
            addChild(child);
        datasetBox_.setCurrentIndex(1);
    }

    // Runs after KvDialog::attach, which binds the children to their windows. The text view and
    // the file box therefore act on live controls.
    void attach() override {
        KvDialog::attach();
        for (const char* line : {"Every control class of the", "framework, bound to the items",
                                 "of one dialog template by", "their ids."})
            notes_.appendLine(line);
        fileBox_.select(0);
        fileBox_.showDetails(&details_);
    }
    // The bitmap button asks for its drawing through BN_PAINT, with a USERBUTTON in mp2. Only that
    // notification from that item is drawn here; every other one goes to KvDialog.
    MRESULT onControl(USHORT itemId, USHORT code, MPARAM mp2) override {
        if (itemId == ID_DEMO_BMPBUTTON && code == BN_PAINT)
            return bitmapButton_.drawItem(static_cast<USERBUTTON*>(PVOIDFROMMP(mp2)));
        return KvDialog::onControl(itemId, code, mp2);
    }

private:
    DataCollection datasets_;
    Stringcol models_;
    FileList files_;
    PmLabel label_{ID_DEMO_NAMELABEL, ID_DEMO_NAME};
    PmInputline name_{ID_DEMO_NAME,
                      "Run 14, 25 \xF8"
                      "C",
                      40};
    PmText lettersLabel_{ID_DEMO_LETTERSLABEL, "Only a-f:"};
    // The initial text "cafe" uses only letters of the allowed set "abcdef".
    CharsetInputline letters_{ID_DEMO_LETTERS, "cafe", 20, "abcdef"};
    LongInputline wells_{ID_DEMO_WELLS, 96, 1, 384};
    FloatInputline rate_{ID_DEMO_RATE, 0.125f};
    PmCheckBox keep_{ID_DEMO_KEEP, 1};
    PmRadioButtons scale_{ID_DEMO_LINEAR, ID_DEMO_LOG, 1};
    PmLongSpinButton spin_{ID_DEMO_SPIN, 12, 1, 99};
    PmTextView notes_{ID_DEMO_NOTES, 1024};
    PmButton button_{ID_DEMO_BUTTON};
    BmpButton bitmapButton_{ID_DEMO_BMPBUTTON, 0}; // the bitmap of its own id
    XYBox datasetBox_{ID_DEMO_DATASETS, &datasets_, true};
    PmComboBox modelBox_{ID_DEMO_MODELS, &models_, 1};
    Colours colours_{ID_DEMO_COLOURS};
    PmPanel panel_{ID_DEMO_PANEL, 240, 40, 26, 32};
    PmDirListBox directories_;
    PmDriveBox places_{ID_DEMO_PLACES};
    PmFileBox fileBox_;
    PmText details_{ID_DEMO_DETAILS};
};

// The work of the demonstration: a sum in a thread of its own.
class SumWork : public Thread {
public:
    SumWork() : Thread("DemoSum", 0, 0, nullptr, nullptr) {}
    // Atomic because run writes it on the worker thread while onFinished reads it.
    std::atomic<long long> sum{0};
    std::atomic<TID> workThread{0};
    // Adds 1 through 1000000, which gives 1000000 * 1000001 / 2 = 500000500000. That exceeds 32
    // bits, hence the long long local. The shared atomic is written once, at the end.
    int32_t run() override {
        workThread = currentThreadId();
        long long total = 0;
        for (int i = 1; i <= 1000000; ++i) total += i;
        sum = total;
        return 0;
    }
    // Defined after DemoWindow, since it calls a member of that class.
    int32_t onFinished() override;
};

class DemoWindow : public PmWindow {
public:
    DemoWindow(std::string directory)
        : PmWindow("KvDemoWindow", "Kalvor Demonstration"), directory_(std::move(directory)) {
        // With WF_PLACE the window gets UM_PLACE after creation, and onPlace sizes and centres the
        // frame.
        setFlag(WF_PLACE, true);
    }
    // Painted by onPaint one row each, top to bottom. workDone replaces the whole list.
    std::vector<std::string> lines{"Waiting for the worker thread..."};
    // Zero until workDone records the thread it ran on; the test only checks it became nonzero.
    TID completionThread = 0;
    int dialogResult = 0;

    // The status line's text as shown last, readable from the user's thread.
    std::string shownText() {
        // The copy is made while the lock is held, so a reader on another thread never sees shown_
        // half written.
        std::lock_guard<std::mutex> guard(shownMutex_);
        return shown_;
    }
    // A null text is recorded as "". The inner block releases the lock before the base call, so
    // the lock guards only the copy, and the status line still gets the original arguments.
    bool showStatusHelp(int helpId, const char* text) override {
        {
            std::lock_guard<std::mutex> guard(shownMutex_);
            shown_ = text ? text : "";
        }
        return PmWindow::showStatusHelp(helpId, text);
    }

    // Paints the whole window rectangle, not only the update area. Rows are 18 high, start 10
    // below the top and step down by 20. With a top of 400, the first row spans y 372 to 390 and
    // the second 352 to 370, with 12 units of margin on each side.
    MRESULT onPaint() override {
        RECTL area{};
        HPS hps = WinBeginPaint(window_, 0, &area);
        RECTL all{};
        WinQueryWindowRect(window_, &all);
        WinFillRect(hps, &all, CLR_WHITE);
        LONG top = all.yTop - 10;
        for (const std::string& line : lines) {
            RECTL row{12, top - 18, all.xRight - 12, top};
            WinDrawText(hps, -1, line.c_str(), &row, CLR_BLACK, CLR_WHITE, DT_LEFT | DT_TOP);
            top -= 20;
        }
        WinEndPaint(hps);
        return nullptr;
    }
    // Runs the dialog owned by this window and keeps its result. It then posts WM_CLOSE to the
    // frame, which ends the application's run.
    MRESULT onCommand(USHORT id, USHORT source) override {
        if (id != kShowDialog) return PmWindow::onCommand(id, source);
        EveryControlDialog dialog(window_, directory_);
        dialogResult = dialog.runModal();
        WinPostMsg(frame_, WM_CLOSE, nullptr, nullptr);
        return nullptr;
    }
    // Called from SumWork::onFinished with the final sum. It replaces the painted lines,
    // invalidates the window so they are repainted, sets the status line, and posts the command
    // that opens the dialog.
    void workDone(long long sum) {
        completionThread = currentThreadId();
        lines = {"The worker thread \"DemoSum\" has finished: 1 + 2 + ... + 1000000 = " +
                     std::to_string(sum) + ".",
                 "Its completion ran in the window's own thread; the dialog below shows every",
                 "control class, and the status line shows the help of the control under the",
                 "pointer."};
        WinInvalidateRect(window_, nullptr, FALSE);
        showStatusHelp(0, "Worker finished.");
        WinPostMsg(window_, WM_COMMAND, MPFROMSHORT(kShowDialog), nullptr);
    }

private:
    std::string directory_;
    std::mutex shownMutex_;
    std::string shown_;
};

int32_t SumWork::onFinished() {
    // The main window is found through PmApp and taken as a DemoWindow; nothing is done when there
    // is none.
    auto* window = static_cast<DemoWindow*>(PmApp::mainWindow());
    if (window) window->workDone(sum);
    return 0;
}

// Whether neither the window nor any window below it has anything left to paint.
bool nothingToPaint(HWND window) {
    // The desktop's own update region is not consulted, only the windows below it.
    if (window != HWND_DESKTOP && WinQueryUpdateRect(window, nullptr)) return false;
    // Walks the children from QW_TOP through QW_NEXT. Hidden windows and everything under them are
    // skipped.
    for (HWND child = WinQueryWindow(window, QW_TOP); child; child = WinQueryWindow(child, QW_NEXT))
        if (WinIsWindowVisible(child) && !nothingToPaint(child)) return false;
    return true;
}

// 0xRRGGBB of a pixel of a PNG of the screen (screen coordinates, lower-left origin); -1 when the
// image cannot be read or the point lies outside it.
long pixelOf(const std::string& png, LONG x, LONG y) {
    // When reading fails, cairo still returns a surface, one with an error status, so the destroy
    // at the end applies in both cases.
    cairo_surface_t* image = cairo_image_surface_create_from_png(png.c_str());
    long answer = -1;
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
        const int width = cairo_image_surface_get_width(image);
        const int height = cairo_image_surface_get_height(image);
        // PNG rows run top down while the screen's origin is lower left. With a height of 768, y 0
        // becomes row 767 and y 767 becomes row 0.
        const int row = height - 1 - static_cast<int>(y);
        if (x >= 0 && x < width && row >= 0 && row < height) {
            // Flushed before its memory is read directly, as cairo requires.
            cairo_surface_flush(image);
            const auto* data = cairo_image_surface_get_data(image);
            const auto* pixel = reinterpret_cast<const uint32_t*>(
                data + row * cairo_image_surface_get_stride(image));
            // cairo keeps each pixel as a native 32-bit word with red in bits 16 to 23. Masking
            // off the top byte leaves 0xRRGGBB.
            answer = static_cast<long>(pixel[x] & 0xFFFFFF);
        }
    }
    cairo_surface_destroy(image);
    return answer;
}

class DemoApp : public PmApp {
public:
    DemoApp(int argc, char** argv, std::string directory)
        : PmApp(argc, argv), directory_(std::move(directory)) {}
    SumWork* work = nullptr;
    DemoWindow* window = nullptr;

    // The new window is kept in `window` for the test. When create fails it is returned without a
    // status line, clock or worker. Otherwise the worker is started through the window, which
    // keeps its threads.
    PmWinBase* createMainWindow() override {
        window = new DemoWindow(directory_);
        if (!window->create(FCF_TITLEBAR | FCF_SYSMENU | FCF_SIZEBORDER | FCF_MINMAX | FCF_TASKLIST,
                            WS_VISIBLE, 0))
            return window;
        window->statusBar();
        window->clock();
        work = new SumWork;
        window->startThread(work);
        return window;
    }

private:
    std::string directory_;
};

TEST(DemonstrationTest, AnApplicationWithAWindowAWorkerAndADialogOfEveryControl) {
    // A fixed desktop size makes the placement and the saved image the same on every run.
    kvwin::headlessDriver()->setDesktopSize(SIZEL{1024, 768});
    ResourceBitmaps bitmaps;
    TempDir dir("demo");
    // The same content goes into every file. The "*.*" pattern of the file box matches all four
    // names, and the subdirectory below gives the directory box an entry.
    for (const char* name : {"RUN1.ASC", "RUN2.ASC", "PLATE.TD", "notes.txt"})
        writeFile(dir.file(name), "0 1\n1 2\n2 4\n");
    std::filesystem::create_directory(dir.path / "older runs");
    std::string program = dir.file("kalvor");
    char* argv[] = {program.data(), nullptr};
    DemoApp app(1, argv, dir.path.string());

    // The old image is removed first, so a file left by an earlier run cannot stand in for this
    // one.
    const std::string png = std::string(KALVOR_TEST_OUTPUT_DIR) + "/demonstration.png";
    std::filesystem::remove(png);
    std::string statusText;
    // The two start at different values, so the final comparison fails if the user callback never
    // reached them.
    long pngPixel = -1;
    long listPixel = -2;
    int32_t ran = 0;
    {
        // The callback gets the handle of the dialog made from DLG_DEMO.
        User user(DLG_DEMO, [&](HWND dialog) {
            // The pointer over the dataset list: its help in the window's status line.
            SWP swp{};
            // The list's centre is found in dialog coordinates and then mapped to the desktop,
            // since pointer input uses screen coordinates. A list at 10,20 of size 100 by 60 gives
            // 60,50 before mapping.
            WinQueryWindowPos(WinWindowFromID(dialog, ID_DEMO_DATASETS), &swp);
            POINTL p{swp.x + swp.cx / 2, swp.y + swp.cy / 2};
            WinMapWindowPoints(dialog, HWND_DESKTOP, &p, 1);
            usersupport::input().mouseMove(p.x, p.y);
            waitUntil([&] { return app.window->shownText() == "Datasets of the demonstration."; });
            statusText = app.window->shownText();
            // The windows have painted what they show before the screen is taken.
            EXPECT_TRUE(waitUntil([&] { return nothingToPaint(HWND_DESKTOP); }));
            EXPECT_TRUE(kvwin::headlessDriver()->savePng(HWND_DESKTOP, png));
            // The image is the screen: the middle of the dataset list as the list shows it.
            pngPixel = pixelOf(png, p.x, p.y);
            listPixel = kvwin::headlessDriver()->pixel(WinWindowFromID(dialog, ID_DEMO_DATASETS),
                                                       swp.cx / 2, swp.cy / 2);
            // Ending the dialog with OK makes onCommand post WM_CLOSE to the frame, which ends
            // app.run.
            WinPostMsg(dialog, WM_COMMAND, MPFROMSHORT(DID_OK), nullptr);
        });
        // The User object exists only across the run.
        ran = app.run();
    }
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(app.window->dialogResult, DID_OK);
    EXPECT_EQ(statusText, "Datasets of the demonstration.");
    // The dialog going cleared the line.
    EXPECT_STREQ(static_cast<StatusBar*>(app.window->statusBar())->text().text(), "");
    EXPECT_NE(app.window->completionThread, 0u);
    // The worker has finished and is no longer among the window's threads.
    EXPECT_EQ(app.window->threads().count(), 0);
    EXPECT_EQ(pngPixel, listPixel);
}

} // namespace
