// The survey's records on larger runs: the JSON summary of a survey to 10^7
// read by python3's json module, its decades against the published counts;
// runs killed with SIGKILL at random moments, resumed from their checkpoint,
// ending with the bytes of the run that was never interrupted.
#include "driver_outputs.h"
#include "driver_spawn.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <random>
#include <thread>

namespace {

using qvtest::maskTime;
using qvtest::readFile;
using qvtest::runQuorvel;

TEST(DriverOutputsSlow, JsonDecadesOfASurveyTo10000000) {
  // π(10^k) from OEIS A006880; base-2 Fermat pseudoprimes below 10^k from
  // A055550, strong ones from A055552; the Lucas counts from
  // /usr/bin/python3 tests/data/driver_survey_counts.py 1000 10000 100000 1000000 10000000
  // (gmpy2's Selfridge tests, the extra strong test from its definition).
  // No number below 2^64 passes either Baillie-PSW test.
  qvtest::ScratchDir dir;
  const std::string strJson = dir / "summary.json";
  auto r = runQuorvel({"--threads=0", "--quiet", "--json=" + strJson, "10000000"});
  ASSERT_EQ(r.iExit, 0);
  const std::string strCommand =
      "/usr/bin/python3 -c 'import json, sys\n"
      "d = json.load(open(sys.argv[1]))\n"
      "keys = (\"fermat2\", \"mr2\", \"ls\", \"sls\", \"xsl3\", \"bpsw\", \"sbpsw\")\n"
      "for x in d[\"decades\"]:\n"
      "    print(x[\"x\"], x[\"pix\"], *[x[\"tallies\"][k] for k in keys])\n"
      "print(d[\"status\"], d[\"lb\"], d[\"ub\"], d[\"candidates\"], d[\"pix\"])' " +
      strJson;
  FILE* fp = popen(strCommand.c_str(), "r");
  ASSERT_NE(fp, nullptr);
  std::string strOut;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;) strOut.append(buf, n);
  EXPECT_EQ(pclose(fp), 0);
  EXPECT_EQ(strOut,
            "1 0 0 0 0 0 0 0 0\n"
            "10 4 0 0 0 0 0 0 0\n"
            "100 25 0 0 0 0 0 0 0\n"
            "1000 168 3 0 2 0 0 0 0\n"
            "10000 1229 22 5 9 2 2 0 0\n"
            "100000 9592 78 16 57 12 14 0 0\n"
            "1000000 78498 245 46 219 58 41 0 0\n"
            "10000000 664579 750 162 659 178 142 0 0\n"
            "complete 0 10000000 4999999 664579\n");
}

// Kills a checkpointed run at random moments, again and again, then lets it
// finish; the summary, the list and the JSON (its time aside) must be those
// of the run that was never interrupted, with the same options.
TEST(DriverOutputsSlow, KilledAtRandomMomentsAndResumed) {
  const char* szSeed = std::getenv("QUORVEL_TEST_SEED");
  const unsigned long ulSeed = szSeed ? std::strtoul(szSeed, nullptr, 10) : 20261224ul;
  std::mt19937 rng(ulSeed);
  qvtest::ScratchDir dir;
  const std::vector<std::string> kBounds = {"0", "3000000"};
  for (const char* szThreads : {"--threads=1", "--threads=4"}) {
    SCOPED_TRACE(std::string(szThreads) + ", QUORVEL_TEST_SEED=" + std::to_string(ulSeed));
    std::vector<std::string> args = {szThreads, "--quiet", "--list=" + (dir / "list.tsv"),
                                     "--json=" + (dir / "summary.json"),
                                     "--checkpoint=" + (dir / "state.json"),
                                     "--checkpoint-every=0.03"};
    args.insert(args.end(), kBounds.begin(), kBounds.end());
    const auto tStart = std::chrono::steady_clock::now();
    auto rWhole = runQuorvel(args);
    ASSERT_EQ(rWhole.iExit, 0);
    // Kill moments as shares of the whole run's time, so that at least three
    // kills come before the end however fast the machine is: each resumed run
    // does at most 30 % of the work before its kill.
    const double lfWholeMs = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - tStart).count();
    std::uniform_real_distribution<double> share(0.08, 0.30);
    const std::string strList = readFile(dir / "list.tsv");
    nlohmann::json jWhole = nlohmann::json::parse(readFile(dir / "summary.json"));
    qvtest::eraseVolatile(jWhole);
    std::remove((dir / "state.json").c_str());
    std::remove((dir / "list.tsv").c_str());
    std::remove((dir / "summary.json").c_str());

    int nKilled = 0;
    const qvtest::Result rLast = qvtest::killedAndResumed(
        [&](int) { return args; },
        [&] { return std::max(20, static_cast<int>(share(rng) * lfWholeMs)); }, 5, 12, &nKilled);
    EXPECT_GE(nKilled, 3) << "the run ended before it could be killed";
    EXPECT_EQ(rLast.iExit, 0);
    EXPECT_EQ(maskTime(rLast.out), maskTime(rWhole.out));
    EXPECT_EQ(qvtest::maskStarted(readFile(dir / "list.tsv")), qvtest::maskStarted(strList));
    nlohmann::json jResumed = nlohmann::json::parse(readFile(dir / "summary.json"));
    qvtest::eraseVolatile(jResumed);
    EXPECT_EQ(jResumed, jWhole);
    std::remove((dir / "state.json").c_str());
  }
}

}  // namespace
