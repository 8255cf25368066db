// The fused battery on a run killed with SIGKILL and resumed, alternately
// with --fast and without: --fast is not part of the run's identity, so the
// checkpoint serves both, and the end is the uninterrupted default run's.
#include "driver_outputs.h"
#include "driver_spawn.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace {

using qvtest::maskTime;
using qvtest::readFile;
using qvtest::runQuorvel;

TEST(DriverFastSlow, KilledAndResumedMixingFastAndTheDefault) {
  qvtest::ScratchDir dir;
  for (const char* szThreads : {"--threads=1", "--threads=8"}) {
    SCOPED_TRACE(szThreads);
    const std::vector<std::string> args = {szThreads, "--quiet", "--list=" + (dir / "list.tsv"),
                                           "--json=" + (dir / "run.json"),
                                           "--checkpoint=" + (dir / "state.json"),
                                           "--checkpoint-every=0.02", "2^64-1500000", "3000000"};
    const auto tStart = std::chrono::steady_clock::now();
    auto rWhole = runQuorvel(args);
    ASSERT_EQ(rWhole.iExit, 0);
    const double lfWholeMs = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - tStart).count();
    // The runs' own start times and the JSON's times aside.
    const std::string strList = qvtest::maskStarted(readFile(dir / "list.tsv"));
    nlohmann::json jWhole = nlohmann::json::parse(readFile(dir / "run.json"));
    qvtest::eraseVolatile(jWhole);
    for (const char* sz : {"state.json", "list.tsv", "run.json"}) std::remove((dir / sz).c_str());

    // Each resumed run is killed after a fifth of the whole run's time, the
    // default and --fast in turn, until one gets to the end.
    int nKilled = 0;
    const qvtest::Result rLast = qvtest::killedAndResumed(
        [&](int iRun) {
          std::vector<std::string> argsRun = args;
          if (iRun % 2 == 0) argsRun.insert(argsRun.begin(), "--fast");
          return argsRun;
        },
        [&] { return std::max(20, static_cast<int>(lfWholeMs / 5)); }, 4, 40, &nKilled);
    EXPECT_GE(nKilled, 2) << "the run ended before it could be killed";
    EXPECT_EQ(rLast.iExit, 0);
    EXPECT_EQ(maskTime(rLast.out), maskTime(rWhole.out));
    EXPECT_EQ(qvtest::maskStarted(readFile(dir / "list.tsv")), strList);
    nlohmann::json jResumed = nlohmann::json::parse(readFile(dir / "run.json"));
    qvtest::eraseVolatile(jResumed);
    EXPECT_EQ(jResumed, jWhole);
    std::remove((dir / "state.json").c_str());
  }
}

}  // namespace
