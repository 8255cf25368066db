// Tests of the catalogue of tests and of --tests: an entry must give every
// field, the default battery is the survey's seven as they always were, the
// keys read and refused, a chosen battery in every output (summary, reports,
// list, JSON, checkpoint), --catalogue, and the counts of every catalogue
// test below 10^7 beside independent ones.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <type_traits>
#include <utility>

#include "driver/driver.h"
#include "primality.h"
#include "memstream.h"
#include "tests/driver_outputs.h"
#include "tests/driver_spawn.h"
#include "tests/test_mpz.h"
#include "util.h"

namespace {

using namespace quorvel;

// Whether CatalogueEntry{args...} compiles.
template <typename, typename... A>
struct BraceInit : std::false_type {};
template <typename... A>
struct BraceInit<decltype(void(CatalogueEntry{std::declval<A>()...})), A...> : std::true_type {};

int iNoCall(const mpz_t, uint32_t, mpz_t) { return 0; }
using Sz = const char*;
using Fn = decltype(&iNoCall);

// The eight fields compile; any seven do not (Required<T> has no default).
static_assert(BraceInit<void, Sz, bool, Sz, Sz, Fn, bool, bool, Sz>::value,
              "an entry with every field compiles");
static_assert(!BraceInit<void, Sz, bool, Sz, Sz, Fn, bool, bool>::value,
              "an entry without its definition does not compile");
static_assert(!BraceInit<void, Sz, bool, Sz, Sz, Fn, bool>::value,
              "an entry without its report roles does not compile");

TEST(DriverCatalogue, DefaultBatteryIsTheSevenAsTheSurveyShowsThem) {
  const Battery& b = batteryDefault();
  ASSERT_EQ(b.nTests, kTests);
  EXPECT_TRUE(b.bDefault);
  const char* const kKeys[] = {"fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw"};
  const char* const kFields[] = {"Fermat2", "MR2", "LS", "SLS", "XSL(3)", "BPSW", "SBPSW"};
  const char* const kLabels[] = {"Fermat (base 2)", "Miller-Rabin (base 2)", "Lucas-Selfridge",
                                 "Strong Lucas-Selfridge", "Extra Strong Lucas (base 3)",
                                 "Standard Baillie-PSW", "Strong Baillie-PSW"};
  for (int i = 0; i < kTests; ++i) {
    EXPECT_EQ(b.aTests[i].strKey, kKeys[i]);
    EXPECT_EQ(b.aTests[i].strField, kFields[i]);
    EXPECT_EQ(b.aTests[i].strLabel, kLabels[i]);
    // Report A: every test but Fermat's; report B: the standard Baillie-PSW test.
    EXPECT_EQ(b.aTests[i].pEntry->bReportA.value, i != kFermat2) << kKeys[i];
    EXPECT_EQ(b.aTests[i].pEntry->bReportB.value, i == kBPSW) << kKeys[i];
  }
  EXPECT_EQ(strBatteryKeys(b), "fermat2,mr2,ls,sls,xsl3,bpsw,sbpsw");
  // Every key of the catalogue is distinct and every entry says what it follows.
  std::set<std::string> keys;
  for (int i = 0; i < kCatalogueSize; ++i) {
    EXPECT_TRUE(keys.insert(kCatalogue[i].szKey.value).second) << kCatalogue[i].szKey.value;
    EXPECT_GT(std::strlen(kCatalogue[i].szDefinition), 20u) << kCatalogue[i].szKey.value;
  }
}

TEST(DriverCatalogue, TestsOptionReadsKeysAndRefusesOthers) {
  struct Case {
    const char* szList;
    const char* szKeys;     // normalised, or null: refused
    const char* szMessage;  // a part of the refusal
  };
  const Case kCases[] = {
      {"fermat3,mr2,euler2", "fermat3,mr2,euler2", nullptr},
      {"fermat03,mr4294967295", "fermat3,mr4294967295", nullptr},
      {"es,aes,lsv,bfw,frobenius,perrin,ls,sls,xsl3,bpsw,sbpsw",
       "es,aes,lsv,bfw,frobenius,perrin,ls,sls,xsl3,bpsw,sbpsw", nullptr},
      {"fermat2,fermat3,fermat5", "fermat2,fermat3,fermat5", nullptr},  // bases as columns
      {"fermat", nullptr, "\"fermat\""},
      {"fermat1", nullptr, "\"fermat1\""},
      {"mr4294967296", nullptr, "\"mr4294967296\""},
      {"xsl5", nullptr, "\"xsl5\""},
      {"ls,", nullptr, "\"\""},
      {"", nullptr, "\"\""},
      {"ls,LS", nullptr, "\"LS\""},
      {"mr2,mr02", nullptr, "mr2 twice"},
  };
  for (const Case& c : kCases) {
    Battery b;
    std::string strMessage;
    const int iRefused = iParseBattery(c.szList, &b, strMessage);
    if (c.szKeys) {
      ASSERT_EQ(iRefused, 0) << c.szList << ": " << strMessage;
      EXPECT_EQ(strBatteryKeys(b), c.szKeys);
      EXPECT_FALSE(b.bDefault);
    } else {
      ASSERT_EQ(iRefused, 1) << c.szList;
      EXPECT_NE(strMessage.find(c.szMessage), std::string::npos) << strMessage;
    }
  }
  // An unknown key's message names the valid ones.
  Battery b;
  std::string strMessage;
  iParseBattery("nope", &b, strMessage);
  EXPECT_NE(strMessage.find("fermatB, mrB, eulerB, ls, sls, xsl3, es, aes, lsv, bfw, frobenius, "
                            "perrin, bpsw, sbpsw"),
            std::string::npos)
      << strMessage;
  // The seven named in their order are the default battery.
  ASSERT_EQ(iParseBattery("fermat2,mr2,ls,sls,xsl3,bpsw,sbpsw", &b, strMessage), 0);
  EXPECT_TRUE(b.bDefault);
}

TEST(DriverCatalogue, UnknownTestEndsWithStatus1AndTheValidKeys) {
  auto r = qvtest::runQuorvel({"--tests=fermat2,mr", "1000"});
  EXPECT_EQ(r.iExit, 1);
  EXPECT_NE(r.err.find("does not know the test \"mr\"; the tests are fermatB, mrB"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.out, "\n");
}

TEST(DriverCatalogue, CatalogueOptionPrintsEveryEntry) {
  auto r = qvtest::runQuorvel({"--catalogue"});
  ASSERT_EQ(r.iExit, 0);
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
  ASSERT_EQ(j.size(), static_cast<size_t>(kCatalogueSize));
  std::vector<std::string> keys;
  for (const auto& e : j) {
    keys.push_back(e["key"]);
    EXPECT_TRUE(e["report_a"].is_boolean() && e["report_b"].is_boolean());
    EXPECT_TRUE(e["definition"].is_string());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"fermatB", "mrB", "eulerB", "ls", "sls", "xsl3",
                                            "es", "aes", "lsv", "bfw", "frobenius", "perrin",
                                            "bpsw", "sbpsw"}));
  EXPECT_EQ(j[0]["label"], "Fermat (base B)");
  EXPECT_TRUE(j[0].contains("base"));
  EXPECT_EQ(j[0]["report_a"], false);
  EXPECT_EQ(j[12]["report_b"], true);  // bpsw
}

