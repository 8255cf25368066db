// The scripts that spread a survey over machines: quorvel-split cuts an
// interval into consecutive sub-intervals as quorvel normalises it,
// GNU parallel or the Slurm task script runs them, quorvel-merge adds them up
// into the summary one run of the whole writes (time masked), refuses plans
// and outputs that do not add up, and passes the smallest report through.
// The GNU parallel case is skipped when parallel is not installed.
#include "driver_merge_shell.h"
#include "driver_spawn.h"

#include <nlohmann/json.hpp>

#include <regex>
#include <sstream>

namespace {

using qvtest::kScripts;
using qvtest::lines;
using qvtest::maskTime;
using qvtest::Shell;
using qvtest::szQuoted;
using qvtest::szRead;
using qvtest::vWrite;

class DriverDistribute : public qvtest::ScriptTest {
 protected:
  // A part's JSON as a run that stopped at a report on n leaves it.
  void vCounterexampleJson(const std::string& strPart, const char* szN, const char* szReport) {
    const std::string path = dir + "/parts/" + strPart + ".json";
    auto j = nlohmann::ordered_json::parse(szRead(path));
    j["candidates"] = 1;
    j["pix"] = 0;
    for (auto& t : j["tallies"]) t = 0;
    j["status"] = "counterexample";
    j["counterexample"] = {{"n", szN}, {"report", szReport}};
    j["decades"] = nlohmann::ordered_json::array();
    if (j.contains("binades")) j["binades"] = nlohmann::ordered_json::array();
    vWrite(path, j.dump(2));
  }

