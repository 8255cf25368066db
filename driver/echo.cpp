// driver/echo.cpp - an argument as the error messages quote it: whole when
// it is short, else its start with a mark that it is cut, so that a
// 128 KiB argument does not fill the terminal with the message around it.
#include "driver/driver.h"

namespace quorvel {

namespace {

// Arguments up to this many bytes are quoted whole; longer ones keep their
// first kEchoKept bytes.
constexpr size_t kEchoWhole = 80;
constexpr size_t kEchoKept = 64;

}  // namespace

std::string strEchoed(const std::string& strArg) {
  if (strArg.size() <= kEchoWhole) return "\"" + strArg + "\"";
  // The cut falls before a character, not inside one of UTF-8's sequences.
  size_t n = kEchoKept;
  while (n > 0 && (static_cast<unsigned char>(strArg[n]) & 0xC0) == 0x80) --n;
  return "\"" + strArg.substr(0, n) + "...\" [" + std::to_string(strArg.size()) +
         " bytes, cut]";
}

}  // namespace quorvel