// The layout of the default summary, one line per chosen test, in the order
// given; counts below 10^4 from tests/data/driver_catalogue_counts.pl
// (mr3 6, euler2 12, fermat3 22, perrin 0).
TEST(DriverCatalogue, ChosenBatterySummaryInTheDefaultLayout) {
  auto r = qvtest::runQuorvel({"--quiet", "--tests=mr3,euler2,fermat3,perrin", "0", "10000"});
  ASSERT_EQ(r.iExit, 0);
  EXPECT_EQ(qvtest::maskTime(r.out),
            "\r LB=0   UB=10000   Pix=1229   T=# sec\n"
            "\n ...Pseudoprimes detected:\n"
            "\n       Miller-Rabin (base 3): 6"
            "\n       Euler-Jacobi (base 2): 12"
            "\n             Fermat (base 3): 22"
            "\n                      Perrin: 0\n");
}

TEST(DriverCatalogue, ChosenBatteryInTheListJsonAndCheckpoint) {
  qvtest::ScratchDir dir;
  const std::vector<std::string> args = {"--tests=lsv,fermat2", "--list=" + (dir / "l.tsv"),
                                         "--json=" + (dir / "s.json"),
                                         "--checkpoint=" + (dir / "c.json"), "0", "2000"};
  auto r = qvtest::runQuorvel(args);
  ASSERT_EQ(r.iExit, 0) << r.err;
  const std::string strList = qvtest::readFile(dir / "l.tsv");
  EXPECT_NE(strList.find("# arguments: --tests=lsv,fermat2 --list="), std::string::npos);
  EXPECT_NE(strList.find("\nn\tlsv\tfermat2\n341\t0\t1\n"), std::string::npos) << strList;
  EXPECT_NE(strList.find("\n913\t1\t0\n"), std::string::npos) << strList;  // the Lucas-V pseudoprime
  auto j = nlohmann::ordered_json::parse(qvtest::readFile(dir / "s.json"));
  // Fermat base 2 below 2000: 341 561 645 1105 1387 1729 1905 (OEIS A001567).
  EXPECT_EQ(j["tallies"], nlohmann::ordered_json::parse(R"({"lsv": 1, "fermat2": 7})"));
  EXPECT_EQ(j["decades"][3]["tallies"], nlohmann::ordered_json::parse(R"({"lsv": 1, "fermat2": 3})"));
  ASSERT_EQ(j["binades"].size(), 11u);  // 1, 2, ..., 1024
  EXPECT_EQ(j["binades"][10]["x"], "1024");
  EXPECT_EQ(j["binades"][10]["tallies"], nlohmann::ordered_json::parse(R"({"lsv": 1, "fermat2": 3})"));
  EXPECT_EQ(j["binades"][9]["tallies"], nlohmann::ordered_json::parse(R"({"lsv": 0, "fermat2": 1})"));
  ASSERT_EQ(j["tests"].size(), 2u);
  EXPECT_EQ(j["tests"][0]["key"], "lsv");
  EXPECT_EQ(j["tests"][1]["label"], "Fermat (base 2)");
  // The finished checkpoint gives the same end again; another battery is refused.
  auto rAgain = qvtest::runQuorvel(args);
  EXPECT_EQ(rAgain.iExit, 0);
  EXPECT_EQ(qvtest::maskTime(rAgain.out), qvtest::maskTime(r.out));
  std::vector<std::string> other = args;
  other[0] = "--tests=fermat2,lsv";
  auto rOther = qvtest::runQuorvel(other);
  EXPECT_EQ(rOther.iExit, 1);
  EXPECT_NE(rOther.err.find("belongs to other arguments ("), std::string::npos) << rOther.err;
  EXPECT_NE(rOther.err.find("--tests=lsv,fermat2"), std::string::npos) << rOther.err;
}

