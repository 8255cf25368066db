// util/files.cpp - opening a data file that may lie in the current directory
// or in a directory of PATH, and the size of a regular file together with its
// owner permission bits.
//
// The working texts (bare name, PATH, candidate path) are std::strings, so a
// long PATH or name never overruns a fixed buffer.  Only the path that opened
// is written to the caller's szFound, and only when it fits: the environment
// never decides how much is written there.
#include "util.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

// The st_mode fields the size helpers test: the file-type field (a regular
// file has type 0x8000) and the owner's read and write permission bits.  They
// look at the bits themselves, not at what this process may do: a process
// running as root may read any file, whatever its bits say.
constexpr unsigned kTypeMask = 0xF000;
constexpr unsigned kTypeRegular = 0x8000;
constexpr unsigned kOwnerRead = 0x100;
constexpr unsigned kOwnerWrite = 0x80;

// Only a mode that opens for reading alone may look beyond the name given:
// PATH comes from outside and must not choose where a file is created or
// truncated.
bool bReadingOnly(const char* szMode) {
  return !std::strcmp(szMode, "r") || !std::strcmp(szMode, "rb") ||
         !std::strcmp(szMode, "rt");
}

// The caller's szFound (null: none) and its size in bytes.
struct Found {
  char* sz;
  std::size_t n;
};

bool bFits(const Found& found, const std::string& s) { return !found.sz || s.size() < found.n; }

void vSetFound(const Found& found, const std::string& s) {
  if (found.sz && bFits(found, s)) std::memcpy(found.sz, s.c_str(), s.size() + 1);
}

bool bRegular(const struct stat& st) { return (st.st_mode & kTypeMask) == kTypeRegular; }

// Opens sPath when its path fits szFound and, for reading, when it is a
// regular file: a directory opens for reading here, and then every read
// fails; a FIFO would block the open.  The file is examined again once
// open, in case the path changed in between.
bool bOpen(FILE** pfp, const Found& found, const std::string& sPath, const char* szMode,
           bool bReading) {
  if (!bFits(found, sPath)) return false;
  struct stat st;
  if (bReading && (stat(sPath.c_str(), &st) != 0 || !bRegular(st))) return false;
  FILE* fp = std::fopen(sPath.c_str(), szMode);
  if (!fp) return false;
  if (bReading && (fstat(fileno(fp), &st) != 0 || !bRegular(st))) {
    std::fclose(fp);
    return false;
  }
  *pfp = fp;
  vSetFound(found, sPath);
  return true;
}

int iXOpen(FILE** pfp, const Found& found, const char* szName, const char* szMode) {
  *pfp = nullptr;
  const bool bReading = bReadingOnly(szMode);
  if (bOpen(pfp, found, szName, szMode, bReading)) return 1;
  vSetFound(found, "");
  if (!bReading) return 0;

  // The bare name: what follows the last '/' (':' and '\' are ordinary
  // characters in names here).
  const char* pchSlash = std::strrchr(szName, '/');
  const std::string sBare = pchSlash ? pchSlash + 1 : szName;
  if (bOpen(pfp, found, sBare, szMode, bReading)) return 1;

  const char* szPath = std::getenv("PATH");
  if (!szPath) {
    vSetFound(found, sBare);  // what the design leaves there when PATH is not set
    return 0;
  }
  // An empty bare name (a name ending in '/') joined to a directory would
  // name the directory itself.
  if (!sBare.empty()) {
    const std::string sPath = szPath;
    std::string::size_type nStart = 0;
    while (nStart <= sPath.size()) {
      std::string::size_type nEnd = sPath.find(':', nStart);
      if (nEnd == std::string::npos) nEnd = sPath.size();
      if (nEnd > nStart) {
        std::string sCandidate = sPath.substr(nStart, nEnd - nStart);
        if (sCandidate.back() != '/') sCandidate += '/';
        sCandidate += sBare;
        if (bOpen(pfp, found, sCandidate, szMode, bReading)) return 1;
      }
      nStart = nEnd + 1;
    }
  }
  return 0;
}

int32_t lSizeWithBits(const char* szPath, unsigned uBits) {
  struct stat st;
  if (stat(szPath, &st) != 0) return -1;
  const unsigned uMode = st.st_mode;
  if ((uMode & kTypeMask) != kTypeRegular) return -1;
  if ((uMode & uBits) != uBits) return -1;
  if (st.st_size > INT32_MAX) return -1;
  return static_cast<int32_t>(st.st_size);
}

}  // namespace

int __iXOpen(FILE** pfp, char* szFound, const char* szName, const char* szMode) {
  // The system opens no path of PATH_MAX characters or more, so what opens
  // fits in PATH_MAX bytes; the bare name left when PATH is not set fits in
  // the name's own size.
  const std::size_t nName = std::strlen(szName) + 1;
  const Found found = {szFound, nName > PATH_MAX ? nName : PATH_MAX};
  return iXOpen(pfp, found, szName, szMode);
}

int __iXOpenN(FILE** pfp, char* szFound, std::size_t nFound, const char* szName,
              const char* szMode) {
  return iXOpen(pfp, {szFound, nFound}, szName, szMode);
}

int32_t __lFile(const char* szPath) { return lSizeWithBits(szPath, 0); }

int32_t __lRFile(const char* szPath) { return lSizeWithBits(szPath, kOwnerRead); }

int32_t __lRWFile(const char* szPath) {
  return lSizeWithBits(szPath, kOwnerRead | kOwnerWrite);
}
