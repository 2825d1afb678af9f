#pragma once

// Return codes of the base services (APIRET). 0 is success; the other values are this layer's
// own. Every base service of the layer takes its codes from here, so that each name has one value.

#include "platform/pmdef.h"

constexpr APIRET NO_ERROR = 0;
constexpr APIRET ERROR_FILE_NOT_FOUND = 2;
constexpr APIRET ERROR_PATH_NOT_FOUND = 3;
constexpr APIRET ERROR_ACCESS_DENIED = 5;
constexpr APIRET ERROR_INVALID_HANDLE = 6;
constexpr APIRET ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr APIRET ERROR_INVALID_DRIVE = 15;
constexpr APIRET ERROR_NO_MORE_FILES = 18;
constexpr APIRET ERROR_WRITE_FAULT = 29;
constexpr APIRET ERROR_READ_FAULT = 30;
constexpr APIRET ERROR_FILE_EXISTS = 80;
constexpr APIRET ERROR_INVALID_PARAMETER = 87;
constexpr APIRET ERROR_BUFFER_OVERFLOW = 111;
constexpr APIRET ERROR_FILENAME_EXCED_RANGE = 206;
constexpr APIRET ERROR_INVALID_THREADID = 309;
constexpr APIRET ERROR_THREAD_NOT_TERMINATED = 310;
constexpr APIRET ERROR_INVALID_SCOPE = 311;
constexpr APIRET ERROR_INVALID_PCLASS = 312;
constexpr APIRET ERROR_INVALID_PDELTA = 313;
constexpr APIRET ERROR_MAX_THRDS_REACHED = 314;
constexpr APIRET ERROR_INVALID_FREQUENCY = 315;

// Semaphores.
constexpr APIRET ERROR_TOO_MANY_SEM_REQUESTS = 103;
constexpr APIRET ERROR_NOT_OWNER = 288;
constexpr APIRET ERROR_ALREADY_POSTED = 299;
constexpr APIRET ERROR_ALREADY_RESET = 300;
constexpr APIRET ERROR_SEM_BUSY = 301;
constexpr APIRET ERROR_TIMEOUT = 640;
