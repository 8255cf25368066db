// The bound texts a user types, driven as a process: a single argument read
// at its full value, bytes outside ASCII refused, and long arguments cut in
// the messages that echo them.
#include "driver_spawn.h"

#include <string>
#include <vector>

namespace {

using qvtest::maskTime;
using qvtest::runQuorvel;

// A single argument that only GMP reads whole is that integer, as it is in
// the two-argument form (before, the decimal reader took its prefix:
// 0b1111101000 surveyed [0, 0], "10 000" [0, 10], -0b101 gave UB=0).  One
// the decimal reader takes whole keeps its long-double reading: 12345.7 is
// 12346.
TEST(DriverBoundText, SingleArgumentReadsItsWholeValue) {
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> kPairs = {
      {{"0b1111101000"}, {"1000"}},
      {{"10 000"}, {"10000"}},
      {{"--", "-0b101"}, {"--", "-5"}},
      {{"0x3e8"}, {"1000"}},
      {{"12345.7"}, {"12346"}},
      {{"010"}, {"10"}},  // the decimal reader takes it whole: ten, as before
  };
  for (const auto& p : kPairs) {
    auto rText = runQuorvel(p.first);
    auto rNumber = runQuorvel(p.second);
    ASSERT_EQ(rText.iExit, 0) << p.first.back();
    EXPECT_EQ(maskTime(rText.out), maskTime(rNumber.out)) << p.first.back();
    EXPECT_EQ(maskTime(rText.err), maskTime(rNumber.err)) << p.first.back();
  }
  auto r = runQuorvel({"--quiet", "0b1111101000"});
  EXPECT_NE(r.out.find(" LB=0   UB=1000   Pix=168   T="), std::string::npos) << r.out;
}

// A byte outside ASCII in a bound is refused, at either end too (before,
// "−100 −50" surveyed [100, 150] and "100 2⁶⁴" [100, 102]).
TEST(DriverBoundText, BytesOutsideAsciiAreRefused) {
  struct {
    std::vector<std::string> args;
    std::string strErr;
  } const kCases[] = {
      {{"\xe2\x88\x92" "100", "\xe2\x88\x92" "50"},
       "\n ERROR: Argument 1 (\"\xe2\x88\x92" "100\") is neither a number nor an integer "
       "expression: a character outside ASCII (byte 0xe2 at 1).\n"},
      {{"100", "2\xe2\x81\xb6\xe2\x81\xb4"},
       "\n ERROR: Argument 2 (\"2\xe2\x81\xb6\xe2\x81\xb4\") is neither a number nor an "
       "integer expression: a character outside ASCII (byte 0xe2 at 2).\n"},
      {{"100\xc2\xa0"},
       "\n ERROR: Argument 1 (\"100\xc2\xa0\") is neither a number nor an integer "
       "expression: a character outside ASCII (byte 0xc2 at 4).\n"},
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 1) << c.args[0];
    EXPECT_EQ(r.out, "\n") << c.args[0];
    EXPECT_EQ(r.err, c.strErr) << c.args[0];
  }
}

// An argument that a message quotes is cut to its first 64 bytes with a
// mark, and so is a token the evaluator quotes (before, a 128 KiB argument
// came back whole, twice).
TEST(DriverBoundText, LongArgumentsAreCutInMessages) {
  const std::string strDigits(130000, '1');
  const std::string str64(64, '1'), str40(40, '1');
  struct {
    std::vector<std::string> args;
    std::string strErr;
  } const kCases[] = {
      {{strDigits + "x", "10"},
       "\n ERROR: Argument 1 (\"" + str64 + "...\" [130001 bytes, cut]) is neither a number "
       "nor an integer expression: malformed number `" + str40 + "...'.\n"},
      {{"--threads=" + strDigits + "x", "10"},
       "\n ERROR: The option --threads takes a number of threads (0: one per core), not \"" +
           str64 + "...\" [130001 bytes, cut].\n"},
      {{"-x" + strDigits},
       "\n ERROR: Unknown option \"-x" + std::string(62, '1') +
           "...\" [130002 bytes, cut] (quorvel --help lists the options).\n"},
      // 80 bytes are quoted whole.
      {{std::string(79, '1') + "x", "10"},
       "\n ERROR: Argument 1 (\"" + std::string(79, '1') + "x\") is neither a number nor an "
       "integer expression: malformed number `" + str40 + "...'.\n"},
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_EQ(r.err, c.strErr);
    EXPECT_LT(r.err.size(), 400u);
  }
  // No cut inside a UTF-8 sequence: after 63 bytes of 'a' the 64th would
  // split a two-byte character, so 63 are kept.
  const std::string strUtf8 = std::string(63, 'a');
  std::string strArg = strUtf8;
  for (int i = 0; i < 10; ++i) strArg += "\xc3\xa9";
  auto r = runQuorvel({"--threads=" + strArg});
  EXPECT_EQ(r.err, "\n ERROR: The option --threads takes a number of threads (0: one per core), "
                   "not \"" + strUtf8 + "...\" [83 bytes, cut].\n");
}

}  // namespace
