// SIGINT and SIGTERM in the middle of a survey: between progress lines,
// while the progress line is redrawn without pause, and while the program
// is blocked inside a redraw because nobody reads its standard error.  In
// each case the run ends with the signal's number as exit status, prints
// no summary and no report, and standard output holds only the exit
// handler's newline.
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
const std::vector<std::string> kWideConsole = {"COLUMNS=1024"};

}  // namespace

TEST(DriverSignals, MidRunBetweenProgressLines) {
  // Default UF 10000 at 10^20: a redraw every 5000 candidates, so after
  // the second line the scan is mostly between redraws.
  for (int iSignal : {SIGINT, SIGTERM}) {
    for (int iMillis : {1, 40, 150}) {
      SCOPED_TRACE(std::to_string(iSignal) + " after " + std::to_string(iMillis) + " ms");
      Child child = qvtest::spawnQuorvel({"100000000000000000000", "1000000000"});
      qvtest::pump(&child, 60000, "Pix=", 2);
      std::this_thread::sleep_for(std::chrono::milliseconds(iMillis));
      kill(child.pid, iSignal);
      vExpectEndedBy(&child, iSignal);
    }
  }
}

TEST(DriverSignals, DuringConstantRedraws) {
  for (int iSignal : {SIGINT, SIGTERM}) {
    for (size_t nLines : {1, 20, 300}) {
      SCOPED_TRACE(std::to_string(iSignal) + " after " + std::to_string(nLines) + " lines");
      Child child = qvtest::spawnQuorvel(kRedrawEveryCandidate, kWideConsole);
      qvtest::pump(&child, 60000, "Pix=", nLines);
      kill(child.pid, iSignal);
      vExpectEndedBy(&child, iSignal);
    }
  }
}

TEST(DriverSignals, WhileBlockedInARedraw) {
  constexpr long kWrite = 1;  // x86-64 system call number of write
  for (int iSignal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(iSignal);
    Child child = qvtest::spawnQuorvel(kRedrawEveryCandidate, kWideConsole);
    qvtest::pump(&child, 60000, "Pix=", 2);
    // Stop reading: the pipe fills and the next write of a redraw blocks.
    long lSyscall = -1;
    for (int i = 0; i < 1000 && lSyscall != kWrite; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      lSyscall = lBlockedSyscall(child.pid);
    }
    ASSERT_EQ(lSyscall, kWrite) << "the program never blocked in a write";
    kill(child.pid, iSignal);
    vExpectEndedBy(&child, iSignal);
  }
}
