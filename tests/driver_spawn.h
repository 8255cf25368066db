// tests/driver_spawn.h - runs the quorvel program for the driver's tests and
// collects its two output streams and its exit status.
//
// The child gets the test's own environment without COLUMNS, plus whatever
// a test adds, so a terminal's width never leaks into a golden comparison.
#ifndef QUORVEL_TESTS_DRIVER_SPAWN_H
#define QUORVEL_TESTS_DRIVER_SPAWN_H

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qvtest {

struct Child {
  pid_t pid = -1;
  int fdOut = -1;
  int fdErr = -1;
  std::string out;
  std::string err;
};

struct Result {
  int iExit = -1;    // exit status, or -1 when the child did not exit
  int iSignal = 0;   // the signal that killed it, 0 when it exited
  std::string out;
  std::string err;
};

// Starts QUORVEL_BIN with the arguments (after the program name) and the
// extra environment entries ("COLUMNS=40").
inline Child spawnQuorvel(const std::vector<std::string>& args,
                          const std::vector<std::string>& extraEnv = {}) {
  std::vector<std::string> env;
  for (char** pp = environ; *pp; ++pp)
    if (std::strncmp(*pp, "COLUMNS=", 8) != 0) env.push_back(*pp);
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  std::vector<char*> envp;
  for (auto& s : env) envp.push_back(&s[0]);
  envp.push_back(nullptr);

  std::vector<std::string> argStore{QUORVEL_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& s : argStore) argv.push_back(&s[0]);
  argv.push_back(nullptr);

  int pOut[2], pErr[2];
  Child c;
  if (pipe(pOut) != 0 || pipe(pErr) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return c;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, pOut[1], 1);
  posix_spawn_file_actions_adddup2(&fa, pErr[1], 2);
  posix_spawn_file_actions_addclose(&fa, pOut[0]);
  posix_spawn_file_actions_addclose(&fa, pErr[0]);
  posix_spawn_file_actions_addclose(&fa, pOut[1]);
  posix_spawn_file_actions_addclose(&fa, pErr[1]);
  int rc = posix_spawn(&c.pid, QUORVEL_BIN, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  close(pOut[1]);
  close(pErr[1]);
  c.fdOut = pOut[0];
  c.fdErr = pErr[0];
  if (rc != 0) {
    ADD_FAILURE() << "posix_spawn " << QUORVEL_BIN << ": " << std::strerror(rc);
    c.pid = -1;
  }
  return c;
}

// Reads whatever the child writes for up to iMillis ms, or until both
// streams are closed; returns early once stderr holds szUntil (when given).
inline void pump(Child* c, int iMillis, const char* szUntil = nullptr,
                 size_t nOccurrences = 1) {
  auto tEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(iMillis);
  auto count = [&] {
    size_t n = 0;
    for (size_t at = c->err.find(szUntil); at != std::string::npos;
         at = c->err.find(szUntil, at + 1))
      ++n;
    return n;
  };
  while (c->fdOut >= 0 || c->fdErr >= 0) {
    if (szUntil && count() >= nOccurrences) return;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        tEnd - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    pollfd fds[2] = {{c->fdOut, POLLIN, 0}, {c->fdErr, POLLIN, 0}};
    if (poll(fds, 2, static_cast<int>(left)) < 0 && errno != EINTR) return;
    for (int i = 0; i < 2; ++i) {
      if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      int* pfd = i == 0 ? &c->fdOut : &c->fdErr;
      if (n <= 0) {
        close(*pfd);
        *pfd = -1;
      } else {
        (i == 0 ? c->out : c->err).append(buf, static_cast<size_t>(n));
      }
    }
  }
}

// Reads both streams to their end and waits for the child.
inline Result finish(Child* c) {
  pump(c, 600000);
  Result r;
  int iStatus = 0;
  if (c->pid > 0 && waitpid(c->pid, &iStatus, 0) == c->pid) {
    if (WIFEXITED(iStatus)) r.iExit = WEXITSTATUS(iStatus);
    if (WIFSIGNALED(iStatus)) r.iSignal = WTERMSIG(iStatus);
  }
  r.out = std::move(c->out);
  r.err = std::move(c->err);
  return r;
}

// A run killed and resumed: runs i = 0, 1, ... with fnArgs(i), each killed
// by SIGKILL after fnDelayMs() milliseconds, until nMaxKills were killed
// or a run got to its end before the kill; the run after the last kill is
// left to finish.  At most nMaxRuns runs.  Returns the last run's result
// and sets *pnKilled.
inline Result killedAndResumed(const std::function<std::vector<std::string>(int)>& fnArgs,
                               const std::function<int()>& fnDelayMs, int nMaxKills,
                               int nMaxRuns, int* pnKilled) {
  *pnKilled = 0;
  Result rLast;
  for (int iRun = 0; iRun < nMaxRuns; ++iRun) {
    Child child = spawnQuorvel(fnArgs(iRun));
    pump(&child, fnDelayMs());
    if (*pnKilled < nMaxKills) {
      kill(child.pid, SIGKILL);
      rLast = finish(&child);
      if (rLast.iSignal == SIGKILL) {
        ++*pnKilled;
        continue;
      }
    } else {
      rLast = finish(&child);
    }
    break;  // the run got to its end
  }
  return rLast;
}

inline Result runQuorvel(const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv = {}) {
  Child c = spawnQuorvel(args, extraEnv);
  return finish(&c);
}

// The elapsed time is the one figure that differs from run to run: every
// "T=<digits>.<3 digits> sec" becomes "T=# sec".
inline std::string maskTime(const std::string& s) {
  auto digit = [&](size_t j) { return j < s.size() && s[j] >= '0' && s[j] <= '9'; };
  std::string r;
  size_t i = 0;
  for (size_t at; (at = s.find("T=", i)) != std::string::npos;) {
    size_t j = at + 2;
    while (digit(j)) ++j;
    bool bTime = j > at + 2 && j < s.size() && s[j] == '.' && digit(j + 1) &&
                 digit(j + 2) && digit(j + 3) && s.compare(j + 4, 4, " sec") == 0;
    size_t end = bTime ? j + 8 : at + 2;
    r.append(s, i, at - i);
    r += bTime ? std::string("T=# sec") : s.substr(at, 2);
    i = end;
  }
  r.append(s, i, std::string::npos);
  return r;
}

// The line clear for a console of iWidth columns.
inline std::string clearLine(int iWidth = 80) {
  return "\r" + std::string(iWidth > 1 ? iWidth - 1 : 0, ' ') + "\r";
}

// The summary as the program writes it, time masked, with the exit
// handler's newline: szHead is the bounds line up to the prime count, t the
// six tallies (Fermat, Miller-Rabin, Lucas-Selfridge, strong Lucas-Selfridge,
// extra strong Lucas, strong Baillie-PSW).
inline std::string summary(const std::string& szHead, unsigned ulPix,
                           const std::array<unsigned, 6>& t = {}) {
  return szHead + "   Pix=" + std::to_string(ulPix) + "   T=# sec\n" +
         "\n ...Pseudoprimes detected:\n" +
         "\n             Fermat (base 2): " + std::to_string(t[0]) +
         "\n       Miller-Rabin (base 2): " + std::to_string(t[1]) +
         "\n             Lucas-Selfridge: " + std::to_string(t[2]) +
         "\n      Strong Lucas-Selfridge: " + std::to_string(t[3]) +
         "\n Extra Strong Lucas (base 3): " + std::to_string(t[4]) +
         "\n        Standard Baillie-PSW: 0" +
         "\n          Strong Baillie-PSW: " + std::to_string(t[5]) + "\n";
}

}  // namespace qvtest

#endif
