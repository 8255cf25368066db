// tests/driver_catalogue_slow_test.cpp - every catalogue test below 10^8
// (5 * 10^7 odd candidates, six threads, some minutes): the composites each
// lets through, as tests/data/driver_catalogue_counts.pl counts them with
// Math::Prime::Util ("100000000 fermat2=2057 fermat3=2131 mr2=488 mr3=582
// euler2=1071 euler3=1152 ls=1911 sls=505 es=350 aes=402 frobenius=653
// perrin=5 bpsw=0 sbpsw=0"); xsl3 by tests/data/driver_survey_counts.py (399, as in
// tests/primality_tallies_slow_test.cpp); lsv and bfw by the published
// Lucas-V pseudoprimes (913 is the only one below 10^8; no composite is
// known to pass the strengthened test).  Published counts below
// 10^8: 5761455 primes (A006880), 2057 base-2 Fermat pseudoprimes (A055550),
// 488 strong ones (A055552).
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <utility>

#include "tests/driver_spawn.h"

namespace {

TEST(DriverCatalogueSlow, EveryTestBelow1e8EqualsTheIndependentCounts) {
  const std::pair<const char*, int> kCounts[] = {
      {"fermat2", 2057}, {"fermat3", 2131}, {"mr2", 488},  {"mr3", 582},      {"euler2", 1071},
      {"euler3", 1152},  {"ls", 1911},      {"sls", 505},  {"xsl3", 399},     {"es", 350},
      {"aes", 402},      {"lsv", 1},        {"bfw", 0},    {"frobenius", 653}, {"perrin", 5},
      {"bpsw", 0},       {"sbpsw", 0}};
  std::string strTests;
  for (const auto& c : kCounts) strTests += (strTests.empty() ? "" : ",") + std::string(c.first);
  auto r = qvtest::runQuorvel({"--tests=" + strTests, "--json=-", "--threads=6", "1e8"});
  ASSERT_EQ(r.iExit, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["pix"], 5761455);
  for (const auto& c : kCounts) EXPECT_EQ(j["tallies"][c.first], c.second) << c.first;
}

}  // namespace
