// Tests of the battery's judgement and of what the survey writes: reports A
// and B byte for byte, the tallies, the verdicts of real numbers, the console
// width, the line clear, the progress line and the summary, all written into
// memory streams.
#include <gtest/gtest.h>

#include "driver/driver.h"
#include "memstream.h"
#include "tests/test_mpz.h"
#include "util.h"

#include <cstdlib>
#include <cstring>
#include <vector>
#include <string>

namespace {

using namespace quorvel;

// Tests set COLUMNS themselves; the terminal's must not count.
class DriverOutput : public ::testing::Test {
 protected:
  void SetUp() override { setenv("COLUMNS", "10", 1); }
  void TearDown() override { unsetenv("COLUMNS"); }
  const std::string kClear10 = "\r" + std::string(9, ' ') + "\r";
};

using Mpz = Z;

// Verdicts in the order of the reports' fields.
Verdicts verdicts(int iReference, int iBPSW, int iSBPSW, int iFermat2, int iMR2, int iLS,
                  int iSLS, int iXSL3) {
  Verdicts v = {iReference, {}};
  v.aiPass[kBPSW] = iBPSW;
  v.aiPass[kSBPSW] = iSBPSW;
  v.aiPass[kFermat2] = iFermat2;
  v.aiPass[kMR2] = iMR2;
  v.aiPass[kLS] = iLS;
  v.aiPass[kSLS] = iSLS;
  v.aiPass[kXSL3] = iXSL3;
  return v;
}

Verdicts allPass(int iReference) { return verdicts(iReference, 1, 1, 1, 1, 1, 1, 1); }

uint64_t ullSum(const Tallies& t) {
  uint64_t ull = 0;
  for (uint64_t c : t.aullCount) ull += c;
  return ull;
}

// ------------------------------------------------------------ judgement --

TEST_F(DriverOutput, PrimeThatFailsANonFermatTestGivesReportA) {
  // Each of the six tests in turn says composite about a reference prime.
  const TestId kFields[] = {kBPSW, kSBPSW, kMR2, kLS, kSLS, kXSL3};
  Mpz n("1000003"), off("2");
  for (auto pField : kFields) {
    Verdicts v = allPass(1);
    v.aiPass[pField] = 0;
    Tallies t = {};
    MemStream ms;
    EXPECT_EQ(iJudgeVerdicts(&v, &t, n.z, off.z, "1e6", ms.fp), kJudgedReportA);
    EXPECT_NE(ms.text().find("appears to be an mpz_spsp13 pseudoprime"), std::string::npos);
    EXPECT_EQ(ullSum(t), 0u);
  }
}

TEST_F(DriverOutput, ReportAExactBytes) {
  Verdicts v = allPass(1);
  v.aiPass[kLS] = 0;
  v.aiPass[kSBPSW] = 0;
  v.aiPass[kFermat2] = 0;
  Mpz n("1000003"), off("2");
  Tallies t = {};
  MemStream ms;
  iJudgeVerdicts(&v, &t, n.z, off.z, "1e6", ms.fp);
  EXPECT_EQ(ms.text(), kClear10 +
                           "\r 1000003 = 1e6 + 3 appears to be an mpz_spsp13 pseudoprime.\n"
                           "  MPZ13=1  BPSW=1  SBPSW=0\n"
                           " Fermat2=0  MR2=1  LS=0  SLS=1    XSL(3)=1");
}

TEST_F(DriverOutput, FermatAloneNeverReportsAPrime) {
  Verdicts v = allPass(1);
  v.aiPass[kFermat2] = 0;
  Tallies t = {};
  Mpz n("1000003"), off("2");
  MemStream ms;
  EXPECT_EQ(iJudgeVerdicts(&v, &t, n.z, off.z, "1e6", ms.fp), kJudgedTallied);
  EXPECT_EQ(ms.text(), "");
  Tallies zero = {};
  EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);  // a prime adds nothing
}

