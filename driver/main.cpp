// driver/main.cpp - the survey program: start-up, signals, options, usage.
//
//   quorvel [OPTION]... LB [UB|dN [UF]]
//
// walks every odd integer of [LB, UB], counts the primes by GMP's
// probable-prime test with 13 rounds, and runs the battery of this library's
// tests on each, until the interval is done (summary on standard output), a
// significant disagreement is found (report on standard error), or SIGINT or
// SIGTERM arrives.  Every end of a survey writes one newline on standard
// output last.
#include "driver/driver.h"
#include "driver/fast.h"

#include "driver/candidates.h"
#include "driver/provenance.h"

#include "util.h"
#include "util/fatal_api.h"

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <new>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char signature[] =
    "\n __quorvel__Version 2009.06.08.0500__ A survey of the Baillie-PSW test and"
    "\n the Lucas probable-prime tests it rests on, against GMP's probable-prime"
    "\n test with 13 rounds.  Free software, without any warranty; built on GMP,"
    "\n the GNU Multiple Precision Arithmetic Library.\n";

// The number of the signal that asked the run to end, 0 while none has.  The
// handler only records it: exiting from inside a handler could cut a GMP
// call or a half-written line short.  A second signal is the user insisting
// (a candidate of 10^5 digits takes minutes): that one ends the process at
// once, with the first one's status and the final newline.  Before the scan
// starts (reading the bounds, an expression's evaluation, opening the
// outputs) nothing is lost by ending at once, so the first signal does.
volatile std::sig_atomic_t g_iSignal = 0;
volatile std::sig_atomic_t g_bScanning = 0;

extern "C" void vOnSignal(int iSignal) {
  if (g_iSignal || !g_bScanning) {
    if (!g_iSignal) g_iSignal = iSignal;
    if (write(STDOUT_FILENO, "\n", 1) < 0) {
      // Nothing is left to tell: the status says it.
    }
    _exit(g_iSignal == SIGPIPE ? 1 : g_iSignal);
  }
  g_iSignal = iSignal;
}

// A write to a pipe whose reader has gone (`quorvel ... | head`, a closed
// terminal window) ends the run as a failed write does, after the list,
// the JSON and the checkpoint are written as for SIGINT: the write itself
// fails with EPIPE, and the run ends at the flag with status 1.  Installed
// whether SIGPIPE was ignored at start or not: in both cases the write
// fails instead of killing the process.
extern "C" void vOnPipe(int) {
  if (!g_iSignal) g_iSignal = SIGPIPE;
}

// Installs fnHandler for the signal.  The handlers never interrupt each
// other (SIGINT and SIGTERM are blocked while one runs), so the second
// signal finds the first recorded; a write blocked on a full pipe goes on
// after the handler, as before.
void vInstall(int iSignal, void (*fnHandler)(int)) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = fnHandler;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  sa.sa_flags = SA_RESTART;
  sigaction(iSignal, &sa, nullptr);
}

void vCatchPipe() { vInstall(SIGPIPE, vOnPipe); }

// The standard stream whose pipe has no reader any more, for the message of
// a run ended by SIGPIPE (null when neither is: the pipe was a list file,
// whose failure was reported).
const char* szBrokenStream() {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    pollfd pfd = {fd, POLLOUT, 0};
    if (poll(&pfd, 1, 0) == 1 && (pfd.revents & POLLERR))
      return fd == STDOUT_FILENO ? "standard output" : "standard error";
  }
  return nullptr;
}

// Installs the handler, unless the signal was ignored when the program
// started: a run started in the background of a script (nohup, `&` in a
// non-interactive shell) is meant to outlive the terminal's Ctrl-C.
void vCatch(int iSignal) {
  struct sigaction saOld;
  if (sigaction(iSignal, nullptr, &saOld) == 0 && saOld.sa_handler == SIG_IGN) return;
  vInstall(iSignal, vOnSignal);
}

// Whether the final newline belongs to this end (not after --help or
// --version, whose text is complete).
bool g_bFinalNewline = true;