// A stand-in that injects a disagreement at 1105 (a Carmichael number).
void vPlant(Verdicts* v, const mpz_t mpzN, mpz_t mpzScratch) {
  vFormVerdicts(v, mpzN, mpzScratch);
  if (mpz_cmp_ui(mpzN, 1105) == 0)
    for (int i = 0; i < batteryOf(v->pBattery).nTests; ++i) v->aiPass[i] = 1;
  if (mpz_cmp_ui(mpzN, 1009) == 0) v->aiPass[0] = 0;  // a prime: mr3 says composite
}

TEST(DriverCatalogue, ChosenBatteryReportsShowEachField) {
  struct Case {
    const char* szTests;
    const char* szLB;
    const char* szReport;  // after the line clear
  };
  const Case kCases[] = {
      // Report A by the first test, with each chosen test's field.
      {"mr3,fermat2,sbpsw", "1000",
       "\r 1009 = 1000 + 9 appears to be an mpz_spsp13 pseudoprime.\n"
       "  MPZ13=1  MR3=0  Fermat2=1  SBPSW=1"},
      // Report B by the strengthened test, with the strong Baillie-PSW line.
      {"bfw,sbpsw", "1010",
       "\r 1105 = 1010 + 95 is a Baillie-PSW pseudoprime!!!\n"
       "  MPZ13=0  BFW=1  SBPSW=1\n"
       "\n *** Also a STRONG Baillie-PSW pseudoprime!!!\n"},
      // A battery without a test of report B's role: no report B.
      {"perrin,euler2", "1010", nullptr},
  };
  pfnFormVerdicts = vPlant;
  for (const Case& c : kCases) {
    Battery b;
    std::string strMessage;
    ASSERT_EQ(iParseBattery(c.szTests, &b, strMessage), 0);
    Interval in;
    const char* kArgs[] = {c.szLB, "1200"};
    vReadInterval(&in, 2, kArgs);
    MemStream out, err;
    setenv("COLUMNS", "10", 1);
    Scan scan = scanFresh(&in, kArgs[0], 1, out.fp, err.fp, lfSeconds2());
    scan.bQuiet = true;
    scan.pBattery = &b;
    EXPECT_EQ(iRunScan(&scan), 0);
    unsetenv("COLUMNS");
    const std::string strErr = err.text();
    if (c.szReport) {
      EXPECT_EQ(strErr.substr(strErr.rfind('\r', strErr.find(" = ")) ), c.szReport) << c.szTests;
      EXPECT_EQ(out.text(), "");
    } else {
      EXPECT_EQ(strErr.find(" = "), std::string::npos) << strErr;
      EXPECT_NE(out.text().find("\n                      Perrin: 1"), std::string::npos);
      EXPECT_NE(out.text().find("\n       Euler-Jacobi (base 2): 1"), std::string::npos)
          << out.text();  // 1105 planted as passing everything
    }
    vClearInterval(&in);
  }
  pfnFormVerdicts = vFormVerdicts;
}