TEST_F(DriverOutput, ReportBBothEndings) {
  Mpz n("3215031751"), off("215031750");
  Tallies t = {};
  {
    Verdicts v = allPass(0);
    MemStream ms;
    EXPECT_EQ(iJudgeVerdicts(&v, &t, n.z, off.z, "3e9", ms.fp), kJudgedReportB);
    EXPECT_EQ(ms.text(), kClear10 +
                             "\r 3215031751 = 3e9 + 215031751 is a Baillie-PSW pseudoprime!!!\n"
                             "  MPZ13=0  BPSW=1  SBPSW=1\n"
                             " Fermat2=1  MR2=1  LS=1  SLS=1    XSL(3)=1\n"
                             "\n *** Also a STRONG Baillie-PSW pseudoprime!!!\n");
  }
  {
    // Stopped by the standard test even when the strong one rejects N.
    Verdicts v = verdicts(0, 1, 0, 1, 1, 1, 0, 0);
    MemStream ms;
    EXPECT_EQ(iJudgeVerdicts(&v, &t, n.z, off.z, "3e9", ms.fp), kJudgedReportB);
    EXPECT_EQ(ms.text(), kClear10 +
                             "\r 3215031751 = 3e9 + 215031751 is a Baillie-PSW pseudoprime!!!\n"
                             "  MPZ13=0  BPSW=1  SBPSW=0\n"
                             " Fermat2=1  MR2=1  LS=1  SLS=0    XSL(3)=0\n"
                             "\n ...However, N is NOT a STRONG Baillie-PSW pseudoprime.");
  }
  Tallies zero = {};
  EXPECT_EQ(std::memcmp(&t, &zero, sizeof t), 0);  // a report tallies nothing
}

TEST_F(DriverOutput, ReportShowsFirstArgumentAsTyped) {
  // The text goes through "%s": blanks, signs and conversions in it are
  // shown, never interpreted.  With LB odd the first N is LB itself.
  struct {
    const char* szArg;
    const char* szN;
    const char* szOffset;
    const char* szHead;
  } const kCases[] = {
      {"1000", "997", "996", "\r 997 = 1000 + 997"},  // one argument: LB = 0
      {"  +1.0e3 ", "1001", "-1", "\r 1001 =   +1.0e3  + 0"},
      {"10%d%s%n", "11", "0", "\r 11 = 10%d%s%n + 1"},
  };
  for (const auto& c : kCases) {
    Verdicts v = allPass(0);
    Tallies t = {};
    Mpz n(c.szN), off(c.szOffset);
    MemStream ms;
    iJudgeVerdicts(&v, &t, n.z, off.z, c.szArg, ms.fp);
    EXPECT_EQ(ms.text().substr(kClear10.size(), std::strlen(c.szHead)), c.szHead);
  }
}

TEST_F(DriverOutput, CompositesAreTalliedByEachPassingTest) {
  Tallies t = {};
  Mpz n("9"), off("0");
  // iReference, iBPSW, iSBPSW, iFermat2, iMR2, iLS, iSLS, iXSL3
  const Verdicts kComposites[] = {
      verdicts(0, 0, 0, 1, 0, 0, 0, 0),  // a Fermat pseudoprime such as 341
      verdicts(0, 0, 0, 1, 1, 0, 0, 0),  // a strong pseudoprime such as 2047
      verdicts(0, 0, 0, 0, 0, 1, 1, 1),  // a Lucas pseudoprime such as 5777
      verdicts(0, 0, 0, 0, 0, 0, 0, 1),  // 4181: extra strong only
      verdicts(0, 0, 1, 0, 0, 0, 0, 0),  // a strong Baillie-PSW pass alone counts
      verdicts(0, 0, 0, 0, 0, 0, 0, 0),
      verdicts(0, 0, 0, 5, 0, 0, 0, 0),  // any nonzero verdict passes
  };
  for (const Verdicts& v : kComposites) {
    MemStream ms;
    EXPECT_EQ(iJudgeVerdicts(&v, &t, n.z, off.z, "9", ms.fp), kJudgedTallied);
    EXPECT_EQ(ms.text(), "");
  }
  EXPECT_EQ(t.aullCount[kFermat2], 3u);
  EXPECT_EQ(t.aullCount[kMR2], 1u);
  EXPECT_EQ(t.aullCount[kLS], 1u);
  EXPECT_EQ(t.aullCount[kSLS], 1u);
  EXPECT_EQ(t.aullCount[kXSL3], 2u);
  EXPECT_EQ(t.aullCount[kSBPSW], 1u);
}

