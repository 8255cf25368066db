// The survey's fused battery (--fast) and its reference (--reference): the
// same summary, progress lines, list and JSON (times aside) as the default
// battery on windows of every size, for 1 and 8 workers; --fast outside the
// run's identity, --reference=independent inside it; and a composite whose
// reference is made to call it probable prime (a seam) and that passes the
// battery: counted as a prime under the default reference, reported under
// the independent one, with the line that names it.
#include "driver_outputs.h"
#include "driver_spawn.h"

#include <nlohmann/json.hpp>

#include "driver/driver.h"
#include "driver/fast.h"
#include "memstream.h"
#include "tests/test_mpz.h"
#include "util.h"

namespace {

using namespace quorvel;
using qvtest::maskTime;
using qvtest::readFile;
using qvtest::runQuorvel;

const char kArnault[] = "2887148238050771212671429597130393991977609459279722700926516024197432303799152733116328983144639225941977803110929349655578418949441740933805615113979999421542416933972905423711002751042080134966731755152859226962916775325475044445856101949404200039904432116776619949629539250452698719329070373564032273701278453899126120309244841494728976885406024976768122077071687938121709811322297802059565867";

struct Run {
  qvtest::Result r;
  std::string strList;
  nlohmann::json json;
};

Run runWith(const qvtest::ScratchDir& dir, std::vector<std::string> args) {
  args.insert(args.begin(), {"--list=" + (dir / "list.tsv"), "--json=" + (dir / "run.json")});
  Run run;
  run.r = runQuorvel(args);
  // The start time in the list's head and the JSON's times are the runs'
  // own.
  run.strList = qvtest::maskStarted(readFile(dir / "list.tsv"));
  run.json = nlohmann::json::parse(readFile(dir / "run.json"));
  qvtest::eraseVolatile(run.json);
  return run;
}

// The bounds of each window and the threads; the same run with and without
// --fast.
void vExpectSameRuns(const std::vector<std::string>& vecBounds, int nMinRows) {
  qvtest::ScratchDir dir;
  for (const char* szThreads : {"--threads=1", "--threads=8"}) {
    std::vector<std::string> args = {szThreads};
    args.insert(args.end(), vecBounds.begin(), vecBounds.end());
    const Run def = runWith(dir, args);
    args.insert(args.begin(), "--fast");
    const Run fast = runWith(dir, args);
    SCOPED_TRACE(vecBounds[0] + " " + szThreads);
    EXPECT_EQ(def.r.iExit, 0);
    EXPECT_EQ(fast.r.iExit, def.r.iExit);
    EXPECT_EQ(maskTime(fast.r.out), maskTime(def.r.out));
    EXPECT_EQ(maskTime(fast.r.err), maskTime(def.r.err));
    EXPECT_EQ(fast.strList, def.strList);  // the head too: --fast is not in the identity
    EXPECT_EQ(fast.json, def.json);
    int nRows = 0;
    for (char ch : def.strList) nRows += ch == '\n';
    EXPECT_GE(nRows, nMinRows);
  }
}

TEST(DriverFast, SameResultsAsTheDefaultBattery) {
  vExpectSameRuns({"1000000"}, 300);  // every pseudoprime below 10^6
  vExpectSameRuns({"2^32-20000", "40000", "1000"}, 2);
  vExpectSameRuns({"2^64-20000", "40000", "1000"}, 2);
  vExpectSameRuns({"2^128-4000", "8000", "1000"}, 2);
  vExpectSameRuns({"1e20", "20000"}, 2);
  vExpectSameRuns({"2^256", "3000"}, 2);
  vExpectSameRuns({"10^300", "300"}, 2);
  vExpectSameRuns({"2^2048", "60"}, 2);
  vExpectSameRuns({std::string(kArnault) + "-40", "80"}, 3);  // Arnault's number is listed
}

TEST(DriverFast, IdentityAndOptions) {
  struct {
    std::vector<const char*> args;
    std::vector<std::string> identity;
    bool bFast, bIndependent;
  } const kCases[] = {
      {{"--fast", "100"}, {"100"}, true, false},
      {{"--reference=gmp", "100"}, {"100"}, false, false},
      {{"--reference", "independent", "100", "--fast"},
       {"100", "--reference=independent"}, true, true},
  };
  for (const auto& c : kCases) {
    Options o;
    std::string strMessage;
    ASSERT_EQ(iParseCommandLine(static_cast<int>(c.args.size()), c.args.data(), &o, strMessage), 0);
    EXPECT_EQ(o.vecStrIdentity, c.identity);
    EXPECT_EQ(o.bFast, c.bFast);
    EXPECT_EQ(o.bIndependentReference, c.bIndependent);
  }
  Options o;
  std::string strMessage;
  const char* kBad[] = {"--reference=mpz", "100"};
  EXPECT_EQ(iParseCommandLine(2, kBad, &o, strMessage), 1);
  EXPECT_EQ(strMessage, "The option --reference takes gmp or independent, not \"mpz\".");
  // A checkpoint of the default reference is not one of the independent's.
  qvtest::ScratchDir dir;
  const std::string strCk = "--checkpoint=" + (dir / "state.json");
  EXPECT_EQ(runQuorvel({strCk, "1000"}).iExit, 0);
  auto r = runQuorvel({strCk, "--reference=independent", "1000"});
  EXPECT_EQ(r.iExit, 1);
  EXPECT_EQ(runQuorvel({strCk, "--fast", "1000"}).iExit, 0);
}

TEST(DriverFast, RandomBaseRoundsRepeatAndCatchArnaultsNumber) {
  Z n(kArnault), p("1000000000000000000000000000057");  // 10^30 + 57 is prime
  EXPECT_EQ(mpz_probab_prime_p(n.z, 13) > 0, 0);  // GMP's Lucas test rejects it
  EXPECT_EQ(iRandomBaseRounds(n.z), 0);           // and so do the random bases
  EXPECT_EQ(iRandomBaseRounds(p.z), 1);
  for (unsigned long u : {5ul, 7ul, 11ul, 97ul}) {
    mpz_set_ui(n.z, u);
    EXPECT_EQ(iRandomBaseRounds(n.z), 1) << u;
  }
  mpz_set_ui(n.z, 2047);  // strong pseudoprime to base 2 only
  EXPECT_EQ(iRandomBaseRounds(n.z), 0);
}

// 10^21 + 1 (a multiple of 1001) stands for a composite that fools both
// Baillie-PSW tests of the battery and GMP's: the stand-ins make every test
// of the battery and the reference's first part call it probable prime.
Z g_planted;

int iPlantedReference(const mpz_t mpzN) {
  return mpz_cmp(mpzN, g_planted.z) == 0 || mpz_probab_prime_p(mpzN, 13) > 0;
}

template <FormVerdictsFn kForm>
void vPlantedBattery(Verdicts* v, const mpz_t mpzN, mpz_t mpzFermat) {
  kForm(v, mpzN, mpzFermat);
  if (mpz_cmp(mpzN, g_planted.z) == 0)
    for (int& i : v->aiPass) i = 1;
}

// The summary or report of the scan [1e21, 1e21 + 200] as it stands.
std::pair<std::string, std::string> scanWindow() {
  const char* kArgs[] = {"1e21", "200"};
  Interval in;
  vReadInterval(&in, 2, kArgs);
  MemStream out, err;
  Scan scan = scanFresh(&in, kArgs[0], 1, out.fp, err.fp, lfSeconds2());
  scan.bQuiet = true;
  EXPECT_EQ(iRunScan(&scan), 0);
  vClearInterval(&in);
  return {maskTime(out.text()), err.text()};
}

TEST(DriverFast, IndependentReferenceFindsWhatFoolsGmpsBailliePSW) {
  setenv("COLUMNS", "3", 1);
  mpz_ui_pow_ui(g_planted.z, 10, 21);
  mpz_add_ui(g_planted.z, g_planted.z, 1);
  const std::string strPlain = scanWindow().first;
  const size_t nAt = strPlain.find("Pix=");
  ASSERT_NE(nAt, std::string::npos);
  const unsigned long ulPix = std::stoul(strPlain.substr(nAt + 4));
  std::string strOnePrimeMore = strPlain;
  strOnePrimeMore.replace(nAt + 4, std::to_string(ulPix).size(), std::to_string(ulPix + 1));

  const ReferencePartFn pfnSaved = pfnReferenceBPSW;
  pfnReferenceBPSW = iPlantedReference;
  for (bool bFast : {false, true}) {
    SCOPED_TRACE(bFast ? "--fast" : "default");
    if (bFast) vUseFastBattery();
    pfnFormVerdicts = bFast ? &vPlantedBattery<vFormVerdictsFast> : &vPlantedBattery<vFormVerdicts>;
    // The default reference: counted as a prime, no report.
    eReference = kReferenceGmp;
    auto run = scanWindow();
    EXPECT_EQ(run.first, strOnePrimeMore);
    EXPECT_EQ(run.second, "");  // quiet: no line clear before the summary
    // The independent one: found composite, report B, and its name.
    eReference = kReferenceIndependent;
    run = scanWindow();
    EXPECT_EQ(run.first, "");
    EXPECT_EQ(run.second,
              "\r  \r\r 1000000000000000000001 = 1e21 + 1 is a Baillie-PSW pseudoprime!!!\n"
              "  MPZ13=0  BPSW=1  SBPSW=1\n Fermat2=1  MR2=1  LS=1  SLS=1    XSL(3)=1\n"
              "\n *** Also a STRONG Baillie-PSW pseudoprime!!!\n"
              "\n Judged by the independent reference: mpz_probab_prime_p(N, 13) and 13 strong"
              " tests to random bases.");
    vUseDefaultBattery();
  }
  eReference = kReferenceGmp;
  pfnReferenceBPSW = pfnSaved;
  unsetenv("COLUMNS");
}

}  // namespace
