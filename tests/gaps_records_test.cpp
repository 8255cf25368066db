// Tests of the 40-column family of record lines: the validator's column
// rules one at a time, the reader on files that mix comments, records and
// continued records (with and without a final line end, cut short, on a
// directory, beyond the longest logical line), and the splitter with round
// trips of long records through the reader.
#include "gaps_test_support.h"

#include <cstring>

namespace {

// "   1132 CFC Finder06     32.2825    16  1693182318746371", a sample
// record: gap 0-6, flags 8-10, finder 12-19, merit 21-31, digits 32-37.
const std::string sBase = "   1132 CFC Finder06     32.2825    16  1693182318746371";

std::string sPatch(std::size_t nAt, const std::string& sField) {
  std::string s = sBase;
  s.replace(nAt, sField.size(), sField);
  return s;
}

TEST(RecordValid, ColumnRules) {
  const struct { std::string sLine; int iValid; const char* szWhy; } cases[] = {
      {sBase, 1, "sample record"},
      {sBase.substr(0, 40), 0, "40 characters are not enough"},
      {sBase.substr(0, 40) + "\n", 1, "41 with the line end"},
      {sPatch(0, "      1"), 1, "gap 1"},
      {sPatch(0, "      2"), 1, "gap 2"},
      {sPatch(0, "      3"), 0, "odd gap"},
      {sPatch(0, "      0"), 0, "gap 0"},
      {sPatch(0, "     -2"), 0, "negative gap"},
      {sPatch(0, "    010"), 1, "octal 8"},
      {sPatch(0, "     08"), 0, "base 0 reads 0 and stops at the 8"},
      {sPatch(0, "    0xA"), 1, "hexadecimal 10"},
      {sPatch(0, "    0x3"), 0, "hexadecimal 3 is odd"},
      {sPatch(7, "x"), 0, "column 7"},
      {sPatch(11, "x"), 0, "column 11"},
      {sPatch(20, "x"), 0, "column 20"},
      {sPatch(38, "x"), 0, "column 38"},
      {sPatch(39, "x"), 0, "column 39"},
      {sPatch(8, "~_\\"), 1, "flags may hold anything"},
      {sPatch(12, "F_n~d\\r6"), 1, "so may the finder"},
      {sPatch(21, "       0.98"), 0, "merit with integer part 0"},
      {sPatch(21, "          0"), 0, "merit 0"},
      {sPatch(21, "      -1.50"), 1, "negative merit"},
      {sPatch(21, "     0x1F.2"), 1, "merit read in base 0"},
      {sPatch(32, "     0"), 0, "digits 0"},
      {sPatch(32, "    -5"), 0, "negative digits"},
      {sPatch(32, "   0x5"), 1, "digits in hexadecimal"},
      // The fields are read from a copy of columns 0-39: a blank digits
      // field does not read on into the record text.
      {sPatch(32, "      "), 0, "blank digits field"},
      // All fields blank up to column 31: the gap is read from there.  In
      // 32 bits 99999999998 saturates to the odd 2147483647.
      {std::string(31, ' ') + "2     5  text", 1, "gap 2 found at column 31"},
      {std::string(21, ' ') + "99999999998     5  text", 0, "gap beyond 32 bits"},
  };
  for (const auto& c : cases) EXPECT_EQ(iRecordValid(c.sLine.c_str()), c.iValid) << c.szWhy;
}

TEST(GapRecSample, RecordsBySection) {
  // The 40-column and 6-wide sections are records of this layout; the
  // 9-wide lines have their flag where column 11 must be blank, the free
  // ones are too short.
  FILE* fp = std::fopen(sDataPath("gap-records-sample.txt").c_str(), "r");
  ASSERT_NE(fp, nullptr);
  GapBuffer buf;
  int iRecords = 0, iOthers = 0, iResult;
  std::string sSection;
  while ((iResult = iGetGapRec(buf.sz(), fp)) != -1) {
    if (buf.s().rfind("# ", 0) == 0) sSection = buf.s();
    const bool bFixed = sSection.find("40-column") != std::string::npos ||
                        sSection.find("6-wide") != std::string::npos;
    if (iResult == 1) {
      ++iRecords;
      EXPECT_TRUE(bFixed) << buf.s();
    } else {
      ++iOthers;
    }
  }
  std::fclose(fp);
  EXPECT_EQ(iRecords, 22);
  EXPECT_EQ(iOthers, 6 + 14 + 14);
}

class GapRecReader : public ::testing::Test {
 protected:
  // Reads sText to its end: each result with the text it left in the buffer.
  std::vector<std::pair<int, std::string>> vRead(const std::string& sText) {
    FILE* fp = fpText(sText);
    std::vector<std::pair<int, std::string>> v;
    if (!fp) return v;
    int iResult;
    while ((iResult = iGetGapRec(buf.sz(), fp)) != -1) {
      v.emplace_back(iResult, buf.s());
      if (v.size() > 100000) break;  // a reader that never ends
    }
    // End of input is reported again on a further call.
    EXPECT_EQ(iGetGapRec(buf.sz(), fp), -1);
    std::fclose(fp);
    EXPECT_TRUE(buf.bGuardIntact());
    return v;
  }
  GapBuffer buf;
};

using Lines = std::vector<std::pair<int, std::string>>;
const std::string sSpacer(40, ' ');

TEST_F(GapRecReader, ContinuedSampleRecords) {
  const std::string sFile = sReadFile(sDataPath("gap-records-continued.txt"));
  const Lines v = vRead(sFile);
  ASSERT_EQ(v.size(), 11u);
  for (const std::size_t i : {0, 1, 2, 3, 5, 7, 8}) {
    EXPECT_EQ(v[i].first, 0) << i;
    EXPECT_EQ(v[i].second.back(), '\n') << "returned as read: " << i;
  }
  EXPECT_EQ(v[2].second, "\n");
  EXPECT_EQ(v[4], std::make_pair(1, "  24596 C?C Finder09     26.3019   407  " + sPrime24596()));
  EXPECT_EQ(v[6], std::make_pair(1, " 24606  C?D Finder10       27.11   395  " + sPrime24606()));
  // The 9-wide record is no record of this layout; nor is its continuation,
  // the last line, which has no line end and is still returned.
  EXPECT_EQ(v[9].first, 0);
  EXPECT_EQ(v[10].first, 0);
  EXPECT_EQ(v[10].second, std::string(47, ' ') + sPrime24818().substr(200));
}

TEST_F(GapRecReader, EachMarkerContinues) {
  for (const char* szMarker : {"_", "~", "\\"}) {
    const Lines v = vRead(sBase + "0" + szMarker + " \r\n" + sSpacer + "123" + szMarker +
                          "\n" + sSpacer + "45\n# after\n");
    ASSERT_EQ(v.size(), 2u) << szMarker;
    EXPECT_EQ(v[0], std::make_pair(1, sBase + "012345")) << szMarker;
    EXPECT_EQ(v[1], std::make_pair(0, std::string("# after\n")));
  }
}

TEST_F(GapRecReader, MarkerInsideTextCutsAndContinues) {
  // A "~" at column 24 or later ends the line there, what follows it is
  // dropped, and the next line is taken as a continuation.  Before column
  // 24 (here in the finder) a marker is an ordinary character.
  const std::string sRec = sPatch(12, "Fi_d~r\\6");
  const Lines v = vRead(sRec.substr(0, 45) + "~dropped\n" + sSpacer + "more\n");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], std::make_pair(1, sRec.substr(0, 45) + "more"));
}