TEST(DriverBattery, TalliesAre64Bit) {
  // A tally passes 2^32 instead of wrapping to 0.
  Tallies t = {{0xFFFFFFFFu}};
  Verdicts v = verdicts(0, 0, 0, 1, 0, 0, 0, 0);
  Mpz n("341"), off("0");
  iJudgeVerdicts(&v, &t, n.z, off.z, "341", stderr);
  EXPECT_EQ(t.aullCount[kFermat2], 0x100000000u);
}

TEST(DriverBattery, VerdictsOfKnownNumbers) {
  // Expected verdicts from python3-gmpy2 2.1.2: pow(2, n, n) == 2,
  // is_strong_prp(n, 2), is_selfridge_prp(n), is_strong_selfridge_prp(n);
  // BPSW as is_strong_prp and the Lucas test; XSL(3) from a reference of the
  // extra strong test written from the definition (tests/data/driver_survey_counts.py).
  struct {
    const char* szN;
    Verdicts v;  // iReference is not compared here
  } const kCases[] = {
      {"1000003", verdicts(0, 1, 1, 1, 1, 1, 1, 1)},
      {"341", verdicts(0, 0, 0, 1, 0, 0, 0, 0)},
      {"2047", verdicts(0, 0, 0, 1, 1, 0, 0, 0)},
      {"323", verdicts(0, 0, 0, 0, 0, 1, 0, 0)},
      {"5459", verdicts(0, 0, 0, 0, 0, 1, 1, 0)},
      {"5777", verdicts(0, 0, 0, 0, 0, 1, 1, 1)},
      {"4181", verdicts(0, 0, 0, 0, 0, 0, 0, 1)},
      {"1194649", verdicts(0, 0, 0, 1, 1, 0, 0, 0)},  // 1093^2: the Lucas tests reject squares
      {"3215031751", verdicts(0, 0, 0, 1, 1, 0, 0, 1)},
  };
  mpz_t mpzFermat;
  mpz_init(mpzFermat);
  for (const auto& c : kCases) {
    Mpz n(c.szN);
    Verdicts v = {};
    vFormVerdicts(&v, n.z, mpzFermat);
    EXPECT_EQ(v.aiPass[kBPSW], c.v.aiPass[kBPSW]) << c.szN;
    EXPECT_EQ(v.aiPass[kSBPSW], c.v.aiPass[kSBPSW]) << c.szN;
    EXPECT_EQ(v.aiPass[kFermat2], c.v.aiPass[kFermat2]) << c.szN;
    EXPECT_EQ(v.aiPass[kMR2], c.v.aiPass[kMR2]) << c.szN;
    EXPECT_EQ(v.aiPass[kLS], c.v.aiPass[kLS]) << c.szN;
    EXPECT_EQ(v.aiPass[kSLS], c.v.aiPass[kSLS]) << c.szN;
    EXPECT_EQ(v.aiPass[kXSL3], c.v.aiPass[kXSL3]) << c.szN;
  }
  mpz_clear(mpzFermat);
}

// Reference verdicts that contradict the tests: 9 "prime", 1000003 "composite".
void vContradictReference(Verdicts* v, const mpz_t mpzN, mpz_t mpzFermat) {
  vFormVerdicts(v, mpzN, mpzFermat);
  if (mpz_cmp_ui(mpzN, 9) == 0) v->iReference = 1;
  if (mpz_cmp_ui(mpzN, 1000003) == 0) v->iReference = 0;
}

