// gaps/record_text.cpp - pieces shared by both families of record lines.
#include "gaps/record_text.h"

#include "gaps.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace quorvel {
namespace {

constexpr std::size_t kPiece = 200;  // text characters per continuation line

}  // namespace

char* szReadLine(char* szDst, int iSize, FILE* fp) {
  // fgets writes the last byte only when the line fills the buffer; then
  // the line went on unless that fill ends with the line end.
  szDst[iSize - 1] = '\x01';
  if (!std::fgets(szDst, iSize, fp)) return nullptr;
  if (szDst[iSize - 1] == '\0' && szDst[iSize - 2] != '\n') {
    int iCh;
    do {
      iCh = std::getc(fp);
    } while (iCh != EOF && iCh != '\n');
  }
  return szDst;
}

int32_t lStrtol32(const char* szText, int iBase) {
  const long l = std::strtol(szText, nullptr, iBase);
  return static_cast<int32_t>(std::clamp<long>(l, INT32_MIN, INT32_MAX));
}

bool bGapLength(int32_t lGap) { return lGap > 0 && (lGap == 1 || lGap % 2 == 0); }

std::size_t nTrimTrailing(char* szText, std::size_t nLen) {
  while (nLen > 0 && !std::isgraph(static_cast<unsigned char>(szText[nLen - 1]))) --nLen;
  szText[nLen] = '\0';
  return nLen;
}

char* pchMarker(char* szText, std::size_t nLen, std::size_t nFrom) {
  nFrom = std::max(nFrom, kMarkerFrom);
  return nLen > nFrom ? std::strpbrk(szText + nFrom, "_~\\") : nullptr;
}

// The split of a record of GAP_LINE_MAX characters with the wider prefix
// must fit the caller's buffer: its pieces after the first each add the
// marker, the line end and the prefix.
static_assert(GAP_LINE_MAX + (GAP_LINE_MAX / kPiece) * (2 + 47) < GAP_BUFFER_SIZE,
              "a split record must fit GAP_BUFFER_SIZE");

void vSplitRecord(char* szDst, const char* szRecord, std::size_t nLen,
                  std::size_t nPrefix) {
  nLen = std::min(nLen, GAP_LINE_MAX);
  if (nLen <= nPrefix + kPiece) {
    std::memcpy(szDst, szRecord, nLen);
    szDst[nLen] = '\0';
    return;
  }
  char* pch = szDst;
  std::memcpy(pch, szRecord, nPrefix);
  pch += nPrefix;
  for (std::size_t nAt = nPrefix; nAt < nLen; nAt += kPiece) {
    if (nAt > nPrefix) {
      *pch++ = '\\';
      *pch++ = '\n';
      std::memset(pch, ' ', nPrefix);
      pch += nPrefix;
    }
    const std::size_t nTake = std::min(kPiece, nLen - nAt);
    std::memcpy(pch, szRecord + nAt, nTake);
    pch += nTake;
  }
  *pch = '\0';
}

}  // namespace quorvel
