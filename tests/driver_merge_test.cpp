// quorvel-merge on part files built by hand: the exact sums past 2^32, the
// parts' lists and JSON merged into the whole's, the refusal of parts that
// do not belong together, and --status on parts in every state.  The rows
// and counts of [0, 10000] and its parts come from
// tests/data/driver_merge_fixtures.py (python3-gmpy2 and an independent
// extra strong Lucas test); the prime counts past 2^32 are published ones.
#include "driver_merge_shell.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <regex>

namespace {

using json = nlohmann::ordered_json;  // in the order the program writes its keys
using qvtest::lines;
using qvtest::Shell;
using qvtest::szRead;
using qvtest::vWrite;

// Index i names the same test in kLabels, kColumns, the Counts arrays and the verdict columns of
// kRows. The helpers pair them by position alone, so adding or moving a test means changing all of
// these and every literal tally below.
const char* const kLabels[] = {"Fermat (base 2)", "Miller-Rabin (base 2)", "Lucas-Selfridge",
                               "Strong Lucas-Selfridge", "Extra Strong Lucas (base 3)",
                               "Standard Baillie-PSW", "Strong Baillie-PSW"};
const char* const kColumns[] = {"fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw"};
// Tab-separated like the rows, with n first and then the tests in the order of kColumns.
// szListComments puts it last, so the rows from szListRows follow it directly.
const char kListHeader[] = "n\tfermat2\tmr2\tls\tsls\txsl3\tbpsw\tsbpsw";
// Goes into both the list comments and the JSON of a part, and the expected merged files carry it
// unchanged.
const char kVersion[] = "2009.06.08";
const char kGmpVersion[] = "6.2.1";

using Counts = std::array<uint64_t, 7>;  // the tallies in the list's column order

// The rows of the list of [0, 10000].
struct Row {
  // Unique and ascending over kRows. szListRows and the candidate file rely on the table's order
  // and do not sort.
  long long llN;
  // Seven flags of one character with six tabs between them, 13 characters in all, so flag k
  // stands at offset 2k. The first character is the fermat2 flag, which DriverMergeCandidates uses
  // to choose its candidates.
  const char* szVerdicts;
};
// The columns add up to 22, 5, 9, 2, 2, 0 and 0, the whole's tallies in the tests below. Cut at
// 100 and 5001 they give the tallies of kTenThousand, so a changed row needs those counts changed
// too.
const Row kRows[] = {
    {323, "0\t0\t1\t0\t0\t0\t0"},  {341, "1\t0\t0\t0\t0\t0\t0"},  {377, "0\t0\t1\t0\t0\t0\t0"},
    {561, "1\t0\t0\t0\t0\t0\t0"},  {645, "1\t0\t0\t0\t0\t0\t0"},  {1105, "1\t0\t0\t0\t0\t0\t0"},
    {1159, "0\t0\t1\t0\t0\t0\t0"}, {1387, "1\t0\t0\t0\t0\t0\t0"}, {1729, "1\t0\t0\t0\t0\t0\t0"},
    {1829, "0\t0\t1\t0\t0\t0\t0"}, {1905, "1\t0\t0\t0\t0\t0\t0"}, {2047, "1\t1\t0\t0\t0\t0\t0"},
    {2465, "1\t0\t0\t0\t0\t0\t0"}, {2701, "1\t0\t0\t0\t0\t0\t0"}, {2821, "1\t0\t0\t0\t0\t0\t0"},
    {3277, "1\t1\t0\t0\t0\t0\t0"}, {3827, "0\t0\t1\t0\t0\t0\t0"}, {4033, "1\t1\t0\t0\t0\t0\t0"},
    {4181, "0\t0\t0\t0\t1\t0\t0"}, {4369, "1\t0\t0\t0\t0\t0\t0"}, {4371, "1\t0\t0\t0\t0\t0\t0"},
    {4681, "1\t1\t0\t0\t0\t0\t0"}, {5459, "0\t0\t1\t1\t0\t0\t0"}, {5461, "1\t0\t0\t0\t0\t0\t0"},
    {5777, "0\t0\t1\t1\t1\t0\t0"}, {6601, "1\t0\t0\t0\t0\t0\t0"}, {7957, "1\t0\t0\t0\t0\t0\t0"},
    {8321, "1\t1\t0\t0\t0\t0\t0"}, {8481, "1\t0\t0\t0\t0\t0\t0"}, {8911, "1\t0\t0\t0\t0\t0\t0"},
    {9071, "0\t0\t1\t0\t0\t0\t0"}, {9179, "0\t0\t1\t0\t0\t0\t0"},
};

// Counts run from the part's own LB up to szX, not from 0. The entry 1000 of the part [100, 5000]
// has Pix 143, and with the 25 primes of the part below it the whole has 168 there.
struct Decade {
  const char* szX;
  uint64_t ullPix;
  Counts tallies;
};

// A part of a plan: its bounds, counts and the decade entries of its own JSON.
struct Part {
  // Both bounds are inclusive. strSeconds is the text the summary prints, and partJson turns it
  // into a number with std::stod, so a part with an empty strSeconds must not be passed to
  // partJson.
  long long llLB, llUB;
  uint64_t ullPix;
  Counts tallies;
  const char* strSeconds;
  std::vector<Decade> decades;
};

// [0, 10000] in three parts; 100 is the second part's LB, so no part holds
// it as a decade of its own.
const Part kTenThousand[] = {
    {0, 99, 25, {0, 0, 0, 0, 0, 0, 0}, "0.250", {{"1", 0, {}}, {"10", 4, {}}}},
    {100, 5000, 644, {16, 4, 5, 0, 1, 0, 0}, "1.500", {{"1000", 143, {3, 0, 2, 0, 0, 0, 0}}}},
    {5001, 10000, 560, {6, 1, 4, 2, 1, 0, 0}, "2.125", {{"10000", 560, {6, 1, 4, 2, 1, 0, 0}}}},
};

// Candidates are the odd numbers from 3 on. The "| 1" lifts an even lower bound to the next odd
// number: [100, 5000] starts at 101 and holds (5000 - 101) / 2 + 1 = 2450, the figure the refusal
// test expects. An interval ending below its first candidate, such as [0, 2], gives 0.
long long llCandidates(long long llLB, long long llUB) {
  long long llFirst = std::max(llLB, 3LL) | 1;
  return llFirst > llUB ? 0 : (llUB - llFirst) / 2 + 1;
}

// The summary quorvel writes on standard output, final newline included.
std::string szSummary(long long llLB, long long llUB, uint64_t ullPix, const Counts& t,
                      const std::string& strSeconds) {
  // The merged summary is compared byte for byte, so the leading carriage return, the runs of
  // three spaces and the blank line are part of the format. Other tests cut this string at "
  // Pix=" to put a different head before it.
  std::string s = "\r LB=" + std::to_string(llLB) + "   UB=" + std::to_string(llUB) +
                  "   Pix=" + std::to_string(ullPix) + "   T=" + strSeconds + " sec\n" +
                  "\n ...Pseudoprimes detected:\n";
  for (int i = 0; i < 7; ++i) {
    char sz[64];
    // Labels are right-aligned to 28 columns. The longest has 27 characters, so a line head takes
    // 31 characters and fits the buffer with room to spare.
    std::snprintf(sz, sizeof sz, "\n%28s: ", kLabels[i]);
    s += sz + std::to_string(t[i]);
  }
  return s + "\n";
}

// Keys go in by kColumns order and ordered_json keeps that order when the object is dumped.
json tallies(const Counts& t) {
  json j = json::object();
  for (int i = 0; i < 7; ++i) j[kColumns[i]] = t[i];
  return j;
}

// A plan line as quorvel-split writes it, with the per-part options.
std::string szPlanLine(int i, long long llLB, long long llUB,
                       const std::vector<std::string>& options = {"json"}) {
  // The fixed "000" gives the four-digit part number only for i from 1 to 9. The path is relative,
  // so the line works only when run from the test's folder, where ScriptTest::run changes to.
  const std::string name = "parts/part-000" + std::to_string(i);
  std::string words = "quorvel";
  for (const auto& o : options) words += " --" + o + "=" + name + "." + o;
  words += " " + std::to_string(llLB) + " " + std::to_string(llUB);
  // The old status file is removed before the run, so one that exists belongs to a run that ended.
  // The trap keeps the shell alive through SIGTERM so that it can still write the status, while
  // the program it starts gets the default action back. The status is saved in s because echo
  // would overwrite $?, and the closing subshell hands it on as the status of the whole line.
  return "trap : TERM; rm -f " + name + ".status; " + words + " >" + name + ".out 2>" + name +
         ".err; s=$?; echo $s >" + name + ".status; (exit $s)\n";
}

// The arguments a part's list and JSON name: its plan line's file options
// and bounds.
std::vector<std::string> partIdentity(int i, const Part& p,
                                      const std::vector<std::string>& options = {"list",
                                                                                 "json"}) {
  // Must give the same words in the same order as szPlanLine with the same options, because a
  // merge refuses JSON whose arguments differ from the plan line. For part 2 of kTenThousand these
  // are --list=parts/part-0002.list, --json=parts/part-0002.json, 100 and 5000.
  const std::string name = "parts/part-000" + std::to_string(i);
  std::vector<std::string> v;
  for (const auto& o : options) v.push_back("--" + o + "=" + name + "." + o);
  v.push_back(std::to_string(p.llLB));
  v.push_back(std::to_string(p.llUB));
  return v;
}

// The powers of ten in (LB, UB], the decades a scan of it passes.
std::vector<std::string> decadesOf(long long llLB, long long llUB) {
  // A power equal to LB is left out, since it belongs to the part below. For (100, 5000] the loop
  // passes over 1, 10 and 100 and returns only 1000.
  std::vector<std::string> v;
  for (long long x = 1; x <= llUB; x *= 10) {
    if (x > llLB) v.push_back(std::to_string(x));
    // Leaves before the multiplication could go past llUB, so x cannot overflow even for a bound
    // near the top of long long.
    if (x > llUB / 10) break;
  }
  return v;
}

// The arguments line is what differs between a part's list and the merged one: a part names its
// own files and bounds, the whole names the merged files and the survey's argument.
std::string szListComments(const std::vector<std::string>& identity, long long llLB,
                           long long llUB) {
  std::string s = std::string("# quorvel ") + kVersion + "\n# GMP " + kGmpVersion +
                  "\n# arguments:";
  for (const auto& w : identity) s += " " + w;
  return s + "\n# lb: " + std::to_string(llLB) + "\n# ub: " + std::to_string(llUB) + "\n" +
         kListHeader + "\n";
}

// Both bounds are inclusive, and the rows come out ascending because kRows is. An interval without
// pseudoprimes, such as [0, 99], gives an empty string.
std::string szListRows(long long llLB, long long llUB) {
  std::string s;
  for (const auto& r : kRows)
    if (llLB <= r.llN && r.llN <= llUB) s += std::to_string(r.llN) + "\t" + r.szVerdicts + "\n";
  return s;
}

// A part's JSON; a part without decades of its own gets zero counts at
// each decade its interval passes.
json partJson(const std::vector<std::string>& identity, const Part& p) {
  // An empty p.decades does not mean that the JSON has none: the powers from decadesOf are filled
  // in with zeros, because a merge refuses a part that leaves out a decade of its interval. A test
  // that wants other decades, or none, replaces the key afterwards.
  json decades = json::array();
  for (const auto& d : p.decades)
    decades.push_back({{"x", d.szX}, {"pix", d.ullPix}, {"tallies", tallies(d.tallies)}});
  if (p.decades.empty())
    for (const auto& x : decadesOf(p.llLB, p.llUB))
      decades.push_back({{"x", x}, {"pix", 0}, {"tallies", tallies({})}});
  // Bounds are strings, since they can have thousands of digits, while counts are numbers. The
  // status is "complete" with a null counterexample; a test of a stopped run changes both.
  return {{"version", kVersion},
          {"gmp_version", kGmpVersion},
          {"arguments", identity},
          {"lb", std::to_string(p.llLB)},
          {"ub", std::to_string(p.llUB)},
          {"candidates", llCandidates(p.llLB, p.llUB)},
          {"pix", p.ullPix},
          {"tallies", tallies(p.tallies)},
          {"status", "complete"},
          {"counterexample", nullptr},
          {"seconds", std::stod(p.strSeconds)},
          {"threads", 1},
          {"decades", decades}};
}

class DriverMerge : public qvtest::ScriptTest {
 protected:
  // The base class has to run first, because it creates the folder that run() changes to.
  void SetUp() override {
    ScriptTest::SetUp();
    run("mkdir parts");
  }

