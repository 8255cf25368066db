// Tests of reading the command line into the interval: the two notations,
// the 18-character rewrite of large floating bounds, normalisation, the
// first candidate and its offset, sizing and the update frequency, and the
// fatal end for a bound that is not a finite number.
#include <gtest/gtest.h>

#include "driver/driver.h"

#include <string>
#include <vector>

namespace {

using namespace quorvel;

std::string szOf(const mpz_t z) {
  char* sz = mpz_get_str(nullptr, 10, z);
  std::string s(sz);
  void (*pfnFree)(void*, size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &pfnFree);
  pfnFree(sz, s.size() + 1);
  return s;
}

std::string szPow10(int k, const char* szLead = "1") {
  return szLead + std::string(static_cast<size_t>(k), '0');
}

struct IntervalCase {
  std::vector<const char*> args;
  std::string lb, ub, first, offset;
  uint32_t ulPix;
  int iBoundsMode;
};

// Expected values follow from the rules of the command line by hand; the
// long-double images of the floating texts were checked with python3-mpmath
// (mp.prec = 64; int(mpf("1.234567890123456789e25")) = 12345678901234567890337792).
const IntervalCase kIntervals[] = {
    // One argument: the upper bound, LB = 0; 3 is the first candidate.
    {{"100"}, "0", "100", "3", "2", 1, 1},
    {{"-5"}, "0", "-5", "3", "2", 0, 1},
    {{"1e20"}, "0", "100000000000000000000", "3", "2", 1, 0},
    // Only as precise as a long double, cut to 21 significant digits.
    {{"1.234567890123456789e25"}, "0", "12345678901234567890300000", "3", "2", 1, 0},
    // A single text only GMP reads whole is its integer, not a prefix.
    {{"0b1111101000"}, "0", "1000", "3", "2", 1, 1},
    {{"1 000 000"}, "0", "1000000", "3", "2", 1, 1},
    {{"-0b101"}, "0", "-5", "3", "2", 0, 1},
    // The second argument as a length, as an upper bound, swapped.
    {{"1000", "100"}, "1000", "1100", "1001", "0", 0, 1},
    {{"100", "-50"}, "50", "100", "51", "0", 0, 1},
    {{"2", "2"}, "2", "2", "3", "0", 1, 1},
    {{"3", "2"}, "3", "5", "3", "-1", 0, 1},
    {{"-100", "-50"}, "-100", "-50", "3", "102", 0, 1},
    {{"2", "1"}, "2", "3", "3", "0", 1, 1},
    {{"1", "1"}, "1", "1", "3", "1", 0, 1},
    {{"0x10", "0x20"}, "16", "32", "17", "0", 0, 1},
    {{"abc", "10"}, "0", "10", "3", "2", 1, 1},
    // Floating bounds above 10^19 keep their first 18 characters.
    {{"1e20", "1e6"}, "100000000000000000000", "100000000000001000000",
     "100000000000000000001", "0", 0, 0},
    {{"1.234567890123456789e25", "1"}, "12345678901234567800000000",
     "12345678901234567800000001", "12345678901234567800000001", "0", 0, 0},
    {{"1.1e30", "1"}, "11" + std::string(29, '0'), "11" + std::string(28, '0') + "1",
     "11" + std::string(28, '0') + "1", "0", 0, 0},
    // A minus sign is one of the 18 characters: 17 digits remain.
    {{"-1.234567890123456789e25", "-1e25"}, "-12345678901234567000000000",
     "-10000000000000000000000000", "3", "12345678901234567000000002", 0, 1},
    // GMP refuses a leading "+", so the floating path reads the integer.
    {{"+12345678901234567890123", "1"}, "12345678901234567800000",
     "12345678901234567800001", "12345678901234567800001", "0", 0, 0},
    {{"12345678901234567890123", "1"}, "12345678901234567890123",
     "12345678901234567890124", "12345678901234567890123", "-1", 0, 0},
    // Bounds mode ends at 10^19 exactly.
    {{"9999999999999999998", "1"}, "9999999999999999998", "9999999999999999999",
     "9999999999999999999", "0", 0, 1},
    {{"1e19", "1"}, "10000000000000000000", "10000000000000000001",
     "10000000000000000001", "0", 0, 0},
    // Far beyond the 524-character working string the fixed layout had.
    {{"1e600", "10"}, szPow10(600), szPow10(598) + "10", szPow10(599) + "1",
     "0", 0, 0},
};

TEST(DriverBounds, ReadsAndNormalisesTheInterval) {
  for (const IntervalCase& c : kIntervals) {
    std::string label = c.args[0] + std::string(c.args.size() > 1 ? " " : "") +
                        (c.args.size() > 1 ? c.args[1] : "");
    Interval in;
    vReadInterval(&in, static_cast<int>(c.args.size()), c.args.data());
    EXPECT_EQ(szOf(in.mpzLB), c.lb) << label;
    EXPECT_EQ(szOf(in.mpzUB), c.ub) << label;
    EXPECT_EQ(szOf(in.mpzFirst), c.first) << label;
    EXPECT_EQ(szOf(in.mpzOffset), c.offset) << label;
    EXPECT_EQ(in.ulPix, c.ulPix) << label;
    EXPECT_EQ(in.iBoundsMode, c.iBoundsMode) << label;
    vClearInterval(&in);
  }
}

TEST(DriverBounds, LiftAtTopOfLongDoubleRangeDoesNotOverflow) {
  // The largest long double, 1.18973149535723176502e4932: lifted by one
  // unit it would overflow to infinity.  Its 21-digit image cut to 18.
  const char* args[] = {"1.18973149535723176502e4932", "10"};
  Interval in;
  vReadInterval(&in, 2, args);
  EXPECT_EQ(szOf(in.mpzLB), "118973149535723176" + std::string(4915, '0'));
  EXPECT_EQ(in.ulBits, 64u);
  EXPECT_EQ(in.ulUF, 2u);
  vClearInterval(&in);
}

TEST(DriverBounds, CapacityIsLog2RoundedUpToMultipleOf32) {
  struct {
    long double a, b;
    uint32_t ulBits;
  } const kCases[] = {
      {1000, 100, 32},        // x = 2000
      {1e20L, 1e6L, 96},      // x = 2e20, log2 = 67.4
      {100, -50, 32},         // x = 200
      {1e300L, 1e9L, 1024},   // x = 2e300, log2 = 997.7
      {8e307L, 0, 1024},      // x = 1.6e308, log2 = 1023.8
      {-1e20L, -1e6L, 32},    // a < b: x = -1.01e6
      {1, 0, 32},             // x = 2, log2 = 1
      // No usable logarithm: a small capacity (GMP integers grow anyway).
      {0, 0, 64},
      {0.25L, 0, 64},         // x = 0.5
      {0.5L, 0, 64},          // x = 1: log 0, zero bits
      {0, -5, 64},            // a > b: x = 0
      {__builtin_infl(), 0, 64},
      {__builtin_nanl(""), 0, 64},
      {0, __builtin_nanl(""), 64},
      {1e400L, 0, 64},        // a long double beyond the double range
      {1.7e308L, 0, 64},      // 2a beyond the double range
  };
  for (const auto& c : kCases)
    EXPECT_EQ(ulCapacityBits(c.a, c.b), c.ulBits) << c.a << " " << c.b;
}

TEST(DriverBounds, UpdateFrequency) {
  mpz_t mpzUB;
  mpz_init(mpzUB);
  // Default by the decimal width of UB (values well inside their width, so
  // that GMP's digit count is exact).
  struct {
    int iDigits;
    uint32_t ulUF;
  } const kWidths[] = {{1, 10000}, {49, 10000}, {50, 100}, {199, 100},
                       {200, 10},  {499, 10},   {500, 2},  {900, 2}};
  for (const auto& w : kWidths) {
    mpz_set_str(mpzUB, szPow10(w.iDigits - 1, "3").c_str(), 10);
    ASSERT_EQ(mpz_sizeinbase(mpzUB, 10), static_cast<size_t>(w.iDigits));
    EXPECT_EQ(ulUpdateFrequency(mpzUB, nullptr), w.ulUF) << w.iDigits;
  }
  // A third argument replaces the default, whatever the width of UB; what
  // is not a number from 1 to 4294967295 becomes 10000.
  mpz_set_str(mpzUB, szPow10(600).c_str(), 10);
  struct {
    const char* szText;
    uint32_t ulUF;
  } const kTexts[] = {
      {"0", 10000},          {"5000000000", 10000}, {"abc", 10000},
      {"", 10000},           {"nan", 10000},        {"-3", 10000},
      {"0.99", 10000},       {"4294967295.6", 10000},
      {"2.5", 3},            {"1", 1},              {"1.49", 1},
      {"1.5", 2},            {"7", 7},              {"1e3", 1000},
      {"4294967295", 4294967295u},                  {"4294967294.6", 4294967295u},
  };
  for (const auto& t : kTexts)
    EXPECT_EQ(ulUpdateFrequency(mpzUB, t.szText), t.ulUF) << '"' << t.szText << '"';
  mpz_clear(mpzUB);
}

TEST(DriverBounds, ThirdArgumentReachesTheInterval) {
  const char* args[] = {"1e600", "10", "0"};
  Interval in;
  vReadInterval(&in, 3, args);
  EXPECT_EQ(in.ulUF, 10000u);  // not the default 2 of a 601-digit UB
  vClearInterval(&in);
  vReadInterval(&in, 2, args);
  EXPECT_EQ(in.ulUF, 2u);
  vClearInterval(&in);
}

TEST(DriverBoundsDeathTest, BoundThatIsNotFiniteIsFatal) {
  struct {
    std::vector<const char*> args;
    const char* szRegex;
  } const kCases[] = {
      {{"inf"}, "^\n ERROR: Argument 1 \\(\"inf\"\\) does not read as a finite number\\.\n$"},
      {{"nan"}, "^\n ERROR: Argument 1 \\(\"nan\"\\) does not read as a finite number\\.\n$"},
      {{"1e5000"}, "^\n ERROR: Argument 1 \\(\"1e5000\"\\) does not read as a finite number\\.\n$"},
      {{"-inf", "10"}, "^\n ERROR: Argument 1 \\(\"-inf\"\\) does not read as a finite number\\.\n$"},
      {{"10", "1e5000"}, "^\n ERROR: Argument 2 \\(\"1e5000\"\\) does not read as a finite number\\.\n$"},
      {{"10", "NaN", "7"}, "^\n ERROR: Argument 2 \\(\"NaN\"\\) does not read as a finite number\\.\n$"},
  };
  for (const auto& c : kCases) {
    EXPECT_EXIT(
        {
          Interval in;
          vReadInterval(&in, static_cast<int>(c.args.size()), c.args.data());
        },
        ::testing::ExitedWithCode(1), c.szRegex)
        << c.args.back();
  }
}

}  // namespace
