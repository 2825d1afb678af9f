/* Preloaded into a test program (LD_PRELOAD), makes every new thread start as a busy machine may
   start it, so that a test that needs one thread to be slower or faster than another fails at once
   rather than now and then:
   - KALVOR_SLOW_START=creator (the default): the caller of pthread_create is held 50 ms once the
     new thread runs, so the new thread runs first;
   - KALVOR_SLOW_START=thread: the new thread waits 50 ms before it runs, so its creator runs on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { HoldMicroseconds = 50000 };

typedef int (*CreateFunction)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

struct LateStart {
    void* (*function)(void*);
    void* argument;
};

static void* startLate(void* late) {
    struct LateStart start = *(struct LateStart*)late;
    free(late);
    usleep(HoldMicroseconds);
    return start.function(start.argument);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*function)(void*),
                   void* argument) {
    static CreateFunction real;
    if (!real) real = (CreateFunction)dlsym(RTLD_NEXT, "pthread_create");
    const char* mode = getenv("KALVOR_SLOW_START");
    if (mode && strcmp(mode, "thread") == 0) {
        struct LateStart* late = malloc(sizeof *late);
        if (late) {
            late->function = function;
            late->argument = argument;
            const int status = real(thread, attributes, startLate, late);
            if (status != 0) free(late);
            return status;
        }
    }
    const int status = real(thread, attributes, function, argument);
    if (status == 0) usleep(HoldMicroseconds);
    return status;
}
