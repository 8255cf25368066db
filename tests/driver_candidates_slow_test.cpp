// A list survey killed with SIGKILL at random moments, again and again, and
// resumed from its checkpoint each time: it ends with the summary, the list
// and the JSON (times aside) of the run never interrupted, with one thread
// and with several.
#include "driver_outputs.h"
#include "driver_spawn.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <random>

namespace {

using qvtest::readFile;
using qvtest::runQuorvel;

TEST(DriverCandidatesSlow, KilledAtRandomMomentsAndResumed) {
  // Both thread counts draw from this one generator, so the delays of the second pass depend on
  // how many the first one drew.
  const char* szSeed = std::getenv("QUORVEL_TEST_SEED");
  const unsigned long ulSeed = szSeed ? std::strtoul(szSeed, nullptr, 10) : 20270102ul;
  std::mt19937 rng(ulSeed);
  qvtest::ScratchDir dir;
  // The odd numbers of (10^15, 10^15 + 1.2 * 10^6), with comments between.
  std::string strText = "# odd numbers above 10^15\n";
  // 600000 candidates, with a comment line after 12 of them (offsets 1, 100001, ..., 1100001), so
  // line numbers and candidate counts drift apart and a resume cannot take one for the other.
  for (unsigned long long n = 1000000000000001ull; n < 1000000001200000ull; n += 2) {
    strText += std::to_string(n) + "\n";
    if (n % 100000 == 1) strText += "# a comment\n";
  }
  qvtest::writeFile(dir / "input.txt", strText);
  for (const char* szThreads : {"--threads=1", "--threads=4"}) {
    SCOPED_TRACE(std::string(szThreads) + ", QUORVEL_TEST_SEED=" + std::to_string(ulSeed));
    // Every run gets these same arguments, since a checkpoint is refused when the arguments
    // differ.
    const std::vector<std::string> args = {
        szThreads, "--quiet", "--candidates=" + (dir / "input.txt"),
        "--list=" + (dir / "list.tsv"), "--json=" + (dir / "summary.json"),
        "--checkpoint=" + (dir / "state.json"), "--checkpoint-every=0.03"};
    const auto tStart = std::chrono::steady_clock::now();
    auto rWhole = runQuorvel(args);
    ASSERT_EQ(rWhole.iExit, 0) << rWhole.err;
    const double lfWholeMs = std::chrono::duration<double, std::milli>(
                                 std::chrono::steady_clock::now() - tStart).count();
    // Delays scale with the measured whole run, whatever the machine's speed: 2000 ms gives kills
    // after 160 to 600 ms, and never under 20 ms.
    std::uniform_real_distribution<double> share(0.08, 0.30);
    const std::string strList = qvtest::maskStarted(readFile(dir / "list.tsv"));
    nlohmann::json jWhole = nlohmann::json::parse(readFile(dir / "summary.json"));
    qvtest::eraseVolatile(jWhole);
    // A finished checkpoint would only repeat its end, leaving nothing to kill; without the old
    // list and JSON, the comparisons below cannot read the first run's files.
    std::remove((dir / "state.json").c_str());
    std::remove((dir / "list.tsv").c_str());
    std::remove((dir / "summary.json").c_str());

    int nKilled = 0;
    const qvtest::Result rLast = qvtest::killedAndResumed(
        [&](int) { return args; },
        [&] { return std::max(20, static_cast<int>(share(rng) * lfWholeMs)); }, 5, 12, &nKilled);
    // With fewer kills the equalities below would say little about resuming.
    EXPECT_GE(nKilled, 3) << "the run ended before it could be killed";
    EXPECT_EQ(rLast.iExit, 0) << rLast.err;
    EXPECT_EQ(qvtest::maskTime(rLast.out), qvtest::maskTime(rWhole.out));
    EXPECT_EQ(qvtest::maskStarted(readFile(dir / "list.tsv")), strList);
    nlohmann::json jResumed = nlohmann::json::parse(readFile(dir / "summary.json"));
    qvtest::eraseVolatile(jResumed);
    EXPECT_EQ(jResumed, jWhole);
    // The next thread count starts with its own uninterrupted, timed run, which must not meet this
    // state.
    std::remove((dir / "state.json").c_str());
  }
}

}  // namespace
