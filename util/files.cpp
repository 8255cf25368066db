// util/files.cpp - opening a data file that may lie in the current directory
// or in a directory of PATH, and the size of a regular file together with its
// owner permission bits.
//
// The working texts (bare name, PATH, candidate path) are std::strings, so a
// long PATH or name never overruns a fixed buffer; only szFound is the
// caller's, and it must hold the longest path the caller expects.
#include "util.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The st_mode fields the size helpers test: the file-type field (a regular
// file has type 0x8000) and the owner's read and write permission bits.  They
// look at the bits themselves, not at what this process may do: a process
// running as root may read any file, whatever its bits say.
constexpr unsigned uTypeMask = 0xF000;
constexpr unsigned uTypeRegular = 0x8000;
constexpr unsigned uOwnerRead = 0x100;
constexpr unsigned uOwnerWrite = 0x80;

// Only a mode that opens for reading alone may look beyond the name given:
// PATH comes from outside and must not choose where a file is created or
// truncated.
bool bReadingOnly(const char* szMode) {
  return !std::strcmp(szMode, "r") || !std::strcmp(szMode, "rb") ||
         !std::strcmp(szMode, "rt");
}

void vSetFound(char* szFound, const char* szText) {
  if (szFound) std::strcpy(szFound, szText);
}

bool bOpen(FILE** pfp, char* szFound, const std::string& sPath, const char* szMode) {
  vSetFound(szFound, sPath.c_str());
  *pfp = std::fopen(sPath.c_str(), szMode);
  return *pfp != nullptr;
}

int32_t lSizeWithBits(const char* szPath, unsigned uBits) {
  struct stat st;
  if (stat(szPath, &st) != 0) return -1;
  const unsigned uMode = st.st_mode;
  if ((uMode & uTypeMask) != uTypeRegular) return -1;
  if ((uMode & uBits) != uBits) return -1;
  if (st.st_size > INT32_MAX) return -1;
  return static_cast<int32_t>(st.st_size);
}

}  // namespace

int __iXOpen(FILE** pfp, char* szFound, const char* szName, const char* szMode) {
  *pfp = nullptr;
  if (bOpen(pfp, szFound, szName, szMode)) return 1;
  vSetFound(szFound, "");
  if (!bReadingOnly(szMode)) return 0;

  // The bare name: what follows the last '/' (':' and '\' are ordinary
  // characters in names here).
  const char* pchSlash = std::strrchr(szName, '/');
  const std::string sBare = pchSlash ? pchSlash + 1 : szName;
  if (bOpen(pfp, szFound, sBare, szMode)) return 1;

  const char* szPath = std::getenv("PATH");
  if (!szPath) return 0;  // szFound keeps the bare name
  // An empty bare name (a name ending in '/') joined to a directory would
  // name the directory itself, which fopen opens for reading here.
  if (!sBare.empty()) {
    const std::string sPath = szPath;
    std::string::size_type ulStart = 0;
    while (ulStart <= sPath.size()) {
      std::string::size_type ulEnd = sPath.find(':', ulStart);
      if (ulEnd == std::string::npos) ulEnd = sPath.size();
      if (ulEnd > ulStart) {
        std::string sCandidate = sPath.substr(ulStart, ulEnd - ulStart);
        if (sCandidate.back() != '/') sCandidate += '/';
        sCandidate += sBare;
        if (bOpen(pfp, szFound, sCandidate, szMode)) return 1;
      }
      ulStart = ulEnd + 1;
    }
  }
  vSetFound(szFound, "");
  return 0;
}

int32_t __lFile(const char* szPath) { return lSizeWithBits(szPath, 0); }

int32_t __lRFile(const char* szPath) { return lSizeWithBits(szPath, uOwnerRead); }

int32_t __lRWFile(const char* szPath) {
  return lSizeWithBits(szPath, uOwnerRead | uOwnerWrite);
}
