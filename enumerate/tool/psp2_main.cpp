// enumerate/tool/psp2_main.cpp - quorvel-psp2, every base-2 pseudoprime of
// an interval, increasing, one a line:
//
//   quorvel-psp2 [--threads=N] [--strong] [--json=FILE]
//                [--out=FILE [--checkpoint=FILE [--checkpoint-every=S]]] LB UB
//
// The interval is walked in blocks of some seconds each; with --checkpoint,
// after the blocks of every S seconds (and at the end or a signal) the output
// is flushed and synced and the position is written atomically, so
// a run started again with the same command goes on where the checkpoint
// stands (the output cut back to what the checkpoint counted), and ends with
// the bytes of a run never stopped.  SIGINT and SIGTERM end the run after
// the current block, with the signal's number as exit status.
#include "driver/provenance.h"
#include "enumerate.h"
#include "expr/eval_api.h"
#include "util.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using Json = nlohmann::ordered_json;

// Goes to standard output with status 0 for --help, and to standard error with status 1 when the
// command line does not hold exactly two bounds.
const char kUsage[] =
    "Usage: quorvel-psp2 [OPTION]... LB UB\n"
    "Write every base-2 Fermat pseudoprime N with LB <= N <= UB (odd, composite,\n"
    "2^(N-1) = 1 mod N), increasing, one a line, found by a sieve on the orders\n"
    "of 2 and complete by proof (docs/enumerate.md).  UB < 2^68.\n"
    "\n"
    "A bound is an integer as GMP reads it (1000, 0x3e8) or an integer\n"
    "expression (10^12, 2^64+2^40).\n"
    "\n"
    "Options:\n"
    "  -h, --help          print this help and exit\n"
    "      --threads=N     N threads, 0 for one per core (default 1)\n"
    "      --strong        a header line and a second column: 1 when N is also a\n"
    "                      strong base-2 pseudoprime (quorvel --candidates reads\n"
    "                      the file as it reads a --list file)\n"
    "      --out=FILE      write the numbers to FILE instead of standard output\n"
    "      --checkpoint=FILE\n"
    "                      keep the position in FILE (needs --out); the same\n"
    "                      command again resumes from it\n"
    "      --checkpoint-every=SECONDS\n"
    "                      how often the checkpoint is written (default 60)\n"
    "      --json=FILE     a JSON summary: the count, by decade and by power of 2\n"
    "\n"
    "Exit status: 0 done; 1 usage, refused argument, write error; 2 SIGINT;\n"
    "15 SIGTERM.\n";

// Integers per block: the signal flag and the checkpoint's clock are looked
// at between blocks.  Up to 2^52 a block of 2^30 takes a few seconds; beyond,
// a block is one segment of the wide sieve, 2^26.
unsigned long ulBlockBits(const mpz_t mpzUB) { return mpz_sizeinbase(mpzUB, 2) > 52 ? 26 : 30; }

// Written by the handler and read between blocks; volatile sig_atomic_t is the type the language
// lets a handler store to. It holds the signal's number, 0 while none has come, and main returns
// it as the exit status.
volatile std::sig_atomic_t g_iSignal = 0;
extern "C" void vOnSignal(int iSignal) { g_iSignal = iSignal; }

// Ends the process with status 1, so a failure stays distinct from the 2 and 15 of the signals.
// Callers rely on it not returning and do no cleanup of their own.
[[noreturn]] void vFail(const std::string& strMessage) {
  std::fprintf(stderr, "quorvel-psp2: %s\n", strMessage.c_str());
  std::exit(1);
}

std::string strOf(const mpz_t mpz) {
  // The two extra bytes are for a minus sign and the terminating NUL. In base 10 mpz_sizeinbase
  // may be one too large, so the string is then cut at the NUL that mpz_get_str wrote.
  std::string str(mpz_sizeinbase(mpz, 10) + 2, '\0');
  mpz_get_str(&str[0], 10, mpz);
  str.resize(std::strlen(str.c_str()));
  return str;
}

