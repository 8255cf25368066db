// Tests of the guarded long-double functions: the unit's precision, the
// directed roundings under every caller rounding direction, exponential,
// logarithms and power against correctly rounded references, the remainder
// and next-value functions against glibc (the next value also among the
// subnormals and from zero), and the guards' fatal paths.
#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "numerics.h"

namespace {

const long double kInf = std::numeric_limits<long double>::infinity();
const long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// The ten value bytes of a long double, for comparisons that see the sign
// of zero.
bool bSameBits(long double a, long double b) {
  return std::memcmp(&a, &b, 10) == 0;
}

uint16_t usControlWord() {
  uint16_t us;
  asm volatile("fnstcw %0" : "=m"(us));
  return us;
}

// Distance of a from the reference b in units of b's last place.
long double ldUlps(long double a, long double b) {
  return std::fabs(a - b) / std::ldexp(1.0L, std::ilogb(b) - 63);
}

// A random finite long double with a full 64-bit significand and a binary
// exponent in [-iRange, iRange].
long double ldRandom(std::mt19937_64& rng, int iRange) {
  const uint64_t ullM = rng() | 0x8000000000000000ull;
  const int e = static_cast<int>(rng() % (2 * iRange + 1)) - iRange;
  const long double x = std::ldexp(static_cast<long double>(ullM), e - 63);
  return (rng() & 1) ? -x : x;
}

class CallerRounding : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { ASSERT_EQ(std::fesetround(GetParam()), 0); }
  void TearDown() override { std::fesetround(FE_TONEAREST); }
};

}  // namespace

TEST(X87Unit, RunsWithA64BitSignificand) {
  // Precision control, bits 8-9 of the control word: 11 = 64-bit significand.
  EXPECT_EQ(usControlWord() & 0x0300, 0x0300);
  EXPECT_EQ(LDBL_MANT_DIG, 64);
  volatile long double ldOne = 1.0L;
  volatile long double ldTiny = 0x1p-63L;
  EXPECT_NE(ldOne + ldTiny, 1.0L);  // 1 + 2^-63 survives the addition
}

TEST_P(CallerRounding, IntegralRoundingsIgnoreTheCallersDirection) {
  struct Case { long double x, ceil, floor, nearby; };
  const Case cases[] = {
      {2.5L, 3, 2, 2},       {3.5L, 4, 3, 4},         {-2.5L, -2, -3, -2},
      {-3.5L, -3, -4, -4},   {0.5L, 1, 0, 0},         {-0.5L, -0.0L, -1, -0.0L},
      {1.25L, 2, 1, 1},      {-1.75L, -1, -2, -2},    {0x1p-16445L, 1, 0, 0},
      {0x1.fffffffffffffffep62L, 0x1p63L, 0x1.fffffffffffffffcp62L, 0x1p63L},
      {1e30L, 1e30L, 1e30L, 1e30L}, {0.0L, 0.0L, 0.0L, 0.0L},
      {-0.0L, -0.0L, -0.0L, -0.0L}, {kInf, kInf, kInf, kInf},
      {-kInf, -kInf, -kInf, -kInf},
  };
  const uint16_t usBefore = usControlWord();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(c.x));
    EXPECT_TRUE(bSameBits(__CEILL(c.x), c.ceil));
    EXPECT_TRUE(bSameBits(__FLOORL(c.x), c.floor));
    EXPECT_TRUE(bSameBits(__NEARBYINTL(c.x), c.nearby));
  }
  EXPECT_TRUE(std::isnan(__CEILL(kNaN)));
  EXPECT_TRUE(std::isnan(__FLOORL(kNaN)));
  EXPECT_TRUE(std::isnan(__NEARBYINTL(kNaN)));
  // The caller's whole control word is back, and its direction is intact.
  EXPECT_EQ(usControlWord(), usBefore);
  EXPECT_EQ(std::fegetround(), GetParam());
}

