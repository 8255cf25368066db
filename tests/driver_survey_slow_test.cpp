// The survey up to 10^6 (some 4 s in Release): the published counts of
// base-2 pseudoprimes below 10^6, 245 Fermat (OEIS A001567) and 46 strong
// (A001262), 78498 primes, and no report.  The Lucas counts:
// /usr/bin/python3 tests/data/driver_survey_counts.py 1000000
#include "driver_spawn.h"

namespace {

TEST(DriverSurveySlow, UpTo1000000) {
  auto r = qvtest::runQuorvel({"1000000"});
  EXPECT_EQ(r.iExit, 0);
  EXPECT_EQ(qvtest::maskTime(r.out),
            "\r LB=0   UB=1000000   Pix=78498   T=# sec\n"
            "\n ...Pseudoprimes detected:\n"
            "\n             Fermat (base 2): 245"
            "\n       Miller-Rabin (base 2): 46"
            "\n             Lucas-Selfridge: 219"
            "\n      Strong Lucas-Selfridge: 58"
            "\n Extra Strong Lucas (base 3): 41"
            "\n        Standard Baillie-PSW: 0"
            "\n          Strong Baillie-PSW: 0\n");
  EXPECT_EQ(r.err.find("pseudoprime"), std::string::npos);
}

}  // namespace