void vAtExit() {
  if (!g_bFinalNewline) return;
  // A failure of the summary was reported already, and the status says it.
  if (std::ferror(stdout)) return;
  std::fputc('\n', stdout);
  if (quorvel::iCheckWritten(stdout, "standard output") != 0) _exit(1);
}

// A standard stream whose descriptor is closed gets one that refuses every
// write (/dev/null opened for reading), so that a write to it fails, as the
// user must learn, instead of landing in the next file the run opens.
void vHoldClosedStreams() {
  for (int fd = 0; fd <= 2; ++fd)
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (open("/dev/null", O_RDONLY) < 0) {
        // Without /dev/null the descriptor stays closed; writes still fail.
      }
    }
}

// Memory that runs out in C++ (a string, a vector, a thread's state) ends
// the run as it does in GMP: the fatal message and status 1, not an
// uncaught std::bad_alloc and SIGABRT.  The handler runs in place of the
// throw, on whichever thread asked.
void vOutOfMemory() { quorvel::vFatal("\n ERROR: Cannot allocate memory (out of memory).\n"); }

// An exception that nothing catches (none is thrown on purpose) ends the
// run with a message and status 1 too.
[[noreturn]] void vUncaught() {
  const char* szWhat = "an unknown exception";
  try {
    if (std::exception_ptr p = std::current_exception()) std::rethrow_exception(p);
  } catch (const std::bad_alloc&) {
    vOutOfMemory();
  } catch (const std::exception& e) {
    szWhat = e.what();
  } catch (...) {
  }
  quorvel::vFatal("\n ERROR: %s.\n", szWhat);
}

[[noreturn]] void vRefuse(const std::string& strMessage) {
  std::fprintf(stderr, "\n ERROR: %s\n", strMessage.c_str());
  std::exit(1);
}

