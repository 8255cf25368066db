// fuzz/fuzz_xopen.cpp - __iXOpen and __iXOpenN with a fuzzed PATH and name,
// inside a directory tree the target makes once: regular files, a
// directory and a FIFO that share a name, links to each, an empty entry.
// Only reading modes are tried, so nothing is created or truncated.
//
// Input: a flag byte (bit 0 the sized variant, bit 1 PATH unset, bits 2-3
// the mode), two bytes of buffer size for the sized variant, then PATH and
// the name separated by a NUL.  A text that begins with '/' is taken below
// the tree's root, so every path tried lies inside it.
//
// Checked, besides the sanitizers (szFound is a heap block of exactly the
// size the caller promises, so a write past it is reported):
//  - opened: *pfp is set, szFound holds a path shorter than the block whose
//    file is the one opened (same device and inode) and a regular file;
//  - not opened: *pfp is null, and szFound holds "" or, with PATH unset,
//    the bare name (the part after the last '/');
//  - every byte after szFound's terminating NUL is as the caller left it:
//    no candidate that failed was written there.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "util.h"

namespace {

// A failed check names its line, so a finding says which property broke.
void vCheck(bool bHolds, int iLine = __builtin_LINE()) {
  if (bHolds) return;
  std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, iLine);
  std::abort();
}

constexpr unsigned char kUntouched = 0xA5;

std::string strRoot;
char s_szPathVariable[1 << 16];

// Sets NAME=value in a buffer of the target's own that the environment
// points to (cut to fit): setenv copies every value and glibc never frees
// the copies, so millions of inputs would grow the process by gigabytes.
void vSetVariable(char* szBuffer, size_t nBuffer, const char* szName, const std::string& sValue) {
  std::snprintf(szBuffer, nBuffer, "%s=%s", szName, sValue.c_str());
  const char* szNow = std::getenv(szName);
  if (szNow != szBuffer + std::strlen(szName) + 1) putenv(szBuffer);
}
// The fuzzer's own PATH, put back after each call: the sanitizers look for
// their symbolizer on it when they report.
std::string strPathBefore;
bool bPathBefore = false;

void vPut(const std::string& sPath, const char* szText) {
  FILE* fp = std::fopen(sPath.c_str(), "w");
  vCheck(fp != nullptr);
  std::fputs(szText, fp);
  std::fclose(fp);
}

// The tree, made once and kept for the whole run: bin/ and lib/ each hold a
// file called data, share/data is a directory, fifo/data a FIFO, link/ links
// to the others.
void vMakeTree() {
  char szTemplate[] = "/tmp/fuzz-xopen-XXXXXX";
  vCheck(mkdtemp(szTemplate) != nullptr);
  strRoot = szTemplate;
  for (const char* sz : {"bin", "lib", "share", "share/data", "fifo", "link", "a:b", "deep"})
    mkdir((strRoot + "/" + sz).c_str(), 0755);
  vPut(strRoot + "/bin/data", "bin data\n");
  vPut(strRoot + "/lib/data", "lib data\n");
  vPut(strRoot + "/lib/other.txt", "other\n");
  vPut(strRoot + "/a:b/data", "colon\n");
  vPut(strRoot + "/data", "root data\n");
  mkfifo((strRoot + "/fifo/data").c_str(), 0644);
  symlink("../bin/data", (strRoot + "/link/data").c_str());
  symlink("../share", (strRoot + "/link/share").c_str());
  symlink("missing", (strRoot + "/link/dangling").c_str());
  // A directory path longer than PATH_MAX in total, made step by step.
  const int fdBefore = open(".", O_RDONLY | O_DIRECTORY);
  vCheck(fdBefore >= 0 && chdir((strRoot + "/deep").c_str()) == 0);
  const std::string sPart(200, 'd');
  for (int i = 0; i < 24; ++i) {
    mkdir(sPart.c_str(), 0755);
    vCheck(chdir(sPart.c_str()) == 0);
  }
  vPut("data", "deep data\n");
  vCheck(fchdir(fdBefore) == 0);
  close(fdBefore);
}

// Texts that begin with '/' are taken below the root: each PATH entry, and
// the name.
std::string strInside(const std::string& s) { return s[0] == '/' ? strRoot + s : s; }