// A checkpoint's binades are powers of two above LB and below its next
// candidate, in increasing order, with counts that never decrease.
TEST(DriverCatalogue, CheckpointBinadesAreCheckedOnResume) {
  const char* kArgs[] = {"0", "30000"};
  Interval in;
  vReadInterval(&in, 2, kArgs);
  // A state below 20001: the decades 1 .. 10^4 and the binades 1 .. 2^14,
  // every one, with counts that never decrease (pi(x) for each x).
  const std::vector<std::pair<const char*, uint64_t>> kDecades = {
      {"1", 0}, {"10", 4}, {"100", 25}, {"1000", 168}, {"10000", 1229}};
  std::vector<std::pair<std::string, uint64_t>> vecGood;
  const uint64_t kPi[] = {0, 1, 2, 4, 6, 11, 18, 31, 54, 97, 172, 309, 564, 1028, 1900};
  for (int k = 0; k <= 14; ++k) vecGood.push_back({std::to_string(1u << k), kPi[k]});
  struct Case {
    const char* szWhat;
    std::vector<std::pair<std::string, uint64_t>> vecBinades;
    bool bGood;
  };
  auto with = [&](size_t i, const std::string& strX, uint64_t ullPix) {
    auto vec = vecGood;
    vec[i] = {strX, ullPix};
    return vec;
  };
  auto without = [&](size_t i) {
    auto vec = vecGood;
    vec.erase(vec.begin() + i);
    return vec;
  };
  const Case kCases[] = {
      {"every power of two", vecGood, true},
      {"one missing", without(10), false},
      {"the last missing", without(14), false},
      {"not a power of two", with(10, "1000", 172), false},
      {"not as the program writes it", with(10, "01024", 172), false},
      {"a count that decreases", with(11, "2048", 100), false},
      {"above the next candidate", with(14, "32768", 1900), false},
  };
  for (const Case& c : kCases) {
    Resume resume;
    resume.strNext = "20001";  // 9999 candidates judged: 3, 5, ..., 19999
    resume.counts.ullCandidates = 9999;
    resume.counts.ullPix = 2262;
    for (const auto& d : kDecades) {
      Decade dec{};
      dec.strX = d.first;
      dec.ullPix = d.second;
      resume.counts.vecDecades.push_back(dec);
    }
    for (const auto& b : c.vecBinades) {
      Decade d{};
      d.strX = b.first;
      d.ullPix = b.second;
      resume.counts.vecBinades.push_back(d);
    }
    std::string strMessage;
    EXPECT_EQ(iCheckResume(resume, &in, strMessage), c.bGood ? 0 : 1) << c.szWhat;
  }
  vClearInterval(&in);
}

