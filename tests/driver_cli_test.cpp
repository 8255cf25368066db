// Golden tests of the quorvel program: the exact bytes on standard output
// and standard error (only the time figure masked) and the exit status, for
// the usage text, summaries, progress lines, the scanned range, the update
// frequency, bounds that are not numbers, and the ends by signal.
#include "driver_spawn.h"

#include "driver/driver.h"

#include <csignal>

namespace {

using qvtest::clearLine;
using qvtest::maskTime;
using qvtest::runQuorvel;
using qvtest::summary;

const std::string kClear = clearLine(80);

// Every time figure is at least 0.001: the start time is taken 0.5 ms early.
void expectTimesShown(const std::string& s) {
  EXPECT_EQ(s.find("T=0.000 sec"), std::string::npos);
}

// The progress lines in a stream: (what follows "LB=x   UB=" or "dN=", Pix).
std::vector<std::pair<std::string, unsigned>> progressLines(const std::string& err) {
  std::vector<std::pair<std::string, unsigned>> v;
  auto field = [](const std::string& seg, const char* szKey) {
    size_t at = seg.find(szKey) + std::strlen(szKey);
    return seg.substr(at, seg.find(' ', at) - at);
  };
  for (size_t at = err.find('\r'); at != std::string::npos; at = err.find('\r', at + 1)) {
    std::string seg = err.substr(at + 1, err.find('\r', at + 1) - at - 1);
    if (seg.find("   Pix=") == std::string::npos) continue;
    if (seg.rfind(" LB=", 0) == 0)
      v.emplace_back(field(seg, "UB="), std::stoul(field(seg, "Pix=")));
    else if (seg.rfind(" dN=", 0) == 0)
      v.emplace_back(field(seg, "dN="), std::stoul(field(seg, "Pix=")));
  }
  return v;
}

bool bIsPrime(unsigned n) {
  if (n < 2) return false;
  for (unsigned d = 2; d * d <= n; ++d)
    if (n % d == 0) return false;
  return true;
}

TEST(DriverCli, UsageWithoutArguments) {
  auto r = runQuorvel({});
  EXPECT_EQ(r.iExit, 1);
  EXPECT_EQ(r.out, "\n");
  EXPECT_EQ(r.err,
            "\n __quorvel__Version 2009.06.08.0500__ A survey of the Baillie-PSW test and"
            "\n the Lucas probable-prime tests it rests on, against GMP's probable-prime"
            "\n test with 13 rounds.  Free software, without any warranty; built on GMP,"
            "\n the GNU Multiple Precision Arithmetic Library.\n"
            "\n SYNTAX: " QUORVEL_BIN " LB UB|dN [UF]\n"
            "\n ...Illustrates the Baillie-PSW and Lucas primality tests.");
}

TEST(DriverCli, SummaryInBoundsMode) {
  // 1001..1099 hold 16 primes (python3-gmpy2: sum(is_prime(n) for n in
  // range(1001, 1100, 2))) and no pseudoprime of any of the tests.
  auto r = runQuorvel({"1000", "100"});
  EXPECT_EQ(r.iExit, 0);
  expectTimesShown(r.out + r.err);
  EXPECT_EQ(maskTime(r.out), summary("\r LB=1000   UB=1100", 16));
  // LB even: offset 0 draws a progress line before the first candidate.
  EXPECT_EQ(maskTime(r.err), "\n" + kClear + "\r LB=1000   UB=1000   Pix=0   T=# sec" + kClear);
}

TEST(DriverCli, SummaryInLengthMode) {
  // 10^20 + 39 is the only prime in (10^20, 10^20 + 100] (python3-gmpy2
  // is_prime over the odd numbers there).
  auto r = runQuorvel({"1e20", "100"});
  EXPECT_EQ(r.iExit, 0);
  expectTimesShown(r.out + r.err);
  EXPECT_EQ(maskTime(r.out), summary("\r dN=100", 1));
  EXPECT_EQ(maskTime(r.err), "\n" + kClear + "\r dN=0   Pix=0   T=# sec" + kClear);
}

TEST(DriverCli, ProgressLineFollowsColumns) {
  auto r = runQuorvel({"1000", "100"}, {"COLUMNS=40"});
  EXPECT_EQ(r.iExit, 0);
  std::string c40 = clearLine(40);
  EXPECT_EQ(maskTime(r.err), "\n" + c40 + "\r LB=1000   UB=1000   Pix=0   T=# sec" + c40);
  // A width that is no number of columns counts as unset.
  r = runQuorvel({"1000", "100"}, {"COLUMNS=1e10"});
  EXPECT_EQ(maskTime(r.err), "\n" + kClear + "\r LB=1000   UB=1000   Pix=0   T=# sec" + kClear);
  // An absurd width is capped.
  r = runQuorvel({"1000", "100"}, {"COLUMNS=100000"});
  std::string cMax = clearLine(quorvel::kMaxConsoleWidth);
  EXPECT_EQ(maskTime(r.err), "\n" + cMax + "\r LB=1000   UB=1000   Pix=0   T=# sec" + cMax);
}

TEST(DriverCli, ScansExactlyTheOddNumbersOfTheInterval) {
  // With UF = 2 and LB even every candidate N draws a line showing N - 1
  // and the primes below N.
  struct {
    std::vector<std::string> args;
    unsigned ulLB, ulFirst, ulLast, ulPix;
    std::string strHead;
  } const kCases[] = {
      {{"1000", "100", "2"}, 1000, 1001, 1099, 16, "\r LB=1000   UB=1100"},
      {{"100", "-50", "2"}, 50, 51, 99, 10, "\r LB=50   UB=100"},
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 0);
    EXPECT_EQ(maskTime(r.out), summary(c.strHead, c.ulPix));
    auto lines = progressLines(r.err);
    std::vector<std::pair<std::string, unsigned>> expected;
    unsigned ulPix = 0;
    for (unsigned n = c.ulFirst; n <= c.ulLast; n += 2) {
      expected.emplace_back(std::to_string(n - 1), ulPix);
      ulPix += bIsPrime(n);
    }
    EXPECT_EQ(lines, expected) << c.args[0];
  }
}