TEST_F(GapRecReader, ShortContinuationLinesCarryNoText) {
  // A continuation line of 40 columns or fewer adds nothing; with a marker
  // at columns 24-39 it still continues.
  const Lines v = vRead(sBase + "\\\n" + std::string(30, ' ') + "x\\\n" + "short\n" +
                        "# next\n");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0], std::make_pair(1, sBase));
  EXPECT_EQ(v[1], std::make_pair(0, std::string("# next\n")));
}

// Regression: a last line without a line end was lost.
TEST_F(GapRecReader, LastLineWithoutLineEnd) {
  EXPECT_EQ(vRead(sBase), (Lines{{1, sBase}}));
  EXPECT_EQ(vRead(sBase + "\n# comment"), (Lines{{1, sBase}, {0, "# comment"}}));
  EXPECT_EQ(vRead(sBase + "\\\n" + sSpacer + "99"), (Lines{{1, sBase + "99"}}));
  EXPECT_EQ(vRead(""), Lines{});
}

TEST_F(GapRecReader, CutShortByEndKeepsPartialRecord) {
  FILE* fp = fpText("# c\n" + sBase + "\\\n" + sSpacer + "77_\n");
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(iGetGapRec(buf.sz(), fp), 0);
  EXPECT_EQ(iGetGapRec(buf.sz(), fp), -1);
  EXPECT_EQ(buf.s(), sBase + "77");
  std::fclose(fp);
}

