/* Dialog and control ids of the import windows. A control's status-line help is the string with
   its id + 10000. */
#ifndef KALVOR_IMPORTUI_H
#define KALVOR_IMPORTUI_H

/* Datafile Extensions */
#define DLG_LOADTYPES 2000
#define DID_LT_LIST 2001
#define DID_LT_EXTENSION 2002
#define DID_LT_USE 2003
#define DID_LT_EXTLABEL 2004
#define DID_LT_ADD 2005
#define DID_LT_REMOVE 2006

#endif