TEST(DriverBattery, ReportEndsTheScanWithStatus0) {
  // The real scan: verdicts formed by the tests, the report on the error
  // stream, no summary, status 0.
  setenv("COLUMNS", "3", 1);
  pfnFormVerdicts = vContradictReference;
  struct {
    std::vector<const char*> args;
    std::string strProgress;  // the line drawn at offset 0, up to its time
    std::string strErr;
  } const kCases[] = {
      {{"0", "9"}, "",
       "\r  \r\r 9 = 0 + 9 appears to be an mpz_spsp13 pseudoprime.\n"
       "  MPZ13=1  BPSW=0  SBPSW=0\n Fermat2=0  MR2=0  LS=0  SLS=0    XSL(3)=0"},
      {{"1e6", "3"}, "\r  \r\r LB=1000000   UB=1000000   Pix=0   T=",
       "\r  \r\r 1000003 = 1e6 + 3 is a Baillie-PSW pseudoprime!!!\n"
       "  MPZ13=0  BPSW=1  SBPSW=1\n Fermat2=1  MR2=1  LS=1  SLS=1    XSL(3)=1\n"
       "\n *** Also a STRONG Baillie-PSW pseudoprime!!!\n"},
  };
  for (const auto& c : kCases) {
    for (int iWorkers : {1, 3}) {
      Interval in;
      vReadInterval(&in, static_cast<int>(c.args.size()), c.args.data());
      MemStream out, err;
      Scan scan = scanFresh(&in, c.args[0], iWorkers, out.fp, err.fp, lfSeconds2());
      EXPECT_EQ(iRunScan(&scan), 0);
      EXPECT_EQ(out.text(), "");
      const std::string strErr = err.text();
      ASSERT_GE(strErr.size(), c.strErr.size());
      EXPECT_EQ(strErr.substr(0, c.strProgress.size()), c.strProgress);
      EXPECT_EQ(strErr.substr(strErr.size() - c.strErr.size()), c.strErr)
          << c.args[0] << " with " << iWorkers;
      if (c.strProgress.empty()) {
        EXPECT_EQ(strErr, c.strErr);
      }
      vClearInterval(&in);
    }
  }
  // A report that cannot be written ends the scan with status 1.
  {
    Interval in;
    const char* kArgs[] = {"0", "9"};
    vReadInterval(&in, 2, kArgs);
    FILE* fpFull = std::fopen("/dev/full", "w");
    ASSERT_NE(fpFull, nullptr);
    MemStream out;
    Scan scan = scanFresh(&in, kArgs[0], 1, out.fp, fpFull, lfSeconds2());
    EXPECT_EQ(iRunScan(&scan), 1);
    std::fclose(fpFull);
    vClearInterval(&in);
  }
  // A composite the tests agree on is tallied, and the run goes on to its
  // summary: 341 is a Fermat pseudoprime only.
  const char* kArgs341[] = {"341", "0"};
  Interval in;
  vReadInterval(&in, 2, kArgs341);
  MemStream out, err;
  Scan scan = scanFresh(&in, kArgs341[0], 1, out.fp, err.fp, lfSeconds2());
  EXPECT_EQ(iRunScan(&scan), 0);
  EXPECT_NE(out.text().find("Fermat (base 2): 1\n"), std::string::npos);
  EXPECT_NE(out.text().find("Miller-Rabin (base 2): 0\n"), std::string::npos);
  vClearInterval(&in);
  pfnFormVerdicts = vFormVerdicts;
  unsetenv("COLUMNS");
}

// --------------------------------------------------------- console line --

