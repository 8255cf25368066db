// Tests of the decimal reader ___strtold: halfway texts rounded away from
// zero, the runtime's syntax, value and end pointer for texts that are no
// decimal number, long texts read whole, exact ties and near-ties of
// hundreds to thousands of digits over the whole exponent range, decimal
// exponents beyond 2^63, and the edges of the normal range.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "numerics.h"

namespace {

const long double kInf = std::numeric_limits<long double>::infinity();

bool bSameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

std::string strHex(long double x) {
  char sz[32];
  return szLDtoHex(sz, x);
}

// The text of a line of tests/data/strtold_ties.txt (the construction that
// tests/data/gen_strtold_ties.py describes): the midpoint (2M + 1) * 2^e2
// in decimal, times 10^r, plus delta, with a sign, as "digits.digits" or
// "digits" "e-" decimals.
std::string strTieText(int iDelta, char chSign, const std::string& strM,
                       long lE2, long lR, char chForm) {
  mpz_t mpzT, mpzPow;
  mpz_inits(mpzT, mpzPow, nullptr);
  mpz_set_str(mpzT, strM.c_str(), 16);
  mpz_mul_2exp(mpzT, mpzT, 1);
  mpz_add_ui(mpzT, mpzT, 1);
  long lPlaces = 0;
  if (lE2 >= 0) {
    mpz_mul_2exp(mpzT, mpzT, static_cast<mp_bitcnt_t>(lE2));
  } else {
    mpz_ui_pow_ui(mpzPow, 5, static_cast<unsigned long>(-lE2));
    mpz_mul(mpzT, mpzT, mpzPow);
    lPlaces = -lE2;
  }
  mpz_ui_pow_ui(mpzPow, 10, static_cast<unsigned long>(lR));
  mpz_mul(mpzT, mpzT, mpzPow);
  if (iDelta > 0) mpz_add_ui(mpzT, mpzT, 1);
  if (iDelta < 0) mpz_sub_ui(mpzT, mpzT, 1);
  lPlaces += lR;
  std::string strDigits(mpz_sizeinbase(mpzT, 10) + 2, '\0');
  mpz_get_str(&strDigits[0], 10, mpzT);
  strDigits.resize(std::strlen(strDigits.c_str()));
  mpz_clears(mpzT, mpzPow, nullptr);
  std::string strText = chSign == '-' ? "-" : "";
  if (chForm == 'e') {
    strText += strDigits;
    if (lPlaces) strText += "e-" + std::to_string(lPlaces);
  } else if (lPlaces) {
    const size_t nPlaces = static_cast<size_t>(lPlaces);
    if (strDigits.size() <= nPlaces)
      strDigits.insert(0, nPlaces + 1 - strDigits.size(), '0');
    strText += strDigits.substr(0, strDigits.size() - nPlaces) + "." +
               strDigits.substr(strDigits.size() - nPlaces);
  } else {
    strText += strDigits;
  }
  return strText;
}

}  // namespace

TEST(Strtold, NullOrEmptyTextGivesZeroAndLeavesTheEndSlot) {
  char szMarker[] = "marker";
  char* pchEnd = szMarker;
  EXPECT_TRUE(bSameBits(___strtold(nullptr, &pchEnd), 0.0L));
  EXPECT_EQ(pchEnd, szMarker);
  EXPECT_TRUE(bSameBits(___strtold("", &pchEnd), 0.0L));
  EXPECT_EQ(pchEnd, szMarker);
  EXPECT_EQ(___strtold("", nullptr), 0.0L);
}

