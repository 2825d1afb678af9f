// Ids of the program-dialog tests' resource script.
#ifndef KALVOR_KVDIALOGS_TESTRES_H
#define KALVOR_KVDIALOGS_TESTRES_H

#define DLG_KV_HELP 3900
#define ID_HELP_A 3910
#define ID_HELP_B 3911
#define ID_HELP_NONE 3912

#endif
