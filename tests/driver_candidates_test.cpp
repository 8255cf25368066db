// Surveys of given numbers (--candidates): lists of published sequences
// with their tallies computed independently, the formats read (plain, OEIS
// b-file, the program's own --list file, standard input, CRLF, a last line
// without its newline), every kind of bad line, --lines, the decades of an
// increasing list, the same bytes for any thread count, and a checkpoint
// refused for a changed input or a pipe.
#include "driver_outputs.h"
#include "driver_spawn.h"

#include <nlohmann/json.hpp>

#include <array>

namespace {

using qvtest::readFile;
using qvtest::runQuorvel;
using qvtest::writeFile;
using Json = nlohmann::ordered_json;

const std::string kData = std::string(QUORVEL_TEST_DATA) + "/candidates/";
const char* const kKeys[7] = {"fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw"};

std::array<unsigned long long, 7> tallies(const Json& j) {
  std::array<unsigned long long, 7> a{};
  for (int i = 0; i < 7; ++i) a[i] = j["tallies"][kKeys[i]].get<unsigned long long>();
  return a;
}

// The program's JSON summary of a list survey (on standard output).
Json surveyJson(std::vector<std::string> args, qvtest::Result* pr = nullptr) {
  args.insert(args.begin(), {"--quiet", "--json=-"});
  qvtest::Result r = runQuorvel(args);
  if (pr) *pr = r;
  EXPECT_EQ(r.iExit, 0) << r.err;
  return r.iExit == 0 ? Json::parse(r.out) : Json();
}

TEST(DriverCandidates, PublishedSequencesGiveTheirTallies) {
  // /usr/bin/python3 tests/data/driver_candidate_lists.py: each list's
  // length, its reference primes and the composites passing each test
  // (python3-gmpy2; the lists themselves from the OEIS definitions).
  struct Case {
    const char* szFile;
    unsigned long long ullCount, ullPix;
    std::array<unsigned long long, 7> tallies;
  } const kCases[] = {
      {"a001567.txt", 245, 0, {245, 46, 0, 0, 3, 0, 0}},
      {"a001262.b.txt", 162, 0, {162, 162, 0, 0, 3, 0, 0}},
      {"a002997.txt", 255, 0, {255, 19, 0, 0, 8, 0, 0}},
      {"a217120.txt", 57, 0, {0, 0, 57, 12, 3, 0, 0}},
      {"a217255.txt", 12, 0, {0, 0, 12, 12, 3, 0, 0}},
      {"a217719.txt", 12, 0, {0, 0, 6, 3, 3, 0, 0}},
  };
  for (const Case& c : kCases) {
    Json j = surveyJson({"--candidates=" + kData + c.szFile});
    if (j.is_null()) continue;
    EXPECT_EQ(j["status"], "complete") << c.szFile;
    EXPECT_EQ(j["candidates"], c.ullCount) << c.szFile;
    EXPECT_EQ(j["pix"], c.ullPix) << c.szFile;
    EXPECT_EQ(tallies(j), c.tallies) << c.szFile;
    EXPECT_TRUE(j["lb"].is_null() && j["ub"].is_null()) << c.szFile;
    EXPECT_EQ(j["input"]["ordered"], true) << c.szFile;
    EXPECT_EQ(j["input"]["sha256"].get<std::string>().size(), 64u) << c.szFile;
  }
}

TEST(DriverCandidates, BaseTwoPseudoprimesBelow10To10) {
  // The 14884 base-2 Fermat pseudoprimes below 10^10 (OEIS A055550),
  // written by tests/data/gen_fermat2_psp.pl (Math::Prime::Util): 3291 of
  // them are strong (A055552) and none passes either Baillie-PSW test.
  Json j = surveyJson({"--threads=4", "--candidates=" + kData + "psp2_below_1e10.txt"});
  if (j.is_null()) return;
  EXPECT_EQ(j["candidates"], 14884);
  EXPECT_EQ(j["tallies"]["fermat2"], 14884);
  EXPECT_EQ(j["tallies"]["mr2"], 3291);
  EXPECT_EQ(j["tallies"]["bpsw"], 0);
  EXPECT_EQ(j["tallies"]["sbpsw"], 0);
  EXPECT_EQ(j["status"], "complete");
  // Increasing: the decades count the list up to each power of ten from
  // 10^3, the last (10^10) the whole list; A055550 and A055552 give 245 and
  // 46 below 10^6, 750 and 162 below 10^7, 5597 and 1282 below 10^9.
  ASSERT_TRUE(j.contains("decades"));
  const Json& d = j["decades"];
  ASSERT_EQ(d.size(), 8u);
  EXPECT_EQ(d[0]["x"], "1000");
  EXPECT_EQ(d[3]["tallies"]["fermat2"], 245);
  EXPECT_EQ(d[3]["tallies"]["mr2"], 46);
  EXPECT_EQ(d[4]["tallies"]["fermat2"], 750);
  EXPECT_EQ(d[4]["tallies"]["mr2"], 162);
  EXPECT_EQ(d[6]["x"], "1000000000");
  EXPECT_EQ(d[6]["tallies"]["fermat2"], 5597);
  EXPECT_EQ(d[6]["tallies"]["mr2"], 1282);
  EXPECT_EQ(d[7]["x"], "10000000000");
  EXPECT_EQ(d[7]["tallies"], j["tallies"]);
  // The binades likewise, from 2^9 (the first, 341, lies above 2^8) to
  // 2^34; the numbers of the file up to 2^11, 2^20, 2^25, 2^29 and 2^33
  // counted by /usr/bin/python3 from the file itself.
  const Json& b = j["binades"];
  ASSERT_EQ(b.size(), 26u);
  EXPECT_EQ(b[0]["x"], "512");
  for (const auto& x : {std::make_pair(2, 8), std::make_pair(11, 251), std::make_pair(16, 1264),
                        std::make_pair(20, 4232), std::make_pair(24, 14011)})
    EXPECT_EQ(b[x.first]["tallies"]["fermat2"], x.second) << b[x.first]["x"];
  EXPECT_EQ(b[25]["x"], "17179869184");
  EXPECT_EQ(b[25]["tallies"], j["tallies"]);
}

TEST(DriverCandidates, ChosenBatteryOverPublishedSequences) {
  // --tests over a list: the Lucas pseudoprimes of A217120 all pass ls, the
  // extra strong ones of A217719 (Baillie's parameters) all pass es.
  Json j = surveyJson({"--tests=ls,es", "--candidates=" + kData + "a217719.txt"});
  if (j.is_null()) return;
  EXPECT_EQ(j["tallies"], Json::parse(R"({"ls": 6, "es": 12})"));
  EXPECT_EQ(j["tests"].size(), 2u);
  j = surveyJson({"--tests=ls", "--candidates=" + kData + "a217120.txt"});
  EXPECT_EQ(j["tallies"], Json::parse(R"({"ls": 57})"));
}

TEST(DriverCandidates, ListFileOfASurveyReadsBackWithItsRows) {
  // The rows of a survey's --list, surveyed again, are the same rows; every
  // column then counts the rows with a 1 in it, and no row is a prime.
  qvtest::ScratchDir dir;
  auto r = runQuorvel({"--quiet", "--list=" + (dir / "first.tsv"), "100000"});
  ASSERT_EQ(r.iExit, 0);
  for (const char* szThreads : {"--threads=1", "--threads=3"}) {
    auto r2 = runQuorvel({"--quiet", szThreads, "--list=" + (dir / "second.tsv"),
                          "--candidates=" + (dir / "first.tsv")});
    ASSERT_EQ(r2.iExit, 0) << r2.err;
    qvtest::ListRows l1 = qvtest::splitList(readFile(dir / "first.tsv"));
    qvtest::ListRows l2 = qvtest::splitList(readFile(dir / "second.tsv"));
    EXPECT_EQ(l2.rows, l1.rows) << szThreads;
    EXPECT_EQ(qvtest::summaryTallies(r2.out), qvtest::summaryTallies(r.out)) << szThreads;
    // The head names the list, its SHA-256 (sha256sum) and size.
    const std::string strDigest = qvtest::readFile(dir / "first.tsv");
    FILE* fp = popen(("sha256sum '" + (dir / "first.tsv") + "'").c_str(), "r");
    char szSum[65] = {0};
    ASSERT_EQ(std::fread(szSum, 1, 64, fp), 64u);
    pclose(fp);
    EXPECT_NE(l2.head.find("# candidates: " + (dir / "first.tsv") + "\n# sha256: " + szSum + "  " +
                           std::to_string(strDigest.size()) + " bytes\n"),
              std::string::npos)
        << l2.head;
    EXPECT_NE(r2.out.find("\r List=" + (dir / "first.tsv") + "   Candidates=" +
                          std::to_string(std::count(l1.rows.begin(), l1.rows.end(), '\n') - 1) +
                          "   Pix=0   T="),
              std::string::npos)
        << r2.out;
  }
}

TEST(DriverCandidates, FormatsReadAlike) {
  // One list of seven numbers written five ways: plain; with comments,
  // blank lines and a last line without its newline; CRLF line ends; an
  // OEIS b-file; the rows of a --list file.  Each judges the same seven.
  const std::vector<std::string> kTexts = {
      "2\n3\n341\n561\n1105\n2047\n5777\n",
      "# numbers\n\n2\n  3\n\t\n341  \n# more\n561\n1105\n2047\n5777",
      "2\r\n3\r\n341\r\n561\r\n1105\r\n2047\r\n5777\r\n",
      "1 2\n2 3\n3 341\n4 561\n5 1105\n6 2047\n7 5777\n",
      "# quorvel\nn\tfermat2\n2\t0\n3\t0\n341\t1\n561\t1\n1105\t1\n2047\t1\n5777\t0\n",
  };
  qvtest::ScratchDir dir;
  Json jFirst;
  for (size_t i = 0; i < kTexts.size(); ++i) {
    writeFile(dir / "list.txt", kTexts[i]);
    Json j = surveyJson({"--candidates=" + (dir / "list.txt")});
    if (j.is_null()) continue;
    EXPECT_EQ(j["candidates"], 7) << i;
    EXPECT_EQ(j["pix"], 2) << i;  // 2 counts as a prime, as in an interval
    EXPECT_EQ(tallies(j), (std::array<unsigned long long, 7>{4, 1, 1, 1, 1, 0, 0})) << i;
    EXPECT_EQ(j["input"]["bytes"], kTexts[i].size()) << i;
    if (i == 0) jFirst = j;
  }
  // Standard input: the same counts, its bytes those read.
  FILE* fp = popen(("printf '2\\n3\\n341\\n561\\n1105\\n2047\\n5777\\n' | " + std::string(QUORVEL_BIN) +
                    " --quiet --json=- --candidates=- 2>/dev/null")
                       .c_str(),
                   "r");
  ASSERT_NE(fp, nullptr);
  std::string strOut;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;) strOut.append(buf, n);
  EXPECT_EQ(pclose(fp), 0);
  Json j = Json::parse(strOut);
  EXPECT_EQ(j["input"]["name"], "-");
  EXPECT_EQ(j["input"]["sha256"], jFirst["input"]["sha256"]);
  EXPECT_EQ(j["tallies"], jFirst["tallies"]);
}