  // The plan of the parts and each part's files, as its run leaves them;
  // the survey quorvel-split was given is strArgs.
  template <size_t N>
  void vWriteParts(const Part (&parts)[N], std::vector<std::string> options,
                   const std::string& strArgs) {
    // quorvel-split asks every part for its JSON.
    if (std::find(options.begin(), options.end(), "json") == options.end())
      options.push_back("json");
    // options is taken by value, so adding "json" does not reach the caller. It ends up last when
    // it was not given, and the same vector goes to szPlanLine and partIdentity, which keeps the
    // plan and the JSON in agreement.
    std::string plan;
    for (size_t k = 0; k < N; ++k) {
      // Part files are numbered from 1 while the array starts at 0.
      const int i = static_cast<int>(k) + 1;
      const Part& p = parts[k];
      plan += szPlanLine(i, p.llLB, p.llUB, options);
      const std::string name = dir + "/parts/part-000" + std::to_string(i);
      vWrite(name + ".out", szSummary(p.llLB, p.llUB, p.ullPix, p.tallies, p.strSeconds));
      vWrite(name + ".err", "\n");
      vWrite(name + ".status", "0\n");
      if (options.size() > 1)
        vWrite(name + ".list", szListComments(partIdentity(i, p, options), p.llLB, p.llUB) +
                                   szListRows(p.llLB, p.llUB));
      // The two-space indent matters to the refusal test, which searches this text for pieces such
      // as "pix": 25 with the blank after the colon.
      vWrite(name + ".json", partJson(partIdentity(i, p, options), p).dump(2) + "\n");
    }
    vWrite(dir + "/plan", plan);
    // The covered range is taken from the first part's LB and the last part's UB, so the array
    // must be in ascending order and without gaps for a merge to accept it.
    vWritePlanJson(std::to_string(parts[0].llLB), std::to_string(parts[N - 1].llUB), N,
                   json::array({strArgs}));
  }