// Tries GMP's own notation first, where base 0 takes the base from the prefix: 0x3e8 is 1000, and
// a leading 0 means octal, so 010 is 8. Only text GMP refuses, such as 10^12, goes to the
// expression evaluator.
void vReadBound(mpz_t mpz, const std::string& strText) {
  if (mpz_set_str(mpz, strText.c_str(), 0) == 0) return;
  std::string strMessage;
  if (quorvel::iEvalExprStrict(mpz, strText.c_str(), strMessage) != 0)
    vFail("the bound \"" + strText.substr(0, 80) + "\" is neither an integer nor an expression (" +
          strMessage + ")");
}

// The counts over [LB, x] for each power x (of ten, or of two) in (LB, UB].
struct Marks {
  int iBase;
  mpz_t mpzNext;  // the next power above everything counted
  Json rows = Json::array();
};

// Starts at the first power strictly above LB: with base 10, LB = 1000 gives 10000, and LB = 0
// gives 1. mpzNext is initialised here, so this must run once before vPassMarks, and main clears
// it at the end.
void vInitMarks(Marks* pM, int iBase, const mpz_t mpzLB) {
  pM->iBase = iBase;
  mpz_init_set_ui(pM->mpzNext, 1);
  while (mpz_cmp(pM->mpzNext, mpzLB) <= 0) mpz_mul_ui(pM->mpzNext, pM->mpzNext, iBase);
}

// Records every power of the base below mpzBelow
// (exclusive) and at most UB, with the count found below it.
void vPassMarks(Marks* pM, const mpz_t mpzBelow, const mpz_t mpzUB, uint64_t ullCount) {
  while (mpz_cmp(pM->mpzNext, mpzBelow) < 0 && mpz_cmp(pM->mpzNext, mpzUB) <= 0) {
    // The count is taken as it stands, so vPassMarks must be called before a number at or above
    // mpzBelow is counted.
    pM->rows.push_back({{"x", strOf(pM->mpzNext)}, {"count", ullCount}});
    mpz_mul_ui(pM->mpzNext, pM->mpzNext, pM->iBase);
  }
}

// The state shared by main and the callback, which receives it as pUser. The constructor does not
// initialise the GMP numbers: main does that for mpzUB, vInitMarks for the two marks.
struct Run {
  FILE* fpOut = stdout;
  bool bStrong = false;
  uint64_t ullCount = 0;
  uint64_t ullStrong = 0;
  Marks decades, binades;
  mpz_t mpzUB;
  bool bWriteFailed = false;
};

// Called for each pseudoprime, which must come in increasing order for the marks to be right. With
// LB = 1 and UB = 2000, 341 first records 10 and 100 with count 0; 561 and 645 add no decade; 1105
// then finds three counted and records 1000 with 3. The next decade, 10000, is above UB and gets
// no row.
int iOnPsp(const mpz_t mpzN, int iStrong, void* pUser) {
  Run* r = static_cast<Run*>(pUser);
  // N's own power marks come before it: the counts are over [LB, 10^k].
  vPassMarks(&r->decades, mpzN, r->mpzUB, r->ullCount);
  vPassMarks(&r->binades, mpzN, r->mpzUB, r->ullCount);
  ++r->ullCount;
  r->ullStrong += iStrong != 0;
  if (r->bStrong)
    gmp_fprintf(r->fpOut, "%Zd\t%d\n", mpzN, iStrong != 0);
  else
    gmp_fprintf(r->fpOut, "%Zd\n", mpzN);
  if (std::ferror(r->fpOut)) {
    // The flag tells main about the failure, since main does not look at the enumerator's return
    // value.
    r->bWriteFailed = true;
    return 1;
  }
  return 0;
}