TEST_P(CallerRounding, ExponentialAndPowerRestoreTheCallersState) {
  const uint16_t usBefore = usControlWord();
  EXPECT_NEAR(static_cast<double>(__EXPL(1)), 2.718281828459045, 1e-15);
  EXPECT_NEAR(static_cast<double>(__POWL(2, 0.5L)), 1.4142135623730951, 1e-15);
  EXPECT_EQ(usControlWord(), usBefore);
  EXPECT_EQ(std::fegetround(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Directions, CallerRounding,
                         ::testing::Values(FE_TONEAREST, FE_UPWARD,
                                           FE_DOWNWARD, FE_TOWARDZERO));

TEST(X87Functions, AbsoluteValueKeepsMinusZero) {
  EXPECT_TRUE(bSameBits(__FABSL(-0.0L), -0.0L));
  EXPECT_EQ(__FABSL(-3.25L), 3.25L);
  EXPECT_EQ(__FABSL(-kInf), kInf);
  EXPECT_EQ(__FABSL(LDBL_TRUE_MIN), LDBL_TRUE_MIN);
}

// References: /usr/bin/python3 with mpmath 1.2.1 at 400 bits, rounded to
// the 80-bit format with mp.prec = 64 (nearest, ties to even), e.g.
//   mp.prec = 400; v = mpmath.exp(mpf('1000')); mp.prec = 64; w = +v
// with the sign of w, |w.man| shifted to 64 bits and the matching exponent
// written as 0x<64-bit significand>P<exponent>.
// The x87 sequence rounds t = x*log2(e) (or y*log2(x)) to 64 bits before
// 2^t is formed, so the result carries a relative error of up to about
// |t| * 2^-64 besides one or two ulps from f2xm1 and the final rounding.
// Observed on this unit: 0 ulp for |x| <= 2, 3 for EXPL(10), 35 for
// EXPL(100), 48 for EXPL(-100), 754 for EXPL(1000), 5001 for EXPL(11356),
// 1733 for EXPL(-11355); 3 for POWL(10, 3), 13 for POWL(1.5, 100), 1566 for
// POWL(10^6, 700); the logarithms at most 1 ulp.  The bound allowed is
// 2 + |t| ulps for the exponentials and powers, 2 ulps for the logarithms.
TEST(X87Functions, ExponentialMatchesReference) {
  struct Case { long double x, ref; };
  const Case cases[] = {
      {1, 0xADF85458A2BB4A9BP-62L},       {-1, 0xBC5AB1B16779BE35P-65L},
      {0.5L, 0xD3094C70F034DE4CP-63L},    {2, 0xEC7325C6A6ED6E62P-61L},
      {10, 0xAC14EE7CA82AFCF8P-49L},      {100, 0x9A4A54D8B8DFA566P81L},
      {-100, 0xD460F8A7157AE57AP-208L},   {1000, 0xCF391BCD76B9D6C0P1379L},
      {11356, 0x97AE01B5ED4A38FCP16320L}, {-11355, 0x92CF78AB801959C5P-16445L},
      {-0.125L, 0xE1EB51276C110C3CP-64L},
  };
  for (const Case& c : cases) {
    const long double t = c.x * 1.4426950408889634074L;
    const long double ldErr = ldUlps(__EXPL(c.x), c.ref);
    EXPECT_LE(ldErr, 2 + std::fabs(t)) << "x = " << static_cast<double>(c.x);
  }
}

TEST(X87Functions, LogarithmsMatchReference) {
  struct Case { long double x, ln, lg, lb; };
  const Case cases[] = {
      {3, 0x8C9F53D5681854BBP-63L, 0xF4493CB27EAFE846P-65L, 0xCAE00D1CFDEB43D0P-63L},
      {10, 0x935D8DDDAAA8AC17P-62L, 0x8000000000000000P-63L, 0xD49A784BCD1B8AFEP-62L},
      {1000, 0xDD0C54CC7FFD0222P-61L, 0xC000000000000000P-62L, 0x9F73DA38D9D4A83FP-60L},
      {0.75L, -0x934B1089A6DC93C2P-65L, -0xFFDFE15DE3C01BACP-67L, -0xD47FCB8C0852F0C1P-65L},
      {1.5L, 0xCF991F65FCC25F96P-65L, 0xB451445B05BFE15BP-66L, 0x95C01A39FBD687A0P-64L},
      {12345678901.0L, 0xB9E47FD5F012F657P-59L, 0xA176D868A2FF24CEP-60L, 0x8617D8945A8D5585P-58L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(c.x));
    EXPECT_LE(ldUlps(__LOGL(c.x), c.ln), 2);
    EXPECT_LE(ldUlps(__LOG10L(c.x), c.lg), 2);
    EXPECT_LE(ldUlps(__LOG2L(c.x), c.lb), 2);
  }
  // fyl2x is exact where log2 x is a small integer.
  EXPECT_EQ(__LOG2L(0x1p-100L), -100);
  EXPECT_EQ(__LOG2L(LDBL_TRUE_MIN), -16445);
  EXPECT_EQ(__LOGL(1), 0);
  EXPECT_EQ(__LOGL(kInf), kInf);
  EXPECT_TRUE(std::isnan(__LOGL(kNaN)));
  EXPECT_TRUE(std::isnan(__LOG10L(kNaN)));
  EXPECT_TRUE(std::isnan(__LOG2L(kNaN)));
}

TEST(X87Functions, PowerMatchesReference) {
  struct Case { long double x, y, ref; };
  const Case cases[] = {
      {2, 0.5L, 0xB504F333F9DE6484P-63L},     {10, 3, 0xFA00000000000000P-54L},
      {3, -2, 0xE38E38E38E38E38EP-67L},       {1.5L, 100, 0xB48CA794CE6ED0ADP-5L},
      {7, 0.25L, 0xD033A928774F93C2P-63L},    {0.5L, -1000, 0x8000000000000000P937L},
      {1e6L, 700, 0x88FF2F2BADE74532P13889L},
  };
  for (const Case& c : cases) {
    const long double t = c.y * std::log2(c.x);
    const long double ldErr = ldUlps(__POWL(c.x, c.y), c.ref);
    EXPECT_LE(ldErr, 2 + std::fabs(t))
        << "x = " << static_cast<double>(c.x) << ", y = " << static_cast<double>(c.y);
  }
  // A power of two to an integral exponent: t is exact, f = 0, fscale exact.
  EXPECT_EQ(__POWL(2, 10), 1024);
  EXPECT_EQ(__POWL(2, -3), 0.125L);
  EXPECT_EQ(__POWL(0.5L, 16383), 0x1p-16383L);
}

TEST(X87Functions, ExponentialAtTheEndsOfTheRange) {
  EXPECT_EQ(__EXPL(0), 1);
  EXPECT_EQ(__EXPL(-0.0L), 1);
  EXPECT_EQ(__EXPL(11357), kInf);   // above LDBL_MAX = e^11356.52...
  EXPECT_EQ(__EXPL(1e100L), kInf);
  // mpmath: exp(-11370) = 1.179616286423326874830382e-4938, subnormal.
  const long double ldSub = __EXPL(-11370);
  EXPECT_LT(ldSub, LDBL_MIN);
  EXPECT_NEAR(static_cast<double>(ldSub / 1.179616286423326874830382e-4938L),
              1.0, 1e-12);
  EXPECT_TRUE(bSameBits(__EXPL(-12000), 0.0L));
  EXPECT_EQ(__POWL(10, 5000), kInf);
  EXPECT_EQ(__POWL(10, -5000), 0);
  EXPECT_TRUE(std::isnan(__EXPL(kNaN)));
  EXPECT_TRUE(std::isnan(__POWL(kNaN, 2)));
  EXPECT_TRUE(std::isnan(__POWL(2, kNaN)));
}

// An infinite t has no fraction part; the limits of 2^t are taken instead.
TEST(X87Functions, InfiniteExponentGivesTheLimit) {
  EXPECT_EQ(__EXPL(kInf), kInf);
  EXPECT_TRUE(bSameBits(__EXPL(-kInf), 0.0L));
  EXPECT_EQ(__POWL(2, kInf), kInf);
  EXPECT_EQ(__POWL(0.5L, kInf), 0);
  EXPECT_EQ(__POWL(kInf, 1), kInf);
  EXPECT_EQ(__POWL(kInf, -1), 0);
}

TEST(X87Functions, SquareRootIsCorrectlyRounded) {
  EXPECT_EQ(__SQRTL(0x1p-16444L), 0x1p-8222L);
  EXPECT_EQ(__SQRTL(2), 0xB504F333F9DE6484P-63L);  // mpmath sqrt(2), prec 64
  EXPECT_TRUE(bSameBits(__SQRTL(-0.0L), -0.0L));
  EXPECT_EQ(__SQRTL(kInf), kInf);
  EXPECT_TRUE(std::isnan(__SQRTL(kNaN)));
  std::mt19937_64 rng(20090608);
  for (int i = 0; i < 2000; ++i) {
    const long double x = std::fabs(ldRandom(rng, 16000));
    ASSERT_TRUE(bSameBits(__SQRTL(x), sqrtl(x))) << "seed 20090608, i = " << i;
  }
}

TEST(X87Functions, RemainderCases) {
  struct Case { long double x, y, r; };
  const Case cases[] = {
      {-7, 3, -1},  {7, -3, 1},  {7, 3, 1},  {-7, -3, -1},
      {3, 3, 0.0L},            // |x| = |y|: the remainder is 0, not y
      {-6, 6, -0.0L},          // a zero remainder keeps the sign of x
      {-0.0L, 5, -0.0L},       {5.5L, 2, 1.5L},  {1, 3, 1},
      {0x1p16000L, 3, 1},      // 2^16000 = (3-1)^16000 = 1 mod 3
      {3, kInf, 3},            {-0.0L, -kInf, -0.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.x) << " mod "
                                    << static_cast<double>(c.y));
    EXPECT_TRUE(bSameBits(__FMODL(c.x, c.y), c.r));
  }
  EXPECT_TRUE(std::isnan(__FMODL(kInf, 3)));
  EXPECT_TRUE(std::isnan(__FMODL(-kInf, kInf)));
  EXPECT_TRUE(std::isnan(__FMODL(kNaN, 3)));
  EXPECT_TRUE(std::isnan(__FMODL(3, kNaN)));
}

TEST(X87Functions, RemainderMatchesFmodl) {
  // glibc's fmodl is exact; so must be the fprem loop, for exponent
  // differences up to thousands of bits.
  std::mt19937_64 rng(1234567);
  for (int i = 0; i < 3000; ++i) {
    const long double x = ldRandom(rng, 8000);
    const long double y = ldRandom(rng, i % 2 ? 8000 : 64);
    ASSERT_TRUE(bSameBits(__FMODL(x, y), fmodl(x, y)))
        << "seed 1234567, i = " << i;
  }
}

TEST(X87Functions, NextTowardCases) {
  const long double ldMinNormal = 0x1p-16382L;
  struct Case { long double x, y, r; };
  const Case cases[] = {
      {1, 2, 1 + 0x1p-63L},       {1, 0, 1 - 0x1p-64L},
      {-1, -2, -1 - 0x1p-63L},    {-1, 0, -1 + 0x1p-64L},
      {2, 3, 2 + 0x1p-62L},       {0x1p-100L, 0, 0x1p-100L - 0x1p-164L},
      // From a zero the neighbour is the smallest subnormal.
      {0, -1, -LDBL_TRUE_MIN},    {0, 1, LDBL_TRUE_MIN},
      {-0.0L, 1, LDBL_TRUE_MIN},  {0, 0, 0},
      {-0.0L, 0, -0.0L},          {5, 5, 5},
      {LDBL_MAX, kInf, kInf},     {-LDBL_MAX, -kInf, -kInf},
      {LDBL_MAX, 0, 0xFFFFFFFFFFFFFFFEP16320L},
      // Where |x| * 1e-20 rounds to 0 (the probe of an earlier version
      // returned x itself there): one unit of 2^-16445 further.
      {0x1p-16381L, 0, 0x1p-16381L - 0x1p-16445L},
      {LDBL_TRUE_MIN, 1, 2 * LDBL_TRUE_MIN},
      {-0x1p-16400L, -1, -0x1p-16400L - 0x1p-16445L},
      // Across the normal/subnormal boundary, both ways.
      {ldMinNormal, 0, ldMinNormal - LDBL_TRUE_MIN},
      {ldMinNormal - LDBL_TRUE_MIN, 1, ldMinNormal},
      {-ldMinNormal, 1, -(ldMinNormal - LDBL_TRUE_MIN)},
      {LDBL_TRUE_MIN, -1, 0},     {-LDBL_TRUE_MIN, 1, -0.0L},
      // Stepping off an infinity gives the largest finite value.
      {kInf, 0, LDBL_MAX},        {-kInf, 0, -LDBL_MAX},
      {kInf, kInf, kInf},         {1, kNaN, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<double>(c.x) << " toward "
                                    << static_cast<double>(c.y));
    EXPECT_TRUE(bSameBits(__NEXTTOWARDL(c.x, c.y), c.r));
  }
  EXPECT_TRUE(std::isnan(__NEXTTOWARDL(kNaN, 1)));
}

TEST(X87Functions, NextTowardMatchesGlibcForNormals) {
  // Includes powers of two, where the neighbour below is half as far.
  std::mt19937_64 rng(42);
  for (int i = 0; i < 4000; ++i) {
    long double x = ldRandom(rng, 16300);
    if (i % 4 == 0) x = std::ldexp(x < 0 ? -1.0L : 1.0L, std::ilogb(x));
    const long double y = (rng() & 1) ? kInf : -kInf;
    ASSERT_TRUE(bSameBits(__NEXTTOWARDL(x, y), nexttowardl(x, y)))
        << "seed 42, i = " << i;
  }
}

// Zeros, every subnormal class (one to 63 significant bits, the largest),
// the smallest normals and the binade steps near them, in both directions:
// the adjacent long double, as glibc's nextafterl gives it.  Starting from
// 0, repeated steps visit 1, 2, 3, ... units of 2^-16445 in turn, so a loop
// stepping toward y ends.
TEST(X87Functions, NextTowardIsTheAdjacentValueNearZero) {
  std::vector<long double> vecLdX = {0.0L, -0.0L, LDBL_MIN,
                                     std::nextafterl(LDBL_MIN, 1),
                                     2 * LDBL_MIN, 4 * LDBL_MIN};
  for (int j = 0; j < 64; ++j) {
    const long double ldPow = std::ldexp(1.0L, j - 16445);  // 2^j units
    for (long double x : {ldPow, ldPow - LDBL_TRUE_MIN, ldPow + LDBL_TRUE_MIN,
                          ldPow * 3})
      if (x > 0) vecLdX.push_back(x);
  }
  for (long double x : vecLdX) {
    for (long double y : {kInf, -kInf, 0.0L, LDBL_MIN, -LDBL_MIN}) {
      for (long double ldSigned : {x, -x}) {
        if (ldSigned == y) continue;  // then x itself, below
        ASSERT_TRUE(bSameBits(__NEXTTOWARDL(ldSigned, y),
                              nextafterl(ldSigned, y)))
            << std::hexfloat << ldSigned << " toward " << y;
      }
    }
  }
  long double x = 0;
  for (int i = 1; i <= 1000; ++i) {
    x = __NEXTTOWARDL(x, 1);
    ASSERT_EQ(x, i * LDBL_TRUE_MIN);
  }
  for (int i = 999; i >= 0; --i) {
    x = __NEXTTOWARDL(x, -1);
    ASSERT_EQ(x, i * LDBL_TRUE_MIN);
  }
}

// Death tests: the message names the guarded function, the status is 1.
TEST(X87Guards, ViolatedDomainsAreFatal) {
  const auto kFatal = ::testing::ExitedWithCode(1);
  EXPECT_EXIT(__FMODL(5, 0), kFatal,
              "^\n ERROR: Zero modulus passed to __FMODL\\.\n$");
  EXPECT_EXIT(__FMODL(5, -0.0L), kFatal,
              "^\n ERROR: Zero modulus passed to __FMODL\\.\n$");
  EXPECT_EXIT(__LOGL(0), kFatal,
              "^\n ERROR: Non-positive argument passed to __LOGL\\.\n$");
  EXPECT_EXIT(__LOGL(-0.0L), kFatal,
              "^\n ERROR: Non-positive argument passed to __LOGL\\.\n$");
  EXPECT_EXIT(__LOG10L(-1), kFatal,
              "^\n ERROR: Non-positive argument passed to __LOG10L\\.\n$");
  EXPECT_EXIT(__LOG2L(-kInf), kFatal,
              "^\n ERROR: Non-positive argument passed to __LOG2L\\.\n$");
  EXPECT_EXIT(__POWL(0, 2), kFatal,
              "^\n ERROR: Non-positive base passed to __POWL\\.\n$");
  EXPECT_EXIT(__POWL(-2, 2), kFatal,
              "^\n ERROR: Non-positive base passed to __POWL\\.\n$");
  EXPECT_EXIT(__SQRTL(-1e-4000L), kFatal,
              "^\n ERROR: Negative argument passed to __SQRTL\\.\n$");
}