TEST(DriverCli, SmallIntervals) {
  struct {
    std::vector<std::string> args;
    std::string strHead;
    unsigned ulPix;
  } const kCases[] = {
      {{"100"}, "\r LB=0   UB=100", 25},  // 3..99 and the prime 2
      {{"2", "2"}, "\r LB=2   UB=2", 1},   // no candidate; 2 counted
      {{"3", "2"}, "\r LB=3   UB=5", 2},   // 2 is a length: 3 and 5
      {{"-100", "-50"}, "\r LB=-100   UB=-50", 0},
      // A huge negative decimal exponent underflows to 0 (it once wrapped to 10).
      {{"1e-18446744073709551615", "100"}, "\r LB=0   UB=100", 25},
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 0) << c.args[0];
    EXPECT_EQ(maskTime(r.out), summary(c.strHead, c.ulPix)) << c.args[0];
    // The offset is never a multiple of 10000 here: no progress line.
    EXPECT_EQ(r.err, "\n" + kClear) << c.args[0];
  }
}

TEST(DriverCli, ProgressLinesFollowOffsetParity) {
  // LB odd, UF even: the offset (odd) is never a multiple of UF.
  auto r = runQuorvel({"1001", "1100", "2"});
  EXPECT_EQ(r.err, "\n" + kClear);
  EXPECT_EQ(maskTime(r.out), summary("\r LB=1001   UB=1100", 16));
  // LB odd, UF 1: every candidate, the first at offset -1 (LB + offset = 2).
  r = runQuorvel({"3", "2", "1"});
  EXPECT_EQ(maskTime(r.err), "\n" + kClear + "\r LB=3   UB=2   Pix=0   T=# sec" + kClear +
                                 "\r LB=3   UB=4   Pix=1   T=# sec" + kClear);
}

