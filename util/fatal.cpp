// util/fatal.cpp - format a fatal message and hand it to the fatal handler.
//
// The default handler writes the message to standard error and ends the
// process with status 1.  A host that embeds the library (a Python
// extension, a plug-in) replaces it with one that throws or longjmps, so a
// fatal condition reaches it as an error instead of ending its process.
#include "util.h"
#include "util/fatal_api.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::atomic<QvFatalHandler> s_pfnHandler{nullptr};

[[noreturn]] void vDefaultFatal(const char* szMessage) {
  std::fflush(stdout);
  std::fputs(szMessage, stderr);
  std::fflush(stderr);
  std::exit(1);  // through exit, so the exit handler still writes its newline
}

}  // namespace

QvFatalHandler pfnSetFatalHandler(QvFatalHandler pfnHandler) {
  return s_pfnHandler.exchange(pfnHandler);
}

void quorvel::vFatal(const char* szFormat, ...) {
  // The message is formatted once, whole, so a handler gets the same text
  // the default would have written.  No allocation when it fits the stack
  // buffer: the fatal path may be taken because memory ran out.
  char szShort[512];
  va_list args;
  va_start(args, szFormat);
  va_list again;
  va_copy(again, args);
  int iLength = std::vsnprintf(szShort, sizeof szShort, szFormat, args);
  va_end(args);
  std::string strLong;
  const char* szMessage = szShort;
  if (iLength >= static_cast<int>(sizeof szShort)) {
    strLong.resize(static_cast<size_t>(iLength) + 1);
    std::vsnprintf(&strLong[0], strLong.size(), szFormat, again);
    strLong.resize(static_cast<size_t>(iLength));
    szMessage = strLong.c_str();
  }
  va_end(again);
  QvFatalHandler pfnHandler = s_pfnHandler.load();
  if (pfnHandler != nullptr) pfnHandler(szMessage);
  // A handler that returns is treated as the default: the caller cannot go
  // on from a fatal condition.
  vDefaultFatal(szMessage);
}
