// SIGINT and SIGTERM in the middle of a survey: between progress lines,
// while the progress line is redrawn without pause, and while the program
// is blocked inside a redraw because nobody reads its standard error; each
// in the single-threaded scan and with four worker threads.  In each case
// the run ends with the signal's number as exit status, prints no summary
// and no report, and standard output holds only the exit handler's
// newline.
//
// With UF = 1 and COLUMNS = 1024 every candidate redraws the line: over a
// thousand single-character writes to the unbuffered standard error, which
// take most of the run's time, so a signal sent then nearly always lands
// inside a redraw.  The blocked case makes it certain: the test stops
// reading until the program sits in a write of the redraw (seen in
// /proc/PID/syscall), sends the signal there, then reads on.
#include "driver_spawn.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

using qvtest::Child;

// The number of the system call the process is blocked in, or -1 when it
// is running (or the file cannot be read).
long lBlockedSyscall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  std::string sFirst;
  if (!(in >> sFirst) || sFirst == "running") return -1;
  return std::stol(sFirst);
}

void vExpectEndedBy(Child* pChild, int iSignal) {
  const qvtest::Result r = qvtest::finish(pChild);
  EXPECT_EQ(r.iSignal, 0) << "killed instead of exiting";
  EXPECT_EQ(r.iExit, iSignal);
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(r.err.find("Pseudoprimes"), std::string::npos);
  EXPECT_EQ(r.err.find("ERROR"), std::string::npos);
  EXPECT_NE(r.err.find("Pix="), std::string::npos);
}

const std::vector<std::string> kRedrawEveryCandidate = {"1e20", "1e9", "1"};

// The two ways the scan runs: in the main thread, and on worker threads
// whose chunks the main thread merges and draws.
const char* const kThreadings[] = {"QUORVEL_THREADS=1", "QUORVEL_THREADS=4"};

// Every threading with both signals.
struct SignalRun {
  const char* szThreads;
  int iSignal;
};
std::vector<SignalRun> vRuns() {
  std::vector<SignalRun> runs;
  for (const char* szThreads : kThreadings)
    for (int iSignal : {SIGINT, SIGTERM}) runs.push_back({szThreads, iSignal});
  return runs;
}

std::string sTrace(const SignalRun& run) {
  return std::string(run.szThreads) + ", signal " + std::to_string(run.iSignal);
}

}  // namespace

TEST(DriverSignals, MidRunBetweenProgressLines) {
  // Default UF 10000 at 10^20: a redraw every 5000 candidates, so after
  // the second line the scan is mostly between redraws.
  for (const SignalRun& run : vRuns()) {
    for (int iMillis : {1, 40, 150}) {
      SCOPED_TRACE(sTrace(run) + " after " + std::to_string(iMillis) + " ms");
      Child child = qvtest::spawnQuorvel({"100000000000000000000", "1000000000"},
                                         {run.szThreads});
      qvtest::pump(&child, 60000, "Pix=", 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(iMillis));
      kill(child.pid, run.iSignal);
      vExpectEndedBy(&child, run.iSignal);
    }
  }
}

TEST(DriverSignals, DuringConstantRedraws) {
  for (const SignalRun& run : vRuns()) {
    for (size_t nLines : {1, 20, 300}) {
      SCOPED_TRACE(sTrace(run) + " after " + std::to_string(nLines) + " lines");
      Child child = qvtest::spawnQuorvel(kRedrawEveryCandidate,
                                         {"COLUMNS=1024", run.szThreads});
      qvtest::pump(&child, 60000, "Pix=", nLines);
      kill(child.pid, run.iSignal);
      vExpectEndedBy(&child, run.iSignal);
    }
  }
}

TEST(DriverSignals, WhileBlockedInARedraw) {
  constexpr long kWrite = 1;  // x86-64 system call number of write
  for (const SignalRun& run : vRuns()) {
    SCOPED_TRACE(sTrace(run));
    Child child = qvtest::spawnQuorvel(kRedrawEveryCandidate, {"COLUMNS=1024", run.szThreads});
    qvtest::pump(&child, 60000, "Pix=", 2);
    // Stop reading: the pipe fills and the next write of a redraw blocks.
    // The main thread, the one that draws, has the process's id.
    long lSyscall = -1;
    for (int i = 0; i < 1000 && lSyscall != kWrite; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lSyscall = lBlockedSyscall(child.pid);
    }
    ASSERT_EQ(lSyscall, kWrite) << "the program never blocked in a write";
    kill(child.pid, run.iSignal);
    vExpectEndedBy(&child, run.iSignal);
  }
}