// Regression: a read error (here a stream on a directory) left the last
// line in the work buffer and returned it again and again.
TEST_F(GapRecReader, ReadErrorEndsReading) {
  FILE* fpGood = fpText(sBase + "\n");
  ASSERT_NE(fpGood, nullptr);
  EXPECT_EQ(iGetGapRec(buf.sz(), fpGood), 1);
  std::fclose(fpGood);
  FILE* fpDir = std::fopen(QUORVEL_TEST_DATA, "r");
  ASSERT_NE(fpDir, nullptr) << "fopen of a directory for reading";
  std::strcpy(buf.sz(), "before");
  EXPECT_EQ(iGetGapRec(buf.sz(), fpDir), -1);
  EXPECT_EQ(iGetGapRec(buf.sz(), fpDir), -1);
  EXPECT_EQ(buf.s(), "before");
  std::fclose(fpDir);
}

// Regression: the tail of a physical line beyond 31999 characters came back
// as a line of its own, so text from the middle of a line was judged as a
// record.  Only the first part is returned; the tail is dropped.
TEST_F(GapRecReader, PhysicalLinesOfAtMost31999Characters) {
  const std::string sLong(40000, 'x');
  const Lines v = vRead(sLong + "\n");
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0], std::make_pair(0, sLong.substr(0, 31999)));
}

TEST_F(GapRecReader, TailOfAnOverlongLineIsNoPhantomRecord) {
  const std::string sRecord2 = "    14 CFC Finder07     14.2000    16  1693182318746371";
  struct Case {
    const char* szWhat;
    std::string sFirst;  // the first 31999 characters of the long line
    int iFirst;
    std::string sFirstText;
  };
  const std::string sFiller(31999, 'x');
  const std::string sRecordPart = sBase + std::string(31999 - sBase.size(), '7');
  const Case cases[] = {
      {"not a record", sFiller, 0, sFiller},
      {"a record", sRecordPart, 1, sRecordPart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szWhat);
    // The tail is a record of its own, line end included, and so would be
    // the part after it; then the next real line.
    const Lines v = vRead(c.sFirst + sRecord2 + std::string(31999 - sRecord2.size(), ' ') +
                          sRecord2 + "\n" + sBase + "\n");
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0].first, c.iFirst);
    EXPECT_TRUE(v[0].second == c.sFirstText);
    EXPECT_EQ(v[1], std::make_pair(1, sBase));
  }
}

// A continuation line is read the same way: its tail does not come back.
TEST_F(GapRecReader, TailOfAnOverlongContinuationLineIsDropped) {
  const std::string sContinuation = sSpacer + std::string(40000, '4') + "\n";
  const Lines v = vRead(sBase + "\\\n" + sContinuation + sBase + "\n");
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].first, 1);
  EXPECT_TRUE(v[0].second == sBase + std::string(31999 - 40, '4'));
  EXPECT_EQ(v[1], std::make_pair(1, sBase));
}

