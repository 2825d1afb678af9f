// Ids shared by the test resource script and the tests that read its tables.
#ifndef KALVOR_TESTRES_H
#define KALVOR_TESTRES_H

// DLG_ALL and ID_BASE are both 2020; the item ids below are counted from that base or set near it.
#define DLG_ALL 2020
#define DLG_PROMPT 10000
#define DLG_EMPTY 2670
#define DLG_GROUPED 2100

#define ID_GRP_BOX 2101
#define ID_GRP_ONE 2102
#define ID_GRP_TWO 2103
#define ID_GRP_ENTRY 2104

#define ID_BASE 2020
// ID_LABEL_FILES, ID_FILES and ID_STATUS come out as 2021, 2022 and 2023, just after ID_BASE.
#define ID_FILES (ID_BASE + 2)
#define ID_STATUS (ID_BASE + 3)
#define ID_LABEL_FILES (ID_BASE + 1)
#define ID_DRIVES 2025
#define ID_KEEP 2031
#define ID_ALL 2032
#define ID_RADIO1 2040
// ID_RADIO2 is 2041, so the two radio ids sit next to each other, just below ID_CHECK3 at 2042.
#define ID_RADIO2 (ID_RADIO1 + 1)
#define ID_CHECK3 2042
#define ID_ENTRY 2043
#define ID_MLE 2044
#define ID_SPIN 2045
#define ID_COLORS 2046
#define ID_PROGRESS 2047
#define ID_GROUP 2048
#define ID_RIGHT 2049
#define ID_CENTER 2050
#define ID_PANEL 2051
#define ID_ICON 2052
#define ID_SCROLL 2053
#define ID_USER 2054

#define MENU_MAIN 36864
#define MENU_POPUP 10002
#define IDM_FILE 4097
#define IDM_OPEN 4353
#define IDM_RECALL 4359
#define IDM_QUIT 4358
#define IDM_WINDOW 8448
#define IDM_CASCADE 8454
#define IDM_LIST 8480
#define IDM_TILE 8455

#define PTR_HAND 10003
#define BMP_ARROW 1306

#endif
