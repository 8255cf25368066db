// The command line as users of primesieve and primecount expect it: short
// options (-t N, -tN, -q, -v), a quiet run that writes nothing to standard
// error, a thread count above the cores cut to the cores, options that make
// no sense alone refused; and a checkpoint that belongs to the interval's
// values and the result-deciding options, whatever their spelling and
// order, with old checkpoints (arguments as typed) still read.
#include "driver_outputs.h"
#include "driver_spawn.h"

#include "driver/driver.h"

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using qvtest::maskTime;
using qvtest::readFile;
using qvtest::runQuorvel;

TEST(DriverConventions, ShortOptionsAreTheLongOnes) {
  const qvtest::Result rLong = runQuorvel({"--threads=2", "0", "20000", "7"});
  ASSERT_EQ(rLong.iExit, 0);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-t", "2", "0", "20000", "7"},
        std::vector<std::string>{"0", "-t2", "20000", "7"},
        std::vector<std::string>{"0", "20000", "7", "-t", "2"}}) {
    auto r = runQuorvel(args);
    EXPECT_EQ(r.iExit, 0) << args[0];
    EXPECT_EQ(maskTime(r.out), maskTime(rLong.out)) << args[0];
    EXPECT_EQ(maskTime(r.err), maskTime(rLong.err)) << args[0];
  }
  auto rQuiet = runQuorvel({"-q", "0", "20000", "7"});
  EXPECT_EQ(rQuiet.iExit, 0);
  EXPECT_EQ(maskTime(rQuiet.out), maskTime(rLong.out));
  EXPECT_EQ(rQuiet.err, "");
  EXPECT_EQ(runQuorvel({"-v"}).out, runQuorvel({"--version"}).out);
}

TEST(DriverConventions, QuietRunsWriteOnlyReportsAndErrorsToStandardError) {
  // A summary, the JSON summary on standard output, a finished checkpoint:
  // nothing on standard error.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--quiet", "1e20", "1000"},
        std::vector<std::string>{"--quiet", "--json=-", "1000"},
        std::vector<std::string>{"--quiet", "--threads=3", "100000"}}) {
    auto r = runQuorvel(args);
    EXPECT_EQ(r.iExit, 0) << args[1];
    EXPECT_EQ(r.err, "") << args[1];
  }
  // An error still speaks.
  auto r = runQuorvel({"--quiet", "abc"});
  EXPECT_EQ(r.iExit, 1);
  EXPECT_NE(r.err.find("ERROR: Argument 1 (\"abc\")"), std::string::npos);
}

TEST(DriverConventions, ThreadsAboveTheCoresRunOnTheCores) {
  const int iCores = quorvel::iAvailableCores();
  const std::string strNote = "\n NOTE: 999 threads asked for (%s), " + std::to_string(iCores) +
                              " cores available: running " + std::to_string(iCores) + ".\n";
  struct {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string strSource;
  } const kCases[] = {
      {{"--threads=999", "--json=-", "100000"}, {}, "--threads"},
      {{"-t999", "--json=-", "100000"}, {}, "--threads"},
      {{"--json=-", "100000"}, {"QUORVEL_THREADS=999"}, "QUORVEL_THREADS"},
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args, c.env);
    EXPECT_EQ(r.iExit, 0) << c.strSource;
    std::string strWant = strNote;
    strWant.replace(strWant.find("%s"), 2, c.strSource);
    EXPECT_EQ(r.err.rfind(strWant, 0), 0u) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["threads"], iCores) << c.strSource;
    // Quiet: the same run, without the note.
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "-q");
    auto rQuiet = runQuorvel(args, c.env);
    EXPECT_EQ(rQuiet.err, "");
    EXPECT_EQ(nlohmann::json::parse(rQuiet.out)["pix"], 9592);
  }
}

TEST(DriverConventions, OptionsThatMakeNoSenseAreRefused) {
  qvtest::ScratchDir dir;
  struct {
    std::vector<std::string> args;
    std::string strErr;
  } const kCases[] = {
      {{"--checkpoint-every=5", "1000"},
       "\n ERROR: The option --checkpoint-every needs --checkpoint=FILE, the checkpoint it "
       "times.\n"},
      {{"--list=-", "1000"},
       "\n ERROR: The option --list writes a file; \"-\" is refused, since standard output "
       "carries the summary (--list=./- names a file \"-\").\n"},
      {{"-t"}, "\n ERROR: The option -t needs a value.\n"},
      {{"-tx", "1000"},
       "\n ERROR: The option --threads takes a number of threads (0: one per core), not "
       "\"x\".\n"},
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 1) << c.args[0];
    EXPECT_EQ(r.err, c.strErr) << c.args[0];
    EXPECT_EQ(r.out, "\n") << c.args[0];  // the final newline of every end
  }
  EXPECT_EQ(runQuorvel({"--checkpoint-every=5", "--checkpoint=" + (dir / "c"), "1000"}).iExit, 0);
}