  // DIR/plan.json: what the plan covers, and the survey's arguments.
  void vWritePlanJson(const std::string& strLB, const std::string& strUB, size_t nParts,
                      const json& arguments) {
    // A merge compares the range and number of parts here with the plan's lines, which is how it
    // notices a first or last line that is gone. A test that writes a plan of its own must write
    // this file to match.
    vWrite(dir + "/parts/plan.json",
           json({{"program", "quorvel"}, {"options", json::array()}, {"arguments", arguments},
                 {"lb", strLB}, {"ub", strUB}, {"parts", nParts}}).dump(2));
  }
};

TEST_F(DriverMerge, SumsCountsPastTwoToThe32Exactly) {
  // Published: pi(10^11 + 1) = pi(10^11) = 4118054813 (10^11 + 1 = 11 *
  // 9090909091) and pi(2*10^11) = 8007105059; as 32-bit counts their sum
  // would print 3712137763.  The second case's tallies are large made-up
  // counts whose sums pass 2^32, for the width of each tally's sum.
  const Part kTwoParts[] = {
      {0, 100000000001, 4118054813, {}, "3600.000", {}},
      {100000000002, 200000000000, 3889050246, {}, "3700.125", {}},
  };
  // The parts give no decades of their own, so partJson enters zero counts at each power of ten.
  // Only the text summary is compared here.
  vWriteParts(kTwoParts, {}, "200000000000");
  Shell m = merge();
  EXPECT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(m.out, szSummary(0, 200000000000, 8007105059, {}, "7300.125"));

  // Parts of 10^10 integers, so that each holds more candidates than it
  // counts pseudoprimes.
  const Part kLarge[] = {
      {0, 9999999999, 168, {3000000000, 2147483648, 4294967295, 1, 0, 0, 7}, "1.000", {}},
      {10000000000, 19999999999, 135, {3000000000, 2147483648, 1, 4294967295, 0, 0, 4294967289},
       "1.000", {}},
      {20000000000, 29999999999, 127, {0, 0, 0, 0, 4294967296, 0, 1}, "1.000", {}},
  };
  run("rm parts/*");
  // Each column passes 32 bits in its own way: 3000000000 twice, 2^31 twice, 4294967295 plus 1 in
  // either order, 2^32 in a single part, and 7 + 4294967289 + 1 = 4294967297. A part of 10^10
  // integers has 5 * 10^9 candidates, more than the largest of these tallies.
  vWriteParts(kLarge, {}, "29999999999");
  m = merge();
  EXPECT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(m.out, szSummary(0, 29999999999, 430,
                             {6000000000, 4294967296, 4294967296, 4294967296, 4294967296, 0,
                              4294967297},
                             "3.000"));
}

TEST_F(DriverMerge, BoundsOfThousandsOfDigits) {
  // [10^5000, 10^5000 + 99] in two parts, past the 4300 digits Python
  // converts by default.  No N there passes the strong base-2 test, so
  // Pix=0; the tallies are made up.
  const std::string strLB = "1" + std::string(5000, '0');
  // The second argument, 99, is the distance from LB to UB and not a bound. The 100 integers split
  // into two parts of 50, ending in 00 to 49 and 50 to 99.
  Shell s = split("2", {strLB, "99"});
  ASSERT_EQ(s.iExit, 0) << s.err;
  const auto l = lines(s.out);
  ASSERT_EQ(l.size(), 2u);
  // LB has 5001 digits, so the first 4999 followed by two new ones give a number of the same
  // length. The blank in front and the " >" behind make the search match whole words at the end of
  // the command.
  EXPECT_NE(l[0].find(" " + strLB + " " + strLB.substr(0, 4999) + "49 >"), std::string::npos);
  EXPECT_NE(l[1].find(" " + strLB.substr(0, 4999) + "50 " + strLB.substr(0, 4999) + "99 >"),
            std::string::npos);
  vWrite(dir + "/plan", s.out);
  // For such bounds the summary starts with dN, the number of integers covered, in place of LB and
  // UB. The rest is the usual text, so it is cut from szSummary at "   Pix=".
  auto summary = [](int iDN, const Counts& t, const char* strSeconds) {
    std::string str = szSummary(0, 0, 0, t, strSeconds);
    return "\r dN=" + std::to_string(iDN) + str.substr(str.find("   Pix="));
  };
  const std::string strMiddle = strLB.substr(0, 4999);
  const Counts kCounts[] = {{1, 0, 2, 0, 0, 0, 0}, {1, 1, 0, 0, 3, 0, 0}};
  const char* const kSeconds[] = {"9.000", "9.500"};
  for (int i = 0; i < 2; ++i) {
    const std::string name = "parts/part-000" + std::to_string(i + 1);
    const std::string strA = i == 0 ? strLB : strMiddle + "50";
    const std::string strB = i == 0 ? strMiddle + "49" : strMiddle + "99";
    vWrite(dir + "/" + name + ".out", summary(50, kCounts[i], kSeconds[i]));
    // The bounds do not fit long long, so partJson is called with zeros and the keys that depend
    // on them are set afterwards.
    json j = partJson({"--json=" + name + ".json", strA, strB}, {0, 0, 0, kCounts[i], kSeconds[i], {}});
    j["lb"] = strA;
    j["ub"] = strB;
    // Each part holds 50 consecutive integers, 25 of them odd.
    j["candidates"] = 25;
    // 10^5000 is a power of ten but equals the LB of the first part, and a decade at LB is not
    // counted, so neither part has one.
    j["decades"] = json::array();
    vWrite(dir + "/" + name + ".json", j.dump(2));
  }
  Shell m = merge();
  EXPECT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(m.out, summary(100, {2, 1, 2, 0, 3, 0, 0}, "18.500"));
}

TEST_F(DriverMerge, ListsAndJsonOfThePartsMakeTheWhole) {
  vWriteParts(kTenThousand, {"list", "json"}, "10000");
  // The arguments of a single run over the whole survey: the merge's file options in the order
  // given, then the argument stored in plan.json. None of the parts' file names may remain.
  const std::vector<std::string> whole = {"--list=all.list", "--json=all.json", "10000"};
  // The sums over the three parts, for example 0 + 16 + 6 = 22 for fermat2 and 0 + 5 + 4 = 9 for
  // ls.
  const Counts kWholeTallies = {22, 5, 9, 2, 2, 0, 0};
  Shell m = merge({"--list=all.list", "--json=all.json"});
  ASSERT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(m.out, szSummary(0, 10000, 1229, kWholeTallies, "3.875"));
  EXPECT_EQ(szRead(dir + "/all.list"), szListComments(whole, 0, 10000) + szListRows(0, 10000));

  // Published counts over [0, 10^k]: 4, 25, 168, 1229 primes; 3 and 22
  // Fermat, 0 and 5 strong base-2 pseudoprimes at 10^3 and 10^4.
  json expected = partJson(whole, {0, 10000, 1229, kWholeTallies, "3.875", {}});
  // Each entry is the total of the parts below plus the count inside the part that holds x. For
  // 1000 that is 25 + 143 = 168. No part has an entry for 100, so a merge must take it from the
  // total of the first part, which ends at 99.
  expected["decades"] = {
      {{"x", "1"}, {"pix", 0}, {"tallies", tallies({})}},
      {{"x", "10"}, {"pix", 4}, {"tallies", tallies({})}},
      {{"x", "100"}, {"pix", 25}, {"tallies", tallies({})}},
      {{"x", "1000"}, {"pix", 168}, {"tallies", tallies({3, 0, 2, 0, 0, 0, 0})}},
      {{"x", "10000"}, {"pix", 1229}, {"tallies", tallies(kWholeTallies)}},
  };
  EXPECT_EQ(json::parse(szRead(dir + "/all.json")), expected);

  // --json=- puts the JSON in place of the text summary.
  m = merge({"--json=-"});
  ASSERT_EQ(m.iExit, 0) << m.err;
  // Only the arguments change from the JSON written to a file: no list was asked for, so none is
  // named.
  expected["arguments"] = json::array({"--json=-", "10000"});
  EXPECT_EQ(json::parse(m.out), expected);

  // A report in the third part, on the prime 5003: the whole is the parts
  // below it and the third part up to its report.
  const std::string name = dir + "/parts/part-0003";
  vWrite(name + ".out", "\n");
  vWrite(name + ".err", "\n\r 5003 = 5001 + 2 appears to be an mpz_spsp13 pseudoprime.\n"
                        "  MPZ13=1  BPSW=0  SBPSW=0\n Fermat2=1  MR2=1  LS=0  SLS=0    XSL(3)=0");
  // The list has its comments and header but no rows, since the scan stopped before the part's
  // first pseudoprime, 5459.
  vWrite(name + ".list", szListComments(partIdentity(3, kTenThousand[2]), 5001, 10000));
  json report = partJson(partIdentity(3, kTenThousand[2]), {5001, 10000, 0, {}, "0.125", {}});
  report["status"] = "counterexample";
  // The whole must then count the candidates of [0, 5000] plus this one: 2499 + 1 = 2500.
  report["candidates"] = 1;
  report["counterexample"] = {{"n", "5003"}, {"report", "A"}};
  // partJson has entered a zero count at 10000, but a scan that stops at 5003 does not reach it.
  report["decades"] = json::array();
  vWrite(name + ".json", report.dump(2));
  m = merge({"--list=all.list", "--json=all.json"});
  ASSERT_EQ(m.iExit, 0) << m.err;
  // The merge succeeds although a part stopped on a report. Standard output is then the bare
  // newline of that part, with no summary, and the report text goes to standard error.
  EXPECT_EQ(m.out, "\n");
  EXPECT_NE(m.err.find("5003 = 5001 + 2 appears"), std::string::npos) << m.err;
  // The comments still name the whole interval up to 10000, while the rows end with those of the
  // second part.
  EXPECT_EQ(szRead(dir + "/all.list"), szListComments(whole, 0, 10000) + szListRows(0, 5000));
  expected = partJson(whole, {0, 10000, 669, {16, 4, 5, 0, 1, 0, 0}, "1.875", {}});
  expected["candidates"] = llCandidates(0, 5000) + 1;
  expected["status"] = "counterexample";
  expected["counterexample"] = report["counterexample"];
  // There is no entry for 10000, because the merged scan ends at the report. The lower entries are
  // the same as in the complete run.
  expected["decades"] = {
      {{"x", "1"}, {"pix", 0}, {"tallies", tallies({})}},
      {{"x", "10"}, {"pix", 4}, {"tallies", tallies({})}},
      {{"x", "100"}, {"pix", 25}, {"tallies", tallies({})}},
      {{"x", "1000"}, {"pix", 168}, {"tallies", tallies({3, 0, 2, 0, 0, 0, 0})}},
  };
  EXPECT_EQ(json::parse(szRead(dir + "/all.json")), expected);
}

TEST_F(DriverMerge, RefusesPartsThatDoNotBelongTogether) {
  vWriteParts(kTenThousand, {"list", "json"}, "10000");
  const std::string plan = szRead(dir + "/plan");
  const auto l = lines(plan);
  const std::string list2 = szRead(dir + "/parts/part-0002.list");
  const std::string list3 = szRead(dir + "/parts/part-0003.list");
  const std::string json1 = szRead(dir + "/parts/part-0001.json");
  const std::string json2 = szRead(dir + "/parts/part-0002.json");
  // Changes the first match only, on a copy. The text must be there: find would otherwise return
  // npos and replace would throw std::out_of_range. In part 1's JSON the first "pix" is the part's
  // total, as the decades come later.
  auto replaced = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  // Part 2's JSON with one change made to it.
  auto edited = [&](const std::function<void(json&)>& change) {
    // Parses the stored text again for each case, so one case's change does not carry over to the
    // next.
    json j = json::parse(json2);
    change(j);
    return j.dump(2);
  };
  // An empty file name means that only the plan is changed. In the case of rows out of order, 4033
  // is renamed to 4034 before 3277 becomes 4033, so 3277, 3827, 4033 turns into 4033, 3827, 4034
  // and the fall is at 3827. The row cut short loses its last tab, flag and newline. The lost row
  // 9179 leaves three ls rows against a tally of four.
  struct {
    const char* szWhat;
    std::string plan, file, text;
    const char* szMessage;
  } const kCases[] = {
      {"a gap", l[0] + "\n" + l[2] + "\n", "", "", "do not tile"},
      {"an overlap", l[0] + "\n" + replaced(l[1], " 100 ", " 90 ") + "\n" + l[2] + "\n", "", "",
       "do not tile"},
      {"another part's list", plan, "parts/part-0002.list", list3, "belongs to another run"},
      {"a row lost", plan, "parts/part-0003.list", list3.substr(0, list3.rfind("9179\t")),
       "add up to"},
      {"a row cut short", plan, "parts/part-0003.list", list3.substr(0, list3.size() - 3),
       "ends inside a line"},
      {"rows out of order", plan, "parts/part-0002.list",
       replaced(replaced(list2, "4033\t", "4034\t"), "3277\t", "4033\t"), "out of order"},
      {"a row outside its part", plan, "parts/part-0002.list", list2 + "5459\t0\t0\t1\t1\t0\t0\t0\n",
       "outside 100 5000"},
      {"another part's JSON", plan, "parts/part-0001.json", json2, "for another interval"},
      {"JSON with other counts", plan, "parts/part-0001.json",
       replaced(json1, "\"pix\": 25", "\"pix\": 26"), "does not hold the counts"},
      {"no JSON", plan, "parts/part-0001.json", "", "not a summary of quorvel"},
      // Parts' JSON that a merge used to trust, giving a wrong merge with status 0.
      {"a decade x of 12345", plan, "parts/part-0002.json",
       edited([](json& j) { j["decades"][0]["x"] = "12345"; }),
       "holds decades other than the powers of 10 in (100, 5000]"},
      {"its decades removed", plan, "parts/part-0002.json",
       edited([](json& j) { j["decades"] = json::array(); }), "holds decades other than"},
      {"a decade counting more than the part", plan, "parts/part-0002.json",
       edited([](json& j) { j["decades"][0]["pix"] = 645; }), "holds decades whose counts fall"},
      {"a changed candidates count", plan, "parts/part-0002.json",
       edited([](json& j) { j["candidates"] = 2449; }),
       "counts 2449 candidates, its interval holds 2450"},
      {"NaN seconds", plan, "parts/part-0002.json",
       replaced(json2, "\"seconds\": 1.5", "\"seconds\": NaN"), "NaN is not a number JSON has"},
      {"infinite seconds", plan, "parts/part-0002.json",
       replaced(json2, "\"seconds\": 1.5", "\"seconds\": 1e999"), "seconds that are not a time"},
      {"the arguments of another run", plan, "parts/part-0002.json",
       edited([](json& j) { j["arguments"][1] = "--json=elsewhere.json"; }),
       "names other arguments than its plan line"},
      {"a tally of a test missing", plan, "parts/part-0002.json",
       edited([](json& j) { j["tallies"].erase("ls"); }),
       "holds counts that are not those of its tests"},
      {"a plan without its first line", l[1] + "\n" + l[2] + "\n", "", "",
       "covers 100 10000 in 2 parts, but parts/plan.json says 0 10000 in 3 parts: a line is "
       "missing or added"},
      {"a plan without its last line", l[0] + "\n" + l[1] + "\n", "", "",
       "a line is missing or added"},
  };
  for (const auto& c : kCases) {
    vWrite(dir + "/plan", c.plan);
    // The good text is kept and put back at the end of the loop body, so each case starts from a
    // set of files that differs in one place.
    const std::string saved = c.file.empty() ? "" : szRead(dir + "/" + c.file);
    if (!c.file.empty()) vWrite(dir + "/" + c.file, c.text);
    // Both outputs are asked for in each case, so that the parts' lists as well as their JSON are
    // read. A refusal must leave standard output empty, since a partial summary could be taken for
    // a result.
    Shell m = merge({"--list=all.list", "--json=all.json"});
    EXPECT_EQ(m.iExit, 1) << c.szWhat;
    EXPECT_NE(m.err.find(c.szMessage), std::string::npos) << c.szWhat << ": " << m.err;
    EXPECT_EQ(m.out, "") << c.szWhat;
    EXPECT_NE(run("ls all.list all.json").iExit, 0) << c.szWhat << ": a merged file was written";
    if (!c.file.empty()) vWrite(dir + "/" + c.file, saved);
  }
  // A plan run without --list has no list to merge.
  run("rm parts/*");
  // The folder is emptied first, because a plan without "list" writes no list files and the old
  // ones would otherwise still lie beside it.
  vWriteParts(kTenThousand, {}, "10000");
  Shell m = merge({"--list=all.list"});
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("run without --list"), std::string::npos) << m.err;
}

