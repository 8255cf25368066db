// The cluster scripts with the program's --list, --json and --checkpoint:
// split-run-merge gives the list and JSON of one run (time aside), a part
// killed outright or ended by SIGTERM resumes when the plan runs again, and
// expression bounds are evaluated by the program itself.
#include "driver_merge_shell.h"
#include "driver_outputs.h"
#include "driver_spawn.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <chrono>
#include <thread>

namespace {

using qvtest::kScripts;
using qvtest::lines;
using qvtest::maskTime;
using qvtest::Shell;
using qvtest::szQuoted;
using qvtest::szRead;
using qvtest::vWrite;

class DriverMergeEndToEnd : public qvtest::ScriptTest {
 protected:

  // One run of the whole with --list and --json, its files renamed to
  // one.list and one.json so that a merge can write all.list and all.json
  // under the same names on its command line.
  Shell oneRun(const std::vector<std::string>& args, const std::string& strThreads = "1") {
    std::vector<std::string> words = {QUORVEL_BIN, "--list=all.list", "--json=all.json"};
    words.insert(words.end(), args.begin(), args.end());
    Shell r = run("QUORVEL_THREADS=" + strThreads + " " + szQuoted(words) +
                  "; s=$?; mv all.list one.list; mv all.json one.json; exit $s");
    EXPECT_EQ(r.iExit, 0) << r.err;
    return r;
  }

  // The merge of the plan with --list and --json equals the one run.
  void vExpectMergeIsOneRun(const Shell& one) {
    Shell m = merge({"--list=all.list", "--json=all.json"});
    EXPECT_EQ(m.iExit, 0) << m.err;
    EXPECT_EQ(maskTime(m.out), maskTime(one.out));
    // The lists' heads hold the time each run started.
    EXPECT_EQ(qvtest::maskStarted(szRead(dir + "/all.list")),
              qvtest::maskStarted(szRead(dir + "/one.list")));
    EXPECT_EQ(jsonWithoutTime(szRead(dir + "/all.json")),
              jsonWithoutTime(szRead(dir + "/one.json")));
  }

  // The JSON but for the times: its seconds and its provenance (when the
  // run started and ended).
  static nlohmann::json jsonWithoutTime(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
    if (j.is_object()) qvtest::eraseVolatile(j);
    return j;
  }

