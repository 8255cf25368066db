// Accuracy of li(x) and R(x) at the powers of ten from 10^3 to 10^18 against
// the true values, mpmath.li(10**k) and mpmath.riemannr(10**k) with
// mp.dps = 30.  Each row records the relative error the library's value has
// against the 30-digit value (li, then R).  The decimals are rounded to long
// double for the comparison, which adds up to 5.4e-20 to the measured error;
// the limits are the largest observed errors with that allowance:
// li within 2e-19 (about one unit in the last place), R within 3e-18.
#include <gtest/gtest.h>

#include "analytic.h"
#include "analytic_expect.h"

namespace {

TEST(Accuracy, LiAndRAtPowersOfTen) {
  constexpr long double kldLiTol = 2e-19L;
  constexpr long double kldRTol = 3e-18L;
  const struct {
    int k;
    long double ldLi, ldR;
  } rows[] = {
      // k, li(10^k), R(10^k)                          observed error: li, R
      {3, 177.609657990152226687640623949L, 168.359446281167348064913310987L},  // -8.5e-20, 2.9e-19
      {4, 1246.13721589938845969277110753L, 1226.93121834343310855421625817L},  // -7.5e-21, -2.3e-19
      {5, 9629.80900105079820503425956058L, 9587.43173884197341435161292391L},  // 2.4e-21, 2.2e-19
      {6, 78627.5491594621819198629107479L, 78527.399429127704858870292141L},  // -1.0e-19, 5.1e-19
      {7, 664918.405048568912329212886601L, 664667.447564747767985346699887L},  // -1.3e-20, 1.3e-19
      {8, 5762209.37544803146756907360937L, 5761551.86732016956230886495973L},  // -3.2e-20, 2.5e-19
      {9, 50849234.9570017980040087890802L, 50847455.4277214275139488757726L},  // -7.1e-20, 2.1e-19
      {10, 455055614.586623075609529456584L, 455050683.306846924463153241582L},  // -3.7e-20, 4.1e-19
      {11, 4118066400.62161151503943532836L, 4118052494.63140044176104610771L},  // 5.0e-21, 7.9e-19
      {12, 37607950280.804865489534927091L, 37607910542.2259102347456960174L},  // 3.0e-20, 1.2e-18
      {13, 346065645810.05033521449046754L, 346065531065.82602719789292573L},  // -4.6e-20, 1.2e-18
      {14, 3204942065691.95398807232891539L, 3204941731601.68903475050075412L},  // 9.1e-22, 5.9e-20
      {15, 29844571475287.581064905890586L, 29844570495886.9273782222867278L},  // -2.3e-20, 1.7e-18
      {16, 279238344248556.792781393633222L, 279238341360977.187230253927299L},  // -3.9e-20, 9.2e-20
      {17, 2623557165610821.77806912487357L, 2623557157055978.00387546001566L},  // -9.0e-20, 2.4e-18
      {18, 24739954309690415.0221893838373L, 24739954284239494.4025216514448L},  // -2.8e-20, 8.6e-19
  };
  long double x = 100;
  for (const auto& r : rows) {
    x *= 10;  // exact: 10^k fits the 64-bit significand up to 10^27
    SCOPED_TRACE(testing::Message() << "x = 10^" << r.k);
    EXPECT_TRUE(RelClose(ldLi(x), r.ldLi, kldLiTol));
    EXPECT_TRUE(RelClose(ldRPCF(x), r.ldR, kldRTol));
  }
}

}  // namespace
