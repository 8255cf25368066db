// Tests of the extended family of record lines: the 6-wide, 9-wide and free
// layouts rule by rule, the free layout's plausibility bound (integers and
// expressions, the sample's records up to 289083 digits), the reader on
// files that mix comments, records and continued records, and the splitter
// with round trips of long records through the reader.
#include "gaps_test_support.h"

#include "expr.h"

#include <cstring>
#include <map>

namespace {

// Sample records: gap 1132 (first prime 1693182318746371) in both layouts.
const std::string s6 = "  1132* CFC Finder06       32.28    16  1693182318746371";
const std::string s9 = "     1132* CFC Finder06       32.2825      16  1693182318746371";

std::string sPatch(const std::string& sLine, std::size_t nAt, const std::string& sField) {
  std::string s = sLine;
  s.replace(nAt, sField.size(), sField);
  return s;
}

int iValid(std::string sLine) { return iRecordValidExt(sLine.data()); }

TEST(RecordValidExt, SixWide) {
  const struct { std::string sLine; int iCode; const char* szWhy; } cases[] = {
      {s6, 6, "sample record"},
      {s6.substr(0, 40), 0, "40 characters are not enough"},
      {s6.substr(0, 40) + "\n", 6, "41 with the line end"},
      {sPatch(s6, 0, "     1"), 6, "gap 1"},
      {sPatch(s6, 0, "    08"), 6, "base 10: 08 is 8"},
      {sPatch(s6, 0, "999998"), 6, "six digits"},
      // An odd gap falls through to the 9-wide test and the free layout,
      // where "  1131" is read again and refused.
      {sPatch(s6, 0, "  1131"), 0, "odd gap"},
      {sPatch(s6, 0, "     0"), 0, "gap 0"},
      {sPatch(s6, 6, "x"), 6, "column 6 may hold anything"},
      {sPatch(s6, 7, "x"), 0, "column 7"},
      {sPatch(s6, 8, "c"), 0, "flag must be C"},
      {sPatch(s6, 11, "x"), 0, "column 11"},
      {sPatch(s6, 20, "x"), 0, "column 20"},
      {sPatch(s6, 29, ","), 0, "point at column 29"},
      {sPatch(s6, 21, "abcdefgh.ij"), 6, "merit columns are not read"},
      {sPatch(s6, 38, "x"), 0, "column 38"},
      {sPatch(s6, 39, "x"), 0, "column 39"},
      {sPatch(s6, 32, "     0"), 0, "digits 0"},
      {sPatch(s6, 32, "    -4"), 0, "negative digits"},
      {sPatch(s6, 32, "   0x5"), 0, "base 10: 0x5 reads 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(iValid(c.sLine), c.iCode) << c.szWhy;
}

TEST(RecordValidExt, NineWide) {
  const struct { std::string sLine; int iCode; const char* szWhy; } cases[] = {
      {s9, 9, "sample record"},
      {s9.substr(0, 47), 9, "47 characters"},
      {s9.substr(0, 46), 0, "46 are not enough"},
      {sPatch(s9, 0, "        1"), 9, "gap 1"},
      {sPatch(s9, 0, "999999998"), 9, "nine digits"},
      {sPatch(s9, 0, "       08"), 9, "base 10"},
      {sPatch(s9, 0, "     1131"), 0, "odd gap"},
      {sPatch(s9, 0, "        0"), 0, "gap 0"},
      {sPatch(s9, 10, "x"), 0, "column 10"},
      {sPatch(s9, 11, "D"), 0, "flag must be C"},
      {sPatch(s9, 14, "x"), 0, "column 14"},
      {sPatch(s9, 23, "x"), 0, "column 23"},
      {sPatch(s9, 32, "x"), 0, "point at column 32"},
      {sPatch(s9, 45, "x"), 0, "column 45"},
      {sPatch(s9, 46, "x"), 0, "column 46"},
      // Not positive at 37-44: tried as a free-layout line, which it is not.
      {sPatch(s9, 37, "       0"), 0, "digits 0"},
  };
  for (const auto& c : cases) EXPECT_EQ(iValid(c.sLine), c.iCode) << c.szWhy;
}

TEST(RecordValidExt, FreeLayout) {
  const std::string s192(192, '0'), s191(191, '0'), s27(27, '0'), s26(26, '0');
  const struct { std::string sLine; int iCode; const char* szWhy; } cases[] = {
      {"1132.4 1000000000000001", 1, "16 digits against a bound of about 15.23"},
      {"1131 1000000000000001", 0, "odd gap"},
      {"1132 +1000000000000001", 1, "plus sign hidden from GMP"},
      {"1132 100000000000001", 0, "15 digits"},
      // 10^15 - 1 has 15 digits, but mpz_sizeinbase gives 16 (gmpy2:
      // gmpy2.num_digits(gmpy2.mpz(10)**15-1) == 16), and that count is used.
      {"1132 999999999999999", 1, "GMP's digit count"},
      {"1132 0x38D7EA4C68001", 1, "base 0: 10^15 + 1 in hexadecimal"},
      {"30 2^64+13", 1, "expression"},
      {"30 2^64+", 0, "syntax error"},
      {"1132 )(", 0, "syntax error"},
      {"1132", 0, "no number"},
      {"2 3", 1, "bound for g = 2 is about -0.15"},
      {"1 2", 1, "gap 1"},
      {"  1132.4 1000000000000001\n", 1, "blanks before, line end after"},
      {"1131.5 1000000000000001", 1, "rounds to 1132"},
      {"1132.5 1000000000000001", 0, "rounds to 1133"},
      {"0.4 3", 0, "gap below 1"},
      {"999999999.6 3", 0, "gap above 999999999.5"},
      {"999999999.5 10^14000", 1, "rounds to 10^9, bound about 13737.2"},
      {"999999999.5 10^13000", 0, "same gap, too few digits"},
      {"inf 3", 0, "infinite gap"},
      // Bounds next to an integer, from mpmath (mp.dps = 40):
      //   sqrt(g)*log10(e) + log10(g)/2 + log10(0.122985)
      //   g = 191940: 192.0000059275632922...;  g = 3898: 27.9999995957093831...
      {"191940 1" + s192, 1, "193 digits against 192.0000059"},
      {"191940 1" + s191, 0, "192 digits against 192.0000059"},
      {"3898 1" + s27, 1, "28 digits against 27.9999996"},
      {"3898 1" + s26, 0, "27 digits against 27.9999996"},
      // A failed operation counts as 1 and the value computed is judged.
      {"1132 sqrt(-4)*10^15", 1, "16 digits despite the error"},
      {"1132 sqrt(-4)*10^14", 0, "15 digits"},
      {"# 2 3", 0, "comment"},
      {"", 0, "empty"},
  };
  for (const auto& c : cases) EXPECT_EQ(iValid(c.sLine), c.iCode) << c.szWhy << ": " << c.sLine;
}

// Regression: a gap read as not-a-number passed the range test (every
// comparison with NaN is false) and was then rounded to an integer.
TEST(RecordValidExt, NotANumberGapIsNoRecord) {
  for (const char* sz : {"nan 3", "NAN 3", "nan(0x1) 3", "-nan 3", "nan 10^100"})
    EXPECT_EQ(iValid(sz), 0) << sz;
}

TEST(RecordValidExt, LeadingPlusIsRestored) {
  char sz[] = "1132 +1000000000000001";
  EXPECT_EQ(iRecordValidExt(sz), 1);
  EXPECT_STREQ(sz, "1132 +1000000000000001");
}

TEST(RecordValidExt, EvaluationErrorIsLeftInEvaluatorState) {
  EXPECT_EQ(iValid("2 sqrt(-4)"), 1);
  EXPECT_EQ(iGlobalError, 1);
  EXPECT_STREQ(error, "cannot take square root of negative numbers");
}

// Each sample section through the reader: 40-column lines are no records
// of this family; the free-layout records include expressions of up to
// 289083 digits (666667#/17#-6334558).  Every free-layout expression was
// checked with gmpy2: next_prime(value) - value equals the gap, e.g.
// gmpy2.next_prime(gmpy2.mpz(60377)*gmpy2.primorial(977)//90930-18558) - ... == 24596.
TEST(GapRecExtSample, ReaderCodesBySection) {
  FILE* fp = std::fopen(sDataPath("gap-records-sample.txt").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GapBuffer buf;
  std::map<std::string, std::vector<int>> mCodes;
  std::string sSection;
  int iLines = 0;
  for (;;) {
    const int iCode = iGetGapRecExt(buf.sz(), fp);
    if (iCode == 0 && buf.s().empty() && (std::feof(fp) || std::ferror(fp))) break;
    ASSERT_LT(++iLines, 100);
    if (buf.s().rfind("# ", 0) == 0) {
      sSection = buf.s();
      continue;
    }
    mCodes[sSection].push_back(iCode);
  }
  std::fclose(fp);
  EXPECT_EQ(iLines, 56);
  EXPECT_EQ(mCodes["# 40-column layout"], std::vector<int>(11, 0));
  EXPECT_EQ(mCodes["# 6-wide layout"], std::vector<int>(11, 6));
  EXPECT_EQ(mCodes["# 9-wide layout"], std::vector<int>(14, 9));
  EXPECT_EQ(mCodes["# free layout"], std::vector<int>(14, 1));
}

TEST(RecordValidExt, LargeExpressionsAgainstBound) {
  // Bounds from mpmath (mp.dps = 30): g = 8193558: 1245.688...;
  // g = 2724214: 719.118...  Digit counts from gmpy2.num_digits:
  // 1000# has 416, 1600# 674.
  EXPECT_EQ(iValid("8193558 666667#/17#-6334558"), 1);
  EXPECT_EQ(iValid("8193558 1000#"), 0);
  EXPECT_EQ(iValid("2724214 230563#/2310-44352"), 1);
  EXPECT_EQ(iValid("2724214 1600#"), 0);
}

using Lines = std::vector<std::pair<int, std::string>>;

class GapRecExtReaderTest : public ::testing::Test {
 protected:
  // Reads sText until the documented end: result 0, empty line, and the
  // stream at its end or in error.
  Lines vRead(const std::string& sText) {
    FILE* fp = fpText(sText);
    Lines v;
    if (!fp) return v;
    for (;;) {
      const int iCode = iGetGapRecExt(buf.sz(), fp);
      if (iCode == 0 && buf.s().empty() && (std::feof(fp) || std::ferror(fp))) break;
      v.emplace_back(iCode, buf.s());
      if (v.size() > 100000) break;
    }
    EXPECT_EQ(iGetGapRecExt(buf.sz(), fp), 0);
    EXPECT_EQ(buf.s(), "");
    std::fclose(fp);
    EXPECT_TRUE(buf.bGuardIntact());
    return v;
  }
  GapBuffer buf;
};

TEST_F(GapRecExtReaderTest, ContinuedSampleRecords) {
  const Lines v = vRead(sReadFile(sDataPath("gap-records-continued.txt")));
  ASSERT_EQ(v.size(), 12u);
  // Comments and blank lines come back trimmed; the 40-column record and
  // its continuation lines are no records of this family.
  EXPECT_EQ(v[0], std::make_pair(0, std::string("# Continued records: the first primes of "
                                                 "three sample gaps written out in")));
  EXPECT_EQ(v[2], std::make_pair(0, std::string()));
  for (const std::size_t i : {4, 5, 6}) EXPECT_EQ(v[i].first, 0) << i;
  EXPECT_EQ(v[6].second, std::string(40, ' ') + sPrime24596().substr(400));
  EXPECT_EQ(v[8], std::make_pair(6, " 24606  C?D Finder10       27.11   395  " + sPrime24606()));
  EXPECT_EQ(v[9], std::make_pair(0, std::string()));
  // The last line has no line end and is still joined.
  EXPECT_EQ(v[11], std::make_pair(9, "    24818  C?C Finder11       35.5799     303  " +
                                         sPrime24818()));
}

TEST_F(GapRecExtReaderTest, ContinuationSkipsLeadingBytes) {
  // Bytes of value 32 or below and 128 or above are skipped; the text is
  // appended right after the marker's place.
  const Lines v = vRead(s6 + "\\\n" + "            tail~\n" + "\t\x01\xA0\xFF" + "end \r\n" +
                        "# c\n");
  EXPECT_EQ(v, (Lines{{6, s6 + "tailend"}, {0, "# c"}}));
  const Lines v9 = vRead(s9 + "_\n" + std::string(47, ' ') + "x\n");
  EXPECT_EQ(v9, (Lines{{9, s9 + "x"}}));
}

TEST_F(GapRecExtReaderTest, BlankContinuationTrimsAssembledText) {
  // A continuation of blanks adds nothing, and the trailing trim of the
  // assembled text then removes the blank that stood before the marker.
  const Lines v = vRead(s6 + " \\\n      \n# c\n");
  EXPECT_EQ(v, (Lines{{6, s6}, {0, "# c"}}));
}

TEST_F(GapRecExtReaderTest, FreeLayoutIsNeverJoined) {
  const Lines v = vRead("2 3 \n30 2^64+13\n");
  EXPECT_EQ(v, (Lines{{1, "2 3"}, {1, "30 2^64+13"}}));
  // A free-layout line cut by a marker is no record, nor are its pieces.
  const Lines vSplit = vRead("1132 1000000000000001\\\n" + std::string(40, ' ') + "7\n");
  EXPECT_EQ(vSplit, (Lines{{0, "1132 1000000000000001\\"}, {0, std::string(40, ' ') + "7"}}));
}

// Regression: a last line without a line end was lost.
TEST_F(GapRecExtReaderTest, LastLineWithoutLineEnd) {
  EXPECT_EQ(vRead(s6), (Lines{{6, s6}}));
  EXPECT_EQ(vRead("2 3"), (Lines{{1, "2 3"}}));
  EXPECT_EQ(vRead(s9 + "\n# comment"), (Lines{{9, s9}, {0, "# comment"}}));
  EXPECT_EQ(vRead(s6 + "~\n    99"), (Lines{{6, s6 + "99"}}));
  EXPECT_EQ(vRead(""), Lines{});
}

TEST_F(GapRecExtReaderTest, CutShortByEndEmptiesLine) {
  FILE* fp = fpText(s6 + "\\\n      77_\n");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(iGetGapRecExt(buf.sz(), fp), 0);
  EXPECT_EQ(buf.s(), "");
  EXPECT_TRUE(std::feof(fp));
  std::fclose(fp);
}

// Regression: a read error (here a stream on a directory) was not taken
// for the end, and the reader could go on returning stale text.
TEST_F(GapRecExtReaderTest, ReadErrorEndsReading) {
  FILE* fpDir = std::fopen(QUORVEL_TEST_DATA, "r");
  ASSERT_NE(fpDir, nullptr) << "fopen of a directory for reading";
  std::strcpy(buf.sz(), s6.c_str());
  EXPECT_EQ(iGetGapRecExt(buf.sz(), fpDir), 0);
  EXPECT_EQ(buf.s(), "");
  EXPECT_TRUE(std::ferror(fpDir));
  std::fclose(fpDir);
}

// Regression: each continuation line was read after the text assembled so
// far with no bound.  A record continued beyond GAP_LINE_MAX characters is
// cut there, its remaining lines are consumed, and the buffer holds.
TEST_F(GapRecExtReaderTest, OverlongRecordIsCut) {
  std::string sFile = s6 + "\\\n", sJoined = s6;
  for (int i = 0; sJoined.size() <= GAP_LINE_MAX + 30000; ++i) {
    const std::string sPiece = std::to_string(1000000 + i) + std::string(193, '5');
    sFile += "  " + sPiece + "\\\n";
    sJoined += sPiece;
  }
  // A last physical line of almost the longest length, once the record
  // already stands at its bound.
  sFile += " " + std::string(1000990, '8') + "\n# next\n";
  const Lines v = vRead(sFile);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].first, 6);
  EXPECT_EQ(v[0].second.size(), GAP_LINE_MAX);
  EXPECT_TRUE(v[0].second == sJoined.substr(0, GAP_LINE_MAX));
  EXPECT_EQ(v[1], std::make_pair(0, std::string("# next")));
}

// Regression: the tail of a physical line beyond 1000999 characters came
// back as a line of its own, here a 6-wide record taken from the middle of
// a line.  The first part is returned (trimmed); the tail is dropped.
TEST_F(GapRecExtReaderTest, TailOfAnOverlongLineIsNoPhantomRecord) {
  const std::string sFirst = "# " + std::string(1000999 - 2, 'x');
  const Lines v = vRead(sFirst + s6 + "\n" + s9 + "\n");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].first, 0);
  EXPECT_TRUE(v[0].second == sFirst);
  EXPECT_EQ(v[1], std::make_pair(9, s9));
}