TEST_F(DriverMerge, StatusOfPartsInEveryState) {
  // Six parts of [0, 6000] in the six states a part can be found in.
  const Part kSix[] = {
      {0, 1001, 168, {3, 0, 2, 0, 0, 0, 0}, "0.500", {}},  // done
      {1002, 2001, 0, {}, "", {}},                         // running at half way
      {2002, 3001, 0, {}, "", {}},                         // ended by SIGTERM
      {3002, 4001, 0, {}, "", {}},                         // refused its checkpoint
      {4002, 5001, 0, {}, "", {}},                         // killed by SIGKILL
      {5002, 6000, 0, {}, "", {}},                         // not started
  };
  // Parts 1 to 5 hold 500 candidates each and part 6, from 5003 to 5999, holds 499, which makes
  // the 2999 of the total line.
  std::string plan;
  for (int i = 1; i <= 6; ++i) plan += szPlanLine(i, kSix[i - 1].llLB, kSix[i - 1].llUB, {"checkpoint"});
  vWrite(dir + "/plan", plan);
  vWritePlanJson("0", "6000", 6, json::array({"6000"}));
  // The arguments repeat the part's plan line, as a checkpoint counts for a part only when they
  // match. szNext is the next candidate to judge: with 1503 in part 2 the candidates 1003 to 1501
  // are behind it, 250 of 500, or 50.0%.
  auto checkpoint = [&](int i, const char* szNext, bool bFinished) {
    const Part& p = kSix[i - 1];
    vWrite(dir + "/parts/part-000" + std::to_string(i) + ".checkpoint",
           json({{"arguments", json::array({"--checkpoint=parts/part-000" + std::to_string(i) +
                                                 ".checkpoint",
                                             std::to_string(p.llLB), std::to_string(p.llUB)})},
                 {"lb", std::to_string(p.llLB)}, {"ub", std::to_string(p.llUB)},
                 {"next", szNext}, {"finished", bFinished}, {"pix", 1}, {"sha256", "0"}})
               .dump());
  };
  const std::string parts = dir + "/parts/part-000";
  vWrite(parts + "1.out", szSummary(0, 1001, 168, {3, 0, 2, 0, 0, 0, 0}, "0.500"));
  vWrite(parts + "1.err", "\n");
  vWrite(parts + "1.status", "0\n");
  // A finished part's next candidate lies past its UB of 1001.
  checkpoint(1, "1003", true);
  // No status file is written for this part. Together with its matching checkpoint that is what
  // makes it running and not failed.
  vWrite(parts + "2.out", "");
  vWrite(parts + "2.err", "\n\r LB=1002   UB=2001   Pix=60");
  checkpoint(2, "1503", false);  // 250 of the 500 candidates 1003 ... 2001
  vWrite(parts + "3.out", "\n");
  vWrite(parts + "3.err", "\n");
  // 15 is the number of SIGTERM, given here as the program's own exit status, unlike the 128 +
  // signal form that the shell reports for part 5.
  vWrite(parts + "3.status", "15\n");
  checkpoint(3, "2753", false);  // 375 of 500
  vWrite(parts + "4.out", "\n");
  vWrite(parts + "4.err",
         "\n\n ERROR: The checkpoint file parts/part-0004.checkpoint belongs to other arguments "
         "(3002 4001); it is left as it is.\n");
  vWrite(parts + "4.status", "1\n");
  vWrite(parts + "5.out", "");
  vWrite(parts + "5.err", "\n");
  // A shell reports a process killed by signal n as 128 + n, so 137 means signal 9, SIGKILL. There
  // is no checkpoint, so the expected line says nothing about a place to resume.
  vWrite(parts + "5.status", "137\n");

  Shell m = merge({"--status"});
  // With --status a failed or unfinished part gives 2, and 0 is expected only when all parts are
  // done, as at the end of this test.
  EXPECT_EQ(m.iExit, 2) << m.err;
  const auto out = lines(m.out);
  // One line for each part and one for the total. This must stop the test on a mismatch, because
  // the loop below uses the line number as an index into kExpected.
  ASSERT_EQ(out.size(), 7u) << m.out;
  // Whole-line patterns, since the age of part 2's checkpoint depends on how fast the test runs.
  // The other fields are fixed text with the special characters escaped.
  const char* const kExpected[] = {
      "^part-0001  0 1001  done$",
      "^part-0002  1002 2001  running: 50\\.0% \\(checkpoint written [0-9]+ s ago\\)$",
      "^part-0003  2002 3001  failed: ended by SIGTERM \\(status 15\\); its checkpoint is at "
      "75\\.0%, where a rerun resumes$",
      "^part-0004  3002 4001  failed: status 1: ERROR: The checkpoint file "
      "parts/part-0004\\.checkpoint belongs to other arguments \\(3002 4001\\); it is left as "
      "it is\\.$",
      "^part-0005  4002 5001  failed: killed by SIGKILL \\(status 137\\)$",
      "^part-0006  5002 6000  not started$",
      // (500 + 250 + 375) / 2999 candidates
      "^total: 6 parts, 1 done, 1 running, 3 failed, 1 not started; 37\\.5% of the candidates "
      "judged$",
  };
  for (size_t i = 0; i < out.size(); ++i)
    EXPECT_TRUE(std::regex_match(out[i], std::regex(kExpected[i]))) << out[i];

  // A checkpoint of other arguments (a plan made again with other options)
  // is no share of this part.
  vWrite(parts + "2.checkpoint",
         json({{"arguments", json::array({"1002", "2001"})}, {"lb", "1002"}, {"ub", "2001"},
               {"next", "1503"}, {"finished", false}})
             .dump());
  m = merge({"--status"});
  // The bounds and next candidate are the same as before and only the --checkpoint argument is
  // gone, which is enough to turn the part from running to failed.
  EXPECT_EQ(lines(m.out)[1],
            "part-0002  1002 2001  failed: its checkpoint parts/part-0002.checkpoint belongs to "
            "other arguments");

  // Every part done: status 0.
  vWrite(dir + "/plan", szPlanLine(1, 0, 1001, {"checkpoint"}));
  // plan.json is rewritten along with the one-line plan so that the two agree. The files of parts
  // 2 to 6 are still in the folder but no longer count, because the plan does not name them.
  vWritePlanJson("0", "1001", 1, json::array({"1001"}));
  m = merge({"--status"});
  EXPECT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(lines(m.out).back(),
            "total: 1 parts, 1 done, 0 running, 0 failed, 0 not started; 100.0% of the "
            "candidates judged");
}

}  // namespace

