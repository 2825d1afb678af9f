// Ids of the framework tests' resource script.
#ifndef KALVOR_PMFRAME_TESTRES_H
#define KALVOR_PMFRAME_TESTRES_H

#define DLG_TWO_ITEMS 3000
#define DLG_NO_ITEMS 3001
#define DLG_MISSING 3099
#define ID_FIRST 3010
#define ID_SECOND 3011
#define ID_OTHER 3012

#endif
