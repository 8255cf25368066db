// Tests of Riemann's prime-counting function ldRPCF (Gram's series).
//
// "Emulated" values come from tests/data/analytic_reference.py (an
// independent mpmath re-implementation of the series with a 64-bit
// significand rounded after every operation: rpcf(x), mpmath.nstr(v, 21)).
// "True" values are mpmath.riemannr(x) with mp.dps = 30.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "analytic.h"
#include "analytic_expect.h"

namespace {

TEST(RPCF, BelowTwoIsZeroAtTwoIsStoredValue) {
  for (long double x : {1.9L, 1.9999999999999999999L, 0.0L, -1.0L,
                        -std::numeric_limits<long double>::infinity()}) {
    EXPECT_EQ(ldRPCF(x), 0) << "x = " << static_cast<double>(x);
  }
  // mpmath.riemannr(2) = 1.54100901618713188328850378663
  EXPECT_EQ(ldRPCF(2), 1.5410090161871318833L);
}

// Up to about 10^320 the series ends by its tolerance and agrees with the
// true value to a few units of 2^-63 (observed at most 5.1e-19 relative at
// the points below, so the limit is 1e-18).  Beyond, the limit of 999 terms
// cuts it short: at 10^350 the truncated sum falls short of R by 1.9e-11
// relative, and that truncated sum is the library's value.
TEST(RPCF, ValuesAgreeWithEmulationAndTrueValues) {
  const struct {
    long double x, ldEmulated, ldTrue, ldTrueTol;
  } cases[] = {
      {2.5L, 1.7794337761603630729L, 1.77943377616036307281212641226L,
       1e-18L},
      {1000, 168.359446281167348114L, 168.359446281167348064913310987L,
       1e-18L},
      {1e6L, 78527.3994291277048987L, 78527.399429127704858870292141L,
       1e-18L},
      {1e9L, 50847455.4277214275244L, 50847455.4277214275139488757726L,
       1e-18L},
      {1e350L, 1.24238489947529441682e+347L,
       1.24238489949931370910732336967e+347L, 2e-11L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(c.x));
    const long double ld = ldRPCF(c.x);
    EXPECT_TRUE(RelClose(ld, c.ldEmulated, kldSameArithmetic));
    EXPECT_TRUE(RelClose(ld, c.ldTrue, c.ldTrueTol));
  }
}

// R(+inf) = +inf and a NaN stays NaN, without running the series.
TEST(RPCF, InfinityAndNaNReturnTheArgument) {
  const long double ldInf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(ldRPCF(ldInf), ldInf);
  EXPECT_TRUE(std::isnan(ldRPCF(std::numeric_limits<long double>::quiet_NaN())));
}

}  // namespace
