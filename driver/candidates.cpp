// driver/candidates.cpp - reading a candidate list: its lines, what each
// holds, the range of lines a run judges, and the check that a resumed run
// reads the file it began with.
//
// A list is a file of lines, each a decimal integer, as a person or another
// program writes one: blank lines and '#' comments pass, an OEIS b-file's
// "k a(k)" gives a(k), and the program's own --list file reads back as it
// is (its comment lines and header pass, its first column is the number).
// A line that is none of these ends the run: a survey that skipped what it
// could not read would count a list it never saw.
#include "driver/candidates.h"

#include "util.h"
#include "util/fatal_api.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorvel {

namespace {

bool bBlank(char ch) { return ch == ' ' || ch == '\t'; }

bool bDigits(const char* pch, size_t n) {
  if (n == 0) return false;
  for (size_t i = 0; i < n; ++i)
    if (pch[i] < '0' || pch[i] > '9') return false;
  return true;
}

// Whether the field [pch, pch + n) is a candidate; strWhy when it is not.
bool bCandidate(const char* pch, size_t n, std::string& strWhy) {
  if (n == 0) {
    strWhy = "an empty number field";
    return false;
  }
  if (pch[0] == '-' && bDigits(pch + 1, n - 1)) {
    strWhy = "a negative number";
    return false;
  }
  if (!bDigits(pch, n)) {
    strWhy = "not a decimal integer";
    return false;
  }
  size_t nZeros = 0;
  while (nZeros < n && pch[nZeros] == '0') ++nZeros;
  if (n - nZeros == 0 || (n - nZeros == 1 && pch[n - 1] == '1')) {
    strWhy = "a number below 2";
    return false;
  }
  if ((pch[n - 1] - '0') % 2 == 0 && !(n - nZeros == 1 && pch[n - 1] == '2')) {
    strWhy = "an even number above 2";
    return false;
  }
  return true;
}

}  // namespace

LineKind iClassifyLine(const char* pch, size_t n, size_t* pnAt, size_t* pnLen,
                       std::string& strWhy) {
  size_t nStart = 0;
  while (nStart < n && bBlank(pch[nStart])) ++nStart;
  if (nStart == n || pch[0] == '#') return kLineSkipped;
  const char* pchTab = static_cast<const char*>(std::memchr(pch, '\t', n));
  if (pchTab) {
    // A --list row: the number is its first field, as it stands.
    const size_t nField = static_cast<size_t>(pchTab - pch);
    if (nField == 1 && pch[0] == 'n') return kLineSkipped;  // the header
    *pnAt = 0;
    *pnLen = nField;
    return bCandidate(pch, nField, strWhy) ? kLineNumber : kLineBad;
  }
  // Fields separated by blanks: the number alone, or "k a(k)".
  size_t nEnd = nStart;
  while (nEnd < n && !bBlank(pch[nEnd])) ++nEnd;
  size_t nNext = nEnd;
  while (nNext < n && bBlank(pch[nNext])) ++nNext;
  if (nNext < n) {
    const bool bIndex = bDigits(pch + nStart, nEnd - nStart) ||
                        (pch[nStart] == '-' && bDigits(pch + nStart + 1, nEnd - nStart - 1));
    size_t nLast = nNext;
    while (nLast < n && !bBlank(pch[nLast])) ++nLast;
    size_t nAfter = nLast;
    while (nAfter < n && bBlank(pch[nAfter])) ++nAfter;
    if (!bIndex || nAfter < n) {
      strWhy = bIndex ? "more than two fields" : "not a decimal integer";
      return kLineBad;
    }
    nStart = nNext;
    nEnd = nLast;
  }
  *pnAt = nStart;
  *pnLen = nEnd - nStart;
  return bCandidate(pch + nStart, nEnd - nStart, strWhy) ? kLineNumber : kLineBad;
}

