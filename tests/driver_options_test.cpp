// The command line as a user meets it, driven as a process: the options,
// the refused arguments, bounds given as expressions, output that cannot be
// written, a second signal and an ignored one, and the progress line on a
// terminal.
#include "driver_spawn.h"

#include <algorithm>
#include <regex>

#include <fcntl.h>
#include <gmp.h>
#include <termios.h>
#include <sys/ioctl.h>

#include <thread>

namespace {

using qvtest::maskTime;
using qvtest::runQuorvel;
using qvtest::summary;

TEST(DriverOptions, HelpAndVersionOnStandardOutput) {
  for (const char* szOption : {"--help", "-h"}) {
    auto r = runQuorvel({szOption});
    EXPECT_EQ(r.iExit, 0) << szOption;
    EXPECT_EQ(r.err, "") << szOption;
    EXPECT_EQ(r.out.rfind("Usage: quorvel [OPTION]... LB [UB|dN [UF]]\n", 0), 0u) << szOption;
    for (const char* szListed : {"--help", "--version", "--threads=N", "--quiet", "--  "})
      EXPECT_NE(r.out.find(szListed), std::string::npos) << szListed;
  }
  // Among other arguments, help wins and no survey runs, whatever the
  // arguments are.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"1000", "--help", "100"},
        std::vector<std::string>{"--help", "abc"}}) {
    auto r = runQuorvel(args);
    EXPECT_EQ(r.iExit, 0) << args[1];
    EXPECT_EQ(r.out.rfind("Usage: ", 0), 0u) << args[1];
    EXPECT_EQ(r.out.find("Pix="), std::string::npos);
  }

  for (const char* szOption : {"--version", "-v"}) {
    auto r = runQuorvel({szOption});
    EXPECT_EQ(r.iExit, 0);
    EXPECT_EQ(r.err, "");
    // The commit line: 40 hexadecimal digits (with changes, when the tree
    // had some), or "unknown" for a build without git; then the license.
    const std::string strHead = std::string("quorvel 2009.06.08\nGMP ") + gmp_version + "\ncommit ";
    EXPECT_EQ(r.out.substr(0, strHead.size()), strHead);
    EXPECT_TRUE(std::regex_match(r.out.substr(std::min(strHead.size(), r.out.size())),
                                 std::regex("([0-9a-f]{40}( \\(with changes\\))?|unknown)\n"
                                            "License: MIT \\(the file LICENSE\\)\n")))
        << r.out;
  }
}

TEST(DriverOptions, RefusedArgumentsEndWithStatus1AndNoSurvey) {
  struct {
    std::vector<std::string> args;
    std::string szErr;
  } const kCases[] = {
      {{"-x", "100"}, "\n ERROR: Unknown option \"-x\" (quorvel --help lists the options).\n"},
      {{"100", "--frobnicate"},
       "\n ERROR: Unknown option \"--frobnicate\" (quorvel --help lists the options).\n"},
      {{"-"}, "\n ERROR: Unknown option \"-\" (quorvel --help lists the options).\n"},
      {{"--threads"}, "\n ERROR: The option --threads needs a value.\n"},
      {{"--threads=four", "100"},
       "\n ERROR: The option --threads takes a number of threads (0: one per core), not "
       "\"four\".\n"},
      {{"abc", "100"},
       "\n ERROR: Argument 1 (\"abc\") is neither a number nor an integer expression: "
       "expected a function call, found `abc'.\n"},
      {{"1,000,000"},
       "\n ERROR: Argument 1 (\"1,000,000\") is neither a number nor an integer expression: "
       "unexpected `,000,000' after the expression.\n"},
      {{"100", "12abc"},
       "\n ERROR: Argument 2 (\"12abc\") is neither a number nor an integer expression: "
       "malformed number `12abc'.\n"},
      // A literal the strict mode refuses inside an expression.
      {{"1e20+1.5", "10"},
       "\n ERROR: Argument 1 (\"1e20+1.5\") is neither a number nor an integer expression: "
       "`1.5' is not an integer.\n"},
      // An evaluation error.
      {{"2^64", "1/0"},
       "\n ERROR: Argument 2 (\"1/0\") is neither a number nor an integer expression: "
       "division by zero.\n"},
      {{""}, ""},  // message checked below: the evaluator's word for empty text
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 1) << c.args[0];
    EXPECT_EQ(r.out, "\n") << c.args[0];  // the final newline, no summary
    if (c.szErr.empty()) {
      EXPECT_EQ(r.err.rfind("\n ERROR: Argument 1 (\"\") is neither a number nor", 0), 0u);
    } else {
      EXPECT_EQ(r.err, c.szErr) << c.args[0];
    }
  }
}

