/* Dialog and control ids of the tools that combine datasets (Sum/Average, Auto-average) and change
   their points (Splice, Constrain, Cull). A control's status-line help is the string with its id
   + 10000. The buttons every dataset tool shares are in dataedit.h. */
#ifndef KALVOR_DATAEDIT_COMBINERES_H
#define KALVOR_DATAEDIT_COMBINERES_H

/* Sum/Average Datasets */
#define DLG_AVGSUM 3240
#define DID_AS_LIST 3241
#define DID_AS_LISTLABEL 3242
#define DID_AS_DESTGROUP 3243
#define DID_AS_DESTLIST 3244
#define DID_AS_EXISTING 3245
#define DID_AS_NEW 3246
#define DID_AS_NAME 3247
#define DID_AS_NAMELABEL 3248
#define DID_AS_DELETE 3249
#define DID_AS_AVERAGE 3250
#define DID_AS_SUM 3251
#define DID_AS_MULTIPLY 3252
#define DID_AS_VIEW 3253
#define DID_AS_MODELS 3254

/* Auto-Average Datasets */
#define DLG_AUTOAVG 3330
#define DID_AA_VALUELABEL 3331
#define DID_AA_VALUES 3332
#define DID_AA_LIST 3333
#define DID_AA_LISTLABEL 3334
#define DID_AA_DESTGROUP 3335
#define DID_AA_FIRST 3336
#define DID_AA_NEW 3337
#define DID_AA_NAMELABEL 3338
#define DID_AA_NAME 3339
#define DID_AA_DELETE 3340
#define DID_AA_MODELS 3341

/* Splice Datasets */
#define DLG_SPLICE 3640
#define DID_SP_TARGETLABEL 3641
#define DID_SP_TARGET 3642
#define DID_SP_APPEND 3643
#define DID_SP_APPENDLABEL 3644
#define DID_SP_DELETE 3645
#define DID_SP_UNDOALL 3646

/* Constrain Datasets */
#define DLG_CONSTRAIN 3660
#define DID_CN_LISTLABEL 3661
#define DID_CN_LIST 3662
#define DID_CN_GROUP 3667
#define DID_CN_XMINLABEL 3668
#define DID_CN_XMAXLABEL 3669
#define DID_CN_YMINLABEL 3670
#define DID_CN_YMAXLABEL 3671
#define DID_CN_XMIN 3672
#define DID_CN_XMAX 3673
#define DID_CN_YMIN 3674
#define DID_CN_YMAX 3675

/* Cull Datasets */
#define DLG_CULL 3720
#define DID_CU_LISTLABEL 3721
#define DID_CU_LIST 3722
#define DID_CU_FACTORLABEL 3723
#define DID_CU_FACTOR 3724
#define DID_CU_RANGE 3725

#endif
