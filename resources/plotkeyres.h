/* Dialog and control ids of the plot key's options. A control's status-line help is the string
   with its id + 10000. */
#ifndef KALVOR_PLOTKEYRES_H
#define KALVOR_PLOTKEYRES_H

#define DLG_KEYOPTIONS 3800
#define DID_KO_DATALABEL 3801
#define DID_KO_DATASETS 3802
#define DID_KO_LPILABEL 3803
#define DID_KO_LPI 3804
#define DID_KO_CONTENTSGROUP 3805
#define DID_KO_NAME 3806
#define DID_KO_SYMBOL 3807
#define DID_KO_PARAMETERS 3808
#define DID_KO_LIMITS 3809
#define DID_KO_CHISQUARE 3810
#define DID_KO_PARAMLIST 3811
#define DID_KO_FONTLABEL 3812
#define DID_KO_FONT 3813
#define DID_KO_SIZELABEL 3814
#define DID_KO_SIZE 3815
#define DID_KO_OPTIONSGROUP 3816
#define DID_KO_HEADER 3817
#define DID_KO_FRAME 3818
#define DID_KO_OPAQUE 3819
#define DID_KO_ALL 10002
#define DID_KO_NONE 10003

#endif