  // A list but for the line of its start time.
  static std::string szWithoutStart(const std::string& text) {
    std::string s;
    for (const auto& l : lines(text))
      if (l.rfind("# started: ", 0) != 0) s += l + "\n";
    return s;
  }
};

TEST_F(DriverMergeEndToEnd, SplitEvaluatesExpressionBoundsThroughQuorvel) {
  // An expression bound gives the plan of its decimal value.
  struct {
    std::vector<std::string> expression, decimal;
  } const kCases[] = {
      {{"2^64", "1000"}, {"18446744073709551616", "1000"}},
      {{"10^12+1000", "-2^10"}, {"1000000001000", "-1024"}},
      {{"nextprime(2^89)", "3*5"}, {"618970019642690137449562141", "15"}},  // gmpy2
      {{"2^70"}, {"1180591620717411303424"}},
      {{"10^5000", "2^10"}, {"1" + std::string(5000, '0'), "1024"}},  // past Python's 4300 digits
  };
  for (const auto& c : kCases) {
    Shell e = split("4", c.expression);
    Shell d = split("4", c.decimal);
    EXPECT_EQ(e.iExit, 0) << c.expression[0] << ": " << e.err;
    EXPECT_EQ(e.out, d.out) << c.expression[0];
  }
  // A single argument's value is read as a long double, an expression's too.
  Shell e = split("4", {"2^65+1"});
  EXPECT_EQ(e.iExit, 1);
  EXPECT_NE(e.err.find("not held exactly by a long double"), std::string::npos) << e.err;
  // What quorvel refuses as an expression is refused with the program's own
  // reason, quoting the bound as typed.
  for (const char* szBad : {"2^", "nextprime(", "1)+(2", "sqrt(-4)", "12abc+1"}) {
    Shell e = split("4", {"0", szBad});
    EXPECT_EQ(e.iExit, 1) << szBad;
    auto whole = qvtest::runQuorvel({"0", szBad});
    const std::string strWhy = whole.err.substr(whole.err.find("expression: "));
    EXPECT_EQ(e.err, "\n ERROR: The bound \"" + std::string(szBad) +
                         "\" is neither a number nor an integer " + strWhy)
        << whole.err;
    EXPECT_EQ(e.out, "") << szBad;
  }
}

TEST_F(DriverMergeEndToEnd, SplitRunMergeListsAndJsonEqualOneRun) {
  struct {
    const char* szParts;
    std::vector<std::string> args;
    const char* strThreads;  // QUORVEL_THREADS of the parts
  } const kCases[] = {
      {"7", {"0", "300000"}, "1"},     // the decades 10 ... 10^5 inside parts
      {"2", {"0", "199997"}, "1"},     // the second part starts at 10^5
      {"4", {"99990", "20"}, "3"},     // a length; 10^5 inside the first part
      {"3", {"2047", "3277"}, "2"},    // both ends strong pseudoprimes
  };
  for (const auto& c : kCases) {
    Shell one = oneRun(c.args, c.strThreads);
    std::vector<std::string> words = {kScripts + "/quorvel-split", "--quorvel", QUORVEL_BIN,
                                      "--out", "parts", "--list", "--json", "--checkpoint",
                                      c.szParts};
    words.insert(words.end(), c.args.begin(), c.args.end());
    Shell s = run(szQuoted(words));
    ASSERT_EQ(s.iExit, 0) << s.err;
    vWrite(dir + "/plan", s.out);
    ASSERT_EQ(run(std::string("QUORVEL_THREADS=") + c.strThreads + " bash plan").iExit, 0);
    vExpectMergeIsOneRun(one);
    run("rm -rf parts all.* one.*");
  }
}

TEST_F(DriverMergeEndToEnd, AKilledPartResumesWhenThePlanRunsAgain) {
  // Parts of a few seconds each; one is killed outright and one ended by
  // SIGTERM (a Slurm time limit) once their checkpoints exist.
  const std::vector<std::string> args = {"1e30", "3000000"};
  Shell one = oneRun(args, "4");
  std::vector<std::string> words = {kScripts + "/quorvel-split", "--quorvel", QUORVEL_BIN,
                                    "--out", "parts", "--list", "--json",
                                    "--checkpoint-every=1", "3"};
  words.insert(words.end(), args.begin(), args.end());
  Shell s = run(szQuoted(words));
  ASSERT_EQ(s.iExit, 0) << s.err;
  vWrite(dir + "/plan", s.out);
  const auto l = lines(s.out);
  ASSERT_EQ(l.size(), 3u);
  // Each of the first two lines in a session of its own, so that its process
  // group can be signalled alone; the third is left for the rerun.
  for (int i = 0; i < 2; ++i) {
    vWrite(dir + "/line" + std::to_string(i), l[i] + "\n");
    run("setsid bash line" + std::to_string(i) + " & echo $! >pid" + std::to_string(i));
  }
  for (int i = 0; i < 2; ++i) {
    const std::string ckpt = dir + "/parts/part-000" + std::to_string(i + 1) + ".checkpoint";
    for (int k = 0; k < 200 && szRead(ckpt).empty(); ++k)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_FALSE(szRead(ckpt).empty()) << "no checkpoint of part " << i + 1;
  }
  // The first part: SIGKILL to quorvel alone (its shell records 137); the second:
  // SIGTERM to the whole group, as Slurm sends it.
  run("kill -KILL $(pgrep -P $(cat pid0))");
  run("kill -TERM -$(cat pid1)");
  for (int k = 0; k < 200 && run("test -s parts/part-0001.status && test -s "
                                 "parts/part-0002.status").iExit != 0; ++k)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  Shell st = merge({"--status"});
  EXPECT_EQ(st.iExit, 2);
  const auto status = lines(st.out);
  ASSERT_EQ(status.size(), 4u) << st.out;
  EXPECT_NE(status[0].find("failed: killed by SIGKILL (status 137); its checkpoint is at"),
            std::string::npos) << st.out;
  EXPECT_NE(status[1].find("failed: ended by SIGTERM (status 15); its checkpoint is at"),
            std::string::npos) << st.out;
  EXPECT_NE(status[2].find("not started"), std::string::npos) << st.out;
  Shell m = merge();
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("neither a summary"), std::string::npos) << m.err;

  // The whole plan again, as a rerun of GNU parallel or a requeue would.
  ASSERT_EQ(run("QUORVEL_THREADS=4 bash plan").iExit, 0);
  st = merge({"--status"});
  EXPECT_EQ(st.iExit, 0) << st.out;
  vExpectMergeIsOneRun(one);
}

}  // namespace

namespace {

class DriverMergeBatteryEndToEnd : public DriverMergeEndToEnd {};

TEST_F(DriverMergeBatteryEndToEnd, AChosenBatterySplitRunAndMergedEqualsOneRun) {
  if (qvtest::runQuorvel({"--quiet", "--tests=fermat2,mr3", "10"}).iExit != 0)
    GTEST_SKIP() << "this quorvel has no --tests";
  const std::vector<std::string> args = {"--tests=fermat2,mr3,xsl3", "0", "70000"};
  Shell one = oneRun(args);
  std::vector<std::string> words = {kScripts + "/quorvel-split", "--quorvel", QUORVEL_BIN,
                                    "--out", "parts", "--list", "--tests=fermat2,mr3,xsl3", "4",
                                    "0", "70000"};
  Shell s = run(szQuoted(words));
  ASSERT_EQ(s.iExit, 0) << s.err;
  vWrite(dir + "/plan", s.out);
  ASSERT_EQ(run("bash plan").iExit, 0);
  vExpectMergeIsOneRun(one);
  // One line per chosen test, and the binades of the whole.
  EXPECT_NE(one.out.find("       Miller-Rabin (base 3): "), std::string::npos) << one.out;
  const auto merged = nlohmann::json::parse(szRead(dir + "/all.json"));
  EXPECT_EQ(merged["binades"].back()["x"], "65536");

  // A part of another battery is refused.
  std::string plan = szRead(dir + "/plan");
  const size_t at = plan.rfind("--tests=fermat2,mr3,xsl3");
  vWrite(dir + "/plan", plan.replace(at, 24, "--tests=fermat2,mr3"));
  ASSERT_EQ(run("bash -c \"$(tail -1 plan)\"").iExit, 0);
  Shell m = merge({"--json=all.json"});
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("parts of different batteries do not merge"), std::string::npos) << m.err;
}

}  // namespace