// Expected values are exact: each is a long double written with its 64-bit
// significand, and halfway texts are the exact decimal midpoints.
TEST(Strtold, ReadsTheFirstWordRoundingTiesAwayFromZero) {
  struct Case { const char* szText; long double ldValue; int iEnd; };
  const Case cases[] = {
      // 2^64 + 1, halfway between 2^64 and 2^64 + 2.
      {"18446744073709551617", 18446744073709551618.0L, 20},
      {"-18446744073709551617", -18446744073709551618.0L, 21},
      {"+18446744073709551617", 18446744073709551618.0L, 21},
      // 2^64 + 5: ties to even would give 2^64 + 4.
      {"18446744073709551621", 18446744073709551622.0L, 20},
      // 1 + 2^-64, halfway between 1 and 1 + 2^-63.
      {"1.0000000000000000000542101086242752217003726400434970855712890625",
       1 + 0x1p-63L, 66},
      {"-1.0000000000000000000542101086242752217003726400434970855712890625",
       -1 - 0x1p-63L, 67},
      // Just below the midpoint rounds down.
      {"18446744073709551616.9999999999999", 18446744073709551616.0L, 34},
      // 2^65 - 1 carries into the next binade: significand 2^63, 2^65.
      {"36893488147419103231", 0x1p65L, 20},
      // Every integer below 2^64 is exact; blanks around the word.
      {"  12345678901234567890  ", 12345678901234567890.0L, 22},
      {"12 34", 12, 2},  // only the first word
      {"\t+1.5e3\n", 1500, 7},
      {"1e5", 100000, 3},
      {".5", 0.5L, 2},
      // The ends of the normal range.
      {"3.3621031431120935063e-4932", LDBL_MIN, 27},
      {"1.18973149535723176502e+4932", LDBL_MAX, 28},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szText);
    char* pchEnd = nullptr;
    EXPECT_TRUE(bSameBits(___strtold(c.szText, &pchEnd), c.ldValue));
    EXPECT_EQ(pchEnd - c.szText, c.iEnd);
  }
  // The runtime itself rounds the first midpoint to even.
  EXPECT_EQ(std::strtold("18446744073709551617", nullptr),
            18446744073709551616.0L);
}

// Texts that are no plain decimal number read as the C runtime reads them
// in the C locale: value and end pointer.
TEST(Strtold, OtherTextsReadAsTheRuntimeReadsThem) {
  struct Case { const char* szText; int iEnd; };
  const Case cases[] = {
      {"-0", 2},        // the sign of zero kept
      {"1.5xyz", 3},    // end pointer at "xyz"
      {"0x10", 4},      {"inf", 3},  {"-infinity", 9},
      {"abc", 0},       {"   ", 0},  {"0", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szText);
    char* pchEnd = nullptr;
    char* pchRuntimeEnd = nullptr;
    const long double ldRuntime = std::strtold(c.szText, &pchRuntimeEnd);
    EXPECT_TRUE(bSameBits(___strtold(c.szText, &pchEnd), ldRuntime));
    EXPECT_EQ(pchEnd, pchRuntimeEnd);
    EXPECT_EQ(pchEnd - c.szText, c.iEnd);
  }
  EXPECT_TRUE(std::signbit(___strtold("-0", nullptr)));
  EXPECT_EQ(___strtold("1.5xyz", nullptr), 1.5L);
  EXPECT_TRUE(std::isnan(___strtold("nan", nullptr)));
}

// Beyond the normal range the value is the runtime's correctly rounded
// infinity, subnormal or zero (none of these texts is a tie), with its end
// pointer.
TEST(Strtold, OutsideTheNormalRangeAgreesWithTheRuntime) {
  const char* cases[] = {
      "1e5000", "-1e5000",
      "1.18973149535723176508e+4932",  // rounds past LDBL_MAX
      "1e-4940", "-2.5e-4945", "1e-4950", "3.3621031431120935e-4932",
      "1e-99999999999",  // far below: must not walk bit by bit
      "1e99999999999",
  };
  for (const char* szText : cases) {
    SCOPED_TRACE(szText);
    char* pchEnd = nullptr;
    char* pchRuntimeEnd = nullptr;
    const long double ldRuntime = std::strtold(szText, &pchRuntimeEnd);
    EXPECT_TRUE(bSameBits(___strtold(szText, &pchEnd), ldRuntime));
    EXPECT_EQ(pchEnd, pchRuntimeEnd);
  }
  EXPECT_EQ(___strtold("1e5000", nullptr),
            std::numeric_limits<long double>::infinity());
}

