/* Dialog and control ids of the Replots and Generate Residuals dialogs. A control's status-line
   help is the string with its id + 10000. */
#ifndef KALVOR_DATAEDIT_REPLOTRES_H
#define KALVOR_DATAEDIT_REPLOTRES_H

/* Replots */
#define DLG_REPLOT 3770
#define DID_RP_DATALABEL 3771
#define DID_RP_DATASETS 3772
#define DID_RP_XLABEL 3773
#define DID_RP_XLIST 3774
#define DID_RP_YLABEL 3775
#define DID_RP_YLIST 3776
#define DID_RP_DESTGROUP 3777
#define DID_RP_DATAWINDOW 3778
#define DID_RP_NEWEXP 3779
#define DID_RP_NAMELABEL 3780
#define DID_RP_NAME 3781
#define DID_RP_ALL 10002
#define DID_RP_NONE 10003

/* Generate Residuals */
#define DLG_RESIDUALS 4100
#define DID_RS_DATALABEL 4101
#define DID_RS_DATASETS 4102
#define DID_RS_STATUS 4103
#define DID_RS_KINDGROUP 4104
#define DID_RS_ABSOLUTE 4105
#define DID_RS_PROPORTIONAL 4106
#define DID_RS_DESTGROUP 4107
#define DID_RS_ORIGINAL 4108
#define DID_RS_NEWEXP 4109
#define DID_RS_DATAWINDOW 4110
#define DID_RS_HEADING 4111
#define DID_RS_ALL 10002
#define DID_RS_NONE 10003

#endif
