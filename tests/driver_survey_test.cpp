// Whole surveys against published and independently computed counts of
// base-2 pseudoprimes and Lucas pseudoprimes.  No report may appear: below
// 2^64 no number is a Baillie-PSW pseudoprime, and no prime fails a test.
//
// Expected counts: /usr/bin/python3 tests/data/driver_survey_counts.py 1000 100000
// (python3-gmpy2 2.1.2, plus an extra strong Lucas reference written from
// the definition).  The Fermat count 3 below 1000 (341, 561, 645) is also
// OEIS A001567's.
#include "driver_spawn.h"

namespace {

TEST(DriverSurvey, UpTo1000) {
  auto r = qvtest::runQuorvel({"1000"});
  EXPECT_EQ(r.iExit, 0);
  EXPECT_EQ(qvtest::maskTime(r.out),
            qvtest::summary("\r LB=0   UB=1000", 168, {3, 0, 2, 0, 0, 0}));
  EXPECT_EQ(r.err, "\n" + qvtest::clearLine());  // no progress line, no report
}

TEST(DriverSurvey, UpTo100000) {
  auto r = qvtest::runQuorvel({"100000"});
  EXPECT_EQ(r.iExit, 0);
  EXPECT_EQ(qvtest::maskTime(r.out),
            qvtest::summary("\r LB=0   UB=100000", 9592, {78, 16, 57, 12, 14, 0}));
  EXPECT_EQ(r.err.find("pseudoprime"), std::string::npos);
}

}  // namespace