TEST(DriverOptions, ExpressionBoundsSurveyTheirValue) {
  // Each pair surveys the same interval; only the report's first-argument
  // text could differ, and no report comes.
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> kPairs = {
      {{"2^64", "1000"}, {"18446744073709551616", "1000"}},
      {{"10^12+1000", "10^3"}, {"1000000001000", "1000"}},
      {{"30#", "100"}, {"6469693230", "100"}},
      {{"nextprime(2^89)", "100"}, {"618970019642690137449562141", "100"}},
      {{"10^4"}, {"10000"}},  // one argument: the upper bound
      // Floating literals of integer value (before, refused as malformed).
      {{"1e3+1", "2*1e3"}, {"1001", "2000"}},
  };
  for (const auto& p : kPairs) {
    auto rExpr = runQuorvel(p.first, {"QUORVEL_THREADS=1"});
    auto rNumber = runQuorvel(p.second);
    ASSERT_EQ(rExpr.iExit, 0) << p.first[0];
    EXPECT_NE(rExpr.out.find("Pseudoprimes detected"), std::string::npos) << p.first[0];
    EXPECT_EQ(maskTime(rExpr.out), maskTime(rNumber.out)) << p.first[0];
    EXPECT_EQ(maskTime(rExpr.err), maskTime(rNumber.err)) << p.first[0];
  }
}

TEST(DriverOptions, NumbersThatLookLikeOptions) {
  // -<digit> and -.<digit> stay numbers; after "--" anything is an argument.
  struct {
    std::vector<std::string> args;
    std::string strHead;
    unsigned ulPix;
  } const kCases[] = {
      {{"100", "-50"}, "\r LB=50   UB=100", 10},
      {{"100", "-.5e2"}, "\r LB=50   UB=100", 10},
      {{"--", "100", "-50"}, "\r LB=50   UB=100", 10},
      {{"--", "-5"}, "\r LB=0   UB=-5", 0},
      {{"--quiet", "--", "--quiet"}, "", 0},  // "--quiet" as a bound: refused
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    if (c.strHead.empty()) {
      EXPECT_EQ(r.iExit, 1);
      EXPECT_NE(r.err.find("Argument 1 (\"--quiet\") is neither"), std::string::npos);
      continue;
    }
    EXPECT_EQ(r.iExit, 0) << c.args.back();
    EXPECT_EQ(maskTime(r.out), summary(c.strHead, c.ulPix)) << c.args.back();
  }
}

TEST(DriverOptions, OptionsAmongArgumentsNoArgumentsAtAll) {
  // Options alone leave no interval: the usage text, as without arguments.
  auto rNone = runQuorvel({});
  auto r = runQuorvel({"--quiet"});
  EXPECT_EQ(r.iExit, 1);
  EXPECT_EQ(r.out, rNone.out);
  EXPECT_EQ(r.err, rNone.err);
}

TEST(DriverOptions, QuietWritesNothingToStandardError) {
  auto rLoud = runQuorvel({"1000", "100", "2"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--quiet", "1000", "100", "2"},
        std::vector<std::string>{"1000", "--quiet", "100", "2"},
        std::vector<std::string>{"1000", "100", "2", "--quiet"}}) {
    auto r = runQuorvel(args);
    EXPECT_EQ(r.iExit, 0);
    EXPECT_EQ(maskTime(r.out), maskTime(rLoud.out));
    EXPECT_EQ(r.err, "");  // not even the line clears of a line never drawn
  }
}

