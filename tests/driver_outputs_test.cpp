// The survey's records: the list of pseudoprimes against rows computed
// independently (tests/data/driver_list_rows.py: python3-gmpy2 for the
// base-2 tests, the Lucas tests from their definitions), the same bytes for
// any thread count, the columns equal to the tallies; the JSON summary's
// keys and a counterexample in it; checkpoints that are damaged or belong to
// other arguments refused and left alone; a finished checkpoint giving the
// finished summary again; a run ended by SIGINT resumed to the same end.
#include "driver_outputs.h"
#include "driver_spawn.h"

#include "driver/driver.h"
#include "memstream.h"
#include "util.h"

#include <gmp.h>
#include <nlohmann/json.hpp>

#include <regex>

namespace {

using namespace quorvel;
using qvtest::maskTime;
using qvtest::readFile;
using qvtest::runQuorvel;

const std::string kHeader = "n\tfermat2\tmr2\tls\tsls\txsl3\tbpsw\tsbpsw\n";

std::string listHead(const std::vector<std::string>& args, const char* szLB, const char* szUB) {
  std::string s = std::string("# quorvel 2009.06.08\n# GMP ") + gmp_version + "\n# arguments:";
  for (const auto& a : args) s += " " + a;
  return s + "\n# lb: " + szLB + "\n# ub: " + szUB + "\n";
}

// A list head's provenance lines: the commit, the compiler, the processor
// and the start time, taken out of the head after their form is checked.
std::string withoutProvenance(const std::string& head) {
  static const std::regex kProvenance(
      "# commit: ([0-9a-f]{40}( \\(with changes\\))?|unknown)\n# compiler: [^\n]+\n"
      "# cpu: [^\n]+\n# started: [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z\n");
  std::smatch m;
  EXPECT_TRUE(std::regex_search(head, m, kProvenance)) << head;
  return m.empty() ? head : m.prefix().str() + m.suffix().str();
}

TEST(DriverOutputs, ListOfASurveyTo1000000) {
  // The 491 rows below 10^6; their column counts are the published tallies
  // (245 Fermat, OEIS A001567; 46 strong, A001262) and the Lucas ones.
  qvtest::ScratchDir dir;
  const std::string strList = dir / "list.tsv";
  const std::string strExpected = readFile(QUORVEL_TEST_DATA "/driver_list_1e6.tsv");
  ASSERT_EQ(strExpected.rfind(kHeader, 0), 0u);
  std::string strFirst;
  for (const char* szThreads : {"--threads=1", "--threads=5"}) {
    auto r = runQuorvel({szThreads, "--list=" + strList, "1000000"});
    ASSERT_EQ(r.iExit, 0) << szThreads;
    const std::string strText = readFile(strList);
    if (strFirst.empty()) strFirst = qvtest::maskStarted(strText);
    EXPECT_EQ(qvtest::maskStarted(strText), strFirst) << szThreads;  // the same bytes for any thread count
    qvtest::ListRows l = qvtest::splitList(strText);
    EXPECT_EQ(withoutProvenance(l.head), listHead({"--list=" + strList, "1000000"}, "0", "1000000"));
    EXPECT_EQ(l.rows, strExpected) << szThreads;
    EXPECT_EQ(l.columns, qvtest::summaryTallies(r.out)) << szThreads;
  }
}

TEST(DriverOutputs, ListOfWindowsAroundLargePseudoprimes) {
  // 2^997 - 1 is a base-2 strong pseudoprime (composite Mersenne numbers
  // with a prime exponent are), and the 601-bit product of the twin primes
  // p, p + 2 below is a Lucas-Selfridge pseudoprime
  // (tests/data/driver_list_rows.py --twin 300; the rows:
  // driver_list_rows.py '2**997-101' '2**997+19' and the same around n).
  const std::string kTwin =
      "41495155688809929585124078636911611510124462322424368999956573296906528114129081463997381"
      "01523527037194096962797374901743082219659604818840091572159123921875594774108150569291380"
      "003";
  mpz_t mpz;
  mpz_init(mpz);
  mpz_ui_pow_ui(mpz, 2, 997);
  mpz_sub_ui(mpz, mpz, 1);
  std::string strM997(mpz_sizeinbase(mpz, 10) + 1, '\0');
  mpz_get_str(&strM997[0], 10, mpz);
  strM997.resize(std::strlen(strM997.c_str()));
  mpz_set_str(mpz, kTwin.c_str(), 10);
  mpz_sub_ui(mpz, mpz, 101);
  std::string strTwinLB(mpz_sizeinbase(mpz, 10) + 1, '\0');
  mpz_get_str(&strTwinLB[0], 10, mpz);
  strTwinLB.resize(std::strlen(strTwinLB.c_str()));
  mpz_clear(mpz);

  struct {
    std::vector<std::string> args;  // the bounds
    std::string strRows;
  } const kCases[] = {
      {{"2^997-101", "120"}, kHeader + strM997 + "\t1\t1\t0\t0\t0\t0\t0\n"},
      {{strTwinLB, "200"}, kHeader + kTwin + "\t0\t0\t1\t0\t0\t0\t0\n"},
  };
  qvtest::ScratchDir dir;
  const std::string strList = dir / "window.tsv";
  for (const auto& c : kCases) {
    std::vector<std::string> args = {"--list=" + strList};
    args.insert(args.end(), c.args.begin(), c.args.end());
    for (const char* szThreads : {"QUORVEL_THREADS=1", "QUORVEL_THREADS=3"}) {
      auto r = runQuorvel(args, {szThreads});
      ASSERT_EQ(r.iExit, 0) << c.args[0];
      qvtest::ListRows l = qvtest::splitList(readFile(strList));
      EXPECT_EQ(l.rows, c.strRows) << c.args[0];
      EXPECT_EQ(l.columns, qvtest::summaryTallies(r.out)) << c.args[0];
    }
  }
}

// ------------------------------------------------------------ in process --

// A composite "passing" the standard Baillie-PSW test at 14999 = 53 * 283.
void vPlantReportB(Verdicts* v, const mpz_t mpzN, mpz_t mpzFermat) {
  vFormVerdicts(v, mpzN, mpzFermat);
  if (mpz_cmp_ui(mpzN, 14999) == 0) v->aiPass[kBPSW] = 1;
}

TEST(DriverOutputs, ReportBIsTheListsLastRowAndTheJsonsCounterexample) {
  qvtest::ScratchDir dir;
  pfnFormVerdicts = vPlantReportB;
  const char* kArgs[] = {"1000", "21000"};
  Interval in;
  vReadInterval(&in, 2, kArgs);
  for (int iWorkers : {1, 4}) {
    MemStream out, err, list;
    Outputs outputs;
    outputs.fpList = list.fp;
    outputs.strJson = dir / "summary.json";
    outputs.vecStrIdentity = {"1000", "21000"};
    Scan scan = scanFresh(&in, kArgs[0], iWorkers, out.fp, err.fp, lfSeconds2());
    scan.pOutputs = &outputs;
    ASSERT_EQ(iRunScan(&scan), 0);
    EXPECT_NE(err.text().find("14999 = 1000 + 13999 is a Baillie-PSW pseudoprime!!!"),
              std::string::npos);
    const std::string strRows = list.text();
    EXPECT_EQ(strRows.substr(strRows.rfind('\n', strRows.size() - 2) + 1),
              "14999\t0\t0\t0\t0\t0\t1\t0\n");
    nlohmann::json j = nlohmann::json::parse(readFile(outputs.strJson));
    EXPECT_EQ(j["status"], "counterexample");
    EXPECT_EQ(j["counterexample"],
              nlohmann::json::parse(R"({"n": "14999", "report": "B", "mpz13": 0, "fermat2": 0,
                "mr2": 0, "ls": 0, "sls": 0, "xsl3": 0, "bpsw": 1, "sbpsw": 0})"));
    EXPECT_EQ(j["tallies"]["bpsw"], 1);
    // 10000 is the one power of ten in (LB, UB]; 1229 - 168 primes below it.
    EXPECT_EQ(j["decades"].size(), 1u);
    EXPECT_EQ(j["decades"][0]["x"], "10000");
    EXPECT_EQ(j["decades"][0]["pix"], 1229 - 168);
    // 1024 to 8192 are the powers of two the scan passed before 14999:
    // pi(1024) = 172, pi(8192) = 1028.
    ASSERT_EQ(j["binades"].size(), 4u);
    EXPECT_EQ(j["binades"][0]["x"], "1024");
    EXPECT_EQ(j["binades"][0]["pix"], 172 - 168);
    EXPECT_EQ(j["binades"][3]["x"], "8192");
    EXPECT_EQ(j["binades"][3]["pix"], 1028 - 168);
    // (14999 - 1001) / 2 + 1 candidates, the reported one included.
    EXPECT_EQ(j["candidates"], 7000);
    EXPECT_EQ(j["threads"], iWorkers);
  }
  vClearInterval(&in);
  pfnFormVerdicts = vFormVerdicts;
}

// ----------------------------------------------------------- the program --

TEST(DriverOutputs, JsonSummaryKeysAndStandardOutput) {
  qvtest::ScratchDir dir;
  auto r = runQuorvel({"--json=-", "2e10", "5000"});
  ASSERT_EQ(r.iExit, 0);
  EXPECT_EQ(r.out.find("Pseudoprimes detected"), std::string::npos);  // JSON instead
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(r.out);
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "gmp_version", "arguments", "lb", "ub",
                                            "candidates", "pix", "tallies", "status",
                                            "counterexample", "seconds", "threads", "decades",
                                            "binades", "tests", "provenance"}));
  EXPECT_EQ(j["arguments"], nlohmann::ordered_json::parse(R"(["--json=-", "2e10", "5000"])"));
  EXPECT_EQ(j["lb"], "20000000000");
  EXPECT_EQ(j["ub"], "20000005000");  // both bounds, in dN mode too
  EXPECT_EQ(j["candidates"], 2500);
  EXPECT_EQ(j["status"], "complete");
  EXPECT_TRUE(j["counterexample"].is_null());
  EXPECT_EQ(j["decades"], nlohmann::ordered_json::array());
  EXPECT_EQ(j["binades"], nlohmann::ordered_json::array());  // no 2^k in (2e10, 2e10 + 5000]
  ASSERT_EQ(j["tests"].size(), 7u);
  EXPECT_EQ(j["tests"][4]["key"], "xsl3");
  EXPECT_EQ(j["tests"][4]["label"], "Extra Strong Lucas (base 3)");
  // The same counts as the text summary.
  auto rText = runQuorvel({"2e10", "5000"});
  EXPECT_NE(rText.out.find("Pix=" + j["pix"].dump() + " "), std::string::npos);
}