TEST(Strtold, LongTextsAreReadWhole) {
  // 600 digits: a copy cut at 511 characters would read 10^89 times less.
  std::string strLong;
  for (int i = 0; i < 60; ++i) strLong += "1234567890";
  char* pchEnd = nullptr;
  EXPECT_TRUE(bSameBits(___strtold(strLong.c_str(), &pchEnd),
                        std::strtold(strLong.c_str(), nullptr)));
  EXPECT_EQ(pchEnd - strLong.c_str(), 600);

  // (2^64 + 1) * 2^-600 = (2^64 + 1) * 5^600 / 10^600: a midpoint with 600
  // decimals, whose last digit decides that it is a tie.
  mpz_t mpz;
  mpz_init(mpz);
  mpz_ui_pow_ui(mpz, 5, 600);
  mpz_mul_2exp(mpz, mpz, 64);
  mpz_t mpz5;
  mpz_init(mpz5);
  mpz_ui_pow_ui(mpz5, 5, 600);
  mpz_add(mpz, mpz, mpz5);
  std::string szDigits(mpz_sizeinbase(mpz, 10) + 2, '\0');
  mpz_get_str(&szDigits[0], 10, mpz);
  szDigits.resize(std::strlen(szDigits.c_str()));
  mpz_clear(mpz);
  mpz_clear(mpz5);
  ASSERT_LE(szDigits.size(), 600u);
  const std::string strTie =
      "0." + std::string(600 - szDigits.size(), '0') + szDigits;
  ASSERT_EQ(strTie.size(), 602u);
  EXPECT_TRUE(bSameBits(___strtold(strTie.c_str(), &pchEnd),
                        0x8000000000000001P-599L));
  EXPECT_EQ(pchEnd - strTie.c_str(), 602);

  // The working copy grown for the long texts serves short ones as before.
  EXPECT_EQ(___strtold("7", nullptr), 7);
}

TEST(Strtold, IgnoresTheCallersRounding) {
  ASSERT_EQ(std::fesetround(FE_UPWARD), 0);
  const long double ldTie = ___strtold("18446744073709551617", nullptr);
  const long double ldUp = std::strtold("0.7", nullptr);
  const long double ldSeven = ___strtold("0.7", nullptr);
  std::fesetround(FE_TONEAREST);
  EXPECT_EQ(ldTie, 18446744073709551618.0L);
  // 0.7 * 2^64 = 0xB333333333333333.33...: nearest lies below, upward above.
  EXPECT_EQ(ldSeven, 0xB333333333333333P-64L);
  EXPECT_EQ(ldUp, 0xB333333333333334P-64L);
}

// Exact ties, and texts one unit of their last digit above and below them,
// of 20 to 11,500 significant digits, from the midpoint between 0 and
// 2^-16445 through the subnormals, the normal/subnormal boundary and the
// whole normal range to the midpoint above LDBL_MAX (which rounds to
// infinity).  An earlier version read such texts into a 512-bit float and
// went the wrong way on many of them.
TEST(Strtold, TiesAndNearTiesOfThousandsOfDigitsRoundExactly) {
  std::ifstream in(QUORVEL_TEST_DATA "/strtold_ties.txt");
  ASSERT_TRUE(in) << "tests/data/strtold_ties.txt";
  std::string strLine;
  int nCases = 0;
  while (std::getline(in, strLine)) {
    std::istringstream fields(strLine);
    int iDelta;
    char chSign, chForm;
    std::string strM, strExpected;
    long lE2, lR;
    ASSERT_TRUE(fields >> iDelta >> chSign >> strM >> lE2 >> lR >> chForm >>
                strExpected) << strLine;
    const std::string strText =
        strTieText(iDelta, chSign, strM, lE2, lR, chForm);
    char* pchEnd = nullptr;
    const long double ld = ___strtold(strText.c_str(), &pchEnd);
    EXPECT_EQ(strHex(ld), strExpected) << strLine;
    EXPECT_EQ(pchEnd, strText.c_str() + strText.size()) << strLine;
    ++nCases;
  }
  EXPECT_GT(nCases, 0);  // the data file was read
}

