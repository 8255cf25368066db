// tests/primality_catalogue_slow_test.cpp - the odd composites below 10^8
// that each catalogue test lets through (four threads, some two minutes in
// Release), against Math::Prime::Util:
//   perl tests/data/catalogue_reference.pl counts 100000000 KEY ...
// Published counts agree where they exist: 2057 base-2 Fermat (A001567) and
// 488 strong base-2 (A001262) pseudoprimes, and the odd Perrin pseudoprimes
// 271441, 904631, 24658561, 27664033 and 46672291 (A013998).  The Lucas-V count is the paper's (913
// is the only one below 10^11); the strengthened test has none.
#include <gtest/gtest.h>

#include "tests/primality_catalogue.h"

namespace {

TEST(CatalogueSlow, CountsBelowAHundredMillion) {
  const CatalogueCounts want = {2057, 2131, 1071, 1152, 488, 582, 350, 402, 653, 5, 1, 0};
  const CatalogueCounts got = catalogueCounts(100000000, 4);
  for (int i = 0; i < kCatalogueTests; ++i)
    EXPECT_EQ(got[i], want[i]) << kCatalogue[i].szKey;
}

}  // namespace
