/* Ids of the plate window: its frame (menu 37122 and icon) and the commands of its menu bar that
   the wells' pop-up menu does not carry (those are in kalvorres.h). A command's status-line help
   is the string with its id. */
#ifndef KALVOR_PLATEUIRES_H
#define KALVOR_PLATEUIRES_H

#include "resources/kalvorres.h"

/* The plate window's frame: menu bar and icon. */
#define ID_PLATEWINDOW 37122

#define IDM_PLATEFILE 32768
#define IDM_PLATEFILE_OPENDATA 32769
#define IDM_PLATEFILE_OPENTEMPLATE 32770
#define IDM_PLATEFILE_SAVETEMPLATE 32771
#define IDM_PLATEFILE_SAVETEMPLATEAS 32772
#define IDM_PLATEFILE_CLOSEPLATE 32773
#define IDM_PLATEFILE_CLOSEEXPERIMENT 32774
#define IDM_PLATEFILE_MAKEDEFAULT 32775
#define IDM_PLATEEXP 32784
#define IDM_PLATEEXP_VIEWRESULTS 32786
#define IDM_PLATEEXP_EXPORTRESULTS 32787
#define IDM_PLATEEXP_EXPORTOPTIONS 32788
#define IDM_PLATEEXP_GENERATE 32789
#define IDM_WELLS_RERANGE 32804
#define IDM_WELLS_CLONE 32806

#endif