  // Splits into the file "plan" and runs its lines one after the other.
  void splitAndRun(const std::string& strParts, const std::vector<std::string>& args) {
    Shell s = split(strParts, args);
    ASSERT_EQ(s.iExit, 0) << s.err;
    vWrite(dir + "/plan", s.out);
    ASSERT_EQ(run("bash plan").iExit, 0);
  }
};

// The sub-intervals of a plan: (LB, UB) of each line, the two words after
// the program's options.
std::vector<std::pair<long long, long long>> planBounds(const std::string& plan) {
  std::vector<std::pair<long long, long long>> v;
  for (const auto& l : lines(plan)) {
    std::istringstream in(l);
    std::string word, lb, ub;
    while (in >> word && word != QUORVEL_BIN) {
    }
    while (in >> lb && lb.rfind("--", 0) == 0) {
    }
    in >> ub;
    v.emplace_back(std::stoll(lb), std::stoll(ub));
  }
  return v;
}

TEST_F(DriverDistribute, SplitTilesTheIntervalQuorvelReads) {
  // Each whole interval is the one quorvel's own summary shows.
  struct {
    const char* strParts;
    std::vector<std::string> args;
  } const kCases[] = {
      {"8", {"1000", "100"}},      // a length: 1000..1100
      {"5", {"100", "-50"}},       // swapped: 50..100
      {"7", {"100000"}},           // one argument: 0..100000
      {"4", {"2", "2"}},           // no candidate: one part
      {"9", {"3", "2"}},           // 3..5: no more parts than integers
      {"6", {"-1000", "5000"}},
      {"4", {"0x100", "0b11111111111"}},  // 256..2047
      {"5", {"1.5e3", "1e4", "7"}},
      {"3", {"+20", "010"}},       // 20 and octal 8: a length, 20..28
      {"8", {"1.5", "10"}},        // read as the program reads 1.5
      {"4", {"2.5e0", "1e3+1"}},   // an expression of a floating literal, as the program takes it or not
  };
  for (const auto& c : kCases) {
    auto whole = qvtest::runQuorvel(c.args);
    Shell s = split(c.strParts, c.args);
    // What the program refuses, the split refuses with the program's words.
    if (whole.iExit != 0) {
      EXPECT_EQ(s.iExit, 1) << c.args[0];
      EXPECT_NE(s.err.find("ERROR: The bound \"" + c.args[1] + "\""), std::string::npos) << s.err;
      continue;
    }
    ASSERT_EQ(s.iExit, 0) << c.args[0] << ": " << s.err;
    auto parts = planBounds(s.out);
    ASSERT_FALSE(parts.empty());
    EXPECT_LE(parts.size(), static_cast<size_t>(std::stoi(c.strParts)));
    for (size_t i = 0; i < parts.size(); ++i) {
      EXPECT_LE(parts[i].first, parts[i].second) << c.args[0];
      if (i > 0) {
        EXPECT_EQ(parts[i].first, parts[i - 1].second + 1) << c.args[0];
      }
    }
    std::string head = "\r LB=" + std::to_string(parts.front().first) +
                       "   UB=" + std::to_string(parts.back().second) + "   Pix=";
    EXPECT_EQ(whole.out.rfind(head, 0), 0u) << c.args[0] << ": " << whole.out;
    // The UF argument is passed on as typed.
    if (c.args.size() == 3) {
      EXPECT_NE(lines(s.out)[0].find(" 7 >"), std::string::npos) << s.out;
    }
  }
}

TEST_F(DriverDistribute, SplitRefusesWhatQuorvelReadsOtherwise) {
  struct {
    std::vector<std::string> args;
    const char* szMessage;
  } const kCases[] = {
      // The program's own message, quoting the bound as typed.
      {{"4", "ten", "10"}, "ERROR: The bound \"ten\" is neither a number nor an integer expression: "},
      {{"4", "7", "2^"}, "ERROR: The bound \"2^\" is neither a number nor an integer expression: "},
      {{"4", "1e99999", "10"}, "ERROR: The bound \"1e99999\" does not read as a finite number."},
      {{"4", "36893488147419103233"}, "not held exactly by a long double"},  // 2^65 + 1
      {{"4", "010"}, "write the two-argument form 0 010"},  // alone, 010 is read as 10, not 8
      {{"0", "1", "10"}, "ERROR: PARTS must be a positive integer"},
      {{"4", "-5"}, "empty interval"},
  };
  for (const auto& c : kCases) {
    Shell s = split(c.args[0], std::vector<std::string>(c.args.begin() + 1, c.args.end()));
    EXPECT_EQ(s.iExit, 1) << c.args[1];
    EXPECT_NE(s.err.find(c.szMessage), std::string::npos) << s.err;
    EXPECT_EQ(s.out, "") << c.args[1];
  }
}

TEST_F(DriverDistribute, SplitRunMergeWithGnuParallel) {
  if (run("command -v parallel").iExit != 0)
    GTEST_SKIP() << "GNU parallel is not installed (Debian package parallel): "
                    "split-run-merge with it is not tested";
  struct {
    const char* strParts;
    std::vector<std::string> args;
  } const kCases[] = {
      {"8", {"0", "200000"}},
      {"7", {"100000"}},
      {"3", {"100", "-50"}},
      {"4", {"2047", "3277", "1"}},              // both ends base-2 strong pseudoprimes
      {"6", {"1e20", "40000"}},                  // length mode
      {"5", {"9999999999999990000", "20000"}},   // parts on both sides of 10^19
  };
  for (const auto& c : kCases) {
    Shell s = split(c.strParts, c.args);
    ASSERT_EQ(s.iExit, 0) << s.err;
    vWrite(dir + "/plan", s.out);
    Shell p = run("parallel -j4 <plan");
    ASSERT_EQ(p.iExit, 0) << p.err;
    Shell m = merge();
    EXPECT_EQ(m.iExit, 0) << m.err;
    EXPECT_EQ(m.err, "");
    auto whole = qvtest::runQuorvel(c.args);
    EXPECT_EQ(maskTime(m.out), maskTime(whole.out)) << c.args[0];
    run("rm -rf parts");
  }
}

TEST_F(DriverDistribute, SlurmTasksRunTheirLines) {
  Shell s = split("5", {"1e20", "20000"});
  ASSERT_EQ(s.iExit, 0);
  vWrite(dir + "/plan", s.out);
  const std::string strTask = szQuoted({"bash", kScripts + "/quorvel-slurm.sh", "plan"});
  for (int i = 1; i <= 5; ++i)
    ASSERT_EQ(run("SLURM_ARRAY_TASK_ID=" + std::to_string(i) + " SLURM_CPUS_PER_TASK=2 " +
                  strTask).iExit, 0);
  Shell m = merge();
  EXPECT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(maskTime(m.out), maskTime(qvtest::runQuorvel({"1e20", "20000"}).out));
  // Outside a job array, or past the plan's end.
  Shell e = run("unset SLURM_ARRAY_TASK_ID; " + strTask);
  EXPECT_NE(e.iExit, 0);
  EXPECT_NE(e.err.find("SLURM_ARRAY_TASK_ID"), std::string::npos) << e.err;
  e = run("SLURM_ARRAY_TASK_ID=6 " + strTask);
  EXPECT_EQ(e.iExit, 1);
  EXPECT_NE(e.err.find("has no line 6"), std::string::npos) << e.err;
}

TEST_F(DriverDistribute, MergeRefusesWhatDoesNotAddUp) {
  splitAndRun("3", {"0", "3000"});
  const std::string plan = szRead(dir + "/plan");
  const auto l = lines(plan);
  ASSERT_EQ(l.size(), 3u);
  struct {
    std::string plan;
    const char* szBefore;  // a shell command run first
    const char* szMessage;
  } const kCases[] = {
      {l[0] + "\n" + l[2] + "\n", "true", "do not tile"},
      {plan + l[1] + "\n", "true", "do not tile"},  // a part twice
      {plan, "mv parts/part-0002.out parts/moved", "neither a summary"},
      {plan, "cp parts/part-0001.out parts/part-0002.out", "for another interval"},
      {plan + "echo hello\n", "true", "not a line of quorvel-split"},
  };
  for (const auto& c : kCases) {
    vWrite(dir + "/plan", c.plan);
    run(c.szBefore);
    Shell m = merge();
    EXPECT_EQ(m.iExit, 1) << c.szMessage;
    EXPECT_NE(m.err.find(c.szMessage), std::string::npos) << m.err;
    EXPECT_EQ(m.out, "");
    vWrite(dir + "/plan", plan);
    ASSERT_EQ(run("bash plan").iExit, 0);
  }
}

TEST_F(DriverDistribute, MergePassesTheSmallestReportThrough) {
  // No real counterexample is within reach, so runs 2 and 3 get the files a
  // report would leave: standard output holds the lone newline, standard
  // error the progress lines and the report after its line clear.
  splitAndRun("3", {"0", "3000"});
  const std::string strClear = qvtest::clearLine();
  const std::string strReport2 =
      strClear +
      "\r 1009 = 1002 + 7 appears to be an mpz_spsp13 pseudoprime.\n"
      "  MPZ13=1  BPSW=1  SBPSW=1\n Fermat2=1  MR2=1  LS=1  SLS=1    XSL(3)=0";
  const std::string strReport3 =
      strClear +
      "\r 2047 = 2001 + 46 is a Baillie-PSW pseudoprime!!!\n"
      "  MPZ13=0  BPSW=1  SBPSW=0\n Fermat2=1  MR2=1  LS=1  SLS=0    XSL(3)=0\n"
      "\n ...However, N is NOT a STRONG Baillie-PSW pseudoprime.";
  vWrite(dir + "/parts/part-0002.out", "\n");
  vWrite(dir + "/parts/part-0002.err",
         "\n" + strClear + "\r LB=1002   UB=1002   Pix=0   T=0.001 sec" + strReport2);
  vWrite(dir + "/parts/part-0003.out", "\n");
  vWrite(dir + "/parts/part-0003.err", "\n" + strReport3);
  vCounterexampleJson("part-0002", "1009", "A");
  vCounterexampleJson("part-0003", "2047", "B");
  Shell m = merge();
  EXPECT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(m.out, "\n");
  EXPECT_EQ(m.err, "\n" + strReport2);
  // Run 3's report alone, also in a narrow console.
  ASSERT_EQ(run("bash plan").iExit, 0);
  const std::string strNarrow = "\r\r" + strReport3.substr(strClear.size());
  vWrite(dir + "/parts/part-0003.out", "\n");
  vWrite(dir + "/parts/part-0003.err", "\n" + strNarrow);
  vCounterexampleJson("part-0003", "2047", "B");
  m = merge();
  EXPECT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(m.err, "\n" + strNarrow);
  // A report with a missing run below it proves nothing.
  run("rm parts/part-0001.out");
  m = merge();
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("neither a summary"), std::string::npos) << m.err;
}

