// driver/candidates.h - surveys of given numbers: the candidate list a scan
// reads instead of an interval (--candidates), the checksum of that list,
// and what the program writes of such a run.
//
// A list is read a line at a time by whoever hands out the next chunk (under
// the scan's lock), so the lines are judged in the file's order and a chunk
// is a run of consecutive lines; the merge hashes each chunk's bytes in
// order, so the checksum, like every count, is the same for every worker
// count.
#ifndef QUORVEL_DRIVER_CANDIDATES_H
#define QUORVEL_DRIVER_CANDIDATES_H

#include "driver/driver.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace quorvel {

// SHA-256, fed piece by piece; strHex may be asked at any point.
struct Sha256 {
  uint32_t aulH[8];
  unsigned char abHeld[64];
  size_t nHeld = 0;
  uint64_t ullBytes = 0;
  Sha256();
  void vAdd(const void* pv, size_t n);
  std::string strHex() const;  // the digest of everything added, 64 hex digits
};

// The longest line a list may hold, its end aside: a candidate of a
// million digits takes hours to judge, so a longer line is a wrong file.
constexpr size_t kMaxCandidateLine = 1 << 20;

// A list survey draws its progress line every this many candidates.
constexpr uint32_t kListUpdateFrequency = 2000;

// What a line of a list holds.
enum LineKind {
  kLineNumber,   // a candidate: odd and at least 3, or 2
  kLineSkipped,  // blank, a '#' comment, or the header of a --list file
  kLineBad       // anything else
};

// Reads one line (without its '\n'; a '\r' before it is part of the line
// end).  One field: the number.  Two fields separated by blanks (an OEIS
// b-file's "k a(k)"): the second, after checking the first is an integer.
// A line with a tab (a --list row): its first field.  The number is
// decimal digits alone.  Returns the kind, with [*pnAt, *pnAt + *pnLen)
// the number's digits, or strWhy saying what is wrong.
LineKind iClassifyLine(const char* pch, size_t n, size_t* pnAt, size_t* pnLen,
                       std::string& strWhy);

// The list a survey reads, and where the reading stands.
struct CandidateList {
  std::string strName;      // as given; "-" standard input
  FILE* fp = nullptr;
  bool bRegular = false;    // a regular file: its size is known, a run resumes
  uint64_t ullSize = 0;     // its size (a regular file)
  uint64_t ullFirstLine = 1;            // --lines=FIRST:LAST, or all lines
  uint64_t ullLastLine = UINT64_MAX;
  bool bLinesGiven = false;
  // The reader's position: lines and bytes read, the end seen, a bad line.
  uint64_t ullLine = 0;
  uint64_t ullByte = 0;
  bool bEnded = false;
  bool bBad = false;
  std::string strBad;       // what is wrong with it, and its start
  std::string strLine;      // the line being read
  bool bPending = false;    // strLine was read and given back (nPendingRaw bytes)
  size_t nPendingRaw = 0;
  // The merge's position: the lines and bytes of every merged chunk.
  uint64_t ullMergedLine = 0;
  uint64_t ullMergedByte = 0;
  Sha256 shaMerged;
};

// Reads the next line into list.strLine (without its end).  Returns 1, or
// 0 at the end of the file; an overlong line sets bBad and returns 0.
int iReadListLine(CandidateList* pList, size_t* pnRaw);

// Gives the line just read (nRaw bytes with its end) back: the next read
// returns it again.
void vUnreadListLine(CandidateList* pList, size_t nRaw);

// The list's message for a bad line: "FILE, line L: WHAT: "START"".
std::string strBadLine(const CandidateList& list, uint64_t ullLine, const std::string& strWhat,
                       const std::string& strLine);

// Opens the list szName ("-": standard input) for a run of the given line
// range; fatal, status 1, when it cannot be opened.
void vOpenList(CandidateList* pList, const std::string& strName);

// Reads --lines=FIRST:LAST (1 <= FIRST <= LAST).  Returns 0, or 1.
int iReadLineRange(const char* szText, uint64_t* pullFirst, uint64_t* pullLast);

// Where a checkpoint of a list survey resumes: re-reads the first ullByte
// bytes, checks their SHA-256 and the file's size against the checkpoint's,
// and leaves the list at that line and byte with the merged hash of them.
// Returns 0, or 1 with strMessage.
int iSeekList(CandidateList* pList, uint64_t ullLine, uint64_t ullByte, uint64_t ullSize,
              const std::string& strSha256, std::string& strMessage);

// The progress line of a list survey: the line clear, then "\r line=L",
// Pix and the time; on a terminal, for a file, the share of its bytes and
// the time left.
void vListProgressLine(FILE* fp, const CandidateList* pList, uint64_t ullLine, uint64_t ullByte,
                       uint64_t ullPix, double lfT0);

// The summary of a list survey: the line clear on fpErr, then on fpOut the
// input, the candidates judged, Pix and the time, and the seven tallies.
void vListSummary(FILE* fpOut, FILE* fpErr, const CandidateList* pList, uint64_t ullCandidates,
                  uint64_t ullPix, const Tallies* pTallies, double lfT0,
                  const Battery* pBattery);

// The SHA-256 of the whole list file, read before the survey reads it (for
// the list file's head); "" for standard input that is not a file.
std::string strFileSha256(const CandidateList* pList);

// The SHA-256 of the list as far as the run has merged it, and in
// *pullBytes the list's size (a file) or the bytes read (a pipe).  bWhole (a
// complete run): a file read only to --lines' LAST is read to its end, so
// that every part of a file names the same digest.
std::string strListSha256(CandidateList* pList, bool bWhole, uint64_t* pullBytes);

// Report A or B on fp for the listed candidate N of the given line, whole,
// with its line clear: "N (line L of FILE)" and the verdicts.
void vReportListed(FILE* fp, char chKind, const Verdicts* pVerdicts, const mpz_t mpzN,
                   const CandidateList* pList, uint64_t ullLine);

}  // namespace quorvel

#endif
