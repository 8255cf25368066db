// tests/enumerate_tool_test.cpp - the program quorvel-psp2: its list equals
// the Fermat column (and with --strong the Miller-Rabin column) of the
// survey's --list on the same windows, its JSON counts and its refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/enumerate_tool.h"

namespace {

using namespace qvtest;

// One run with --strong serves both comparisons: its rows are split into all numbers and those
// flagged 1, and each text must equal the survey's column byte for byte, order included.
TEST(Psp2Tool, ListsEqualTheSurveysFermatAndStrongColumns) {
  const std::string strDir = strScratch();
  const struct {
    const char* szLB;
    const char* szUB;
  } kWindows[] = {{"0", "1000000"},
                  {"4294000000", "4295000000"},        // across 2^32
                  {"1000001000000", "1000001700000"}};  // two at 10^12
  for (const auto& w : kWindows) {
    const std::string strList = strDir + "/list.tsv", strOut = strDir + "/psp2.txt";
    ASSERT_EQ(iRun(kQuorvel + " --quiet --threads=4 --list=" + strList + " " + w.szLB + " " +
                   w.szUB + " >/dev/null"), 0);
    ASSERT_EQ(iRun(kPsp2 + " --threads=3 --strong --out=" + strOut + " " + w.szLB + " " + w.szUB), 0);
    const std::string strSurvey = strRead(strList);
    // The numbers alone, then the strong column.
    std::string strNumbers, strStrong;
    std::istringstream in(strRead(strOut));
    std::string strLine;
    // The header is taken off first, or the loop would add its "n" to the numbers.
    std::getline(in, strLine);
    EXPECT_EQ(strLine, "n\tstrong");
    while (std::getline(in, strLine)) {
      // A row "2047\t1" adds 2047 to both texts, a row "341\t0" to strNumbers only.
      const size_t nTab = strLine.find('\t');
      strNumbers += strLine.substr(0, nTab) + "\n";
      if (strLine.substr(nTab + 1) == "1") strStrong += strLine.substr(0, nTab) + "\n";
    }
    EXPECT_EQ(strNumbers, strSurveyColumn(strSurvey, 1)) << w.szLB;
    EXPECT_EQ(strStrong, strSurveyColumn(strSurvey, 2)) << w.szLB;
  }
}

TEST(Psp2Tool, JsonCountsByDecadeAndBinade) {
  const std::string strDir = strScratch();
  ASSERT_EQ(iRun(kPsp2 + " --json=" + strDir + "/s.json 0 1000000 > " + strDir + "/o.txt"), 0);
  const nlohmann::json j = nlohmann::json::parse(strRead(strDir + "/s.json"));
  EXPECT_EQ(j["count"], 245);
  const nlohmann::json& d = j["decades"];
  // Entry i stands for the bound 10^i, and UB itself is included. Entry 3 counts 341, 561 and 645,
  // the ones below 1000.
  ASSERT_EQ(d.size(), 7u);  // 1, 10, ..., 10^6
  EXPECT_EQ(d[3]["x"], "1000");
  EXPECT_EQ(d[3]["count"], 3);
  EXPECT_EQ(d[6]["count"], 245);
  const nlohmann::json& b = j["binades"];
  // The last power of two within UB is 2^19 = 524288, since 2^20 = 1048576 is above 1000000. So
  // entry 19 holds 175, less than the total of 245.
  ASSERT_EQ(b.size(), 20u);  // 1, 2, ..., 2^19
  EXPECT_EQ(b[10]["x"], "1024");
  EXPECT_EQ(b[10]["count"], 3);
  EXPECT_EQ(b[19]["count"], 175);
}

TEST(Psp2Tool, RefusedArguments) {
  const struct {
    const char* szArgs;
    const char* szMessage;
  } kCases[] = {
      {"0 2^68", "UB must be below 2^68"},
      {"0 abc", "neither an integer nor an expression"},
      {"--checkpoint=c 0 100", "--checkpoint needs --out=FILE"},
      {"--threads=x 0 100", "--threads takes a count"},
      {"--bogus 0 100", "unknown option"},
      {"100 10", "LB is above UB"},
  };
  const std::string strDir = strScratch();
  // The arguments are pasted in unquoted, so the shell splits them into words.
  for (const auto& c : kCases) {
    // Each run overwrites err, so a message found there comes from this case. Asking for exactly 1
    // also fails a program that can't be started, for which the shell gives 127.
    EXPECT_EQ(iRun(kPsp2 + " " + c.szArgs + " >/dev/null 2>" + strDir + "/err"), 1) << c.szArgs;
    // A search, not an equality: the program may print more around the message.
    EXPECT_NE(strRead(strDir + "/err").find(c.szMessage), std::string::npos) << c.szArgs;
  }
  EXPECT_EQ(iRun(kPsp2 + " --help >/dev/null"), 0);
}

}  // namespace