TEST_F(DriverDistribute, SplitPassesOptionsToEveryPart) {
  // The program as "quorvel" on the PATH, which the plan names as typed.
  run(szQuoted({"mkdir", "bin"}) + " && ln -s " + szQuoted({QUORVEL_BIN, "bin/quorvel"}));
  const std::string path = "PATH=\"$PWD/bin:$PATH\" ";
  std::vector<std::string> words = {kScripts + "/quorvel-split", "--quorvel", "quorvel",
                                    "--out", "parts", "--json", "--checkpoint-every=30",
                                    "--list", "--threads=2", "--quiet", "2", "100", "200", "7"};
  Shell s = run(path + szQuoted(words));
  ASSERT_EQ(s.iExit, 0) << s.err;
  EXPECT_EQ(s.out,
            "trap : TERM; rm -f parts/part-0001.status; quorvel --list=parts/part-0001.list "
            "--json=parts/part-0001.json --checkpoint=parts/part-0001.checkpoint "
            "--checkpoint-every=30 --threads=2 --quiet 100 149 7 >parts/part-0001.out "
            "2>parts/part-0001.err; s=$?; echo $s >parts/part-0001.status; (exit $s)\n"
            "trap : TERM; rm -f parts/part-0002.status; quorvel --list=parts/part-0002.list "
            "--json=parts/part-0002.json --checkpoint=parts/part-0002.checkpoint "
            "--checkpoint-every=30 --threads=2 --quiet 150 200 7 >parts/part-0002.out "
            "2>parts/part-0002.err; s=$?; echo $s >parts/part-0002.status; (exit $s)\n");
  struct {
    const char* szOption;
    const char* szMessage;
  } const kRefused[] = {
      {"--list=all.list", "takes no file here"},
      {"--checkpoint-every=soon", "Unknown option \"--checkpoint-every=soon\""},
      {"--threads", "Unknown option \"--threads\" (quorvel-split --help lists the options)."},
      {"--verbose", "Unknown option"},
  };
  // A line ends with its program's status and records it.
  s = run(path + szQuoted({kScripts + "/quorvel-split", "--quorvel", "quorvel", "--out", "parts",
                           "2", "100", "200"}) + " >plan");
  ASSERT_EQ(s.iExit, 0) << s.err;
  run("ln -sf /bin/false bin/quorvel");
  EXPECT_EQ(run(path + "bash -c \"$(head -1 plan)\"").iExit, 1);
  EXPECT_EQ(szRead(dir + "/parts/part-0001.status"), "1\n");
  for (const auto& c : kRefused) {
    s = run(szQuoted({kScripts + "/quorvel-split", c.szOption, "2", "100", "200"}));
    EXPECT_EQ(s.iExit, 1) << c.szOption;
    EXPECT_NE(s.err.find(c.szMessage), std::string::npos) << c.szOption << ": " << s.err;
    EXPECT_EQ(s.out, "");
  }
}

}  // namespace

