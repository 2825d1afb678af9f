/* Dialog and control ids of the experiment window's dataset tools. A control's status-line help
   is the string with its id + 10000. The buttons every tool shares: 1 OK, 2 Cancel, 10002 All,
   10003 None, 10005 Undo, 10006 Apply. */
#ifndef KALVOR_DATAEDIT_H
#define KALVOR_DATAEDIT_H

#define DID_UD_ALL 10002
#define DID_UD_NONE 10003
#define DID_UD_UNDO 10005
#define DID_UD_APPLY 10006

/* Shift Dataset Origins */
#define DLG_SHIFT 2400
#define DID_SH_LISTLABEL 2401
#define DID_SH_LIST 2402
#define DID_SH_GROUP 2403
#define DID_SH_SHIFTX 2404
#define DID_SH_SHIFTY 2405
#define DID_SH_X0LABEL 2406
#define DID_SH_Y0LABEL 2407
#define DID_SH_X0 2408
#define DID_SH_Y0 2409

/* Level & Trim */
#define DLG_LEVELTRIM 2475
#define DID_LT_LIST 2476
#define DID_LT_XSTART 2477
#define DID_LT_XSTOP 2478
#define DID_LT_CLOSEX 2479
#define DID_LT_CLOSEY 2480
#define DID_LT_TRIM 2481
#define DID_LT_EXCISE 2482
#define DID_LT_LEVEL 2483
#define DID_LT_GETSTART 2485
#define DID_LT_GETSTOP 2486
#define DID_LT_LISTLABEL 2487
#define DID_LT_STARTLABEL 2488
#define DID_LT_STOPLABEL 2489

/* Normalize Datasets */
#define DLG_NORMALIZE 2450
#define DID_NM_BASE 2451
#define DID_NM_LIST 2452
#define DID_NM_RATIO 2453
#define DID_NM_CALCULATE 2455
#define DID_NM_BASELABEL 2456
#define DID_NM_LISTLABEL 2457

#endif
