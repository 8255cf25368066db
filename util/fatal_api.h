// util/fatal_api.h - the fatal-error path that every subsystem uses.
//
// A library function that meets a condition it cannot handle formats one
// message (a text that begins with a newline and " ERROR" and names the
// function concerned) and hands it to the fatal handler of util.h: by
// default written to standard error, then the process ends with status 1.
#ifndef QUORVEL_UTIL_FATAL_API_H
#define QUORVEL_UTIL_FATAL_API_H

namespace quorvel {

[[noreturn]] void vFatal(const char* szFormat, ...)
    __attribute__((format(printf, 1, 2)));

}  // namespace quorvel

#endif
