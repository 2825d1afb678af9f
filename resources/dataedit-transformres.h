/* Dialog and control ids of the dataset tools that rewrite values: Transform Datasets, Error Bar
   Assignments with the Evaluator Error box, and the Dataset Editor. A control's status-line help
   is the string with its id + 10000. The shared undo buttons are those of resources/dataedit.h:
   1 OK, 2 Cancel, 10002 All, 10003 None, 10005 Undo, 10006 Apply. */
#ifndef KALVOR_DATAEDIT_TRANSFORMRES_H
#define KALVOR_DATAEDIT_TRANSFORMRES_H

/* Transform Datasets */
#define DLG_TRANSFORM 3600
#define DID_TF_SOURCELABEL 3601
#define DID_TF_SOURCES 3602
#define DID_TF_ALLOPEN 3603
#define DID_TF_AUXLIST 3604
#define DID_TF_AUXLABEL 3605
#define DID_TF_DESTGROUP 3606
#define DID_TF_TOSOURCE 3607
#define DID_TF_TONEW 3608
#define DID_TF_SUFFIXLABEL 3609
#define DID_TF_SUFFIX 3610
#define DID_TF_EXPRLABEL 3611
#define DID_TF_EXPRESSION 3612
#define DID_TF_PARSE 3613
#define DID_TF_OUTPUT 3617
#define DID_TF_TOEXPRESSION 3618

/* Error Bar Assignments */
#define DLG_ERRORBARS 3400
#define DID_EB_TARGETS 3401
#define DID_EB_TARGETLABEL 3402
#define DID_EB_USELIST 3403
#define DID_EB_USELABEL 3404
#define DID_EB_COPYIN 3405
#define DID_EB_MOVEIN 3406
#define DID_EB_EXPRLABEL 3407
#define DID_EB_EXPRESSION 3408
#define DID_EB_USEEXPR 3409
#define DID_EB_UNDOALL 3410
#define DID_EB_STATUS 3411
#define DID_EB_VIEW 3412
#define DID_EB_XERRORS 3413
#define DID_EB_YERRORS 3414
#define DID_EB_MOVEOUT 3415
#define DID_EB_COPYOUT 3416

/* Evaluator Error */
#define DLG_EVALERROR 3440
#define DID_EE_ERROR 3441
#define DID_EE_OUTPUT 3442
#define DID_EE_OUTPUTLABEL 3443

/* Dataset Editor */
#define DLG_XYEDITOR 3550
#define DID_XE_LISTLABEL 3551
#define DID_XE_LIST 3552
#define DID_XE_NAMELABEL 3553
#define DID_XE_NAME 3554
#define DID_XE_DESCLABEL 3555
#define DID_XE_DESC 3556
#define DID_XE_XUNITLABEL 3557
#define DID_XE_XUNIT 3558
#define DID_XE_YUNITLABEL 3559
#define DID_XE_YUNIT 3560
#define DID_XE_DATAGROUP 3561
#define DID_XE_XLABEL 3562
#define DID_XE_X 3563
#define DID_XE_XERRLABEL 3564
#define DID_XE_XERR 3565
#define DID_XE_YLABEL 3566
#define DID_XE_YERRLABEL 3567
#define DID_XE_Y 3568
#define DID_XE_YERR 3569
#define DID_XE_LINES 3570
#define DID_XE_DELETE 3571
#define DID_XE_INSERT 3572
#define DID_XE_UNDO 3573
#define DID_XE_UNDOALL 3574
#define DID_XE_BEFOREAFTER 3575

#endif
