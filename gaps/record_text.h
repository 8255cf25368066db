// gaps/record_text.h - pieces shared by both families of record lines: the
// reader of one physical line, the 32-bit field reader, the gap-length rule,
// trimming, the continuation marker and the splitter of long records.
#ifndef QUORVEL_GAPS_RECORD_TEXT_H
#define QUORVEL_GAPS_RECORD_TEXT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace quorvel {

// The first column at which a marker continues a record: the columns before
// it hold the gap, the flags and the finder, where "_" is an ordinary
// character.
constexpr std::size_t kMarkerFrom = 24;

// strtol with the range of the record format's 32-bit long: a value beyond
// it saturates to INT32_MAX or INT32_MIN, as a 32-bit strtol gives it.
int32_t lStrtol32(const char* szText, int iBase);

// Reads one physical line of fp into szDst (iSize bytes) as
// fgets(szDst, iSize, fp) does; of a line longer than iSize - 1 characters
// the rest is read and dropped, so that the tail of a line is never taken
// for a line of its own.  Null at the end of input or on a read error.
char* szReadLine(char* szDst, int iSize, FILE* fp);

// A gap between consecutive primes is 1 (from 2 to 3) or even.
bool bGapLength(int32_t lGap);

// Removes the trailing non-graphic bytes of szText, whose length is nLen;
// returns the new length.
std::size_t nTrimTrailing(char* szText, std::size_t nLen);

// The first marker ("_", "~" or "\") of szText (length nLen) at offset
// nFrom or later, and never before kMarkerFrom; null when there is none.
char* pchMarker(char* szText, std::size_t nLen, std::size_t nFrom);

// Writes the first min(nLen, GAP_LINE_MAX) characters of szRecord into
// szDst: whole when they number at most nPrefix + 200, otherwise the
// first nPrefix characters and then pieces of 200, every piece after the
// first preceded by "\", a line end and nPrefix blanks.  No final line end.
void vSplitRecord(char* szDst, const char* szRecord, std::size_t nLen,
                  std::size_t nPrefix);

}  // namespace quorvel

#endif