namespace {

// A chosen battery: its tests as the JSON names them, and the counts of
// [0, 3000] cut at 1100 from tests/data/driver_merge_fixtures.py --battery
// (gmpy2); pi(2^k) are OEIS A007053.
const char* const kBatteryKeys[] = {"fermat2", "mr3", "euler2"};
// Matched by index with kBatteryKeys and the elements of Three.
const char* const kBatteryLabels[] = {"Fermat (base 2)", "Miller-Rabin (base 3)",
                                      "Euler-Jacobi (base 2)"};
using Three = std::array<uint64_t, 3>;
// Serves for powers of ten and powers of two alike. As with Decade, the counts start at the LB of
// the part that holds the entry.
struct Power {
  const char* szX;
  uint64_t ullPix;
  Three tallies;
};

// A smaller nTests keeps only the first tests, which is how a part of another battery is made.
// nTests must not exceed 3, the length of the arrays.
json batteryTallies(const Three& t, size_t nTests = 3) {
  json j = json::object();
  for (size_t i = 0; i < nTests; ++i) j[kBatteryKeys[i]] = t[i];
  return j;
}

json batteryPowers(const std::vector<Power>& powers, size_t nTests = 3) {
  json j = json::array();
  for (const auto& p : powers)
    j.push_back({{"x", p.szX}, {"pix", p.ullPix}, {"tallies", batteryTallies(p.tallies, nTests)}});
  return j;
}

// The tests as a part's JSON describes them. A merge compares these between parts, and the merged
// JSON must hold the same list again.
json batteryTests(size_t nTests = 3) {
  json j = json::array();
  for (size_t i = 0; i < nTests; ++i)
    j.push_back({{"key", kBatteryKeys[i]}, {"label", kBatteryLabels[i]},
                 {"definition", std::string("the definition of ") + kBatteryKeys[i]}});
  return j;
}

// The layout of szSummary with one line for each test of the battery, so its length follows nTests
// and is not fixed at seven.
std::string szBatterySummary(long long llLB, long long llUB, uint64_t ullPix, const Three& t,
                             const char* strSeconds, size_t nTests = 3) {
  std::string s = "\r LB=" + std::to_string(llLB) + "   UB=" + std::to_string(llUB) +
                  "   Pix=" + std::to_string(ullPix) + "   T=" + strSeconds + " sec\n" +
                  "\n ...Pseudoprimes detected:\n";
  for (size_t i = 0; i < nTests; ++i) {
    char sz[64];
    std::snprintf(sz, sizeof sz, "\n%28s: ", kBatteryLabels[i]);
    s += sz + std::to_string(t[i]);
  }
  return s + "\n";
}

// The powers of ten in (0, 1100]. Part 2, [1101, 3000], passes none, so these are also the decades
// of the whole.
const std::vector<Power> kFirstDecades = {
    {"1", 0, {}}, {"10", 4, {}}, {"100", 25, {}}, {"1000", 168, {3, 2, 1}}};
// The powers of two up to 1024, the last one below the cut at 1100. The next, 2048, falls in part
// 2.
const std::vector<Power> kFirstBinades = {
    {"1", 0, {}},    {"2", 1, {}},    {"4", 2, {}},           {"8", 4, {}},
    {"16", 6, {}},   {"32", 11, {}},  {"64", 18, {}},         {"128", 31, {0, 1, 0}},
    {"256", 54, {0, 1, 0}}, {"512", 97, {1, 1, 0}}, {"1024", 172, {3, 2, 1}}};

// Two parts, [0, 1100] and [1101, 3000], whose JSON also carries binades, the tests' descriptions
// and provenance. SetUp writes only the plan and plan.json; each test builds a document with
// partDoc, changes it if it needs to, and stores it with vWritePart.
class DriverMergeBattery : public qvtest::ScriptTest {
 protected:
  // Part i of [0, 3000] with its JSON of the battery's first nTests tests.
  json partDoc(int i, size_t nTests, const char* szCpu) {
    // Any i other than 1 gives the second part.
    const bool bFirst = i == 1;
    const std::string name = "parts/part-000" + std::to_string(i);
    const Three t = bFirst ? Three{3, 2, 1} : Three{8, 1, 5};
    // The values differ between the parts on purpose: part 1 starts and ends later than part 2,
    // and only part 2 is dirty, so a merge that copied the first part's provenance would not
    // match. Part 2's entry at 2048 counts from 1101 and has 309 - 184 = 125 primes.
    return {{"version", "2009.06.08"},
            {"gmp_version", "6.2.1"},
            {"arguments", {"--json=" + name + ".json", "--tests=fermat2,mr3,euler2",
                           bFirst ? "0" : "1101", bFirst ? "1100" : "3000"}},
            {"lb", bFirst ? "0" : "1101"},
            {"ub", bFirst ? "1100" : "3000"},
            {"candidates", bFirst ? 549 : 950},
            {"pix", bFirst ? 184 : 246},
            {"tallies", batteryTallies(t, nTests)},
            {"status", "complete"},
            {"counterexample", nullptr},
            {"seconds", bFirst ? 0.5 : 0.25},
            {"threads", 2},
            {"decades", batteryPowers(bFirst ? kFirstDecades : std::vector<Power>{}, nTests)},
            {"binades", bFirst ? batteryPowers(kFirstBinades, nTests)
                               : batteryPowers({{"2048", 125, {5, 1, 4}}}, nTests)},
            {"tests", batteryTests(nTests)},
            {"provenance", {{"commit", "0123abc"}, {"dirty", !bFirst}, {"compiler", "GCC 12.2.0"},
                            {"cpu", szCpu}, {"started", bFirst ? "2027-01-02T10:00:00Z" : "2027-01-02T09:00:00Z"},
                            {"ended", bFirst ? "2027-01-02T10:00:01Z" : "2027-01-02T09:00:01Z"}}}};
  }