int iReadListLine(CandidateList* pList, size_t* pnRaw) {
  std::string& str = pList->strLine;
  if (pList->bPending) {
    pList->bPending = false;
    *pnRaw = pList->nPendingRaw;
    ++pList->ullLine;
    pList->ullByte += *pnRaw;
    return 1;
  }
  str.clear();
  FILE* fp = pList->fp;
  int ch;
  while ((ch = getc_unlocked(fp)) != EOF && ch != '\n') {
    str += static_cast<char>(ch);
    // The line's text, its end ('\r', '\n') aside, is at most the limit.
    if (str.size() > kMaxCandidateLine + (str.back() == '\r')) {
      pList->bBad = true;
      pList->strBad = strBadLine(*pList, pList->ullLine + 1,
                                 "longer than " + std::to_string(kMaxCandidateLine) + " bytes", str);
      return 0;
    }
  }
  if (ch == EOF && std::ferror(fp)) {
    pList->bBad = true;
    pList->strBad = "Cannot read " + (pList->strName == "-" ? std::string("standard input")
                                                            : "the list " + pList->strName) +
                    " after line " + std::to_string(pList->ullLine) + ": " + std::strerror(errno) + ".";
    return 0;
  }
  // A last line without its '\n' is a line all the same.
  if (ch == EOF && str.empty()) return 0;
  *pnRaw = str.size() + (ch == '\n');
  ++pList->ullLine;
  pList->ullByte += *pnRaw;
  return 1;
}

void vUnreadListLine(CandidateList* pList, size_t nRaw) {
  pList->bPending = true;
  pList->nPendingRaw = nRaw;
  --pList->ullLine;
  pList->ullByte -= nRaw;
}

std::string strBadLine(const CandidateList& list, uint64_t ullLine, const std::string& strWhat,
                       const std::string& strLine) {
  // The start of the line, printable: a control byte shows as '?'.
  std::string strStart;
  for (size_t i = 0; i < strLine.size() && i < 40; ++i) {
    unsigned char ch = static_cast<unsigned char>(strLine[i]);
    strStart += ch < 0x20 || ch == 0x7f ? '?' : static_cast<char>(ch);
  }
  if (strLine.size() > 40) strStart += "...";
  return (list.strName == "-" ? std::string("standard input") : list.strName) + ", line " +
         std::to_string(ullLine) + ": " + strWhat + ": \"" + strStart + "\".";
}

void vOpenList(CandidateList* pList, const std::string& strName) {
  pList->strName = strName;
  pList->fp = strName == "-" ? stdin : std::fopen(strName.c_str(), "rb");
  if (!pList->fp)
    vFatal("\n ERROR: Cannot open the list %s: %s.\n", strName.c_str(), std::strerror(errno));
  struct stat st;
  if (fstat(fileno(pList->fp), &st) == 0 && S_ISREG(st.st_mode)) {
    pList->bRegular = true;
    pList->ullSize = static_cast<uint64_t>(st.st_size);
  }
}

int iReadLineRange(const char* szText, uint64_t* pullFirst, uint64_t* pullLast) {
  const char* pchColon = std::strchr(szText, ':');
  if (!pchColon || !bDigits(szText, static_cast<size_t>(pchColon - szText)) ||
      !bDigits(pchColon + 1, std::strlen(pchColon + 1)) ||
      static_cast<size_t>(pchColon - szText) > 19 || std::strlen(pchColon + 1) > 19)
    return 1;
  *pullFirst = std::strtoull(szText, nullptr, 10);
  *pullLast = std::strtoull(pchColon + 1, nullptr, 10);
  return *pullFirst >= 1 && *pullFirst <= *pullLast ? 0 : 1;
}

int iSeekList(CandidateList* pList, uint64_t ullLine, uint64_t ullByte, uint64_t ullSize,
              const std::string& strSha256, std::string& strMessage) {
  const std::string strWhat =
      pList->strName == "-" ? std::string("standard input") : "the list " + pList->strName;
  if (!pList->bRegular) {
    strMessage = "reads " + strWhat + ", which is not a file and cannot be read again";
    return 1;
  }
  if (pList->ullSize != ullSize || ullByte > ullSize) {
    strMessage = "was written for a list of " + std::to_string(ullSize) + " bytes, and " + strWhat +
                 " has " + std::to_string(pList->ullSize);
    return 1;
  }
  std::vector<char> vecBuf(1 << 16);
  Sha256 sha;
  uint64_t ullLeft = ullByte, ullLines = 0;
  while (ullLeft > 0) {
    size_t nWant = ullLeft < vecBuf.size() ? static_cast<size_t>(ullLeft) : vecBuf.size();
    size_t nGot = std::fread(vecBuf.data(), 1, nWant, pList->fp);
    if (nGot == 0) break;
    sha.vAdd(vecBuf.data(), nGot);
    for (size_t i = 0; i < nGot; ++i) ullLines += vecBuf[i] == '\n';
    ullLeft -= nGot;
  }
  // The lines before the position end with '\n', except a last one.
  if (ullLeft != 0 || sha.strHex() != strSha256 ||
      !(ullLines == ullLine || (ullLines + 1 == ullLine && ullByte == ullSize))) {
    strMessage = "was written for another content of " + strWhat + " (its first " +
                 std::to_string(ullByte) + " bytes differ)";
    return 1;
  }
  pList->ullLine = pList->ullMergedLine = ullLine;
  pList->ullByte = pList->ullMergedByte = ullByte;
  pList->shaMerged = sha;
  return 0;
}

