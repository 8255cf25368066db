// tests/driver_merge_shell.h - what the tests of the cluster scripts
// (quorvel-split, quorvel-merge, quorvel-slurm.sh) share: a scratch folder
// per test, shell command lines run in it, and file helpers.
#ifndef QUORVEL_TESTS_DRIVER_MERGE_SHELL_H
#define QUORVEL_TESTS_DRIVER_MERGE_SHELL_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace qvtest {

const std::string kScripts = QUORVEL_TEST_DATA "/../../scripts";

struct Shell {
  int iExit;
  std::string out, err;
};

inline std::string szRead(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

inline void vWrite(const std::string& path, const std::string& text) {
  std::ofstream f(path, std::ios::binary);
  f << text;
}

// Words of a command line, each quoted for the shell.
inline std::string szQuoted(const std::vector<std::string>& words) {
  std::string s;
  for (const auto& w : words) {
    std::string q = "'";
    for (char ch : w) q += ch == '\'' ? std::string("'\\''") : std::string(1, ch);
    s += (s.empty() ? "" : " ") + q + "'";
  }
  return s;
}

inline std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// A test in its own scratch folder, without QUORVEL_THREADS or COLUMNS.
class ScriptTest : public ::testing::Test {
 protected:
  std::string dir;

  void SetUp() override {
    unsetenv("QUORVEL_THREADS");
    unsetenv("COLUMNS");
    char szTemplate[] = "/tmp/quorvel-distribute-XXXXXX";
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    dir = szTemplate;
  }
  void TearDown() override { run("rm -rf " + szQuoted({dir})); }

  // Runs a shell command line in the test's folder.
  Shell run(const std::string& cmd) {
    std::string o = dir + "/.out", e = dir + "/.err";
    int iStatus = std::system(("cd " + szQuoted({dir}) + " && { " + cmd + " ; } >" + o +
                               " 2>" + e).c_str());
    return {WIFEXITED(iStatus) ? WEXITSTATUS(iStatus) : -1, szRead(o), szRead(e)};
  }

  // quorvel-split with the test's program and folder "parts".
  Shell split(const std::string& szParts, const std::vector<std::string>& args) {
    std::vector<std::string> words = {kScripts + "/quorvel-split", "--quorvel", QUORVEL_BIN,
                                      "--out", "parts", szParts};
    words.insert(words.end(), args.begin(), args.end());
    return run(szQuoted(words));
  }

  // quorvel-merge with the options, on the file "plan".
  Shell merge(const std::vector<std::string>& options = {}) {
    std::vector<std::string> words = {kScripts + "/quorvel-merge"};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back("plan");
    return run(szQuoted(words));
  }
};

}  // namespace qvtest

#endif