  void vWritePart(int i, const json& doc) {
    const std::string name = dir + "/parts/part-000" + std::to_string(i);
    // Taken from the document, so the text summary lists the same tests as the JSON. The counts
    // come from i alone; changing a count in the document leaves the summary as it was, and the
    // two then disagree.
    const size_t nTests = doc["tests"].size();
    const Three t = i == 1 ? Three{3, 2, 1} : Three{8, 1, 5};
    vWrite(name + ".out", szBatterySummary(i == 1 ? 0 : 1101, i == 1 ? 1100 : 3000,
                                           i == 1 ? 184 : 246, t, i == 1 ? "0.500" : "0.250",
                                           nTests));
    vWrite(name + ".err", "\n");
    vWrite(name + ".json", doc.dump(2) + "\n");
  }

  void SetUp() override {
    ScriptTest::SetUp();
    run("mkdir parts");
    std::string plan;
    for (int i = 1; i <= 2; ++i) {
      const std::string name = "parts/part-000" + std::to_string(i);
      // The options stand in the same order as in the "arguments" of partDoc, which must match
      // this line word for word.
      plan += "trap : TERM; rm -f " + name + ".status; quorvel --json=" + name +
              ".json --tests=fermat2,mr3,euler2 " + (i == 1 ? "0 1100" : "1101 3000") + " >" +
              name + ".out 2>" + name + ".err; s=$?; echo $s >" + name + ".status; (exit $s)\n";
    }
    vWrite(dir + "/plan", plan);
    vWrite(dir + "/parts/plan.json",
           json({{"program", "quorvel"}, {"options", {"--tests=fermat2,mr3,euler2"}},
                 {"arguments", {"3000"}}, {"lb", "0"}, {"ub", "3000"}, {"parts", 2}})
               .dump());
  }
};

TEST_F(DriverMergeBattery, OneLinePerTestAndTheBinadesRecomputed) {
  vWritePart(1, partDoc(1, 3, "CPU A"));
  vWritePart(2, partDoc(2, 3, "CPU B"));
  Shell m = merge({"--json=all.json"});
  ASSERT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(m.out, szBatterySummary(0, 3000, 430, {11, 3, 6}, "0.750"));
  // Starts from part 1's document, so the version, threads, decades and tests are expected to pass
  // through unchanged. The keys set below are the ones a merge has to work out.
  json expected = partDoc(1, 3, "CPU A");
  // The merge's own file option comes first, then the options of plan.json, then its arguments.
  expected["arguments"] = {"--json=all.json", "--tests=fermat2,mr3,euler2", "3000"};
  expected["ub"] = "3000";
  // 549 + 950, the odd numbers from 3 to 2999.
  expected["candidates"] = 1499;
  expected["pix"] = 430;
  expected["tallies"] = batteryTallies({11, 3, 6});
  expected["seconds"] = 0.75;
  std::vector<Power> binades = kFirstBinades;
  // Part 1's total up to 1100 plus part 2's count from 1101: 184 + 125 = 309, and 3 + 5 = 8 for
  // fermat2. Adding to part 1's entry at 1024 would leave out the 12 primes between 1024 and 1100.
  binades.push_back({"2048", 309, {8, 3, 5}});  // pi(2048) = 309
  expected["binades"] = batteryPowers(binades);
  // Result-neutral: what the parts share, every distinct value, the
  // earliest start and the latest end.
  expected["provenance"] = {{"commit", "0123abc"}, {"dirty", true}, {"compiler", "GCC 12.2.0"},
                            {"cpu", "CPU A; CPU B"}, {"started", "2027-01-02T09:00:00Z"},
                            {"ended", "2027-01-02T10:00:01Z"}};
  EXPECT_EQ(json::parse(szRead(dir + "/all.json")), expected);

  // A binade that no power of two is, or one left out, is refused.
  json doc = partDoc(1, 3, "CPU A");
  // Entry 3 is the power 8, after 1, 2 and 4.
  doc["binades"][3]["x"] = "9";
  vWritePart(1, doc);
  m = merge();
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("holds binades other than the powers of 2 in (0, 1100]"),
            std::string::npos) << m.err;
  // Removes the entry for 8, so the remaining ones are true powers of two with a gap between 4 and
  // 16.
  doc["binades"].erase(3);
  vWritePart(1, doc);
  EXPECT_EQ(merge().iExit, 1);
}

