// Tests of the string helpers: trimming at either end, case folding that
// stops at the terminator, and the sign of long doubles including -0, the
// smallest subnormal and NaN.
#include <gtest/gtest.h>

#include "util.h"

#include <cstring>
#include <limits>
#include <string>

namespace {

struct TrimCase {
  std::string sIn, sTrailing, sLeading, sBoth;
};

TEST(Trim, Table) {
  const TrimCase cases[] = {
      {" \tab c \r\n", " \tab c", "ab c \r\n", "ab c"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {"x", "x", "x", "x"},
      {"\n", "", "", ""},
      {"a b", "a b", "a b", "a b"},
      // Control bytes and, in the default locale, bytes above 0x7F are
      // white space; a byte taken as signed would be negative.
      {"\x01\xA0x\xFF\x7F", "\x01\xA0x", "x\xFF\x7F", "x"},
  };
  using Fn = char* (*)(char*);
  for (const TrimCase& c : cases) {
    const std::pair<Fn, const std::string*> fns[] = {
        {szTrimTWS, &c.sTrailing}, {szTrimLWS, &c.sLeading}, {szTrimMWS, &c.sBoth}};
    for (const auto& [fn, psExpected] : fns) {
      std::string sBuf = c.sIn + '\0' + "tail";  // bytes after the terminator
      char* sz = sBuf.data();
      EXPECT_EQ(fn(sz), sz);
      EXPECT_EQ(std::string(sz), *psExpected) << "input \"" << c.sIn << "\"";
    }
  }
}

TEST(CaseFolding, StopsAtTerminator) {
  char sz[] = "ab1c-Z\0xyz";
  EXPECT_EQ(__strupr(sz), sz);
  EXPECT_EQ(std::memcmp(sz, "AB1C-Z\0xyz", sizeof sz), 0);
  EXPECT_EQ(__strlwr(sz), sz);
  EXPECT_EQ(std::memcmp(sz, "ab1c-z\0xyz", sizeof sz), 0);
}

TEST(CaseFolding, HighBytesUnchangedAndNullPassesThrough) {
  char sz[] = "\xC9t\xE9";
  __strupr(sz);
  EXPECT_STREQ(sz, "\xC9T\xE9");
  EXPECT_EQ(__strupr(nullptr), nullptr);
  EXPECT_EQ(__strlwr(nullptr), nullptr);
}

TEST(Signum, Table) {
  using L = std::numeric_limits<long double>;
  const struct { long double x; int iSign; } cases[] = {
      {1.0L, 1}, {-1.0L, -1}, {0.0L, 0}, {-0.0L, 0},
      {L::denorm_min(), 1}, {-L::denorm_min(), -1},
      {L::max(), 1}, {L::infinity(), 1}, {-L::infinity(), -1},
      {L::quiet_NaN(), -1}, {-L::quiet_NaN(), -1},
  };
  for (const auto& c : cases) EXPECT_EQ(iSignum(c.x), c.iSign) << c.x;
  // The smallest positive long double is the 80-bit subnormal 2^-16445.
  EXPECT_EQ(L::denorm_min(), 0x1p-16445L);
}

}  // namespace