// Runs the program to its end with the checkpoint options.
qvtest::Result runCheckpointed(const qvtest::ScratchDir& dir, const std::vector<std::string>& args,
                               const std::string& strThreads = "--threads=1") {
  std::vector<std::string> all = {strThreads, "--list=" + (dir / "list.tsv"),
                                  "--json=" + (dir / "summary.json"),
                                  "--checkpoint=" + (dir / "state.json"),
                                  "--checkpoint-every=0.05"};
  all.insert(all.end(), args.begin(), args.end());
  return runQuorvel(all);
}

TEST(DriverOutputs, DamagedOrForeignCheckpointIsRefusedAndLeftAlone) {
  qvtest::ScratchDir dir;
  auto r = runCheckpointed(dir, {"0", "30000"});
  ASSERT_EQ(r.iExit, 0);
  const std::string strGood = readFile(dir / "state.json");
  ASSERT_NE(strGood.find("\"finished\": true"), std::string::npos);

  std::string strFlipped = strGood;
  strFlipped[strGood.find("\"pix\": ") + 8] ^= 1;  // a digit of Pix changed
  const std::string kDamaged = "\n ERROR: The checkpoint file " + (dir / "state.json") +
                               " is damaged or not a checkpoint of quorvel; it is left as it is.\n";
  struct {
    std::string strFile;
    std::vector<std::string> args;
    std::string strErr;
  } const kCases[] = {
      {strFlipped, {"0", "30000"}, kDamaged},
      {strGood.substr(0, strGood.size() / 2), {"0", "30000"}, kDamaged},
      {"", {"0", "30000"}, kDamaged},
      {"{\"format\": \"something else\"}", {"0", "30000"}, kDamaged},
      {strGood, {"0", "30001"},
       "\n ERROR: The checkpoint file " + (dir / "state.json") +
           " belongs to other arguments (lb=0 ub=30000 uf=10000 --checkpoint=" +
           (dir / "state.json") + " --json=" + (dir / "summary.json") + " --list=" +
           (dir / "list.tsv") + "; this run: lb=0 ub=30001 uf=10000 --checkpoint=" +
           (dir / "state.json") + " --json=" + (dir / "summary.json") + " --list=" +
           (dir / "list.tsv") + "); it is left as it is.\n"},
  };
  for (const auto& c : kCases) {
    qvtest::writeFile(dir / "state.json", c.strFile);
    auto rRefused = runCheckpointed(dir, c.args);
    EXPECT_EQ(rRefused.iExit, 1) << c.strErr;
    EXPECT_EQ(rRefused.err, c.strErr);
    EXPECT_EQ(rRefused.out, "\n");
    EXPECT_EQ(readFile(dir / "state.json"), c.strFile);  // never overwritten
  }
}

