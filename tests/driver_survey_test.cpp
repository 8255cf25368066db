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

std::string summaryOf(const char* szUB, unsigned ulPix, const unsigned (&t)[5]) {
  return std::string("\r LB=0   UB=") + szUB + "   Pix=" + std::to_string(ulPix) +
         "   T=# sec\n" + "\n ...Pseudoprimes detected:\n" +
         "\n             Fermat (base 2): " + std::to_string(t[0]) +
         "\n       Miller-Rabin (base 2): " + std::to_string(t[1]) +
         "\n             Lucas-Selfridge: " + std::to_string(t[2]) +
         "\n      Strong Lucas-Selfridge: " + std::to_string(t[3]) +
         "\n Extra Strong Lucas (base 3): " + std::to_string(t[4]) +
         "\n        Standard Baillie-PSW: 0" +
         "\n          Strong Baillie-PSW: 0\n";
}

TEST(DriverSurvey, UpTo1000) {
  auto r = qvtest::runQuorvel({"1000"});
  EXPECT_EQ(r.iExit, 0);
  EXPECT_EQ(qvtest::maskTime(r.out), summaryOf("1000", 168, {3, 0, 2, 0, 0}));
  EXPECT_EQ(r.err, "\n" + qvtest::clearLine());  // no progress line, no report
}

TEST(DriverSurvey, UpTo100000) {
  auto r = qvtest::runQuorvel({"100000"});
  EXPECT_EQ(r.iExit, 0);
  EXPECT_EQ(qvtest::maskTime(r.out), summaryOf("100000", 9592, {78, 16, 57, 12, 14}));
  EXPECT_EQ(r.err.find("pseudoprime"), std::string::npos);
}

}  // namespace