TEST_F(DriverMergeBattery, PartsOfDifferentBatteriesAreRefused) {
  vWritePart(1, partDoc(1, 3, "CPU A"));
  // The arguments still name all three tests, so the difference shows in the lists of tests,
  // tallies and summary lines.
  json doc = partDoc(2, 2, "CPU A");  // fermat2 and mr3 only
  vWritePart(2, doc);
  Shell m = merge({"--json=all.json"});
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("its battery (fermat2,mr3) is not the one of the part below "
                       "(fermat2,mr3,euler2): parts of different batteries do not merge"),
            std::string::npos)
      << m.err;
  EXPECT_EQ(m.out, "");
  EXPECT_NE(run("ls all.json").iExit, 0);
}

}  // namespace

namespace {

TEST_F(DriverMerge, PartsWithoutJsonAreReadWithTheProgramsCatalogue) {
  // A plan made without --json by an older quorvel-split: the counts come
  // from the text summaries, read with the labels `quorvel --catalogue`
  // gives (here a stand-in that prints the catalogue of the default tests).
  std::string catalogue = "[";
  // report_a is true for every test but the first, and report_b only for index 5, Standard
  // Baillie-PSW. The second half of this test depends on that flag.
  for (int i = 0; i < 7; ++i)
    catalogue += std::string(i ? "," : "") + "{\"key\":\"" + kColumns[i] + "\",\"label\":\"" +
                 kLabels[i] + "\",\"definition\":\"\",\"report_a\":" +
                 (i ? "true" : "false") + ",\"report_b\":" + (i == 5 ? "true" : "false") + "}";
  catalogue += "]";
  run("mkdir bin");
  // Answers only to --catalogue and fails on any other call. The quoted 'EOF' keeps the shell from
  // expanding anything inside the JSON.
  vWrite(dir + "/bin/quorvel", "#!/bin/sh\n[ \"$1\" = --catalogue ] || exit 1\ncat <<'EOF'\n" +
                                   catalogue + "\nEOF\n");
  run("chmod +x bin/quorvel");
  std::string plan;
  for (int i = 1; i <= 3; ++i) {
    const Part& p = kTenThousand[i - 1];
    // Without options a plan line has only the bounds, for example "quorvel 100 5000", and names
    // no JSON, so the summaries are the one source of counts.
    plan += szPlanLine(i, p.llLB, p.llUB, {});
    vWrite(dir + "/parts/part-000" + std::to_string(i) + ".out",
           szSummary(p.llLB, p.llUB, p.ullPix, p.tallies, p.strSeconds));
  }
  vWrite(dir + "/plan", plan);
  vWritePlanJson("0", "10000", 3, json::array({"10000"}));
  // Left unquoted by szQuoted so that the shell expands it. run() changes to the test's folder
  // first, so $PWD/bin is the folder just made, and the old PATH stays behind it for the commands
  // the scripts need.
  const std::string path = "PATH=\"$PWD/bin:$PATH\" ";
  const std::string merge = path + qvtest::szQuoted({qvtest::kScripts + "/quorvel-merge", "plan"});
  Shell m = run(merge);
  EXPECT_EQ(m.iExit, 0) << m.err;
  EXPECT_EQ(m.out, szSummary(0, 10000, 1229, {22, 5, 9, 2, 2, 0, 0}, "3.875"));

  // A summary counting a test whose pseudoprime stops the run (report B).
  vWrite(dir + "/parts/part-0002.out", szSummary(100, 5000, 644, {16, 4, 5, 0, 1, 1, 0}, "1.500"));
  // The summary was rewritten with a 1 at index 5, the test marked report_b. Such a pseudoprime
  // ends a run with a report, so a finished summary that counts one is refused.
  m = run(merge);
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("counts Standard Baillie-PSW pseudoprimes, which a summary never does"),
            std::string::npos) << m.err;

  // A program that cannot describe its tests.
  vWrite(dir + "/bin/quorvel", "#!/bin/sh\nexit 1\n");
  // Overwriting the file keeps its execute permission, so this is a program that runs and fails,
  // not one that cannot be found.
  m = run(merge);
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("it was run without --json and quorvel cannot describe its tests"),
            std::string::npos) << m.err;
}

}  // namespace

namespace {

// A survey of a candidate file cut into line ranges: the file holds the
// base-2 pseudoprimes below 10^4 (OEIS A001567), whose verdicts are rows of
// kRows, after a comment line.
class DriverMergeCandidates : public DriverMerge {
 protected:
  // Line i of cands.txt without its newline is element i - 1. The comment line is element 0, so
  // the line numbers of the plan can be used directly.
  std::vector<std::string> fileLines;

  void SetUp() override {
    DriverMerge::SetUp();
    std::string text = "# A001567, the base-2 pseudoprimes below 10^4\n";
    fileLines.push_back(text.substr(0, text.size() - 1));
    // Takes the rows whose fermat2 flag is set, 22 of them, which with the comment makes 23 lines.
    for (const auto& r : kRows)
      if (r.szVerdicts[0] == '1') {
        fileLines.push_back(std::to_string(r.llN));
        text += fileLines.back() + "\n";
      }
    vWrite(dir + "/cands.txt", text);
  }

  // The rows of the list for lines [a, b] of the file.
  std::string szRows(int a, int b) {
    std::string s;
    for (int i = a; i <= b; ++i)
      for (const auto& r : kRows)
        if (fileLines[i - 1] == std::to_string(r.llN)) s += fileLines[i - 1] + "\t" + r.szVerdicts + "\n";
    return s;
  }

