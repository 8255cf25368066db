// Memory that runs out, driven as a process under a limit of its address
// space (ulimit -v): in GMP or in C++, the run ends with the fatal message
// and status 1, never with an uncaught std::bad_alloc and SIGABRT.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string strRead(const std::string& strPath) {
  std::ifstream f(strPath);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// A sanitizer reserves far more address space than any limit here allows.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The limits step through the range where the program loads but a bound of
// a million digits no longer fits: some runs fail in a C++ allocation (a
// string of its digits), some in GMP's, some finish.  Before, the C++ ones
// ended with std::bad_alloc and SIGABRT (status 134).
TEST(DriverMemory, OutOfMemoryIsTheFatalMessageAndStatus1) {
  if (kSanitized) GTEST_SKIP() << "a sanitizer's shadow memory exceeds the limits";
  char szDir[] = "/tmp/quorvel_memory_XXXXXX";
  ASSERT_NE(mkdtemp(szDir), nullptr);
  const std::string strDir = szDir;
  int nOutOfMemory = 0, nFinished = 0;
  for (int iKiB = 6000; iKiB <= 20000; iKiB += 1000) {
    const std::string strCommand =
        "ulimit -v " + std::to_string(iKiB) + "; exec " QUORVEL_BIN
        " --quiet '2*10^(10^6)' '2*10^(10^6)' >" + strDir + "/out 2>" + strDir + "/err";
    const int iStatus = std::system(("sh -c \"" + strCommand + "\"").c_str());
    const std::string strErr = strRead(strDir + "/err");
    SCOPED_TRACE("ulimit -v " + std::to_string(iKiB) + ": " + strErr);
    ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus);
    const int iExit = WEXITSTATUS(iStatus);
    if (iExit == 127 && strErr.find("error while loading shared libraries") != std::string::npos)
      continue;  // too little to load the program at all
    if (iExit == 0) {
      ++nFinished;
      continue;
    }
    EXPECT_EQ(iExit, 1);
    EXPECT_NE(strErr.find("\n ERROR: Cannot "), std::string::npos);
    EXPECT_NE(strErr.find(" (out of memory).\n"), std::string::npos);
    ++nOutOfMemory;
  }
  EXPECT_GT(nOutOfMemory, 0);
  EXPECT_GT(nFinished, 0);
  // 1,024 worker threads in 300 MB: their stacks and integers run out.
  const int iStatus = std::system(("sh -c \"ulimit -v 300000; exec " QUORVEL_BIN
                                   " --quiet --threads=1024 100000 >" + strDir + "/out 2>" +
                                   strDir + "/err\"").c_str());
  ASSERT_TRUE(WIFEXITED(iStatus)) << "ended by signal " << WTERMSIG(iStatus);
  if (WEXITSTATUS(iStatus) != 0) {
    EXPECT_EQ(WEXITSTATUS(iStatus), 1);
    EXPECT_NE(strRead(strDir + "/err").find(" (out of memory).\n"), std::string::npos);
  }
  std::remove((strDir + "/out").c_str());
  std::remove((strDir + "/err").c_str());
  rmdir(szDir);
}

}  // namespace