// Regression: the assembled record had no bound.  A record continued beyond
// GAP_LINE_MAX characters is cut there and its remaining lines consumed.
TEST_F(GapRecReader, OverlongRecordIsCut) {
  std::string sFile = sBase + "\\\n", sJoined = sBase;
  for (int i = 0; sJoined.size() <= GAP_LINE_MAX + 30000; ++i) {
    const std::string sPiece = std::to_string(1000000 + i) + std::string(193, '5');
    sFile += sSpacer + sPiece + "\\\n";
    sJoined += sPiece;
  }
  sFile += sSpacer + "end\n# next\n";
  const Lines v = vRead(sFile);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].first, 1);
  EXPECT_EQ(v[0].second.size(), GAP_LINE_MAX);
  EXPECT_TRUE(v[0].second == sJoined.substr(0, GAP_LINE_MAX));
  EXPECT_EQ(v[1], std::make_pair(0, std::string("# next\n")));
}

TEST(GapCont, SplitsAfter240Characters) {
  GapBuffer buf;
  std::string s240 = sLongRecord(sBase.substr(0, 40), 240);
  std::string sIn = s240 + " \t\n";
  vGapCont(buf.sz(), sIn.data());
  EXPECT_EQ(std::string(sIn.c_str()), s240) << "trimmed in place";
  EXPECT_EQ(buf.s(), s240);

  const std::string s241 = sLongRecord(sBase.substr(0, 40), 241);
  sIn = s241;
  vGapCont(buf.sz(), sIn.data());
  EXPECT_EQ(buf.s(), s241.substr(0, 240) + "\\\n" + sSpacer + s241.substr(240));

  const std::string s641 = sLongRecord(sBase.substr(0, 40), 641);
  sIn = s641;
  vGapCont(buf.sz(), sIn.data());
  EXPECT_EQ(buf.s(), s641.substr(0, 240) + "\\\n" + sSpacer + s641.substr(240, 200) +
                         "\\\n" + sSpacer + s641.substr(440, 200) + "\\\n" + sSpacer +
                         s641.substr(640));
}

TEST(GapCont, RoundTripThroughReader) {
  GapBuffer bufSplit, bufRead;
  for (const std::size_t nLen : {241u, 440u, 441u, 640u, 1000u, 100000u}) {
    const std::string sRecord = sLongRecord(sBase.substr(0, 40), nLen);
    std::string sIn = sRecord;
    vGapCont(bufSplit.sz(), sIn.data());
    const std::string sSplit = bufSplit.s();
    std::size_t nLongest = 0, ulStart = 0;
    for (std::size_t ul; (ul = sSplit.find('\n', ulStart)) != std::string::npos; ulStart = ul + 1)
      nLongest = std::max(nLongest, ul - ulStart);
    EXPECT_EQ(nLongest, 241u) << nLen;  // 240 characters and the marker
    FILE* fp = fpText("# header\n" + sSplit + "\n" + sBase + "\n");
    ASSERT_NE(fp, nullptr);
    EXPECT_EQ(iGetGapRec(bufRead.sz(), fp), 0);
    EXPECT_EQ(iGetGapRec(bufRead.sz(), fp), 1);
    EXPECT_TRUE(bufRead.s() == sRecord) << nLen;
    EXPECT_EQ(iGetGapRec(bufRead.sz(), fp), 1);
    EXPECT_EQ(bufRead.s(), sBase);
    EXPECT_EQ(iGetGapRec(bufRead.sz(), fp), -1);
    std::fclose(fp);
  }
}

// Regression: the split text had no bound.  Only GAP_LINE_MAX characters of
// a longer record are written, and they fit the caller's buffer.
TEST(GapCont, OverlongRecordIsCut) {
  GapBuffer bufSplit, bufRead;
  const std::string sRecord = sLongRecord(sBase.substr(0, 40), GAP_LINE_MAX + 500000);
  std::string sIn = sRecord;
  vGapCont(bufSplit.sz(), sIn.data());
  EXPECT_TRUE(bufSplit.bGuardIntact());
  FILE* fp = fpText(bufSplit.s());
  ASSERT_NE(fp, nullptr);
  EXPECT_EQ(iGetGapRec(bufRead.sz(), fp), 1);
  EXPECT_TRUE(bufRead.s() == sRecord.substr(0, GAP_LINE_MAX));
  std::fclose(fp);
}

}  // namespace
