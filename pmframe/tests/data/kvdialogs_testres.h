// Ids of the program-dialog tests' resource script.
#ifndef KALVOR_KVDIALOGS_TESTRES_H
#define KALVOR_KVDIALOGS_TESTRES_H

#define DLG_KV_HELP 3100
#define ID_HELP_A 3110
#define ID_HELP_B 3111
#define ID_HELP_NONE 3112

#endif
