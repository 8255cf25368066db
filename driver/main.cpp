// driver/main.cpp - the survey program: start-up, signals, options, usage.
//
//   quorvel [OPTION]... LB UB|dN [UF]
//
// walks every odd integer of [LB, UB], counts the primes by GMP's
// probable-prime test with 13 rounds, and runs the battery of this library's
// tests on each, until the interval is done (summary on standard output), a
// significant disagreement is found (report on standard error), or SIGINT or
// SIGTERM arrives.  Every end of a survey writes one newline on standard
// output last.
#include "driver/driver.h"

#include "util.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
// once, with the first one's status and the final newline.
volatile std::sig_atomic_t g_iSignal = 0;

extern "C" void vOnSignal(int iSignal) {
  if (g_iSignal) {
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

void vCatchPipe() {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = vOnPipe;
  sigemptyset(&sa.sa_mask);
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGPIPE, &sa, nullptr);
}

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
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = vOnSignal;
  sigemptyset(&sa.sa_mask);
  // The two handlers never interrupt each other, so the second signal finds
  // the first recorded.
  sigaddset(&sa.sa_mask, SIGINT);
  sigaddset(&sa.sa_mask, SIGTERM);
  // A write blocked on a full pipe goes on after the handler, as before.
  sa.sa_flags = SA_RESTART;
  sigaction(iSignal, &sa, nullptr);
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
                                        &resume, strMessage);
    if (iResumed < 0) vRefuse(strMessage);
  }
  if (iResumed) {
    mpz_t mpzNext;
    mpz_init(mpzNext);
    if (quorvel::iCheckResume(resume, pInterval, strMessage) != 0)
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
  if (!iResumed) quorvel::vWriteListHead(pOutputs->fpList, pInterval, options.vecStrIdentity);
}

}  // namespace

int main(int argc, char** argv) {
  vSetGmpAllocators();  // out of memory: the fatal message and status 1, not SIGABRT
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
  if (options.bHelp || options.bVersion) {
    g_bFinalNewline = false;
    if (options.bHelp)
      std::fputs(quorvel::kHelpText, stdout);
    else
      std::printf("quorvel %s\nGMP %s\n", QUORVEL_VERSION, gmp_version);
    return quorvel::iCheckWritten(stdout, "standard output");
  }

  if (options.vecStrTyped.empty()) {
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
  quorvel::vReadInterval(&interval, static_cast<int>(vecSzRead.size()), vecSzRead.data());

  // --threads, else QUORVEL_THREADS, asks for worker threads; without, the
  // main thread tests the candidates itself.
  const int iWorkers = options.iThreads >= 0
                           ? options.iThreads
                           : quorvel::iWorkerCount(std::getenv("QUORVEL_THREADS"));
  quorvel::Scan scan = quorvel::scanFresh(&interval, options.vecStrTyped[0].c_str(), iWorkers,
                                          stdout, stderr, lfT0);
  scan.piSignal = &g_iSignal;
  scan.bQuiet = options.bQuiet;

  static quorvel::Outputs outputs;
  if (!options.strList.empty() || !options.strJson.empty() || !options.strCheckpoint.empty()) {
    outputs.strList = options.strList;
    outputs.strJson = options.strJson;
    outputs.strCheckpoint = options.strCheckpoint;
    outputs.lfCheckpointEvery = options.lfCheckpointEvery;
    outputs.vecStrIdentity = options.vecStrIdentity;
    vOpenOutputs(&outputs, options, &interval, &scan);
    scan.pOutputs = &outputs;
  }

  std::fputc('\n', stderr);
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