// Decimal exponents of 2^63 and 2^64 and beyond, and exponents of 10^4
// digits, saturate: infinity or zero, never the exponent taken modulo
// 2^64 (which read "5e18446744073709551617" as 50).
TEST(Strtold, HugeExponentsOverflowOrUnderflow) {
  const std::string strNines(10000, '9');
  const struct {
    std::string strText;
    long double ldValue;
  } cases[] = {
      {"5e18446744073709551617", kInf},
      {"1e18446744073709551616", kInf},
      {"1e-18446744073709551615", 0.0L},
      {"-5e18446744073709551617", -kInf},
      {"-1e-18446744073709551616", -0.0L},
      {"1e9223372036854775807", kInf},
      {"1e9223372036854775808", kInf},
      {"1e-9223372036854775808", 0.0L},
      {"1e-9223372036854775809", 0.0L},
      {"0e18446744073709551617", 0.0L},
      {"1e" + strNines, kInf},
      {"1e-" + strNines, 0.0L},
      {"-1e+" + strNines, -kInf},
      // Leading zeros that a large exponent makes up for.
      {"0." + std::string(5000, '0') + "15e5001", 1.5L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strText.substr(0, 40));
    char* pchEnd = nullptr;
    EXPECT_TRUE(bSameBits(___strtold(c.strText.c_str(), &pchEnd), c.ldValue));
    EXPECT_EQ(pchEnd, c.strText.c_str() + c.strText.size());
  }
}

// The value is always that of the text up to the end pointer: a character
// that ends the number ends it for both.  (An earlier version read "1@5"
// as 10^5 and "+-5" as -5 with the end pointer at the start.)
TEST(Strtold, ValueAndEndPointerDescribeTheSameText) {
  const struct {
    const char* szText;
    long double ldValue;
    int iEnd;
  } cases[] = {
      {"1@5", 1, 1},          {"+-5", 0, 0},      {"-+5", 0, 0},
      {"--5", 0, 0},          {"\xA0" "1.5", 0, 0}, {"\xC2\xA0" "1.5", 0, 0},
      {"1.5\xA0", 1.5L, 3},   {"1e", 1, 1},       {"1e+", 1, 1},
      {"1e5e5", 100000, 3},   {".e5", 0, 0},      {"-.5e-1x", -0.05L, 6},
      {"0x", 0, 1},           {"1,5", 1, 1},      {"\v\f\r 2", 2, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szText);
    char* pchEnd = nullptr;
    EXPECT_TRUE(bSameBits(___strtold(c.szText, &pchEnd), c.ldValue))
        << strHex(___strtold(c.szText, nullptr));
    EXPECT_EQ(pchEnd - c.szText, c.iEnd);
  }
}

// Hexadecimal texts are read as the runtime reads them, ties away from zero
// like the decimal ones: 1 + 2^-64 lies halfway between 1 and 1 + 2^-63.
TEST(Strtold, HexadecimalTiesRoundAwayFromZero) {
  EXPECT_TRUE(bSameBits(___strtold("0x1.0000000000000001p0", nullptr),
                        1 + 0x1p-63L));
  EXPECT_TRUE(bSameBits(___strtold("-0x1.0000000000000001p0", nullptr),
                        -1 - 0x1p-63L));
  EXPECT_TRUE(bSameBits(___strtold("0x1.0000000000000000ffffp0", nullptr), 1));
  EXPECT_TRUE(bSameBits(___strtold("0x10", nullptr), 16));
}