TEST(DriverCli, UpdateFrequencyArgument) {
  // UB = 10^250 + 20 has 251 digits: default UF 10, offsets 0 and 10.
  struct {
    std::vector<std::string> args;
    std::vector<std::string> offsets;
  } const kCases[] = {
      {{"1e250", "20"}, {"0", "10"}},
      {{"1e250", "20", "0"}, {"0"}},           // out of range: 10000
      {{"1e250", "20", "5000000000"}, {"0"}},  // out of range: 10000
      {{"1e250", "20", "2.5"}, {"0", "6", "12", "18"}},  // rounded: 3
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 0);
    std::vector<std::string> offsets;
    for (auto& l : progressLines(r.err)) offsets.push_back(l.first);
    EXPECT_EQ(offsets, c.offsets) << c.args.back();
  }
}

TEST(DriverCli, FloatingBoundBeyondWorkingStringOfOldLayout) {
  // 10^600 + 1 .. 10^600 + 9 hold no prime (python3-gmpy2 is_prime).
  auto r = runQuorvel({"1e600", "10"});
  EXPECT_EQ(r.iExit, 0);
  EXPECT_EQ(maskTime(r.out), summary("\r dN=10", 0));
  // 601 digits: UF 2, so every even offset draws a line.
  EXPECT_EQ(progressLines(r.err).size(), 5u);
}

TEST(DriverCli, BoundThatIsNotAFiniteNumberEndsWithStatus1) {
  struct {
    std::vector<std::string> args;
    std::string strErr;
  } const kCases[] = {
      {{"inf"}, "\n ERROR: Argument 1 (\"inf\") does not read as a finite number.\n"},
      {{"nan", "10"}, "\n ERROR: Argument 1 (\"nan\") does not read as a finite number.\n"},
      {{"10", "1e5000"}, "\n ERROR: Argument 2 (\"1e5000\") does not read as a finite number.\n"},
      // Decimal exponents of 2^64 and more overflow; they once wrapped to 50 and 1.
      {{"5e18446744073709551617", "100"},
       "\n ERROR: Argument 1 (\"5e18446744073709551617\") does not read as a finite number.\n"},
      {{"1e18446744073709551616", "100"},
       "\n ERROR: Argument 1 (\"1e18446744073709551616\") does not read as a finite number.\n"},
      // The decimal reader stops at "@": the text is not a number, nor an expression.
      {{"1@5"},
       "\n ERROR: Argument 1 (\"1@5\") is neither a number nor an integer expression: "
       "unexpected `@5' after the expression.\n"},
  };
  for (const auto& c : kCases) {
    auto r = runQuorvel(c.args);
    EXPECT_EQ(r.iExit, 1);
    EXPECT_EQ(r.err, c.strErr);
    EXPECT_EQ(r.out, "\n");  // the exit handler's newline still comes last
  }
}

TEST(DriverCli, SignalEndsRunWithItsNumber) {
  struct {
    int iSignal;
    size_t nProgressLines;  // 0: shortly after start-up
  } const kCases[] = {{SIGINT, 0}, {SIGTERM, 0}, {SIGINT, 3}, {SIGTERM, 3}};
  for (const auto& c : kCases) {
    qvtest::Child child = qvtest::spawnQuorvel({"1e300", "1e9"});
    if (c.nProgressLines == 0) {
      // The newline on standard error comes after the handlers are set.
      qvtest::pump(&child, 30000, "\n");
      qvtest::pump(&child, 100);
    } else {
      qvtest::pump(&child, 60000, "Pix=", c.nProgressLines);
      ASSERT_GE(progressLines(child.err).size(), c.nProgressLines);
    }
    kill(child.pid, c.iSignal);
    auto r = qvtest::finish(&child);
    EXPECT_EQ(r.iSignal, 0);
    EXPECT_EQ(r.iExit, c.iSignal);
    EXPECT_EQ(r.out, "\n");
    // Nothing after the last progress line: no summary, no report.
    EXPECT_EQ(r.err.find("Pseudoprimes"), std::string::npos);
    EXPECT_EQ(r.err.find("pseudoprime"), std::string::npos);
  }
}

}  // namespace