// Resumes from the checkpoint when there is one (the interval then starts
// at its next candidate, with its counts and time), and opens the list:
// anew, or cut back to the length the checkpoint recorded.  A checkpoint
// that cannot be used, or a list shorter than it says, ends the run.
void vOpenOutputs(quorvel::Outputs* pOutputs, const quorvel::Options& options,
                  quorvel::Interval* pInterval, quorvel::Scan* pScan) {
  quorvel::Resume resume;
  int iResumed = 0;
  std::string strMessage;
  // Before anything is read or cut: two outputs on one file, or a second run
  // on this checkpoint, would corrupt the outputs.
  if (quorvel::iCheckOutputPaths(options, strMessage) != 0) vRefuse(strMessage);
  if (!options.strCheckpoint.empty() &&
      quorvel::iLockCheckpoint(options.strCheckpoint, strMessage) != 0)
    vRefuse(strMessage);
  if (!options.strCheckpoint.empty()) {
    iResumed = quorvel::iReadCheckpoint(options.strCheckpoint.c_str(), options.vecStrIdentity,
                                        &resume, strMessage, pInterval, pScan->pBattery);
    if (iResumed < 0) vRefuse(strMessage);
  }
  if (iResumed && pScan->pList) {
    // Counts no run of a list reaches are a damaged or edited checkpoint.
    const quorvel::Counts& c = resume.counts;
    bool bGood = c.ullCandidates <= resume.ullLine && c.ullPix <= c.ullCandidates &&
                 c.strLast.find_first_not_of("0123456789") == std::string::npos &&
                 c.strLast.empty() == (c.ullCandidates == 0) && std::isfinite(resume.lfSeconds);
    for (uint64_t ull : c.tallies.aullCount) bGood = bGood && ull <= c.ullCandidates;
    if (!bGood)
      vRefuse("The checkpoint file " + options.strCheckpoint +
              " holds a state that no run of this list reaches; it is left as it is.");
    if (!resume.bList ||
        quorvel::iSeekList(pScan->pList, resume.ullLine, resume.ullByte, resume.ullSize,
                           resume.strSha256, strMessage) != 0)
      vRefuse("The checkpoint file " + options.strCheckpoint + " " +
              (resume.bList ? strMessage : std::string("is not one of a list survey")) +
              "; it is left as it is.");
    pScan->start = resume.counts;
    pScan->lfT0 -= resume.lfSeconds;
  } else if (iResumed) {
    mpz_t mpzNext;
    mpz_init(mpzNext);
    if (quorvel::iCheckResume(resume, pInterval, strMessage, pScan->pBattery) != 0)
      vRefuse("The checkpoint file " + options.strCheckpoint + " " + strMessage +
              "; it is left as it is.");
    mpz_set_str(mpzNext, resume.strNext.c_str(), 10);
    mpz_set(pInterval->mpzFirst, mpzNext);
    mpz_sub(pInterval->mpzOffset, mpzNext, pInterval->mpzLB);
    mpz_sub_ui(pInterval->mpzOffset, pInterval->mpzOffset, 1);
    mpz_clear(mpzNext);
    pScan->start = resume.counts;
    pScan->lfT0 -= resume.lfSeconds;
  }
  if (iResumed && !resume.strStarted.empty()) pOutputs->strStarted = resume.strStarted;
  // Found now, not after a survey of days.
  if (quorvel::iProbeJsonFile(options.strJson, strMessage) != 0) vRefuse(strMessage);
  if (options.strList.empty()) return;
  const char* szList = options.strList.c_str();
  if (iResumed) {
    struct stat st;
    if (stat(szList, &st) != 0 || static_cast<uint64_t>(st.st_size) < resume.ullListLength)
      vRefuse("The list file " + options.strList + " is shorter than the checkpoint " +
              options.strCheckpoint + " records; both are left as they are.");
    if (!quorvel::bEndsARow(szList, resume.ullListLength))
      vRefuse("The checkpoint file " + options.strCheckpoint + " records a list length (" +
              std::to_string(resume.ullListLength) + " bytes) that does not end a row of " +
              options.strList + "; both are left as they are.");
    if (truncate(szList, static_cast<off_t>(resume.ullListLength)) != 0)
      vRefuse("Cannot cut the list file " + options.strList + " back: " + std::strerror(errno) + ".");
    pOutputs->fpList = std::fopen(szList, "a");
  } else {
    pOutputs->fpList = std::fopen(szList, "w");
  }
  if (!pOutputs->fpList)
    vRefuse("Cannot open the list file " + options.strList + ": " + std::strerror(errno) + ".");
  if (!iResumed)
    quorvel::vWriteListHead(pOutputs->fpList, pInterval, options.vecStrIdentity, pScan->pBattery,
                            pScan->pList);
}

}  // namespace

