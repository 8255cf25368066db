// gaps/records.cpp - the 40-column family of prime-gap record lines.
//
// A record line holds fixed fields in columns 0-39:
//   0-6 gap (strtol base 0: 1 or even)   7 blank   8-10 flags   11 blank
//   12-19 finder   20 blank   21-31 merit (read from 20; integer part
//   non-zero)   32-37 digits (positive)   38-39 blanks
// and the record text from column 40.  A record continues on the next
// physical line when a marker stands at column 24 or later; a continuation
// line's first 40 columns are ignored (the writer puts blanks there) and its
// text starts at column 40.
#include "gaps.h"

#include "gaps/record_text.h"
#include "util/fatal_api.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

using quorvel::bGapLength;
using quorvel::kMarkerFrom;
using quorvel::lStrtol32;
using quorvel::pchMarker;
using quorvel::szReadLine;
using quorvel::nTrimTrailing;
using quorvel::vFatal;
using quorvel::vSplitRecord;

namespace {

constexpr std::size_t kFixed = 40;          // columns of the fixed fields
constexpr int kPhysicalRead = 32000;        // fgets size: lines of up to 31999 characters
constexpr std::size_t kWorkBuffer = 32768;  // the reader's buffer for one physical line

// Trims a physical line and ends it at its first marker; returns its length
// and sets *pbMarked when a marker announced a continuation line.
std::size_t nTrimAndCut(char* szLine, bool* pbMarked) {
  const std::size_t nLen = nTrimTrailing(szLine, std::strlen(szLine));
  char* pchMark = pchMarker(szLine, nLen, kMarkerFrom);
  *pbMarked = pchMark != nullptr;
  if (!pchMark) return nLen;
  *pchMark = '\0';
  return pchMark - szLine;
}

}  // namespace

int iRecordValid(const char* szLine) {
  // The fields are read from a copy of the fixed columns, so that no number
  // runs on into the record text.
  static char szTemp[kFixed + 1];
  if (strnlen(szLine, kFixed + 1) <= kFixed) return 0;
  std::memcpy(szTemp, szLine, kFixed);
  szTemp[kFixed] = '\0';
  if (!bGapLength(lStrtol32(szTemp, 0))) return 0;
  if (lStrtol32(szTemp + 20, 0) == 0 || lStrtol32(szTemp + 32, 0) <= 0) return 0;
  for (const std::size_t n : {7, 11, 20, 38, 39})
    if (szTemp[n] != ' ') return 0;
  return 1;
}

int iGetGapRec(char* szDst, FILE* fp) {
  static int iInit = 0;
  static char* szIn = nullptr;
  if (!iInit) {
    szIn = static_cast<char*>(std::malloc(kWorkBuffer));
    if (!szIn) {
      *szDst = '\0';
      vFatal("\n ERROR: malloc failed in iGetGapRec.\n\n");
    }
    iInit = 1;
  }
  // A line is processed whenever fgets delivers text, even a last line
  // without a line end; only a read that delivers nothing (end of input, or
  // a read error such as on a directory) ends the reading.
  if (!szReadLine(szIn, kPhysicalRead, fp)) return -1;
  if (!iRecordValid(szIn)) {
    std::strcpy(szDst, szIn);
    return 0;
  }
  bool bMarked = false;
  std::size_t nOut = nTrimAndCut(szIn, &bMarked);
  std::memcpy(szDst, szIn, nOut + 1);
  while (bMarked) {
    if (!szReadLine(szIn, kPhysicalRead, fp)) return -1;
    const std::size_t nLen = nTrimAndCut(szIn, &bMarked);
    // A continuation line of 40 columns or fewer carries no text; text
    // beyond GAP_LINE_MAX is dropped, but the record's lines are still read
    // to its end.
    if (nLen > kFixed && nOut < GAP_LINE_MAX) {
      const std::size_t nTake = std::min(nLen - kFixed, GAP_LINE_MAX - nOut);
      std::memcpy(szDst + nOut, szIn + kFixed, nTake);
      nOut += nTake;
      szDst[nOut] = '\0';
    }
  }
  return 1;
}

void vGapCont(char* szDst, char* szRecord) {
  const std::size_t nLen = nTrimTrailing(szRecord, std::strlen(szRecord));
  vSplitRecord(szDst, szRecord, nLen, kFixed);
}