namespace {

using qvtest::kScripts;
using qvtest::Shell;
using qvtest::szQuoted;

class DriverScripts : public qvtest::ScriptTest {};

TEST_F(DriverScripts, HelpVersionAndErrorsInTheProgramsWords) {
  for (const char* szScript : {"quorvel-split", "quorvel-merge", "quorvel-slurm.sh"}) {
    const std::string script = szQuoted({kScripts + "/" + szScript});
    for (const char* szHelp : {"-h", "--help"}) {
      Shell h = run(script + " " + szHelp);
      EXPECT_EQ(h.iExit, 0) << szScript << " " << szHelp;
      EXPECT_EQ(h.out.rfind("Usage: ", 0), 0u) << szScript << ": " << h.out;
      EXPECT_EQ(h.err, "") << szScript;
    }
    Shell v = run(script + " --version");
    EXPECT_EQ(v.iExit, 0) << szScript;
    EXPECT_TRUE(std::regex_match(v.out, std::regex(std::string(szScript) + " [0-9.]+\n")))
        << v.out;
    Shell u = run(script + " --bogus plan");
    EXPECT_EQ(u.iExit, 1) << szScript;
    EXPECT_EQ(u.err, std::string("\n ERROR: Unknown option \"--bogus\" (") + szScript +
                         " --help lists the options).\n");
    EXPECT_EQ(u.out, "");
  }
}

TEST_F(DriverScripts, SlurmRefusesATaskIdThatIsNoLineNumber) {
  Shell s = split("2", {"100", "200"});
  ASSERT_EQ(s.iExit, 0) << s.err;
  qvtest::vWrite(dir + "/plan", s.out);
  const std::string task = szQuoted({"bash", kScripts + "/quorvel-slurm.sh", "plan"});
  // sed reads "abc" as a pattern of no line and "1,2" or "1~1" as ranges:
  // every line of the plan would run.
  for (const char* szId : {"abc", "0", "1,2", "1~1", "$", " 1", "01"}) {
    Shell e = run(std::string("SLURM_ARRAY_TASK_ID='") + szId + "' " + task);
    EXPECT_EQ(e.iExit, 1) << szId;
    EXPECT_NE(e.err.find("is not a line number of the plan"), std::string::npos)
        << szId << ": " << e.err;
    EXPECT_NE(run("ls parts/part-0001.out").iExit, 0) << szId << ": a line ran";
  }
}

TEST_F(DriverScripts, AFullStandardOutputIsAMessageAndStatusOne) {
  Shell s = split("2", {"100", "200"});
  ASSERT_EQ(s.iExit, 0) << s.err;
  qvtest::vWrite(dir + "/plan", s.out);
  ASSERT_EQ(run("bash plan").iExit, 0);
  const std::string merge = szQuoted({kScripts + "/quorvel-merge"});
  const std::string split = szQuoted({kScripts + "/quorvel-split", "--quorvel", QUORVEL_BIN,
                                      "--out", "parts2", "2", "100", "200"});
  for (const std::string& cmd : {merge + " --status plan", merge + " plan", split}) {
    Shell f = run(cmd + " >/dev/full");
    EXPECT_EQ(f.iExit, 1) << cmd;
    EXPECT_EQ(f.err, "\n ERROR: Cannot write to standard output: No space left on device.\n")
        << cmd;
    // A pipe whose reader has gone (it ended before the script wrote): a
    // message and status 1, no traceback.
    Shell p = run("( sleep 0.3; " + cmd + "; echo $? >status ) | true; wait; cat status");
    EXPECT_EQ(p.out, "1\n") << cmd;
    EXPECT_NE(p.err.find(" ERROR: Cannot write to standard output: Broken pipe."), std::string::npos)
        << cmd << ": " << p.err;
    EXPECT_EQ(p.err.find("Traceback"), std::string::npos) << p.err;
  }
}

}  // namespace
