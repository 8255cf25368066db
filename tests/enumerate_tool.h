// tests/enumerate_tool.h - what the tests of the program quorvel-psp2 share:
// a scratch folder, whole files, shell commands, and the survey's list
// column it is compared with.
#ifndef QUORVEL_TESTS_ENUMERATE_TOOL_H
#define QUORVEL_TESTS_ENUMERATE_TOOL_H

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace qvtest {

inline std::string strScratch() {
  char sz[] = "/tmp/quorvel-psp2-XXXXXX";
  return mkdtemp(sz);
}

inline std::string strRead(const std::string& strPath) {
  std::ifstream in(strPath, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline int iRun(const std::string& strCommand) {
  const int i = std::system(strCommand.c_str());
  return WIFEXITED(i) ? WEXITSTATUS(i) : -1;
}

// The n of the survey's list rows whose column (1: fermat2, 2: mr2) is 1.
inline std::string strSurveyColumn(const std::string& strList, int iColumn) {
  std::istringstream in(strList);
  std::string strLine, strOut;
  while (std::getline(in, strLine)) {
    if (strLine.empty() || strLine[0] == '#' || strLine[0] == 'n') continue;
    std::vector<std::string> vec;
    std::istringstream row(strLine);
    for (std::string f; std::getline(row, f, '\t');) vec.push_back(f);
    if (vec.at(iColumn) == "1") strOut += vec[0] + "\n";
  }
  return strOut;
}

const std::string kPsp2 = QUORVEL_PSP2_BIN;
const std::string kQuorvel = QUORVEL_BIN;

}  // namespace qvtest

#endif