// The checkpoint options of the runs below, in a chosen order.
std::vector<std::string> checkpointed(const qvtest::ScratchDir& dir,
                                      std::vector<std::string> args, bool bReversed) {
  std::vector<std::string> vecOptions = {"--list=" + (dir / "list.tsv"),
                                         "--json=" + (dir / "summary.json"),
                                         "--checkpoint=" + (dir / "state.json")};
  if (bReversed) vecOptions = {vecOptions[2], vecOptions[1], vecOptions[0]};
  args.insert(bReversed ? args.end() : args.begin(), vecOptions.begin(), vecOptions.end());
  return args;
}

TEST(DriverConventions, CheckpointBelongsToValuesNotSpellings) {
  qvtest::ScratchDir dir;
  auto rFirst = runQuorvel(checkpointed(dir, {"0", "30000"}, false));
  ASSERT_EQ(rFirst.iExit, 0);
  const nlohmann::json jState = nlohmann::json::parse(readFile(dir / "state.json"));
  EXPECT_EQ(jState["identity"],
            nlohmann::json::array({"lb=0", "ub=30000", "uf=10000",
                                   "--checkpoint=" + (dir / "state.json"),
                                   "--json=" + (dir / "summary.json"),
                                   "--list=" + (dir / "list.tsv")}));
  // Other spellings of the same values, the options in another order: the
  // finished checkpoint gives the summary again, nothing scanned.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"0", "3e4"}, std::vector<std::string>{"0x0", "30000", "1e4"},
        std::vector<std::string>{"30000", "-30000"}, std::vector<std::string>{"3e4"}}) {
    auto r = runQuorvel(checkpointed(dir, args, true));
    EXPECT_EQ(r.iExit, 0) << args[0] << " " << args.back() << r.err;
    EXPECT_EQ(maskTime(r.out), maskTime(rFirst.out)) << args.back();
    EXPECT_EQ(r.err, "\n" + qvtest::clearLine()) << args.back();
  }
  // Another UF, another interval, another option: refused, both identities
  // shown.
  auto r = runQuorvel(checkpointed(dir, {"0", "30000", "7"}, true));
  EXPECT_EQ(r.iExit, 1);
  const std::string strOptions = " --checkpoint=" + (dir / "state.json") + " --json=" +
                                 (dir / "summary.json") + " --list=" + (dir / "list.tsv");
  EXPECT_EQ(r.err, "\n ERROR: The checkpoint file " + (dir / "state.json") +
                       " belongs to other arguments (lb=0 ub=30000 uf=10000" + strOptions +
                       "; this run: lb=0 ub=30000 uf=7" + strOptions +
                       "); it is left as it is.\n");
}

TEST(DriverConventions, OldCheckpointsAreComparedByTheirArguments) {
  qvtest::ScratchDir dir;
  const std::vector<std::string> kArgs = checkpointed(dir, {"0", "30000"}, false);
  auto rFirst = runQuorvel(kArgs);
  ASSERT_EQ(rFirst.iExit, 0);
  // The checkpoint as a quorvel that recorded no identity wrote it.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(readFile(dir / "state.json"));
  j.erase("identity");
  j.erase("check");
  j["check"] = quorvel::strCheckpointCheck(j.dump());
  const std::string strOld = j.dump(1) + "\n";
  qvtest::writeFile(dir / "state.json", strOld);
  auto rSame = runQuorvel(kArgs);
  EXPECT_EQ(rSame.iExit, 0) << rSame.err;
  EXPECT_EQ(maskTime(rSame.out), maskTime(rFirst.out));
  qvtest::writeFile(dir / "state.json", strOld);
  auto rOther = runQuorvel(checkpointed(dir, {"0", "3e4"}, false));
  EXPECT_EQ(rOther.iExit, 1);
  std::string strTyped;
  for (const auto& a : kArgs) strTyped += (strTyped.empty() ? "" : " ") + a;
  EXPECT_NE(rOther.err.find("belongs to other arguments (" + strTyped + "; this run: "),
            std::string::npos)
      << rOther.err;
}

}  // namespace