TEST(GapContExt, NonRecordGivesEmptyText) {
  GapBuffer buf;
  std::string s = "# comment that is long enough to be split " + std::string(300, 'x');
  std::strcpy(buf.sz(), "before");
  vGapContExt(buf.sz(), s.data());
  EXPECT_EQ(buf.s(), "");
}

TEST(GapContExt, SplitPoints) {
  GapBuffer buf;
  const std::string s247 = sLongRecord(s9.substr(0, 47), 247);
  std::string sIn = s247 + "  \n";
  vGapContExt(buf.sz(), sIn.data());
  EXPECT_EQ(std::string(sIn.c_str()), s247) << "trimmed in place";
  EXPECT_EQ(buf.s(), s247);
  const std::string s248 = sLongRecord(s9.substr(0, 47), 248);
  sIn = s248;
  vGapContExt(buf.sz(), sIn.data());
  EXPECT_EQ(buf.s(), s248.substr(0, 247) + "\\\n" + std::string(47, ' ') + s248.substr(247));
  const std::string s241 = sLongRecord(s6.substr(0, 40), 241);
  sIn = s241;
  vGapContExt(buf.sz(), sIn.data());
  EXPECT_EQ(buf.s(), s241.substr(0, 240) + "\\\n" + std::string(40, ' ') + s241.substr(240));
}

