// Ids of the frame decoration tests' resource script.
#ifndef KALVOR_DECOR_TESTRES_H
#define KALVOR_DECOR_TESTRES_H

#define DECOR_MENU 3100
#define DECOR_FILE 3110
#define DECOR_OPEN 3111
#define DECOR_SAVE 3112

#endif