TEST(DriverOutputs, FinishedCheckpointGivesTheFinishedSummaryAgain) {
  qvtest::ScratchDir dir;
  auto r = runCheckpointed(dir, {"0", "30000"});
  ASSERT_EQ(r.iExit, 0);
  const std::string strList = readFile(dir / "list.tsv");
  auto rAgain = runCheckpointed(dir, {"0", "30000"});
  EXPECT_EQ(rAgain.iExit, 0);
  EXPECT_EQ(maskTime(rAgain.out), maskTime(r.out));
  EXPECT_EQ(qvtest::maskStarted(readFile(dir / "list.tsv")), qvtest::maskStarted(strList));
  EXPECT_EQ(rAgain.err, "\n" + qvtest::clearLine());  // nothing was scanned
}

TEST(DriverOutputs, RunEndedBySigintResumesToTheSameEnd) {
  qvtest::ScratchDir dir;
  const std::vector<std::string> kArgs = {"1e20", "400000"};
  auto rWhole = runCheckpointed(dir, kArgs);
  ASSERT_EQ(rWhole.iExit, 0);
  const std::string strList = readFile(dir / "list.tsv");
  nlohmann::json jWhole = nlohmann::json::parse(readFile(dir / "summary.json"));
  std::remove((dir / "state.json").c_str());

  qvtest::Child child = qvtest::spawnQuorvel(
      {"--threads=1", "--list=" + (dir / "list.tsv"), "--json=" + (dir / "summary.json"),
       "--checkpoint=" + (dir / "state.json"), "--checkpoint-every=0.05", kArgs[0], kArgs[1]});
  qvtest::pump(&child, 60000, "Pix=", 4);
  kill(child.pid, SIGINT);
  auto rStopped = qvtest::finish(&child);
  ASSERT_EQ(rStopped.iExit, SIGINT);
  nlohmann::json jStopped = nlohmann::json::parse(readFile(dir / "summary.json"));
  EXPECT_EQ(jStopped["status"], "interrupted");
  EXPECT_LT(jStopped["candidates"], jWhole["candidates"]);
  nlohmann::json jState = nlohmann::json::parse(readFile(dir / "state.json"));
  EXPECT_EQ(jState["finished"], false);
  EXPECT_EQ(jState["candidates"], jStopped["candidates"]);

  auto rResumed = runCheckpointed(dir, kArgs);
  EXPECT_EQ(rResumed.iExit, 0);
  EXPECT_EQ(maskTime(rResumed.out), maskTime(rWhole.out));
  EXPECT_EQ(qvtest::maskStarted(readFile(dir / "list.tsv")), qvtest::maskStarted(strList));
  nlohmann::json jResumed = nlohmann::json::parse(readFile(dir / "summary.json"));
  qvtest::eraseVolatile(jResumed);
  qvtest::eraseVolatile(jWhole);
  EXPECT_EQ(jResumed, jWhole);
}

TEST(DriverOutputs, RefusedOutputOptions) {
  struct {
    std::vector<std::string> args;
    std::string strErr;
  } const kCases[] = {
      {{"--list=", "100"}, "\n ERROR: The option --list needs a file name.\n"},
      {{"--json"}, "\n ERROR: The option --json needs a value.\n"},
      {{"--checkpoint-every=soon", "100"},
       "\n ERROR: The option --checkpoint-every takes a number of seconds, not \"soon\".\n"},
      {{"--list=/nonexistent/dir/list.tsv", "100"},
       "\n ERROR: Cannot open the list file /nonexistent/dir/list.tsv: No such file or "
       "directory.\n"},
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 1) << c.args[0];
    EXPECT_EQ(r.err, c.strErr) << c.args[0];
  }
}

}  // namespace