  // Writes each part's files as its run leaves them; returns the ranges.
  std::vector<std::pair<int, int>> vRunParts(const std::string& plan) {
    // The ranges are read from the plan that quorvel-split printed and not computed here, so the
    // part files fit whatever cut it chose. Parts are numbered by their place in the plan, from 1.
    std::vector<std::pair<int, int>> ranges;
    int i = 0;
    for (const auto& l : lines(plan)) {
      ++i;
      std::smatch m;
      EXPECT_TRUE(std::regex_search(l, m, std::regex("--candidates=cands.txt --lines=([0-9]+):([0-9]+) >")))
          << l;
      const int a = std::stoi(m[1]), b = std::stoi(m[2]);
      ranges.emplace_back(a, b);
      Counts t{};
      uint64_t ullJudged = 0;
      const std::string rows = szRows(a, b);
      for (const auto& row : lines(rows)) {
        ++ullJudged;
        // The seven flags are the last 13 characters of a row, whatever the length of n. In the 18
        // characters of the row for 2047 they start at index 5, and the mr2 flag is at index 7.
        for (int k = 0; k < 7; ++k) t[k] += row[row.size() - 13 + 2 * k] == '1';
      }
      const std::string name = "parts/part-000" + std::to_string(i);
      std::string out = szSummary(0, 0, 0, t, "0.125");
      // A run over a file names the file and its number of candidates where an interval run has LB
      // and UB. Everything from "   Pix=" on is the same.
      out = "\r List=cands.txt   Candidates=" + std::to_string(ullJudged) +
            out.substr(out.find("   Pix="));
      vWrite(dir + "/" + name + ".out", out);
      vWrite(dir + "/" + name + ".err", "\n");
      const std::vector<std::string> identity = {"--list=" + name + ".list", "--json=" + name + ".json",
                                                 "--candidates=cands.txt",
                                                 "--lines=" + std::to_string(a) + ":" + std::to_string(b)};
      std::string head = std::string("# quorvel ") + kVersion + "\n# GMP " + kGmpVersion + "\n# arguments:";
      for (const auto& w : identity) head += " " + w;
      // Takes the place of the lb and ub comments, so szListComments cannot be used for these
      // lists.
      head += "\n# candidates: cands.txt";
      vWrite(dir + "/" + name + ".list", head + "\n" + kListHeader + "\n" + rows);
      // Called with zero bounds for the common keys only. The bounds then become null and the
      // decades are removed, since a list of numbers has no interval to pass through.
      json j = partJson(identity, {0, 0, 0, t, "0.125", {}});
      j["lb"] = nullptr;
      j["ub"] = nullptr;
      j["candidates"] = ullJudged;
      j.erase("decades");
      // lines_read is b, the last line of the range counted from the top of the file, not the
      // length of the range. The merged value is therefore 23, that of the last part, and not a
      // sum.
      j["input"] = {{"name", "cands.txt"}, {"bytes", szRead(dir + "/cands.txt").size()},
                    {"sha256", "f00d"}, {"lines_read", b},
                    {"lines", std::to_string(a) + ":" + std::to_string(b)}, {"ordered", true}};
      vWrite(dir + "/" + name + ".json", j.dump(2));
    }
    return ranges;
  }
};

TEST_F(DriverMergeCandidates, SplitIntoLineRangesAndMergedAsOneRun) {
  // Called directly and not through split(), which would add the --quorvel option. --list stands
  // without a file name here, and the plan is expected to give each part a list of its own.
  Shell s = run(qvtest::szQuoted({qvtest::kScripts + "/quorvel-split", "--out", "parts", "--list",
                                  "--candidates=cands.txt", "3"}));
  ASSERT_EQ(s.iExit, 0) << s.err;
  vWrite(dir + "/plan", s.out);
  const auto ranges = vRunParts(s.out);
  // Consecutive ranges of about a third of the file's bytes each, covering
  // its 23 lines.
  ASSERT_EQ(ranges.size(), 3u);
  EXPECT_EQ(ranges.front().first, 1);
  EXPECT_EQ(ranges.back().second, 23);
  for (size_t i = 1; i < ranges.size(); ++i) EXPECT_EQ(ranges[i].first, ranges[i - 1].second + 1);
  // The file has 153 bytes, about 51 for a part. The comment line alone takes 46, so the first
  // range is short in lines, and at four or five bytes a number the others come to about ten.
  for (const auto& r : ranges) EXPECT_LE(r.second - r.first + 1, 10) << r.first;
  const json plan = json::parse(szRead(dir + "/parts/plan.json"));
  EXPECT_EQ(plan["lines"], "1:23");
  EXPECT_EQ(plan["arguments"], json::array({"--candidates=cands.txt"}));

  Shell m = merge({"--list=all.list", "--json=all.json"});
  ASSERT_EQ(m.iExit, 0) << m.err;
  std::string expected = szSummary(0, 0, 0, {22, 5, 0, 0, 0, 0, 0}, "0.375");
  // The seconds are three times 0.125, and 22 counts the numbers judged, without the comment line.
  EXPECT_EQ(m.out, "\r List=cands.txt   Candidates=22" + expected.substr(expected.find("   Pix=")));
  // The list in the file's order, under the arguments of one run.
  EXPECT_EQ(szRead(dir + "/all.list"),
            std::string("# quorvel ") + kVersion + "\n# GMP " + kGmpVersion +
                "\n# arguments: --list=all.list --json=all.json --candidates=cands.txt\n"
                "# candidates: cands.txt\n" +
                kListHeader + "\n" + szRows(1, 23));
  const json whole = json::parse(szRead(dir + "/all.json"));
  EXPECT_EQ(whole["candidates"], 22);
  EXPECT_EQ(whole["tallies"]["fermat2"], 22);
  EXPECT_EQ(whole["tallies"]["mr2"], 5);
  EXPECT_EQ(whole["arguments"], json::array({"--list=all.list", "--json=all.json", "--candidates=cands.txt"}));
  EXPECT_EQ(whole["input"]["lines_read"], 23);
  EXPECT_EQ(whole["input"]["lines"], nullptr);  // the whole file
  EXPECT_FALSE(whole.contains("decades"));

  Shell st = merge({"--status"});
  // vRunParts writes no status files, so the parts must be recognised as done without them. The
  // share is given in lines, not in candidates as for an interval.
  EXPECT_EQ(st.iExit, 0) << st.out;
  EXPECT_NE(st.out.find("total: 3 parts, 3 done, 0 running, 0 failed, 0 not started; 100.0% of "
                        "the lines judged"), std::string::npos) << st.out;

  // A part whose JSON is for other lines, and a plan without its last line.
  const std::string saved = szRead(dir + "/parts/part-0002.json");
  // Part 3's JSON is sound in itself; it is refused because its lines are not those of part 2's
  // plan line.
  vWrite(dir + "/parts/part-0002.json", szRead(dir + "/parts/part-0003.json"));
  m = merge();
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("is for other lines than"), std::string::npos) << m.err;
  // Put back before the plan is cut, so that the missing line is the only thing left to refuse.
  vWrite(dir + "/parts/part-0002.json", saved);
  const auto l = lines(s.out);
  vWrite(dir + "/plan", l[0] + "\n" + l[1] + "\n");
  m = merge();
  EXPECT_EQ(m.iExit, 1);
  EXPECT_NE(m.err.find("a line is missing or added"), std::string::npos) << m.err;
}

TEST_F(DriverMergeCandidates, SplitRefusesWhatCannotBeCut) {
  // Made so that a file without lines and a file that does not exist are told apart by their
  // messages.
  vWrite(dir + "/empty.txt", "");
  struct {
    const char* szFile;
    const char* szMessage;
  } const kCases[] = {
      {"-", "Standard input cannot be cut into parts"},
      {"empty.txt", "holds no line"},
      {"missing.txt", "Cannot read the candidate file missing.txt"},
  };
  for (const auto& c : kCases) {
    Shell s = run(qvtest::szQuoted({qvtest::kScripts + "/quorvel-split", "--out", "parts",
                                    std::string("--candidates=") + c.szFile, "3"}));
    EXPECT_EQ(s.iExit, 1) << c.szFile;
    EXPECT_NE(s.err.find(c.szMessage), std::string::npos) << s.err;
    // The plan is what goes to standard output, so a refusal must print nothing there that could
    // be saved and run as one.
    EXPECT_EQ(s.out, "");
  }
}

}  // namespace