int main(int argc, char** argv) {
  vSetGmpAllocators();  // out of memory: the fatal message and status 1, not SIGABRT
  std::set_new_handler(vOutOfMemory);
  std::set_terminate(vUncaught);
  // Every time shown includes these 0.5 ms, so even a run too short to
  // measure shows T=0.001.
  double lfT0 = lfSeconds2() - 0.00050001;
  vHoldClosedStreams();
  std::atexit(vAtExit);
  vCatch(SIGINT);
#ifdef SIGBREAK
  vCatch(SIGBREAK);
#endif
  vCatch(SIGTERM);
  vCatchPipe();

  // The options live as long as the interval: the report shows the first
  // argument's text from them.
  static quorvel::Options options;
  std::string strMessage;
  if (argc > 1 &&
      quorvel::iParseCommandLine(argc - 1, argv + 1, &options, strMessage) != 0)
    vRefuse(strMessage);
  if (options.bHelp || options.bVersion || options.bCatalogue) {
    g_bFinalNewline = false;
    if (options.bHelp)
      std::fputs(quorvel::kHelpText, stdout);
    else if (options.bCatalogue)
      std::fputs(quorvel::strCatalogueJson().c_str(), stdout);
    else
      std::printf("quorvel %s\nGMP %s\ncommit %s%s\nLicense: MIT (the file LICENSE)\n",
                  QUORVEL_VERSION, gmp_version, quorvel::szBuildCommit(),
                  quorvel::iBuildDirty() == 1 ? " (with changes)" : "");
    return quorvel::iCheckWritten(stdout, "standard output");
  }

  if (options.vecStrTyped.empty() && options.strCandidates.empty()) {
    std::fprintf(stderr, "%s\n SYNTAX: %s LB UB|dN [UF]\n", signature,
                 argc > 0 && argv[0] ? argv[0] : "quorvel");
    std::fputs("\n ...Illustrates the Baillie-PSW and Lucas primality tests.", stderr);
    std::exit(1);
  }

  // The interval's integers live until the process ends and are never
  // cleared; being static they stay reachable after main returns, while the
  // exit handlers run.
  static quorvel::Interval interval;
  std::vector<const char*> vecSzRead;
  for (const std::string& str : options.vecStrRead) vecSzRead.push_back(str.c_str());
  // A list survey's interval only sizes the integers: [0, 0].
  if (!options.strCandidates.empty()) vecSzRead.assign(1, "0");
  quorvel::vReadInterval(&interval, static_cast<int>(vecSzRead.size()), vecSzRead.data());
  static quorvel::CandidateList list;
  if (!options.strCandidates.empty()) {
    quorvel::vOpenList(&list, options.strCandidates);
    list.bLinesGiven = options.bLines;
    list.ullFirstLine = options.ullFirstLine;
    list.ullLastLine = options.ullLastLine;
    interval.ulUF = quorvel::kListUpdateFrequency;
  }

  // --threads, else QUORVEL_THREADS, asks for worker threads; without, the
  // main thread tests the candidates itself.
  int iWorkers = options.iThreads >= 0 ? options.iThreads
                                        : quorvel::iWorkerCount(std::getenv("QUORVEL_THREADS"));
  // More threads than cores only share the cores, at the cost of their
  // switching; the results are the same for every count.
  const int iCores = quorvel::iAvailableCores();
  if (iWorkers > iCores) {
    if (!options.bQuiet)
      std::fprintf(stderr, "\n NOTE: %d threads asked for (%s), %d cores available: running %d.\n",
                   iWorkers, options.iThreads >= 0 ? "--threads" : "QUORVEL_THREADS", iCores,
                   iCores);
    iWorkers = iCores;
  }
  quorvel::Scan scan = quorvel::scanFresh(
      &interval, options.vecStrTyped.empty() ? "" : options.vecStrTyped[0].c_str(), iWorkers,
      stdout, stderr, lfT0);
  if (!options.strCandidates.empty()) scan.pList = &list;
  scan.piSignal = &g_iSignal;
  // The fused battery forms the seven verdicts of the default battery over
  // a window of consecutive candidates; a chosen battery or a list runs the
  // tests' own calls, with the same results.
  if (options.bFast && !options.battery.nTests && options.strCandidates.empty())
    quorvel::vUseFastBattery();
  if (options.bIndependentReference) quorvel::eReference = quorvel::kReferenceIndependent;
  scan.bQuiet = options.bQuiet;
  if (options.battery.nTests) scan.pBattery = &options.battery;

  static quorvel::Outputs outputs;
  if (!options.strList.empty() || !options.strJson.empty() || !options.strCheckpoint.empty()) {
    outputs.strList = options.strList;
    outputs.strJson = options.strJson;
    outputs.strCheckpoint = options.strCheckpoint;
    outputs.lfCheckpointEvery = options.lfCheckpointEvery;
    outputs.vecStrIdentity = options.vecStrIdentity;
    outputs.strStarted = quorvel::strUtcNow();
    vOpenOutputs(&outputs, options, &interval, &scan);
    scan.pOutputs = &outputs;
  }

  if (!options.bQuiet) std::fputc('\n', stderr);
  g_bScanning = 1;
  int iStatus = quorvel::iRunScan(&scan);
  if (scan.pOutputs && quorvel::iCloseList(&outputs) != 0 && iStatus == 0) iStatus = 1;
  if (iStatus == SIGPIPE) {
    // Not a signal of the user's: a write failed.
    if (const char* szStream = szBrokenStream())
      std::fprintf(stderr, "\n ERROR: Cannot write to %s: %s.\n", szStream, std::strerror(EPIPE));
    iStatus = 1;
  }
  return iStatus;
}