std::string strPathInside(const std::string& sPath) {
  std::string sOut;
  size_t nStart = 0;
  while (true) {
    const size_t nEnd = sPath.find(':', nStart);
    const std::string sEntry = sPath.substr(nStart, nEnd == std::string::npos ? nEnd : nEnd - nStart);
    if (nStart) sOut += ':';
    sOut += sEntry.empty() ? sEntry : strInside(sEntry);
    if (nEnd == std::string::npos) return sOut;
    nStart = nEnd + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (strRoot.empty()) {
    const char* szPath = std::getenv("PATH");
    bPathBefore = szPath != nullptr;
    if (szPath) strPathBefore = szPath;
    vMakeTree();
  }
  if (size < 3) return 0;
  const bool bSized = data[0] & 1;
  const bool bUnset = data[0] & 2;
  static const char* const kModes[] = {"r", "rb", "rt", "r"};
  const char* szMode = kModes[(data[0] >> 2) & 3];
  const size_t nAsked = (data[1] | (data[2] << 8)) % 6000;
  const std::string sRest(reinterpret_cast<const char*>(data) + 3, size - 3);
  const size_t nNul = sRest.find('\0');
  if (nNul == std::string::npos) return 0;
  const std::string sPath = sRest.substr(0, nNul);
  std::string sName = sRest.substr(nNul + 1);
  sName = sName.substr(0, sName.find('\0'));
  if (sName.empty()) return 0;
  sName = strInside(sName);

  if (bUnset) {
    unsetenv("PATH");
  } else {
    vSetVariable(s_szPathVariable, sizeof s_szPathVariable, "PATH", strPathInside(sPath));
  }
  const size_t nFound =
      bSized ? nAsked : (sName.size() + 1 > PATH_MAX ? sName.size() + 1 : PATH_MAX);
  std::vector<unsigned char> block(nFound, kUntouched);
  // A block of its own, so that AddressSanitizer sees its exact end.
  char* szFound = static_cast<char*>(std::malloc(nFound ? nFound : 1));
  if (nFound) std::memcpy(szFound, block.data(), nFound);

  // Relative PATH entries and names resolve inside the tree too; the
  // fuzzer's own directory is put back after the call.
  const int fdBefore = open(".", O_RDONLY | O_DIRECTORY);
  vCheck(fdBefore >= 0 && chdir(strRoot.c_str()) == 0);
  FILE* fp = reinterpret_cast<FILE*>(&block);  // a value the call must replace
  const int iOpened = bSized ? __iXOpenN(&fp, szFound, nFound, sName.c_str(), szMode)
                             : __iXOpen(&fp, szFound, sName.c_str(), szMode);
  size_t nLen = 0;
  if (nFound) {
    const void* pvNul = std::memchr(szFound, '\0', nFound);
    vCheck(pvNul != nullptr);  // "" at least is always written
    nLen = static_cast<const char*>(pvNul) - szFound;
    for (size_t i = nLen + 1; i < nFound; ++i)
      vCheck(static_cast<unsigned char>(szFound[i]) == kUntouched);
  }
  if (iOpened) {
    vCheck(iOpened == 1 && fp != nullptr && nLen < nFound);
    struct stat stOpen, stNamed;
    vCheck(fstat(fileno(fp), &stOpen) == 0 && S_ISREG(stOpen.st_mode));
    vCheck(stat(szFound, &stNamed) == 0);
    vCheck(stOpen.st_dev == stNamed.st_dev && stOpen.st_ino == stNamed.st_ino);
    std::fclose(fp);
  } else {
    vCheck(iOpened == 0 && fp == nullptr);
    if (nFound) {
      const size_t nSlash = sName.rfind('/');
      const std::string sBare = nSlash == std::string::npos ? sName : sName.substr(nSlash + 1);
      const std::string sFound(szFound, nLen);
      vCheck(sFound.empty() || (bUnset && sFound == sBare));
    }
  }
  std::free(szFound);
  vCheck(fchdir(fdBefore) == 0);
  close(fdBefore);
  if (bPathBefore) {
    vSetVariable(s_szPathVariable, sizeof s_szPathVariable, "PATH", strPathBefore);
  } else {
    unsetenv("PATH");
  }
  return 0;
}