TEST(DriverConsole, WidthFromColumns) {
  struct {
    const char* szColumns;  // null: unset
    int iWidth;
  } const kCases[] = {
      {nullptr, 80},      {"40", 40},          {"72.9", 72},      {"1", 1},
      {"0", 0},           {"-5", -5},          {"40abc", 40},
      {"1024", 1024},     {"5000", 1024},      {"2147483647", 1024},
      // No number, or not a finite number within an int: 80 (before, a
      // text without a number counted as 0: no blanks at all).
      {"abc", 80},        {"", 80},            {" ", 80},
      {"2147483648", 80}, {"-2147483649", 80}, {"1e10", 80},      {"inf", 80},
      {"nan", 80},        {"-1e300", 80},
  };
  for (const auto& c : kCases) {
    if (c.szColumns)
      setenv("COLUMNS", c.szColumns, 1);
    else
      unsetenv("COLUMNS");
    EXPECT_EQ(iConsoleWidth(), c.iWidth) << (c.szColumns ? c.szColumns : "(unset)");
    MemStream ms;
    vClearLine(ms.fp);
    EXPECT_EQ(ms.text(), "\r" + std::string(c.iWidth > 1 ? c.iWidth - 1 : 0, ' ') + "\r");
  }
  unsetenv("COLUMNS");
}

struct IntervalOf {
  Interval in;
  IntervalOf(std::initializer_list<const char*> args) {
    std::vector<const char*> v(args);
    vReadInterval(&in, static_cast<int>(v.size()), v.data());
  }
  ~IntervalOf() { vClearInterval(&in); }
};

TEST_F(DriverOutput, ProgressLineInBothModes) {
  mpz_t mpzDisplay;
  mpz_init2(mpzDisplay, 64);
  {
    IntervalOf iv{"1000", "100"};
    Mpz off("36");
    MemStream ms;
    vProgressLine(ms.fp, &iv.in, off.z, mpzDisplay, 7, lfSeconds2() - 12.3456);
    EXPECT_EQ(ms.text(), kClear10 + "\r LB=1000   UB=1036   Pix=7   T=12.346 sec");
  }
  {
    IntervalOf iv{"1e20", "100"};
    Mpz off("36");
    MemStream ms;
    // No measurable time: the 0.5 ms the program adds still shows as 0.001.
    vProgressLine(ms.fp, &iv.in, off.z, mpzDisplay, 4294967295u, lfSeconds2() - 0.00050001);
    EXPECT_EQ(ms.text(), kClear10 + "\r dN=36   Pix=4294967295   T=0.001 sec");
  }
  mpz_clear(mpzDisplay);
}

TEST_F(DriverOutput, SummaryInBothModes) {
  Tallies t = {{245, 46, 219, 58, 41, 0, 4294967295u}};
  {
    IntervalOf iv{"1000", "100"};
    Mpz off("100");
    MemStream out, err;
    vSummary(out.fp, err.fp, &iv.in, off.z, 16, &t, lfSeconds2() - 1.5);
    EXPECT_EQ(err.text(), kClear10);
    std::string strOut = out.text();
    size_t at = strOut.find("T=1.50");
    ASSERT_NE(at, std::string::npos);
    if (strOut[at + 6] == '1') strOut[at + 6] = '0';  // the clock moved on
    EXPECT_EQ(strOut,
              "\r LB=1000   UB=1100   Pix=16   T=1.500 sec\n"
              "\n ...Pseudoprimes detected:\n"
              "\n             Fermat (base 2): 245"
              "\n       Miller-Rabin (base 2): 46"
              "\n             Lucas-Selfridge: 219"
              "\n      Strong Lucas-Selfridge: 58"
              "\n Extra Strong Lucas (base 3): 41"
              "\n        Standard Baillie-PSW: 0"
              "\n          Strong Baillie-PSW: 4294967295");
  }
  {
    IntervalOf iv{"1e20", "100"};
    Mpz off("100");
    MemStream out, err;
    vSummary(out.fp, err.fp, &iv.in, off.z, 1, &t, lfSeconds2() - 0.00050001);
    EXPECT_EQ(out.text().substr(0, 37), "\r dN=100   Pix=1   T=0.001 sec\n\n ...P");
  }
}

}  // namespace
