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

/* Ascii-file Load Options */
#define DLG_ASCII 2100
#define DID_AS_LINES 2101
#define DID_AS_DELIMGROUP 2102
#define DID_AS_COMMA 2103
#define DID_AS_TAB 2104
#define DID_AS_SEMICOLON 2105
#define DID_AS_SPACE 2106
#define DID_AS_OTHER 2107
#define DID_AS_OTHERCHAR 2108
#define DID_AS_LABELSTEXT 2109
#define DID_AS_DATATEXT 2110
#define DID_AS_COLUMNSTEXT 2111
#define DID_AS_LABELS 2112
#define DID_AS_DATA 2113
#define DID_AS_COLUMNS 2114
#define DID_AS_DROPPED 2115
#define DID_AS_DROPPEDTEXT 2116
#define DID_AS_PAIRGROUP 2117
#define DID_AS_KEEPHEADER 2118
#define DID_AS_ALLSAME 2119
#define DID_AS_ONEX 2121
#define DID_AS_XYPAIRS 2122
#define DID_AS_GENERATEX 2123
#define DID_AS_XSTART 2124
#define DID_AS_XSTARTTEXT 2125
#define DID_AS_XDELTATEXT 2126
#define DID_AS_XDELTA 2127
#define DID_AS_FILE 2128
#define DID_AS_MORE 2129

#endif
