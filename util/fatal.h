// util/fatal.h - the fatal-error path shared by every subsystem.
//
// A library function that meets a condition it cannot handle writes one
// message to standard error (a text that begins with a newline and " ERROR"
// and names the function concerned) and ends the process with status 1.
#ifndef QUORVEL_UTIL_FATAL_H
#define QUORVEL_UTIL_FATAL_H

[[noreturn]] void vFatal(const char* szFormat, ...)
    __attribute__((format(printf, 1, 2)));

#endif
