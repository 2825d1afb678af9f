#pragma once

#include <cstdint>

#include "graphics/font.h"
#include "plate/platemodel.h"
#include "platform/pmdos.h"
#include "pmframe/pmwindow.h"

class Experiment;
class ExpWinRec;
class PlateZoomWindow;
class WellWindow;

// The plate window: the datasets of one experiment as a microtitre plate of 96 well windows
// (8 rows A to H from the top, 12 columns from the left) over a dark blue client, with the plate
// menu (37122), a one-field status line, and the wells' pop-up menu (37124). A modeless tool of
// an experiment window that runs on a thread of its own (ExpWinThread) with its own queue; it
// talks to its experiment window through its tool record and posted messages only.
//
// The markup, statistics, selection and template set live in a PlateModel the window owns; the
// wells show it. The experiment's datasets are read only under the experiment window's mutex
// (withData), which also binds the wells again when the experiment or its datasets were replaced
// since the last look, so that no well ever reads a dataset that is gone.
class PlateWindow : public PmWindow {
public:
    // The maker the experiment window's plate thread runs.
    static PmWinBase* makeTool(ExpWinRec* record);
    // The plate window of the calling thread (each plate thread has one), or null.
    static PlateWindow* ofThisThread();

    // Builds the frame, the 96 wells bound to the experiment's datasets and loads the default
    // template set (its markup shown, the well contents 39 whatever the file says).
    explicit PlateWindow(ExpWinRec* record);
    // The zoom window, the wells and the template set go with it.
    ~PlateWindow() override;

    MRESULT windowProc(ULONG msg, MPARAM mp1, MPARAM mp2) override;
    // Dark blue behind the wells.
    MRESULT onPaint() override;
    // Cells of width / 12 by height / 8; every well moved to its cell.
    MRESULT onSize(SHORT oldWidth, SHORT oldHeight, SHORT newWidth, SHORT newHeight) override;
    // Esc clears the selection; in template view Alt+1..9 assign samples 1 to 9, Alt+0 10,
    // Alt+c the Control, Alt+- and Alt+= the "Assign Sample #" command.
    MRESULT onChar(UCHAR repeatCount, USHORT keyFlags, USHORT character,
                   USHORT virtualKey) override;
    // The commands of the plate menu and of the wells' pop-up menu (platecommands.cpp).
    MRESULT onCommand(USHORT commandId, USHORT source) override;
    // The whole desktop, on top, with the focus; while the window is built (the constructor shows
    // it at its end) only its size and place.
    void onPlace() override;
    // A modified template set asks "Microtitre plate template <name> has not been saved.  Save
    // now?" (Cancel: false). Then WM_CLOSE: true; UM_THREAD_DONE: the thread's loop is ended
    // (PmThread::endLoop, so that the asker knows it ends) and false; any other reason: "Unknown
    // close-request." and false. Asked from another thread (the experiment window's), the question
    // is sent to the plate's own thread.
    bool canClose(int reason) override;
    void onInitMenu(USHORT menuId, HWND menu) override;
    // A help id without text (a highlighted menu item) shows its string resource.
    bool showStatusHelp(int helpId, const char* text) override;

    // The states of the plate menu's items (menu 0: the frame's menu bar).
    void updateMenu(HWND menu);

    ExpWinRec* record() const { return record_; }
    // The experiment of the record's owner (null without owner). Its datasets only under withData.
    Experiment* experiment() const;
    PlateModel& model() { return model_; }
    const PlateModel& model() const { return model_; }

    // Runs fn under the experiment window's data mutex, the wells bound to the current datasets.
    template <class Fn>
    auto withData(Fn fn) {
        DataHold hold(*this);
        return fn();
    }

    // Markup and selection (each repaints what changed).
    void clearSelection();
    bool assignSample(uint8_t sampleNumber);
    void clearMarkup();
    // Asks about a modified set ("Templates have not been saved.  Save now?"; Cancel stops), then
    // drops the set, the selection and all markup.
    void clearTemplates();
    void selectAll();
    // Every selected well marked deleted (on) or not; the selection stays.
    void setDeleted(bool on);
    void undeleteAll();
    void computeRange(bool resetRegression);
    // Binds the wells again under the data lock (their statistics from the regression window)
    // and repaints them.
    void rebindWells();
    void setView(bool templateView);
    void updateTitle();
    // Zoom: the selected wells' datasets (and best lines) in the zoom window; with nothing to
    // show a beep and "No wells selected for zoom.".
    void zoom();
    // Clone: copies of the selected wells' datasets, in index order, to a new experiment that the
    // main window opens after its definition dialog; false when nothing was copied.
    bool cloneSelection();

    // The well window of item id 1 to 96, or null.
    WellWindow* wellAt(int id) const;
    void repaintWell(int index);
    void repaintWells();
    PlateZoomWindow* zoomWindow() const { return zoomWindow_; }
    HWND popupMenu();
    // The well the keyboard's pop-up menu is for: the first selected well, or without a
    // selection the well under the pointer, or else A1.
    int keyboardWell() const;
    HWND mainClient() const;
    // A text in the status line.
    void status(const char* text);

    // Cell size of a well, the font of the well texts, pointer state of the sweeps.
    int cellWidth() const { return cellWidth_; }
    int cellHeight() const { return cellHeight_; }
    FontList& fonts() { return fonts_; }
    int font() const { return font_; }
    // The well texts' font becomes face at size (added to the font list when new), in the model
    // too, so that a saved template file carries it.
    void setFont(const char* face, int size);
    // While the window is being built the wells do not paint.
    bool building() const { return building_; }
    uint8_t statusWell = 255;
    uint32_t mouseFlags = 0; // bit 0 button 1 down, bit 1 a sweep under way
    uint32_t ctrlFlags = 0;  // bit 0: Ctrl held when button 1 went down
    static constexpr ULONG UmCanClose = WM_USER + 0x301;

private:
    // Holds the data mutex and brings the binding up to date.
    class DataHold {
    public:
        explicit DataHold(PlateWindow& plate);
        ~DataHold();
        DataHold(const DataHold&) = delete;
        DataHold& operator=(const DataHold&) = delete;

    private:
        HMTX mutex_;
    };
    // Binds the wells again when the experiment, its count or a bound dataset changed.
    void syncExperiment();
    // The binding brought up to date under the lock, before the template set reads the
    // experiment's name (its file dialogs propose the experiment's directory) without it: the
    // lock is not held while a dialog waits for the user.
    void freshExperiment() {
        withData([] { return 0; });
    }
    bool askToClose();
    // A modified set's save question, asked before the set is closed or replaced: the given one,
    // or without one the closing question ("... has not been saved.  Save now?"). True when there
    // is nothing to ask, false on Cancel; Yes saves the set.
    bool querySaveTemplates(const char* question = nullptr);
    void openTemplates();
    void saveTemplatesAs();
    void makeDefault();
    void viewResults();

    ExpWinRec* record_;
    PlateModel model_;
    int lastCount_ = -1;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    FontList fonts_;
    int font_ = 0;
    bool building_ = true;
    TID thread_ = 0;
    PlateZoomWindow* zoomWindow_ = nullptr;
    HWND popup_ = 0;
    WellWindow* wells_[PlateModel::WellCount] = {};
};
