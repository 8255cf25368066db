// util/fatal.cpp - write a fatal message and end the process with status 1.
#include "util/fatal.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void vFatal(const char* szFormat, ...) {
  std::fflush(stdout);
  va_list args;
  va_start(args, szFormat);
  std::vfprintf(stderr, szFormat, args);
  va_end(args);
  std::fflush(stderr);
  std::exit(1);  // through exit, so the exit handler still writes its newline
}
