// Tests of the logarithmic integral li(x) and the Hardy-Littlewood estimates
// for twin primes, prime triplets and prime quadruplets (ldLogInt, ldLi).
//
// "Emulated" expected values come from tests/data/analytic_reference.py, an
// independent re-implementation of the series in mpmath with a 64-bit
// significand rounded after every operation: function logint(x), printed
// with mpmath.nstr(v, 21).  "True" values are the mathematical ones from
// mpmath with mp.dps = 30 (li: mpmath.li(x); estimates: the constant times
// mpmath.quad(lambda u: exp(u)/u**k, [log(2), log(x)]), mp.dps = 40).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "analytic.h"
#include "analytic_expect.h"

namespace {

struct LogIntResult {
  long double ldLi, ldTwins, ldTriplets, ldQuadruplets;
};

LogIntResult lirCall(long double x) {
  // Start the places away from 0 so that a result left unwritten shows.
  LogIntResult r{0, 7, 7, 7};
  r.ldLi = ldLogInt(x, &r.ldTwins, &r.ldTriplets, &r.ldQuadruplets);
  return r;
}

TEST(LogInt, BelowTwoAllResultsZero) {
  const long double ldInf = std::numeric_limits<long double>::infinity();
  for (long double x : {1.5L, 0.0L, -0.0L, -5.0L, 1.9999999999999999999L,
                        LDBL_TRUE_MIN, -ldInf}) {
    const LogIntResult r = lirCall(x);
    EXPECT_EQ(r.ldLi, 0) << "x = " << static_cast<double>(x);
    EXPECT_EQ(r.ldTwins, 0);
    EXPECT_EQ(r.ldTriplets, 0);
    EXPECT_EQ(r.ldQuadruplets, 0);
  }
}

TEST(LogInt, AtTwoIsLi2WithZeroEstimates) {
  const LogIntResult r = lirCall(2);
  EXPECT_EQ(r.ldLi, 1.0451637801174927849L);  // li(2), mpmath.li(2)
  EXPECT_EQ(r.ldTwins, 0);
  EXPECT_EQ(r.ldTriplets, 0);
  EXPECT_EQ(r.ldQuadruplets, 0);
}

// The library's values, checked against the emulation of its own arithmetic
// and against the true values.  The series is accurate to about the last
// place: the largest error against the true values here is 5.7e-19 relative
// (the twins estimate at 2.5), so the limit is 1e-18.
TEST(LogInt, ValuesAgreeWithEmulationAndTrueValues) {
  constexpr long double kldTrueTol = 1e-18L;
  struct Case {
    long double x;
    LogIntResult emulated;  // analytic_reference.py: logint(x)
    LogIntResult truth;     // mpmath.li / quad as in the file comment
  } const cases[] = {
      {2.5L,
       {1.66729466750632395096L, 1.02870282604184063368L,
        2.80711284155607913079L, 5.17236352732937003547L},
       {1.66729466750632395135968597094L, 1.028702826041840634272575L,
        2.807112841556079130737309L, 5.172363527329370034811916L}},
      {3,
       {2.16358859466719197174L, 1.68090034031864361786L,
        4.21624370432381978535L, 7.22053552766524397305L},
       {2.16358859466719197287692236735L, 1.680900340318643618945671L,
        4.216243704323819786609449L, 7.220535527665243973067361L}},
      {1e6L,
       {78627.5491594621819118L, 8248.0296898308070368L,
        1446.16612965010332237L, 183.677236234573654422L},
       {78627.5491594621819198629107479L, 8248.029689830807036753984L,
        1446.166129650103322334025L, 183.6772362345736543560167L}},
      {1e9L,
       {50849234.9570017980004L, 3425308.15574308509053L,
        379802.725723852615687L, 28396.8390413622317041L},
       {50849234.9570017980040087890802L, 3425308.155743085090710413L,
        379802.725723852615734877L, 28396.83904136223168984677L}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "x = " << static_cast<double>(c.x));
    const LogIntResult r = lirCall(c.x);
    EXPECT_TRUE(RelClose(r.ldLi, c.emulated.ldLi, kldSameArithmetic));
    EXPECT_TRUE(RelClose(r.ldTwins, c.emulated.ldTwins, kldSameArithmetic));
    EXPECT_TRUE(
        RelClose(r.ldTriplets, c.emulated.ldTriplets, kldSameArithmetic));
    EXPECT_TRUE(RelClose(r.ldQuadruplets, c.emulated.ldQuadruplets,
                         kldSameArithmetic));
    EXPECT_TRUE(RelClose(r.ldLi, c.truth.ldLi, kldTrueTol));
    EXPECT_TRUE(RelClose(r.ldTwins, c.truth.ldTwins, kldTrueTol));
    EXPECT_TRUE(RelClose(r.ldTriplets, c.truth.ldTriplets, kldTrueTol));
    EXPECT_TRUE(RelClose(r.ldQuadruplets, c.truth.ldQuadruplets, kldTrueTol));
  }
}

// Just above 2 the sum I4 is what is left of the cancellation of its start
// value against the series (true I4(2 + 2^-62) = 2^-62 / ln^4 2 = 9.4e-19,
// the computed one some 1.3e-18).  The series must still end, with li next
// to li(2) and small positive estimates.
TEST(LogInt, SmallestArgumentAboveTwo) {
  const LogIntResult r = lirCall(std::nextafter(2.0L, 3.0L));
  // analytic_reference.py: logint(mpf(2) + mpf(2)**-62)[0]
  EXPECT_TRUE(RelClose(r.ldLi, 1.04516378011749278508L, kldSameArithmetic));
  for (long double ld : {r.ldTwins, r.ldTriplets, r.ldQuadruplets}) {
    EXPECT_GT(ld, 0);
    EXPECT_LT(ld, 1e-17L);
  }
}

TEST(LogInt, LiIsFirstResultOfLogInt) {
  for (long double x : {-1.0L, 1.5L, 2.0L, 2.0000001L, 3.0L, 10.0L, 1e6L,
                        1e18L, 1e100L, 1e4000L, LDBL_MAX}) {
    long double a, b, c;
    const long double ldFull = ldLogInt(x, &a, &b, &c);
    EXPECT_EQ(ldLi(x), ldFull) << "x = " << static_cast<double>(x);
    EXPECT_TRUE(std::isfinite(ldFull));
  }
}

// For +inf and NaN the series would never meet its end condition; the
// argument itself is returned in every result.
TEST(LogInt, InfinityAndNaNReturnTheArgument) {
  const long double ldInf = std::numeric_limits<long double>::infinity();
  const LogIntResult r = lirCall(ldInf);
  EXPECT_EQ(r.ldLi, ldInf);
  EXPECT_EQ(r.ldTwins, ldInf);
  EXPECT_EQ(r.ldTriplets, ldInf);
  EXPECT_EQ(r.ldQuadruplets, ldInf);
  EXPECT_EQ(ldLi(ldInf), ldInf);

  const LogIntResult n = lirCall(std::numeric_limits<long double>::quiet_NaN());
  EXPECT_TRUE(std::isnan(n.ldLi));
  EXPECT_TRUE(std::isnan(n.ldTwins));
  EXPECT_TRUE(std::isnan(n.ldTriplets));
  EXPECT_TRUE(std::isnan(n.ldQuadruplets));
}

}  // namespace
