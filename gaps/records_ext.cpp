// gaps/records_ext.cpp - the extended family of prime-gap record lines: the
// 6-wide and 9-wide fixed layouts and the free layout "gap number".
//
// 6-wide:  0-5 gap   7 blank   8 "C"   11 blank   20 blank   29 "."
//          32-37 digits (positive)   38-39 blanks   record text from 40
// 9-wide:  0-8 gap   10 blank   11 "C"   14 blank   23 blank   32 "."
//          37-44 digits (positive)   45-46 blanks   record text from 47
// Fixed-column numbers are read in base 10.  The free layout holds a gap
// (a real number, rounded) and the gap's first prime, written as an integer
// or as an integer expression such as "1861217329*709#/30-14510"; it is a
// record only when that number is large enough for such a gap to occur.
// Expressions are evaluated under a budget (GAP_EXPR_MAX_BITS, gaps.h).
#include "gaps.h"

#include "expr.h"
#include "expr/budget_api.h"
#include "gaps/record_text.h"
#include "numerics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gmp.h>

using quorvel::bGapLength;
using quorvel::kMarkerFrom;
using quorvel::lStrtol32;
using quorvel::pchMarker;
using quorvel::szReadLine;
using quorvel::nTrimTrailing;
using quorvel::vSplitRecord;

namespace {

constexpr int kPhysicalRead = 1001000;  // fgets size: lines of up to 1000999 characters

// Copies the first nWidth columns (the gap) and reads them in base 10.
int32_t lGapColumns(const char* szLine, std::size_t nWidth) {
  static char szTemp[10];
  std::memcpy(szTemp, szLine, nWidth);
  szTemp[nWidth] = '\0';
  return lStrtol32(szTemp, 10);
}

bool bSixWideColumns(const char* sz) {
  return sz[7] == ' ' && sz[8] == 'C' && sz[11] == ' ' && sz[20] == ' ' &&
         sz[29] == '.' && sz[38] == ' ' && sz[39] == ' ';
}

bool bNineWideColumns(const char* sz) {
  return sz[10] == ' ' && sz[11] == 'C' && sz[14] == ' ' && sz[23] == ' ' &&
         sz[32] == '.' && sz[45] == ' ' && sz[46] == ' ';
}

// The free layout's plausibility test.  A gap g after a prime p needs,
// heuristically, p of at least about 0.122985 * sqrt(g) * e^sqrt(g); so the
// number must have at least log10 of that many decimal digits:
//   sqrt(g) * log10(e) + 0.5 * log10(g) + log10(0.122985).
int iFreeLayout(char* szLine) {
  char* pchNumber = nullptr;
  const double lfGap = std::strtod(szLine, &pchNumber);
  if (!(lfGap >= 1 && lfGap <= 999999999.5)) return 0;  // refuses "nan" too
  const int32_t lGap = static_cast<int32_t>(std::floor(lfGap + 0.5));
  if (!bGapLength(lGap)) return 0;

  // Room for a number near e^g (g * log2 e bits) and a limb, within a cap;
  // the limb width is GMP's own.
  const double lfBits = std::ceil(lGap * 1.4426950408889634) + mp_bits_per_limb;
  mpz_t mpzN;
  mpz_init2(mpzN, static_cast<mp_bitcnt_t>(std::min(lfBits, 3336667.0)));
  const int iNotInteger = __mpz_set_str(mpzN, pchNumber, 0);  // a leading "+" allowed
  // An expression that fails in evaluation still has a value (its failed
  // operations count as 1); only a syntax error refuses the line.  The
  // expression comes from someone else's file, so it is evaluated under a
  // budget: an operation the budget refuses is such a failed operation.
  int iSyntaxError = 0;
  if (iNotInteger != 0) {
    const quorvel::ExprBudgetScope budget(GAP_EXPR_MAX_BITS, GAP_EXPR_WORK_BITS);
    iSyntaxError = iEvalExprMPZ(mpzN, pchNumber);
  }
  if (iSyntaxError != 0) {
    mpz_clear(mpzN);
    return 0;
  }
  const std::size_t nDigits = mpz_sizeinbase(mpzN, 10);  // may exceed the count by 1
  mpz_clear(mpzN);
  const long double ldGap = lGap;
  const long double ldBound = std::sqrt(ldGap) * 0.43429448190325182765L +
                              0.5L * std::log10(ldGap) + std::log10(0.122985);
  return ldBound > static_cast<long double>(nDigits) ? 0 : 1;
}

}  // namespace

