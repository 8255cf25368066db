// Tests of Riemann's prime-counting function ldRPCF (Gram's series).
//
// "Emulated" values come from tests/data/analytic_reference.py (an
// independent mpmath re-implementation of the series with a 64-bit
// significand rounded after every operation: rpcf(x), mpmath.nstr(v, 21)).
// "True" values are mpmath.riemannr(x) with mp.dps = 30, x the long double.
#include <gtest/gtest.h>

#include <cfloat>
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

// The emulation follows the library's arithmetic (L in two parts, Neumaier's
// sums); against the true values the library is within a few units of
// 2^-63 at these points (observed at most 5.1e-19 relative, so the limit is
// 1e-18).
TEST(RPCF, ValuesAgreeWithEmulationAndTrueValues) {
  const struct {
    long double x, ldEmulated, ldTrue;
  } cases[] = {
      {2.5L, 1.77943377616036307279L, 1.77943377616036307281212641226L},
      {1000, 168.359446281167348058L, 168.359446281167348064913310987L},
      {1e6L, 78527.399429127704849L, 78527.399429127704858870292141L},
      {1e9L, 50847455.4277214275171L, 50847455.4277214275139488757726L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(c.x));
    const long double ld = ldRPCF(c.x);
    EXPECT_TRUE(RelClose(ld, c.ldEmulated, kldSameArithmetic));
    EXPECT_TRUE(RelClose(ld, c.ldTrue, 1e-18L));
  }
}

// Far up the series needs thousands of terms (its terms peak near k = ln x)
// and ln x itself more than 64 bits: an earlier version stopped at 999
// terms, 6e-3 short at 10^401 and giving 3.1e791 at 10^1000.  True values:
// mpmath.riemannr of the long double x, mp.dps = 30.
TEST(RPCF, AgreesWithTheTrueValueUpToTheLargestLongDouble) {
  const struct {
    long double x, ldTrue;
  } cases[] = {
      {1e330L, 1.31778043285612827594630835331e+327L},
      {1e401L, 1.08420413316539005936321593457e+398L},
      {1e1000L, 4.34483257640119745529413661625e+996L},
      {1e4000L, 1.08585411267492170512634807992e+3996L},
      {LDBL_MAX, 1.04771172760373409748531858886e+4928L},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << c.x);
    EXPECT_TRUE(RelClose(ldRPCF(c.x), c.ldTrue, 1e-16L));
  }
}

// R(+inf) = +inf and a NaN stays NaN, without running the series.
TEST(RPCF, InfinityAndNaNReturnTheArgument) {
  const long double ldInf = std::numeric_limits<long double>::infinity();
  EXPECT_EQ(ldRPCF(ldInf), ldInf);
  EXPECT_TRUE(std::isnan(ldRPCF(std::numeric_limits<long double>::quiet_NaN())));
}

}  // namespace
