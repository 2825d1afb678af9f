#pragma once

// The application messages between the main window and the experiment windows (WM_USER range
// 0x3000 on). Pointers travel in the parameters; a message that hands an object over gives it to
// the receiver, and an answer that is a new object belongs to the asker.

#include <cstdint>

inline constexpr uint32_t UM_WINDOW_CLOSED = 0x3001;     // mp1 the window agreeing to close
inline constexpr uint32_t UM_IS_NAME_FREE = 0x3002;      // mp1 a Str; answers 1 when free
inline constexpr uint32_t UM_ADD_WINDOW = 0x3003;        // mp1 a new experiment window
inline constexpr uint32_t UM_EXP_CHANGED = 0x3005;       // mp1 the window, mp2 its experiment
inline constexpr uint32_t UM_CHILD_CLOSED = 0x3009;      // mp1 an object to delete
inline constexpr uint32_t UM_DATAWINDOW_CLOSED = 0x3010; // to experiment windows
inline constexpr uint32_t UM_SHOW_TEXT = 0x3011;         // to experiment windows
inline constexpr uint32_t UM_WINDOW_COUNT = 0x3012;      // answers the number of windows
inline constexpr uint32_t UM_OTHER_EXP_NAMES = 0x3013;   // mp1 a window or null; a new Stringcol
inline constexpr uint32_t UM_OTHER_WINDOWS = 0x3014;     // mp1 the asking window; a new list
inline constexpr uint32_t UM_OTHER_EXPERIMENTS = 0x3015; // mp1 an experiment; a new Collection
inline constexpr uint32_t UM_OTHER_DATASETS = 0x3016;    // mp1 an experiment; a new TempDatacol
inline constexpr uint32_t UM_OPEN_EXPERIMENT = 0x3017;   // mp1 a new Experiment, mp2 1: define
inline constexpr uint32_t UM_OPEN_EXPERIMENTS = 0x3018;  // mp1 a Collection of experiments
inline constexpr uint32_t UM_IMPORT_DATASETS = 0x3019;   // to experiment windows
inline constexpr uint32_t UM_OPEN_DATAWINDOW = 0x3020;   // to experiment windows
inline constexpr uint32_t UM_START_THREAD = 0x3021;      // mp1 a job to start on the main window
inline constexpr uint32_t UM_GET_WINDOW_LIST = 0x3033;   // answers the OpenExpMenuList

// The application requests that KalvApp::request answers itself.
inline constexpr int APPREQ_MAIN_RECT = 1001; // the main-window rectangle of the settings record
inline constexpr int APPREQ_DATA_DIR = 1002;  // the data-directory Str