TEST(DriverCandidates, BadLinesEndTheRunWithTheirLine) {
  struct Case {
    std::string strText;
    const char* szMessage;  // after "FILE, line "
    unsigned long long ullJudged;
  } const kCases[] = {
      {"3\n5\nseven\n11\n", "3: not a decimal integer: \"seven\".", 2},
      {"3\n# c\n15\n16\n", "4: an even number above 2: \"16\".", 2},
      {"3\n-7\n", "2: a negative number: \"-7\".", 1},
      {"3\n1\n", "2: a number below 2: \"1\".", 1},
      {"3\n0\n", "2: a number below 2: \"0\".", 1},
      {"3\n\t1\t0\n", "2: an empty number field: \"?1?0\".", 1},
      {"3\n5 7 9\n", "2: more than two fields: \"5 7 9\".", 1},
      {"3\n12x\n", "2: not a decimal integer: \"12x\".", 1},
      {"3\n" + std::string((1 << 20) + 1, '7') + "\n",
       "2: longer than 1048576 bytes: \"7777777777777777777777777777777777777777...\".", 1},
  };
  qvtest::ScratchDir dir;
  const std::string strList = dir / "bad.txt";
  for (const Case& c : kCases) {
    writeFile(strList, c.strText);
    std::remove((dir / "state.json").c_str());
    auto r = runQuorvel({"--quiet", "--candidates=" + strList, "--json=" + (dir / "s.json"),
                         "--checkpoint=" + (dir / "state.json")});
    EXPECT_EQ(r.iExit, 1) << c.szMessage;
    EXPECT_NE(r.err.find(" ERROR: " + strList + ", line " + c.szMessage + "\n The run ends here, with the " +
                         std::to_string(c.ullJudged) + " candidates before it judged and no summary.\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out.find("Pseudoprimes detected"), std::string::npos);
    Json j = Json::parse(readFile(dir / "s.json"));
    EXPECT_EQ(j["status"], "bad input");
    EXPECT_EQ(j["candidates"], c.ullJudged);
    // The checkpoint holds everything before the bad line: a run started
    // again resumes there and stops at the same line.
    Json jState = Json::parse(readFile(dir / "state.json"));
    EXPECT_EQ(jState["finished"], false);
    EXPECT_EQ(jState["candidates"], c.ullJudged);
    auto rAgain = runQuorvel({"--quiet", "--candidates=" + strList, "--json=" + (dir / "s.json"),
                              "--checkpoint=" + (dir / "state.json")});
    EXPECT_EQ(rAgain.iExit, 1);
    EXPECT_NE(rAgain.err.find(std::string(", line ") + c.szMessage), std::string::npos) << rAgain.err;
  }
}

TEST(DriverCandidates, LinesChooseAPartOfTheFile) {
  qvtest::ScratchDir dir;
  // Lines 3 to 5 of the file; the bad lines outside them are never judged.
  writeFile(dir / "list.txt", "x\n3\n341\n561\n645\neven 4\n");
  Json j = surveyJson({"--candidates=" + (dir / "list.txt"), "--lines=3:5"});
  if (j.is_null()) return;
  EXPECT_EQ(j["candidates"], 3);
  EXPECT_EQ(j["tallies"]["fermat2"], 3);
  EXPECT_EQ(j["input"]["lines"], "3:5");
  EXPECT_EQ(j["input"]["lines_read"], 5);
  EXPECT_EQ(j["arguments"].back(), "--lines=3:5");
  // Every part of a file names the whole file's digest.
  Json jWhole = surveyJson({"--candidates=" + (dir / "list.txt"), "--lines=2:5"});
  EXPECT_EQ(j["input"]["sha256"], jWhole["input"]["sha256"]);
  for (const char* szBad : {"--lines=0:3", "--lines=5:3", "--lines=3", "--lines=a:b"}) {
    auto r = runQuorvel({"--candidates=" + (dir / "list.txt"), szBad});
    EXPECT_EQ(r.iExit, 1) << szBad;
    EXPECT_NE(r.err.find("The option --lines takes FIRST:LAST"), std::string::npos) << r.err;
  }
  auto r = runQuorvel({"--lines=1:2", "1000"});
  EXPECT_EQ(r.iExit, 1);
  EXPECT_NE(r.err.find("--lines chooses lines of a --candidates list"), std::string::npos);
  r = runQuorvel({"--candidates=" + (dir / "list.txt"), "1000"});
  EXPECT_EQ(r.iExit, 1);
  EXPECT_NE(r.err.find("The option --candidates takes no bounds"), std::string::npos) << r.err;
}

TEST(DriverCandidates, ListOutOfOrderHasNoDecades) {
  qvtest::ScratchDir dir;
  writeFile(dir / "list.txt", "341\n561\n7\n1105\n");
  Json j = surveyJson({"--candidates=" + (dir / "list.txt")});
  if (j.is_null()) return;
  EXPECT_FALSE(j.contains("decades"));
  EXPECT_EQ(j["input"]["ordered"], false);
  EXPECT_EQ(j["tallies"]["fermat2"], 3);
  EXPECT_EQ(j["pix"], 1);
}

TEST(DriverCandidates, SameBytesForEveryThreadCount) {
  // 3000 consecutive odd numbers above 10^15, a few chunks each: the list,
  // the JSON (its times aside) and the summary (its time masked) agree.
  qvtest::ScratchDir dir;
  std::string strText;
  for (unsigned long long n = 1000000000000001ull; n < 1000000000006000ull; n += 2)
    strText += std::to_string(n) + "\n";
  writeFile(dir / "list.txt", strText);
  std::string strList0, strOut0;
  Json j0;
  for (const char* szThreads : {"--threads=1", "--threads=2", "--threads=7"}) {
    auto r = runQuorvel({szThreads, "--candidates=" + (dir / "list.txt"),
                         "--list=" + (dir / "out.tsv"), "--json=" + (dir / "s.json")});
    ASSERT_EQ(r.iExit, 0) << r.err;
    Json j = Json::parse(readFile(dir / "s.json"));
    qvtest::eraseVolatile(j);
    j.erase("threads");
    j.erase("arguments");
    const std::string strList = qvtest::maskStarted(readFile(dir / "out.tsv"));
    if (strOut0.empty()) {
      strOut0 = qvtest::maskTime(r.out);
      strList0 = strList;
      j0 = j;
      EXPECT_EQ(j["pix"], 156);  // primes in (10^15, 10^15 + 6000): gmpy2.is_prime
      continue;
    }
    EXPECT_EQ(qvtest::maskTime(r.out), strOut0) << szThreads;
    EXPECT_EQ(strList, strList0) << szThreads;
    EXPECT_EQ(j, j0) << szThreads;
  }
}

TEST(DriverCandidates, CheckpointRefusesAChangedInputOrAPipe) {
  qvtest::ScratchDir dir;
  const std::string strList = dir / "list.txt";
  writeFile(strList, "3\n5\n7\nx\n");
  const std::vector<std::string> args = {"--quiet", "--candidates=" + strList,
                                         "--checkpoint=" + (dir / "state.json")};
  auto r = runQuorvel(args);
  ASSERT_EQ(r.iExit, 1);  // stopped at line 4, the checkpoint at line 4
  // Other options (a part of the file, another battery): refused.
  for (const char* szOther : {"--lines=1:3", "--tests=fermat2"}) {
    std::vector<std::string> other = args;
    other.push_back(szOther);
    auto rOther = runQuorvel(other);
    EXPECT_EQ(rOther.iExit, 1) << szOther;
    EXPECT_NE(rOther.err.find("belongs to other arguments"), std::string::npos) << rOther.err;
  }
  // The same size, another first line: refused, the checkpoint kept.
  writeFile(strList, "9\n5\n7\nx\n");
  const std::string strState = readFile(dir / "state.json");
  r = runQuorvel(args);
  EXPECT_EQ(r.iExit, 1);
  EXPECT_NE(r.err.find("The checkpoint file " + (dir / "state.json") +
                       " was written for another content of the list " + strList),
            std::string::npos)
      << r.err;
  EXPECT_EQ(readFile(dir / "state.json"), strState);
  // Another size.
  writeFile(strList, "3\n5\n7\n11\nx\n");
  r = runQuorvel(args);
  EXPECT_EQ(r.iExit, 1);
  EXPECT_NE(r.err.find("was written for a list of 8 bytes, and the list " + strList + " has 11"),
            std::string::npos)
      << r.err;
  // A pipe cannot be read again.
  const std::string strCommand = "printf '3\\n' | " + std::string(QUORVEL_BIN) +
                                 " --quiet --candidates=- --checkpoint=" + (dir / "pipe.json") +
                                 " 2>&1";
  writeFile(dir / "pipe.json", "");
  EXPECT_EQ(std::system(("printf '3\\n' | " + std::string(QUORVEL_BIN) +
                         " --quiet --candidates=- --checkpoint=" + (dir / "pipe.json") +
                         " >/dev/null 2>&1")
                            .c_str()),
            256);  // an empty file is no checkpoint: refused as damaged
  std::remove((dir / "pipe.json").c_str());
  EXPECT_EQ(std::system((strCommand + " >/dev/null").c_str()), 0);  // a fresh run
  FILE* fp = popen(strCommand.c_str(), "r");
  std::string strOut;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, fp)) > 0;) strOut.append(buf, n);
  EXPECT_EQ(pclose(fp), 256);
  EXPECT_NE(strOut.find("reads standard input, which is not a file and cannot be read again"),
            std::string::npos)
      << strOut;
}

}  // namespace