// The five Lucas-V pseudoprimes below 10^15 (Baillie, Fiori and Wagstaff,
// 2021) pass lsv, and a survey window around each holds exactly that one.
TEST(DriverCatalogue, LucasVPseudoprimesAreAloneInTheirWindows) {
  for (const char* szN : {"913", "150267335403", "430558874533", "14760229232131",
                          "936916995253453"}) {
    Z n(szN);
    EXPECT_NE(iLucasV(n.z), 0) << szN;
    Z lb, ub;
    mpz_sub_ui(lb.z, n.z, mpz_cmp_ui(n.z, 1000) < 0 ? 900 : 2000);
    mpz_add_ui(ub.z, n.z, 2000);
    auto r = qvtest::runQuorvel({"--tests=lsv", "--json=-", "--threads=2", lb.str(), ub.str()});
    ASSERT_EQ(r.iExit, 0) << r.err;
    auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j["tallies"]["lsv"], 1) << szN;
  }
}

// Every catalogue test below 10^7 (5 * 10^6 odd candidates, four threads):
// the composites each lets through, as tests/data/driver_catalogue_counts.pl
// counts them with Math::Prime::Util (its output: "10000000 fermat2=750
// fermat3=749 mr2=162 mr3=207 euler2=375 euler3=400 ls=659 sls=178 es=124
// aes=146 frobenius=210 perrin=2 bpsw=0 sbpsw=0"), the extra strong test
// with base 3 as tests/data/driver_survey_counts.py does (142), the Lucas-V
// and strengthened Baillie-PSW counts from the published Lucas-V
// pseudoprimes (913 alone below 10^8; none known for bfw).
TEST(DriverCatalogue, EveryTestBelow1e7EqualsTheIndependentCounts) {
  const std::pair<const char*, int> kCounts[] = {
      {"fermat2", 750}, {"fermat3", 749}, {"mr2", 162},  {"mr3", 207},      {"euler2", 375},
      {"euler3", 400},  {"ls", 659},      {"sls", 178},  {"xsl3", 142},     {"es", 124},
      {"aes", 146},     {"lsv", 1},       {"bfw", 0},    {"frobenius", 210}, {"perrin", 2},
      {"bpsw", 0},      {"sbpsw", 0}};
  std::string strTests;
  for (const auto& c : kCounts) strTests += (strTests.empty() ? "" : ",") + std::string(c.first);
  auto r = qvtest::runQuorvel({"--tests=" + strTests, "--json=-", "--threads=4", "1e7"});
  ASSERT_EQ(r.iExit, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_EQ(j["pix"], 664579);
  for (const auto& c : kCounts) EXPECT_EQ(j["tallies"][c.first], c.second) << c.first;
}

}  // namespace