// Regression: a free-layout record was split like a 6-wide one, and the
// reader, which never joins free-layout lines, could not read it back.
TEST(GapContExt, FreeLayoutIsCopiedWhole) {
  GapBuffer bufSplit, bufRead;
  for (const std::size_t nLen : {241u, 1000u, 100000u}) {
    const std::string sRecord = sLongRecord("2 1", nLen);
    std::string sIn = sRecord + "\n";
    vGapContExt(bufSplit.sz(), sIn.data());
    EXPECT_TRUE(bufSplit.s() == sRecord) << nLen;
    FILE* fp = fpText(bufSplit.s() + "\n");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(iGetGapRecExt(bufRead.sz(), fp), 1);
    EXPECT_TRUE(bufRead.s() == sRecord) << nLen;
    std::fclose(fp);
  }
}

TEST(GapContExt, RoundTripThroughReader) {
  GapBuffer bufSplit, bufRead;
  for (const std::string* psHead : {&s6, &s9}) {
    const std::size_t nPrefix = psHead == &s9 ? 47 : 40;
    const int iCode = psHead == &s9 ? 9 : 6;
    for (const std::size_t nLen : {241u, 440u, 441u, 640u, 1000u, 100000u}) {
      const std::string sRecord = sLongRecord(psHead->substr(0, nPrefix), nLen);
      std::string sIn = sRecord;
      vGapContExt(bufSplit.sz(), sIn.data());
      FILE* fp = fpText("# header\n" + bufSplit.s() + "\n2 3\n");
      ASSERT_NE(fp, nullptr);
      EXPECT_EQ(iGetGapRecExt(bufRead.sz(), fp), 0);
      EXPECT_EQ(iGetGapRecExt(bufRead.sz(), fp), iCode) << nLen;
      EXPECT_TRUE(bufRead.s() == sRecord) << iCode << " " << nLen;
      EXPECT_EQ(iGetGapRecExt(bufRead.sz(), fp), 1);
      EXPECT_EQ(bufRead.s(), "2 3");
      std::fclose(fp);
    }
  }
}

// Regression: the split text had no bound.
TEST(GapContExt, OverlongRecordIsCut) {
  GapBuffer bufSplit, bufRead;
  for (const std::string* psHead : {&s6, &s9}) {
    const std::size_t nPrefix = psHead == &s9 ? 47 : 40;
    const std::string sRecord = sLongRecord(psHead->substr(0, nPrefix), GAP_LINE_MAX + 400000);
    std::string sIn = sRecord;
    vGapContExt(bufSplit.sz(), sIn.data());
    EXPECT_TRUE(bufSplit.bGuardIntact());
    FILE* fp = fpText(bufSplit.s());
    ASSERT_NE(fp, nullptr);
    EXPECT_NE(iGetGapRecExt(bufRead.sz(), fp), 0);
    EXPECT_TRUE(bufRead.s() == sRecord.substr(0, GAP_LINE_MAX));
    std::fclose(fp);
  }
}

}  // namespace