void vListProgressLine(FILE* fp, const CandidateList* pList, uint64_t ullLine, uint64_t ullByte,
                       uint64_t ullPix, double lfT0) {
  double lfT = lfSeconds2() - lfT0;
  vClearLine(fp);
  std::fprintf(fp, "\r List=%s   Line=%llu   Pix=%llu   T=%.3lf sec", pList->strName.c_str(),
               static_cast<unsigned long long>(ullLine), static_cast<unsigned long long>(ullPix),
               lfT);
  if (isatty(fileno(fp)) && pList->bRegular && pList->ullSize > 0) {
    double lfShare = static_cast<double>(ullByte) / static_cast<double>(pList->ullSize);
    if (lfShare > 0 && lfShare <= 1) {
      std::fprintf(fp, "   %.1f%%", 100 * lfShare);
      double lfLeft = lfT * (1 - lfShare) / lfShare;
      if (lfLeft < 3.6e9) {
        unsigned long ulLeft = static_cast<unsigned long>(lfLeft + 0.5);
        std::fprintf(fp, "   %lu:%02lu:%02lu left", ulLeft / 3600, ulLeft / 60 % 60, ulLeft % 60);
      }
    }
  }
  vFlush();
}

void vListSummary(FILE* fpOut, FILE* fpErr, const CandidateList* pList, uint64_t ullCandidates,
                  uint64_t ullPix, const Tallies* pTallies, double lfT0,
                  const Battery* pBattery) {
  double lfT = lfSeconds2() - lfT0;
  if (fpErr) vClearLine(fpErr);  // none in a quiet run
  std::fprintf(fpOut, "\r List=%s   Candidates=%llu   Pix=%llu   T=%.3lf sec",
               pList->strName.c_str(), static_cast<unsigned long long>(ullCandidates),
               static_cast<unsigned long long>(ullPix), lfT);
  vTallyLines(fpOut, pTallies, pBattery);
}

std::string strFileSha256(const CandidateList* pList) {
  if (!pList->bRegular) return "";
  // pread leaves the stream's position (the reading has not begun) alone.
  const int fd = fileno(pList->fp);
  std::vector<char> vecBuf(1 << 16);
  Sha256 sha;
  off_t nAt = 0;
  for (ssize_t n; (n = pread(fd, vecBuf.data(), vecBuf.size(), nAt)) > 0; nAt += n)
    sha.vAdd(vecBuf.data(), static_cast<size_t>(n));
  return static_cast<uint64_t>(nAt) == pList->ullSize ? sha.strHex() : "";
}

std::string strListSha256(CandidateList* pList, bool bWhole, uint64_t* pullBytes) {
  Sha256 sha = pList->shaMerged;
  *pullBytes = pList->bRegular ? pList->ullSize : pList->ullMergedByte;
  // A run of some lines of a file still names the whole file by its digest.
  if (bWhole && pList->bRegular && pList->ullMergedByte == pList->ullByte &&
      pList->ullByte < pList->ullSize) {
    std::vector<char> vecBuf(1 << 16);
    for (size_t n; (n = std::fread(vecBuf.data(), 1, vecBuf.size(), pList->fp)) > 0;)
      sha.vAdd(vecBuf.data(), n);
    pList->ullByte = pList->ullSize;
    pList->shaMerged = sha;
    pList->ullMergedByte = pList->ullSize;
  }
  return sha.strHex();
}

void vReportListed(FILE* fp, char chKind, const Verdicts* pVerdicts, const mpz_t mpzN,
                   const CandidateList* pList, uint64_t ullLine) {
  vClearLine(fp);
  std::fputs("\r ", fp);
  mpz_out_str(fp, 10, mpzN);
  std::fprintf(fp, " (line %llu of %s)", static_cast<unsigned long long>(ullLine),
               pList->strName == "-" ? "standard input" : pList->strName.c_str());
  vReportVerdicts(fp, chKind, pVerdicts);
}

}  // namespace quorvel
