// gaps.h - lines of prime-gap record files: validating a record line,
// reading one logical line with its continuation lines, and splitting a long
// record into continuation lines, in two families.
//
// The 40-column family (iRecordValid, iGetGapRec, vGapCont) knows the
// classic layout: fixed fields in columns 0-39, record text from column 40.
// The extended family (iRecordValidExt, iGetGapRecExt, vGapContExt) knows
// the 6-wide and 9-wide fixed layouts and a free layout "gap number", whose
// number may be an integer expression and must be large enough for such a
// gap to occur.
//
// A long record is continued over several physical lines: every line but the
// last ends in a marker, one of "_", "~" or "\" at column 24 or later.
//
// None of these functions is reentrant: each keeps process-wide work areas,
// and the free-layout check uses the expression evaluator's state.
#ifndef QUORVEL_GAPS_H
#define QUORVEL_GAPS_H

#include <cstddef>
#include <cstdio>

// The longest logical line the readers return and the splitters write out,
// in characters (terminator not counted).  A record assembled from longer
// continued text is cut to this length and still returned; a splitter writes
// only this many characters of a longer record.
constexpr std::size_t GAP_LINE_MAX = 1000999;

// The size in bytes of the buffer a caller must give the readers and the
// splitters.  The extended reader reads each continuation line into the
// space after the text assembled so far (GAP_LINE_MAX characters, a
// terminator, and a physical line of up to 1000999 characters with its
// terminator); a split record of GAP_LINE_MAX characters takes about
// 1.25 million.
constexpr std::size_t GAP_BUFFER_SIZE = 2002000;

// The free-layout check evaluates an expression under a budget, so that no
// line of a file can make it run for hours or exhaust memory: no result of
// an operation may exceed GAP_EXPR_MAX_BITS bits (2^25, about 10.1 million
// decimal digits: the largest record number it evaluates, far above any
// known gap record), nextprime's operand may have at most 2048 bits, and the
// work of all operations of one expression together, counted in bits of
// results, may not exceed GAP_EXPR_WORK_BITS (8 * 2^25, a few seconds).  An
// operation beyond these is a failed operation of the evaluator (message
// "operation too large for a bounded evaluation", value 1) and the line is
// judged on the value computed, as for any other failed operation.
constexpr unsigned long long GAP_EXPR_MAX_BITS = 1ULL << 25;
constexpr unsigned long long GAP_EXPR_WORK_BITS = 8 * GAP_EXPR_MAX_BITS;

// Layout codes of the extended family: not a record (from the reader also
// end of input), free layout, 6-wide, 9-wide.
constexpr int GAP_LAYOUT_NONE = 0;
constexpr int GAP_LAYOUT_FREE = 1;
constexpr int GAP_LAYOUT_6 = 6;
constexpr int GAP_LAYOUT_9 = 9;

// 40-column family.
//
// 1 when szLine is a record of the 40-column layout, else 0.
int iRecordValid(const char* szLine);
// Reads the next logical line of fp into szDst (GAP_BUFFER_SIZE bytes):
// 1 for a record (trimmed, markers cut, continuation text appended), 0 for
// any other physical line (exactly as read, line end included), -1 at end of
// input or on a read error (szDst unchanged, so a record cut short by the
// end holds the part assembled so far).
int iGetGapRec(char* szDst, FILE* fp);
// Trims szRecord's trailing white space in place and writes it into szDst
// (GAP_BUFFER_SIZE bytes), split into continuation lines when it is longer
// than 240 characters.
void vGapCont(char* szDst, char* szRecord);

// Extended family.
//
// The layout code of szLine.  The free-layout check blanks a leading "+"
// of the number for GMP's reader and puts it back, so szLine must be
// writable.
int iRecordValidExt(char* szLine);
// Reads the next logical line of fp into szLine (GAP_BUFFER_SIZE bytes) and
// returns its layout code.  Every line is trimmed; only 6-wide and 9-wide
// records are joined with their continuation lines.  0 also at the end of
// input or on a read error, with szLine empty; see docs/gaps.md for telling
// the end from a non-record line.
int iGetGapRecExt(char* szLine, FILE* fp);
// Writes a record into szDst (GAP_BUFFER_SIZE bytes): empty when szRecord
// is not a record; otherwise szRecord is trimmed in place and a 6-wide or
// 9-wide record longer than 240 (247) characters is split into continuation
// lines, a free-layout record copied whole.
void vGapContExt(char* szDst, char* szRecord);

#endif