// An empty file that opens counts as found, so as a checkpoint it is refused as damaged rather
// than taken for a fresh start.
std::string strReadFile(const std::string& strPath, bool* pbFound) {
  std::ifstream in(strPath, std::ios::binary);
  *pbFound = bool(in);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The text is written beside the target and synced before the rename, so the target's name goes
// from the old complete text to the new one and a failed write leaves the old file in place.
void vWriteAtomically(const std::string& strPath, const std::string& strText) {
  const std::string strTmp = strPath + ".tmp";
  FILE* fp = std::fopen(strTmp.c_str(), "w");
  if (!fp) vFail("cannot write " + strTmp + ": " + std::strerror(errno));
  std::fputs(strText.c_str(), fp);
  const bool bOk = std::fflush(fp) == 0 && fsync(fileno(fp)) == 0;
  // fclose comes first in the condition so that the file is closed even when the flush or sync
  // failed; the rename is reached only if all of them succeeded.
  if (std::fclose(fp) != 0 || !bOk || std::rename(strTmp.c_str(), strPath.c_str()) != 0)
    vFail("cannot write " + strPath + ": " + std::strerror(errno));
}

}  // namespace

int main(int argc, char** argv) {
  int iThreads = 1;
  std::string strJson, strOut, strCheckpoint;
  double lfCheckpointEvery = 60;
  std::vector<std::string> vecBounds;
  Run run;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    } else if (a.rfind("--threads=", 0) == 0) {
      const std::string v = a.substr(10);
      // Digits only and at most four of them, so atoi can neither overflow nor see a sign.
      if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos || v.size() > 4)
        vFail("--threads takes a count of threads, not \"" + v.substr(0, 80) + "\"");
      iThreads = std::atoi(v.c_str());
      if (iThreads == 0) iThreads = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
    } else if (a == "--strong") {
      run.bStrong = true;
    } else if (a.rfind("--json=", 0) == 0) {
      strJson = a.substr(7);
    } else if (a.rfind("--out=", 0) == 0) {
      strOut = a.substr(6);
    } else if (a.rfind("--checkpoint-every=", 0) == 0) {
      char* pchEnd = nullptr;
      lfCheckpointEvery = std::strtod(a.c_str() + 19, &pchEnd);
      // The negated comparison also refuses NaN, which a plain test for below 0 would let through.
      // A value of 0 writes a checkpoint after every block.
      if (a.size() == 19 || *pchEnd || !(lfCheckpointEvery >= 0))
        vFail("--checkpoint-every takes a number of seconds, not \"" + a.substr(19, 80) + "\"");
    } else if (a.rfind("--checkpoint=", 0) == 0) {
      strCheckpoint = a.substr(13);
    } else if (a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9')) {
      vFail("unknown option \"" + a.substr(0, 80) + "\" (see quorvel-psp2 --help)");
    } else {
      vecBounds.push_back(a);
    }
  }
  if (vecBounds.size() != 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // Resuming cuts the output back to a recorded length, which needs a named file.
  if (!strCheckpoint.empty() && strOut.empty()) vFail("--checkpoint needs --out=FILE");
  mpz_t mpzLB, mpzNext, mpzEnd;
  mpz_inits(mpzLB, run.mpzUB, mpzNext, mpzEnd, nullptr);
  vReadBound(mpzLB, vecBounds[0]);
  vReadBound(run.mpzUB, vecBounds[1]);
  if (mpz_cmp(mpzLB, run.mpzUB) > 0) vFail("LB is above UB");
  // mpz_sizeinbase ignores the sign, hence the second test. 2^68 has 69 bits and is refused; 2^68
  // - 1 has 68 and passes.
  if (mpz_sizeinbase(run.mpzUB, 2) > 68 && mpz_sgn(run.mpzUB) > 0)
    vFail("UB must be below 2^68 (the sieve's primes stay below 2^34)");
  // Must come before the checkpoint is read, because resuming multiplies on from these starting
  // powers.
  vInitMarks(&run.decades, 10, mpzLB);
  vInitMarks(&run.binades, 2, mpzLB);
  mpz_set(mpzNext, mpzLB);

  // The run's identity: what decides the output.
  const Json identity = {{"lb", strOf(mpzLB)}, {"ub", strOf(run.mpzUB)}, {"strong", run.bStrong}};
  double lfSecondsBefore = 0;
  bool bResumed = false;
  std::string strStarted = quorvel::strUtcNow();
  if (!strCheckpoint.empty()) {
    bool bFound = false;
    const std::string strText = strReadFile(strCheckpoint, &bFound);
    if (bFound) {
      Json j = Json::parse(strText, nullptr, false);
      if (j.is_discarded() || j.value("format", "") != "quorvel-psp2 checkpoint 1")
        vFail("the checkpoint " + strCheckpoint + " is damaged or not one of quorvel-psp2's");
      // Bounds are compared by their decimal value, so 10^12 matches 1000000000000. The thread
      // count is not part of the identity and may change between runs.
      if (j["identity"] != identity)
        vFail("the checkpoint " + strCheckpoint + " belongs to another run: " + j["identity"].dump());
      struct stat st;
      const uint64_t ullLength = j["out_bytes"].get<uint64_t>();
      // A shorter output has lost numbers the checkpoint already counts, and truncate would fill
      // the gap with zero bytes. A longer one holds numbers found after the checkpoint; they are
      // cut off here and found again.
      if (stat(strOut.c_str(), &st) != 0 || static_cast<uint64_t>(st.st_size) < ullLength)
        vFail("the output " + strOut + " is shorter than the checkpoint " + strCheckpoint +
              " records");
      if (truncate(strOut.c_str(), static_cast<off_t>(ullLength)) != 0)
        vFail("cannot cut " + strOut + " back: " + std::strerror(errno));
      mpz_set_str(mpzNext, j["next"].get<std::string>().c_str(), 10);
      run.ullCount = j["count"].get<uint64_t>();
      run.ullStrong = j["strong_count"].get<uint64_t>();
      run.decades.rows = j["decades"];
      run.binades.rows = j["binades"];
      // Each saved row stands for one power already passed, so the next power follows from the
      // number of rows: with LB = 1000 the start is 10000, and two rows bring it to 10^6.
      for (size_t k = 0; k < run.decades.rows.size(); ++k) mpz_mul_ui(run.decades.mpzNext, run.decades.mpzNext, 10);
      for (size_t k = 0; k < run.binades.rows.size(); ++k) mpz_mul_2exp(run.binades.mpzNext, run.binades.mpzNext, 1);
      lfSecondsBefore = j["seconds"].get<double>();
      strStarted = j.value("started", strStarted);
      bResumed = true;
    }
  }
  if (!strOut.empty()) {
    run.fpOut = std::fopen(strOut.c_str(), bResumed ? "a" : "w");
    if (!run.fpOut) vFail("cannot open " + strOut + ": " + std::strerror(errno));
  }
  // A resumed output already has the header among the bytes it kept.
  if (run.bStrong && !bResumed) std::fputs("n\tstrong\n", run.fpOut);

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = vOnSignal;
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);

  const double lfT0 = lfSeconds2();
  auto secondsNow = [&] { return lfSecondsBefore + lfSeconds2() - lfT0; };
  double lfLastCheckpoint = lfSeconds2();
  while (mpz_cmp(mpzNext, run.mpzUB) <= 0 && !g_iSignal) {
    // The next block, cut at UB.
    mpz_set_ui(mpzEnd, 1);
    // The width depends on UB, not on the position, so it is the same for the whole run. With LB =
    // 0 and UB = 10^12 the first block is 0 to 2^30 - 1 and the second starts at 2^30; the ends
    // are inclusive, hence the subtraction of 1.
    mpz_mul_2exp(mpzEnd, mpzEnd, ulBlockBits(run.mpzUB));
    mpz_add(mpzEnd, mpzEnd, mpzNext);
    mpz_sub_ui(mpzEnd, mpzEnd, 1);
    if (mpz_cmp(mpzEnd, run.mpzUB) > 0) mpz_set(mpzEnd, run.mpzUB);
    iEnumeratePsp2(mpzNext, mpzEnd, iThreads, iOnPsp, &run);
    // Leaves before the position moves on, so the checkpoint on disk still describes the last
    // state saved.
    if (run.bWriteFailed) break;
    mpz_add_ui(mpzNext, mpzEnd, 1);
    if (std::fflush(run.fpOut) != 0) {
      run.bWriteFailed = true;
      break;
    }
    // Forces a checkpoint whatever the clock says when the interval is finished or a signal has
    // been seen.
    const bool bLast = mpz_cmp(mpzNext, run.mpzUB) > 0 || g_iSignal;
    if (!strCheckpoint.empty() && (bLast || lfSeconds2() - lfLastCheckpoint >= lfCheckpointEvery)) {
      lfLastCheckpoint = lfSeconds2();
      // The output must be on disk before a checkpoint that counts its bytes; in the other order a
      // crash could leave a checkpoint longer than its output, which a resume refuses.
      if (fsync(fileno(run.fpOut)) != 0) {
        run.bWriteFailed = true;
        break;
      }
      Marks* aMarks[2] = {&run.decades, &run.binades};
      // Records the powers between the last pseudoprime and the end of the block, which the
      // callback has not passed. They are below mpzNext, so their counts are final.
      for (Marks* pM : aMarks) vPassMarks(pM, mpzNext, run.mpzUB, run.ullCount);
      const Json j = {{"format", "quorvel-psp2 checkpoint 1"},
                      {"identity", identity},
                      {"next", strOf(mpzNext)},
                      {"count", run.ullCount},
                      {"strong_count", run.ullStrong},
                      {"out_bytes", static_cast<uint64_t>(std::ftell(run.fpOut))},
                      {"seconds", secondsNow()},
                      {"started", strStarted},
                      {"decades", run.decades.rows},
                      {"binades", run.binades.rows}};
      vWriteAtomically(strCheckpoint, j.dump() + "\n");
    }
  }
  if (run.bWriteFailed || std::fflush(run.fpOut) != 0 || std::ferror(run.fpOut))
    vFail("cannot write " + (strOut.empty() ? std::string("standard output") : strOut) + ": " +
          std::strerror(errno));
  auto vClearAll = [&] {
    mpz_clears(mpzLB, run.mpzUB, mpzNext, mpzEnd, run.decades.mpzNext, run.binades.mpzNext, nullptr);
  };
  // The closing marks and the JSON summary are left to the run that finishes the interval.
  if (g_iSignal) {
    vClearAll();
    return g_iSignal;
  }
  // Closing can still report a write error, so its result decides the exit status too.
  if (run.fpOut != stdout && std::fclose(run.fpOut) != 0)
    vFail("cannot write " + strOut + ": " + std::strerror(errno));
  // vPassMarks takes an exclusive limit, so UB + 1 is needed for a power equal to UB: with UB =
  // 1000, the row for 1000 is recorded here.
  mpz_add_ui(mpzEnd, run.mpzUB, 1);
  vPassMarks(&run.decades, mpzEnd, run.mpzUB, run.ullCount);
  vPassMarks(&run.binades, mpzEnd, run.mpzUB, run.ullCount);
  if (!strJson.empty()) {
    Json j = {{"program", "quorvel-psp2"},
              {"version", QUORVEL_VERSION},
              {"gmp_version", gmp_version},
              {"lb", strOf(mpzLB)},
              {"ub", strOf(run.mpzUB)},
              {"count", run.ullCount}};
    if (run.bStrong) j["strong"] = run.ullStrong;
    // Includes the time of the earlier runs when this one was resumed.
    j["seconds"] = secondsNow();
    j["threads"] = iThreads;
    j["decades"] = run.decades.rows;
    j["binades"] = run.binades.rows;
    // Where and when it ran; none of it decides the output.
    const int iDirty = quorvel::iBuildDirty();
    // A negative iDirty is written as null, keeping an unknown state apart from false.
    j["provenance"] = {{"commit", quorvel::szBuildCommit()},
                       {"dirty", iDirty < 0 ? Json() : Json(iDirty == 1)},
                       {"compiler", quorvel::szCompiler()},
                       {"cpu", quorvel::strCpuModel()},
                       {"started", strStarted},
                       {"ended", quorvel::strUtcNow()}};
    vWriteAtomically(strJson, j.dump(2) + "\n");
  }
  vClearAll();
  return 0;
}
