// tests/enumerate_slow_test.cpp - quorvel-psp2 on the large windows: its
// list equals the survey's Fermat column on windows at 10^18, across 2^64
// and above it, and a run killed at random moments and resumed from its
// checkpoint ends with the output of a run never stopped.
#include <gtest/gtest.h>

#include <algorithm>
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

// The survey's list to 10^8 (2057 base-2 pseudoprimes) and random windows
// of 10^7 at 10^12 and 10^15 (seed printed, QUORVEL_TEST_SEED).
TEST(Psp2Slow, TheSurveyTo1e8AndRandomWindowsEqualTheFermatColumn) {
  const std::string strDir = strScratch();
  unsigned uSeed = std::random_device{}();
  if (const char* sz = std::getenv("QUORVEL_TEST_SEED")) uSeed = std::strtoul(sz, nullptr, 10);
  std::printf("seed %u\n", uSeed);
  std::mt19937_64 rng(uSeed);
  std::vector<std::pair<std::string, std::string>> vecWindows = {{"0", "100000000"}};
  for (unsigned long long ullBase : {1000000000000ull, 1000000000000000ull}) {
    const unsigned long long ullLB = ullBase + rng() % (9 * ullBase);
    vecWindows.push_back({std::to_string(ullLB), std::to_string(ullLB + 10000000)});
  }
  for (const auto& w : vecWindows) {
    const std::string strList = strDir + "/list.tsv", strOut = strDir + "/psp2.txt";
    ASSERT_EQ(iRun(kQuorvel + " --quiet --threads=8 --list=" + strList + " " + w.first + " " +
                   w.second + " >/dev/null"), 0);
    ASSERT_EQ(iRun(kPsp2 + " --threads=8 --out=" + strOut + " " + w.first + " " + w.second), 0);
    const std::string strSurvey = strSurveyColumn(strRead(strList), 1);
    EXPECT_EQ(strRead(strOut), strSurvey) << w.first;
    if (w.first == "0") {
      EXPECT_EQ(std::count(strSurvey.begin(), strSurvey.end(), '\n'), 2057);
    }
  }
}

TEST(Psp2Slow, WindowsOfTheWideSieveEqualTheSurveysFermatColumn) {
  const std::string strDir = strScratch();
  const struct {
    const char* szLB;
    const char* szUB;
  } kWindows[] = {
      {"1000000000000000000", "1000000000010000000"},      // at 10^18
      {"18446744073704551616", "18446744073714551616"},    // across 2^64
      // Above 2^64, around the Carmichael number (6k+1)(12k+1)(18k+1) with
      // k = 242396 (enumerate_reference.gp):
      {"18457883288813000000", "18457883288814000000"},
      {"100000000000000000000", "100000000000001000000"},  // at 10^20
  };
  for (const auto& w : kWindows) {
    const std::string strLB = w.szLB, strUB = w.szUB;
    const std::string strList = strDir + "/list.tsv", strOut = strDir + "/psp2.txt";
    ASSERT_EQ(iRun(kQuorvel + " --quiet --threads=8 --list=" + strList + " " + strLB + " " + strUB +
                   " >/dev/null"), 0);
    ASSERT_EQ(iRun(kPsp2 + " --threads=8 --out=" + strOut + " " + strLB + " " + strUB), 0);
    EXPECT_EQ(strRead(strOut), strSurveyColumn(strRead(strList), 1)) << strLB;
  }
}

// Killed (SIGKILL) at random moments and started again until it ends: the
// output and the JSON counts are those of one run never stopped.
TEST(Psp2Slow, KilledAndResumedGivesTheSameOutput) {
  const std::string strDir = strScratch();
  const std::string strArgs = " 0 3000000000";
  ASSERT_EQ(iRun(kPsp2 + " --threads=4 --out=" + strDir + "/whole.txt --json=" + strDir +
                 "/whole.json" + strArgs), 0);
  unsigned uSeed = std::random_device{}();
  if (const char* sz = std::getenv("QUORVEL_TEST_SEED")) uSeed = std::strtoul(sz, nullptr, 10);
  std::printf("seed %u\n", uSeed);
  std::mt19937 rng(uSeed);
  const std::string strCommand = kPsp2 + " --threads=4 --checkpoint-every=0 --out=" + strDir +
                                 "/part.txt --checkpoint=" + strDir + "/c.json --json=" + strDir +
                                 "/part.json" + strArgs;
  int iStatus = -1;
  for (int iTry = 0; iTry < 40 && iStatus != 0; ++iTry) {
    const pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", ("exec " + strCommand).c_str(), nullptr);
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300 + rng() % 2500));
    kill(pid, iTry < 4 ? SIGKILL : 0);
    int iWait = 0;
    waitpid(pid, &iWait, 0);
    iStatus = WIFEXITED(iWait) ? WEXITSTATUS(iWait) : -1;
  }
  ASSERT_EQ(iStatus, 0);
  EXPECT_EQ(strRead(strDir + "/part.txt"), strRead(strDir + "/whole.txt"));
  const nlohmann::json a = nlohmann::json::parse(strRead(strDir + "/whole.json"));
  const nlohmann::json b = nlohmann::json::parse(strRead(strDir + "/part.json"));
  EXPECT_EQ(a["count"], b["count"]);
  EXPECT_EQ(a["decades"], b["decades"]);
  EXPECT_EQ(a["binades"], b["binades"]);
}

}  // namespace