namespace {

class DriverMergeCandidatesEndToEnd : public DriverMergeEndToEnd {};

TEST_F(DriverMergeCandidatesEndToEnd, ACandidateFileSplitRunAndMergedEqualsOneRun) {
  vWrite(dir + "/probe.txt", "341\n");
  if (run(szQuoted({QUORVEL_BIN, "--quiet", "--candidates=probe.txt"})).iExit != 0)
    GTEST_SKIP() << "this quorvel has no --candidates";
  // The candidate file: the list of [0, 300000] as --list writes it (its
  // comment lines and header passed over, its first column read).
  ASSERT_EQ(run(szQuoted({QUORVEL_BIN, "--quiet", "--list=source.tsv", "0", "300000"})).iExit, 0);
  Shell one = oneRun({"--candidates=source.tsv"});
  Shell s = run(szQuoted({kScripts + "/quorvel-split", "--quorvel", QUORVEL_BIN, "--out", "parts",
                          "--list", "--candidates=source.tsv", "5"}));
  ASSERT_EQ(s.iExit, 0) << s.err;
  vWrite(dir + "/plan", s.out);
  ASSERT_EQ(lines(s.out).size(), 5u);
  ASSERT_EQ(run("bash plan").iExit, 0);
  Shell m = merge({"--list=all.list", "--json=all.json"});
  ASSERT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(maskTime(m.out), maskTime(one.out));
  EXPECT_EQ(szWithoutStart(szRead(dir + "/all.list")), szWithoutStart(szRead(dir + "/one.list")));
  // The list is increasing: the merge keeps its order, ends, decades and
  // binades (several of them inside parts) as the
  // one run has them.
  const nlohmann::json whole = jsonWithoutTime(szRead(dir + "/one.json"));
  ASSERT_EQ(whole["input"]["ordered"], true);
  ASSERT_GT(whole["decades"].size(), 2u);
  EXPECT_EQ(jsonWithoutTime(szRead(dir + "/all.json")), whole);
  Shell st = merge({"--status"});
  EXPECT_EQ(st.iExit, 0) << st.out;

  // Out of order across parts, each part increasing: in two parts, the
  // first (its lines 1:K, the comments and header among them) holds the
  // file's later rows, the second its earlier ones.  The split of a file
  // goes by its line count alone.
  run("rm -rf parts all.* one.*");
  s = run(szQuoted({kScripts + "/quorvel-split", "--quorvel", QUORVEL_BIN, "--out", "parts",
                    "--list", "--candidates=source.tsv", "2"}));
  ASSERT_EQ(s.iExit, 0) << s.err;
  const size_t nAt = s.out.find("--lines=1:");
  ASSERT_NE(nAt, std::string::npos) << s.out;
  const size_t nFirstPart = std::stoul(s.out.substr(nAt + 10));
  std::string strHead;
  std::vector<std::string> vecRows;
  for (const std::string& l : lines(szRead(dir + "/source.tsv")))
    if (l.empty() || !std::isdigit(static_cast<unsigned char>(l[0])))
      strHead += l + "\n";
    else
      vecRows.push_back(l);
  const size_t nHead = lines(strHead).size();
  ASSERT_LT(nHead, nFirstPart);
  const size_t nLate = nFirstPart - nHead;
  ASSERT_LT(nLate, vecRows.size());
  std::string strSwapped = strHead;
  for (size_t i = vecRows.size() - nLate; i < vecRows.size(); ++i) strSwapped += vecRows[i] + "\n";
  for (size_t i = 0; i + nLate < vecRows.size(); ++i) strSwapped += vecRows[i] + "\n";
  vWrite(dir + "/source.tsv", strSwapped);
  one = oneRun({"--candidates=source.tsv"});
  vWrite(dir + "/plan", s.out);
  ASSERT_EQ(run("bash plan").iExit, 0);
  for (const char* szPart : {"/parts/part-0001.json", "/parts/part-0002.json"})
    EXPECT_EQ(nlohmann::json::parse(szRead(dir + szPart))["input"]["ordered"], true) << szPart;
  m = merge({"--list=all.list", "--json=all.json"});
  ASSERT_EQ(m.iExit, 0) << m.err;
  const nlohmann::json swapped = jsonWithoutTime(szRead(dir + "/all.json"));
  EXPECT_EQ(swapped["input"]["ordered"], false);
  EXPECT_FALSE(swapped.contains("decades"));
  EXPECT_FALSE(swapped.contains("binades"));
  EXPECT_EQ(swapped, jsonWithoutTime(szRead(dir + "/one.json")));
}

}  // namespace
