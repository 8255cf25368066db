// tests/enumerate_parts_test.cpp - quorvel-psp2 cut into a plan by
// quorvel-split --psp2, its parts run, and quorvel-merge --out joining them:
// the joined output and JSON are one run's of the whole.
#include "driver_merge_shell.h"

#include <nlohmann/json.hpp>

namespace {

using qvtest::Shell;
using qvtest::szQuoted;

class EnumerateParts : public qvtest::ScriptTest {
 protected:
  Shell splitPsp2(const std::vector<std::string>& args) {
    std::vector<std::string> words = {qvtest::kScripts + "/quorvel-split", "--psp2",
                                      "--quorvel-psp2", QUORVEL_PSP2_BIN, "--out", "parts"};
    words.insert(words.end(), args.begin(), args.end());
    return run(szQuoted(words) + " >plan");
  }
  // The JSON without what differs between runs of the same interval.
  static nlohmann::json steady(const std::string& text) {
    nlohmann::json j = nlohmann::json::parse(text);
    j.erase("seconds");
    j.erase("threads");
    j["provenance"].erase("started");
    j["provenance"].erase("ended");
    return j;
  }
};

// Cut points inside and at powers: 0..2^21-1 in 2 parts starts the second at
// 2^20, a binade that falls in no part's own rows.
TEST_F(EnumerateParts, SplitRunAndMergedEqualsOneRun) {
  struct Case {
    std::vector<std::string> options;
    std::string parts, lb, ub;
  } cases[] = {{{}, "4", "0", "10^7"},
               {{"--strong", "--checkpoint", "--threads=2"}, "4", "0", "10^7"},
               {{"--strong"}, "2", "0", "2^21-1"},
               {{}, "3", "1000", "3000000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.parts + " parts of " + c.lb + " " + c.ub);
    run("rm -rf parts plan one.txt one.json whole.txt whole.json");
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {c.parts, c.lb, c.ub});
    Shell s = splitPsp2(args);
    ASSERT_EQ(s.iExit, 0) << s.err;
    EXPECT_EQ(qvtest::lines(qvtest::szRead(dir + "/plan")).size(), std::stoul(c.parts));
    ASSERT_EQ(run("sh plan").iExit, 0);  // the lines one after another
    std::vector<std::string> one = {QUORVEL_PSP2_BIN, "--out=one.txt", "--json=one.json"};
    for (const auto& o : c.options)
      if (o != "--checkpoint") one.push_back(o);
    one.insert(one.end(), {c.lb, c.ub});
    ASSERT_EQ(run(szQuoted(one)).iExit, 0);
    Shell m = merge({"--out=whole.txt", "--json=whole.json"});
    ASSERT_EQ(m.iExit, 0) << m.err;
    EXPECT_EQ(m.out, "");
    EXPECT_EQ(qvtest::szRead(dir + "/whole.txt"), qvtest::szRead(dir + "/one.txt"));
    EXPECT_EQ(steady(qvtest::szRead(dir + "/whole.json")),
              steady(qvtest::szRead(dir + "/one.json")));
    Shell st = merge({"--status"});
    EXPECT_EQ(st.iExit, 0) << st.out;
    EXPECT_NE(st.out.find(c.parts + " done"), std::string::npos) << st.out;
  }
}

// A part not run, failed or with another interval's JSON is refused with a
// message and status 1, and nothing is written.
TEST_F(EnumerateParts, AMissingOrFailedPartIsRefused) {
  ASSERT_EQ(splitPsp2({"4", "0", "10^6"}).iExit, 0);
  ASSERT_EQ(run("sh plan").iExit, 0);
  struct Case {
    std::string breakIt, message;
  } cases[] = {
      {"rm parts/part-0003.*", "not started"},
      {"echo 15 >parts/part-0002.status", "ended by SIGTERM"},
      {"cp parts/part-0001.json parts/part-0004.json", "not of a quorvel-psp2 run of this line"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.breakIt);
    ASSERT_EQ(run("rm -f parts/part-* && sh plan && " + c.breakIt).iExit, 0);
    Shell m = merge({"--out=whole.txt", "--json=whole.json"});
    EXPECT_EQ(m.iExit, 1);
    EXPECT_NE(m.err.find(c.message), std::string::npos) << m.err;
    EXPECT_EQ(run("test -e whole.txt || test -e whole.json").iExit, 1);
    EXPECT_EQ(merge({"--status"}).iExit, 2);
  }
  ASSERT_EQ(run("rm -f parts/part-* && sh plan").iExit, 0);
  // --out belongs to a psp2 plan, --list to a survey's.
  EXPECT_EQ(merge({"--list=whole.txt"}).iExit, 1);
}

}  // namespace
