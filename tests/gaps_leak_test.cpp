// Memory over many calls: 10,000 expression evaluations and 10,000 record
// reads of each family must leave the heap as they found it.  A library
// that reads other people's files for days may not keep a byte per call.
//
// The heap in use is measured before and after the loop (after a warm-up,
// so that the work areas set up by the first calls are in place): through
// the sanitizer allocator's count in the AddressSanitizer build, through
// glibc's mallinfo2 otherwise.  LeakSanitizer, on in the sanitizer build,
// also checks at exit that nothing allocated became unreachable.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "expr.h"
#include "gaps.h"

#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ASAN 1
#endif
#endif
#ifdef QUORVEL_ASAN
// The sanitizer runtime's count of bytes in use (declared here: g++ ships
// no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

constexpr int kCalls = 10000;
constexpr int kWarmUp = 200;
// Allowed growth over kCalls calls: under two bytes a call.  Allocator
// bookkeeping may move by a few kilobytes; a leak of one small block per
// call moves by hundreds.
constexpr long kSlackBytes = 16 * 1024;

long lHeapInUse() {
#ifdef QUORVEL_ASAN
  return static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
  const struct mallinfo2 mi = mallinfo2();
  return static_cast<long>(mi.uordblks + mi.hblkhd);
#endif
}

// The expression texts of the differential table (first column), which
// mix every operator and function with syntax and evaluation errors.
std::vector<std::string> vsExpressions() {
  std::ifstream in(QUORVEL_TEST_DATA "/expr_cases.txt");
  std::vector<std::string> vs;
  std::string sLine;
  while (std::getline(in, sLine)) {
    if (sLine.empty() || sLine[0] == '#') continue;
    vs.push_back(sLine.substr(0, sLine.find('\t')));
  }
  // Texts the table leaves out: blanks only, a syntax error, trailing text.
  for (const char* sz : {"", "   ", "2^64+", "3 4", "((((((7))))))", "sqrt(-4)+1"})
    vs.emplace_back(sz);
  return vs;
}

// Physical lines of the layouts of both families: 40-column records (one
// continued), 6-wide and 9-wide records, free-layout records with an
// integer and an expression, and lines that are no record.
const char kRecords[] =
    "# prime gap records\n"
    "   1132 CFC Nicely         21.10    18  1693182318746371 first occurrence\n"
    "    766 CFC Nicely         21.10    18  1 continued text ending in a marker\\\n"
    "                                        and the rest of the record\n"
    "  1132  CFC Nicely   00000021.10    18  1693182318746371 six wide\n"
    "     1132  CFC Nicely   00000021.1000      18  1693182318746371 nine wide\n"
    "1132 1693182318746371\n"
    "30 2^64+13\n"
    "30 2^64+\n"
    "\n"
    "not a record at all\n";

}  // namespace

TEST(Leak, ExpressionEvaluationsKeepNoMemory) {
  const std::vector<std::string> vs = vsExpressions();
  ASSERT_GT(vs.size(), 100u) << "no expression table at " QUORVEL_TEST_DATA;
  mpz_t mpz;
  mpz_init(mpz);
  for (int i = 0; i < kWarmUp; ++i) iEvalExprMPZ(mpz, vs[i % vs.size()].c_str());
  mpz_set_ui(mpz, 0);
  mpz_realloc2(mpz, 64);
  const long lBefore = lHeapInUse();
  for (int i = 0; i < kCalls; ++i) iEvalExprMPZ(mpz, vs[i % vs.size()].c_str());
  mpz_set_ui(mpz, 0);
  mpz_realloc2(mpz, 64);  // the result's own growth is not a leak
  const long lAfter = lHeapInUse();
  mpz_clear(mpz);
  EXPECT_LE(lAfter - lBefore, kSlackBytes) << lBefore << " -> " << lAfter << " bytes";
}

// Reads n logical lines with pfnRead, reopening the memory stream at its
// end; returns which results were seen.
template <typename Reader>
std::set<int> siReadLines(int n, std::vector<char>& buffer, Reader pfnRead) {
  std::set<int> siSeen;
  std::string sRecords(kRecords);
  FILE* fp = fmemopen(&sRecords[0], sRecords.size(), "r");
  if (!fp) return siSeen;
  for (int i = 0; i < n; ++i) {
    siSeen.insert(pfnRead(buffer.data(), fp));
    if (std::feof(fp)) {
      std::fclose(fp);
      fp = fmemopen(&sRecords[0], sRecords.size(), "r");
      if (!fp) return siSeen;
    }
  }
  std::fclose(fp);
  return siSeen;
}

TEST(Leak, RecordReadsKeepNoMemory) {
  std::vector<char> buffer(GAP_BUFFER_SIZE);
  // The warm-up also shows that the lines take every path: records,
  // non-records and the end of input in the 40-column family, and every
  // layout code in the extended one.
  EXPECT_EQ(siReadLines(kWarmUp, buffer, iGetGapRec), (std::set<int>{-1, 0, 1}));
  EXPECT_EQ(siReadLines(kWarmUp, buffer, iGetGapRecExt),
            (std::set<int>{GAP_LAYOUT_NONE, GAP_LAYOUT_FREE, GAP_LAYOUT_6, GAP_LAYOUT_9}));
  const long lBefore = lHeapInUse();
  siReadLines(kCalls, buffer, iGetGapRec);
  siReadLines(kCalls, buffer, iGetGapRecExt);
  const long lAfter = lHeapInUse();
  EXPECT_LE(lAfter - lBefore, kSlackBytes) << lBefore << " -> " << lAfter << " bytes";
}