TEST(DriverOptions, ThreadsOptionGivesTheSingleThreadedBytesAndWins) {
  const std::vector<std::string> kArgs = {"0", "20000", "7"};
  auto rOne = runQuorvel(kArgs);
  ASSERT_EQ(rOne.iExit, 0);
  for (const char* szThreads : {"--threads=1", "--threads=4", "--threads=0"}) {
    std::vector<std::string> args = kArgs;
    args.insert(args.begin() + 1, szThreads);
    // The option overrides a QUORVEL_THREADS that is no count at all.
    auto r = runQuorvel(args, {"QUORVEL_THREADS=banana"});
    EXPECT_EQ(r.iExit, 0) << szThreads;
    EXPECT_EQ(maskTime(r.out), maskTime(rOne.out)) << szThreads;
    EXPECT_EQ(maskTime(r.err), maskTime(rOne.err)) << szThreads;
  }
  // "--threads N" as two arguments.
  auto r = runQuorvel({"--threads", "3", "0", "20000", "7"});
  EXPECT_EQ(maskTime(r.out), maskTime(rOne.out));
}

// ------------------------------------------------ output that fails --

// Runs the program with standard output on /dev/full (szTarget) or closed
// (null); standard error is read.
qvtest::Result runWithStdout(const std::vector<std::string>& args, const char* szTarget) {
  std::vector<std::string> argStore{QUORVEL_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStore) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  int pErr[2];
  EXPECT_EQ(pipe(pErr), 0);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (szTarget)
    posix_spawn_file_actions_addopen(&fa, 1, szTarget, O_WRONLY, 0);
  else
    posix_spawn_file_actions_addclose(&fa, 1);
  posix_spawn_file_actions_adddup2(&fa, pErr[1], 2);
  posix_spawn_file_actions_addclose(&fa, pErr[0]);
  posix_spawn_file_actions_addclose(&fa, pErr[1]);
  qvtest::Child c;
  EXPECT_EQ(posix_spawn(&c.pid, QUORVEL_BIN, &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(pErr[1]);
  c.fdErr = pErr[0];
  return qvtest::finish(&c);
}

TEST(DriverOptions, SummaryThatCannotBeWrittenIsStatus1WithAMessage) {
  struct {
    const char* szTarget;
    const char* szError;
  } const kCases[] = {{"/dev/full", "No space left on device"},
                      {nullptr, "Bad file descriptor"}};
  for (const auto& c : kCases) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"1000"}, std::vector<std::string>{"--threads=3", "1000"}}) {
      auto r = runWithStdout(args, c.szTarget);
      EXPECT_EQ(r.iSignal, 0) << c.szError;
      EXPECT_EQ(r.iExit, 1) << c.szError;
      // One message, after the summary's line clear.
      EXPECT_EQ(r.err, "\n" + qvtest::clearLine() + "\n ERROR: Cannot write to standard output: " +
                           c.szError + ".\n")
          << c.szError;
    }
    // Help, and the final newline of a run that wrote nothing else there.
    auto r = runWithStdout({"--help"}, c.szTarget);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_EQ(r.err, std::string("\n ERROR: Cannot write to standard output: ") + c.szError + ".\n");
    r = runWithStdout({"inf"}, c.szTarget);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_NE(r.err.find(std::string("Cannot write to standard output: ") + c.szError),
              std::string::npos);
  }
}

// -------------------------------------------------------------- signals --

// Above 10^5000 each candidate takes seconds (scripts/candidate-cost.sh):
// long enough to land a signal inside one.
const std::vector<std::string> kSlowCandidates = {"10^5000", "1000"};

TEST(DriverOptions, SecondSignalEndsARunInsideASlowCandidate) {
  for (int iSignal : {SIGINT, SIGTERM}) {
    qvtest::Child child = qvtest::spawnQuorvel(kSlowCandidates);
    qvtest::pump(&child, 30000, "\n");
    // Inside the first candidate now; the first signal waits for its tests.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(child.pid, iSignal);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    int iStatus = 0;
    ASSERT_EQ(waitpid(child.pid, &iStatus, WNOHANG), 0) << "ended before the second signal";
    auto tSecond = std::chrono::steady_clock::now();
    kill(child.pid, iSignal == SIGINT ? SIGTERM : SIGINT);
    auto r = qvtest::finish(&child);
    EXPECT_LT(std::chrono::steady_clock::now() - tSecond, std::chrono::milliseconds(300));
    EXPECT_EQ(r.iSignal, 0) << iSignal;
    EXPECT_EQ(r.iExit, iSignal);  // the first signal's status
    EXPECT_EQ(r.out, "\n");
  }
}