int iRecordValidExt(char* szLine) {
  const std::size_t nLen = std::strlen(szLine);
  if (nLen > 40 && bSixWideColumns(szLine) && bGapLength(lGapColumns(szLine, 6)) &&
      lStrtol32(szLine + 32, 10) > 0)
    return GAP_LAYOUT_6;
  if (nLen > 46 && bNineWideColumns(szLine)) {
    if (!bGapLength(lGapColumns(szLine, 9))) return GAP_LAYOUT_NONE;
    if (lStrtol32(szLine + 37, 10) > 0) return GAP_LAYOUT_9;
  }
  return iFreeLayout(szLine) ? GAP_LAYOUT_FREE : GAP_LAYOUT_NONE;
}

int iGetGapRecExt(char* szLine, FILE* fp) {
  // Any line fgets delivers is processed, a last line without a line end
  // too; a read that delivers nothing (end of input or a read error) ends
  // the reading with szLine empty.
  *szLine = '\0';
  if (!szReadLine(szLine, kPhysicalRead, fp)) {
    *szLine = '\0';
    return GAP_LAYOUT_NONE;
  }
  std::size_t nLen = nTrimTrailing(szLine, std::strlen(szLine));
  const int iLayout = iRecordValidExt(szLine);
  if (iLayout == GAP_LAYOUT_NONE || iLayout == GAP_LAYOUT_FREE) return iLayout;

  // The text before the newest piece holds no marker at column 24 or later
  // (it was ended at its first one), so each search starts at that piece.
  std::size_t nSearch = kMarkerFrom;
  while (char* pchMark = pchMarker(szLine, nLen, nSearch)) {
    nLen = std::min<std::size_t>(pchMark - szLine, GAP_LINE_MAX);
    szLine[nLen] = '\0';
    // The continuation line goes into the space after the terminator: with
    // at most GAP_LINE_MAX characters before it, a whole physical line fits
    // in GAP_BUFFER_SIZE.
    char* szNext = szLine + nLen + 1;
    if (!szReadLine(szNext, kPhysicalRead, fp)) {
      *szLine = '\0';
      return GAP_LAYOUT_NONE;
    }
    const char* pchText = szNext;
    while (*pchText && (static_cast<unsigned char>(*pchText) <= 32 ||
                        static_cast<unsigned char>(*pchText) >= 128))
      ++pchText;
    const std::size_t nText = std::strlen(pchText);
    std::memmove(szLine + nLen, pchText, nText + 1);  // overlapping: moves left
    nSearch = nLen;
    nLen = nTrimTrailing(szLine, nLen + nText);
  }
  if (nLen > GAP_LINE_MAX) szLine[GAP_LINE_MAX] = '\0';
  return iLayout;
}

void vGapContExt(char* szDst, char* szRecord) {
  const int iLayout = iRecordValidExt(szRecord);
  if (iLayout == GAP_LAYOUT_NONE) {
    *szDst = '\0';
    return;
  }
  const std::size_t nLen = nTrimTrailing(szRecord, std::strlen(szRecord));
  // The reader never joins free-layout lines, so such a record is written
  // whole: split, it would come back as several lines.
  if (iLayout == GAP_LAYOUT_FREE) {
    const std::size_t nCopy = std::min(nLen, GAP_LINE_MAX);
    std::memcpy(szDst, szRecord, nCopy);
    szDst[nCopy] = '\0';
    return;
  }
  vSplitRecord(szDst, szRecord, nLen, iLayout == GAP_LAYOUT_9 ? 47 : 40);
}
