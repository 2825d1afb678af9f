/* Dialog and control ids of the interactive non-linear fit. A control's status-line help is the
   string with its id + 10000. */
#ifndef KALVOR_FITUIRES_H
#define KALVOR_FITUIRES_H

/* Marquardt/Levenberg NLR */
#define DLG_NLR 4000
#define DID_NLR_EXPERIMENT 4001
#define DID_NLR_MODEL 4002
#define DID_NLR_DATASETS 4003
#define DID_NLR_PARAMS 4004
#define DID_NLR_PARAMHEAD 4005
#define DID_NLR_STARTHEAD 4006
#define DID_NLR_CYCLESLABEL 4007
#define DID_NLR_CHISQLABEL 4008
#define DID_NLR_CYCLES 4009
#define DID_NLR_CHISQ 4010
#define DID_NLR_EPSLABEL 4011
#define DID_NLR_EPS 4012
#define DID_NLR_TARGETLABEL 4013
#define DID_NLR_TARGET 4014
#define DID_NLR_ITEMSTATUS 4015
#define DID_NLR_ALL 4016
#define DID_NLR_CLEAR 4017
#define DID_NLR_WATCH 4018
#define DID_NLR_LOG 4019
#define DID_NLR_GO 4020
#define DID_NLR_CYCLE 4021
#define DID_NLR_KEEPALL 4022
#define DID_NLR_KEEPSELECTED 4023
#define DID_NLR_STATUS 4024
#define DID_NLR_USEEPS 4025
#define DID_NLR_MAXCYCLES 4026
#define DID_NLR_MAXLABEL 4027
#define DID_NLR_USEMAX 4028
#define DID_NLR_SAVELOG 4029
#define DID_NLR_PLABEL 4031
#define DID_NLR_PVALUE 4032

/* Command codes the fit thread and the watch window post to the dialog. */
#define UM_FIT_CYCLE_DONE 4035
#define UM_FIT_ITEM_DONE 4036
#define UM_FIT_STEP_DONE 4038
#define UM_FIT_WATCH_CLOSED 4039
#define UM_FIT_WAITING 4040

#endif