TEST(DriverOptions, IgnoredSignalStaysIgnored) {
  // A run started with SIGINT ignored (a background job of a script) goes
  // on through SIGINT; SIGTERM still ends it.
  struct sigaction saIgnore = {}, saOld;
  saIgnore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &saIgnore, &saOld);
  qvtest::Child child = qvtest::spawnQuorvel({"1e300", "1e9"});
  sigaction(SIGINT, &saOld, nullptr);
  qvtest::pump(&child, 60000, "Pix=", 2);
  kill(child.pid, SIGINT);
  qvtest::pump(&child, 300);
  size_t nLines = 0;
  for (size_t at = child.err.find("Pix="); at != std::string::npos;
       at = child.err.find("Pix=", at + 1))
    ++nLines;
  qvtest::pump(&child, 60000, "Pix=", nLines + 3);  // still drawing progress lines
  int iStatus = 0;
  EXPECT_EQ(waitpid(child.pid, &iStatus, WNOHANG), 0);
  kill(child.pid, SIGTERM);
  auto r = qvtest::finish(&child);
  EXPECT_EQ(r.iSignal, 0);
  EXPECT_EQ(r.iExit, SIGTERM);
}

// -------------------------------------------------------------- terminal --

// Runs the program with standard error on a pseudo-terminal of iColumns
// columns in raw mode (no newline translation), COLUMNS unset.
std::string runOnTerminal(const std::vector<std::string>& args, int iColumns) {
  int fdMaster = posix_openpt(O_RDWR | O_NOCTTY);
  if (fdMaster < 0) return "";
  grantpt(fdMaster);
  unlockpt(fdMaster);
  const std::string strSlave = ptsname(fdMaster);
  int fdSlave = open(strSlave.c_str(), O_RDWR | O_NOCTTY);
  struct termios tio;
  tcgetattr(fdSlave, &tio);
  cfmakeraw(&tio);
  tcsetattr(fdSlave, TCSANOW, &tio);
  struct winsize ws = {};
  ws.ws_col = static_cast<unsigned short>(iColumns);
  ws.ws_row = 24;
  ioctl(fdMaster, TIOCSWINSZ, &ws);

  std::vector<std::string> argStore{QUORVEL_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStore) argv.push_back(&s[0]);
  argv.push_back(nullptr);
  std::vector<std::string> env;
  for (char** pp = environ; *pp; ++pp)
    if (std::strncmp(*pp, "COLUMNS=", 8) != 0) env.push_back(*pp);
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&fa, fdSlave, 2);
  posix_spawn_file_actions_addclose(&fa, fdMaster);
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, QUORVEL_BIN, &fa, nullptr, argv.data(), envp.data()), 0);
  posix_spawn_file_actions_destroy(&fa);
  close(fdSlave);
  std::string strErr;
  char buf[65536];
  for (;;) {
    pollfd pfd = {fdMaster, POLLIN, 0};
    if (poll(&pfd, 1, 30000) <= 0) break;
    ssize_t n = read(fdMaster, buf, sizeof buf);
    if (n <= 0) break;  // EIO once the child has closed the slave
    strErr.append(buf, static_cast<size_t>(n));
  }
  int iStatus = 0;
  waitpid(pid, &iStatus, 0);
  close(fdMaster);
  return strErr;
}

TEST(DriverOptions, ProgressLineOnATerminal) {
  // 1000..1100 with UF 50: lines at offsets 0 and 50, then the summary's clear.
  const std::string strErr = runOnTerminal({"1000", "100", "50"}, 50);
  if (strErr.empty()) GTEST_SKIP() << "no pseudo-terminal here";
  const std::string strClear = qvtest::clearLine(50);
  // The terminal's 50 columns and the share done (the offset + 1 integers
  // of 101) after the usual fields; no time left in a run this short.
  EXPECT_EQ(maskTime(strErr), "\n" + strClear + "\r LB=1000   UB=1000   Pix=0   T=# sec   1.0%" +
                                  strClear + "\r LB=1000   UB=1050   Pix=8   T=# sec   50.5%" +
                                  strClear);
}

}  // namespace
