#pragma once

// Mutex and event semaphores of the layer. Mutexes are recursive per thread (requests are
// counted); event semaphores are manual-reset. WinRequestMutexSem (pmwin.h) is the request that
// keeps handling sent messages while it waits.

#include "platform/pmdef.h"
#include "platform/pmerr.h"

constexpr ULONG SEM_INDEFINITE_WAIT = 0xFFFFFFFFu;
constexpr ULONG SEM_IMMEDIATE_RETURN = 0;
constexpr ULONG DC_SEM_SHARED = 0x01;

// Creates an unnamed mutex, owned by the caller when fState is TRUE.
APIRET DosCreateMutexSem(PCSZ pszName, HMTX* phmtx, ULONG flAttr, BOOL fState);
// Waits for the mutex (SEM_INDEFINITE_WAIT, or a time in ms); the owner may request it again.
APIRET DosRequestMutexSem(HMTX hmtx, ULONG ulTimeout);
// Releases one request; only the owner may.
APIRET DosReleaseMutexSem(HMTX hmtx);
// Fails with ERROR_SEM_BUSY while another thread owns the mutex.
APIRET DosCloseMutexSem(HMTX hmtx);
// Owner's process and thread ids and the request count.
APIRET DosQueryMutexSem(HMTX hmtx, ULONG* ppid, TID* ptid, ULONG* pulCount);

// Creates a manual-reset event, posted when fState is TRUE.
APIRET DosCreateEventSem(PCSZ pszName, HEV* phev, ULONG flAttr, BOOL fState);
// Posts the event: every waiter wakes, and it stays posted until reset.
APIRET DosPostEventSem(HEV hev);
// Resets the event; *pulPostCt gets the posts since the last reset.
APIRET DosResetEventSem(HEV hev, ULONG* pulPostCt);
APIRET DosWaitEventSem(HEV hev, ULONG ulTimeout);
APIRET DosQueryEventSem(HEV hev, ULONG* pulPostCt);
APIRET DosCloseEventSem(HEV hev);
