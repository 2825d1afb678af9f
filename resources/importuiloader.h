/* Dialog and control ids of the Data-Loader and of the plate options dialog. A control's
   status-line help is the string with its id + 10000. */
#ifndef KALVOR_IMPORTUILOADER_H
#define KALVOR_IMPORTUILOADER_H

/* Load Microplate Arrays */
#define DLG_ASCENT 2600
#define DID_AC_FILE 2601
#define DID_AC_LINES 2602
#define DID_AC_LAYOUTGROUP 2603
#define DID_AC_IMAGES 2604
#define DID_AC_COLUMNS 2605
#define DID_AC_ROWWISE 2606
#define DID_AC_COLUMNWISE 2607
#define DID_AC_OPTIONSGROUP 2608
#define DID_AC_HEADINGS 2609
#define DID_AC_ZEROS 2610
#define DID_AC_IGNOREFIRST 2611
#define DID_AC_XUNITSTEXT 2612
#define DID_AC_YUNITSTEXT 2613
#define DID_AC_XUNITS 2614
#define DID_AC_YUNITS 2615
#define DID_AC_READGROUP 2616
#define DID_AC_SINGLE 2617
#define DID_AC_KINETIC 2618
#define DID_AC_XSTARTTEXT 2619
#define DID_AC_XDELTATEXT 2620
#define DID_AC_XSTART 2621
#define DID_AC_XDELTA 2622
#define DID_AC_ALLSAME 2623

/* Data-Loader */
#define DLG_LOADER 4500
#define DID_LD_FILES 4501
#define DID_LD_LOADING 4502
#define DID_LD_STATE 4503
#define DID_LD_FILEBAR 4504
#define DID_LD_FILEPERCENT 4505
#define DID_LD_LOG 4506
#define DID_LD_FILETEXT 4507
#define DID_LD_TOTALTEXT 4508
#define DID_LD_TOTALBAR 4509
#define DID_LD_TOTALPERCENT 4510
#define DID_LD_PAUSE 4511
#define DID_LD_CANCEL 4512
#define DID_LD_CONTINUE 4513

/* Command codes the loader thread posts to the Data-Loader (WM_COMMAND). */
#define UM_LOADER_CONFIGURE 4033
#define UM_LOADER_LOAD 4034
#define UM_LOADER_FILE_DONE 4035
#define UM_LOADER_DONE 4037
#define UM_LOADER_BEGIN 4038

#endif
