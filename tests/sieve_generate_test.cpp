// Tests of vGenPrimesSieve: limits, windows, sizing by the reported memory,
// and the halving of a refused sieve array.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "sieve.h"
#include "sieve/memory_seam.h"
#include "sieve/sieve_seam.h"
#include "util/platform_seam.h"

namespace {

// The primes up to ulLimit, from one sieve up to the largest limit asked
// for so far.
std::vector<uint32_t> vecUlReferencePrimes(uint32_t ulLimit) {
  static uint32_t s_ulSieved = 0;
  static std::vector<uint32_t> s_vecUlPrimes;
  if (ulLimit > s_ulSieved) {
    std::vector<bool> composite(ulLimit + 1, false);
    s_vecUlPrimes.clear();
    for (uint64_t n = 2; n <= ulLimit; ++n) {
      if (composite[n]) continue;
      s_vecUlPrimes.push_back(static_cast<uint32_t>(n));
      for (uint64_t m = n * n; m <= ulLimit; m += n) composite[m] = true;
    }
    s_ulSieved = ulLimit;
  }
  return std::vector<uint32_t>(
      s_vecUlPrimes.begin(),
      std::upper_bound(s_vecUlPrimes.begin(), s_vecUlPrimes.end(), ulLimit));
}

// What the memory query reports and which array sizes the heap grants,
// with a record of the sizes asked for.
uint64_t s_ullMemory;
size_t s_nLargestGranted;
std::vector<size_t> s_vecNRequests;

uint64_t ullFakeMemory() { return s_ullMemory; }

void* pvFakeAlloc(size_t nBytes) {
  s_vecNRequests.push_back(nBytes);
  return nBytes <= s_nLargestGranted ? std::malloc(nBytes) : nullptr;
}

class GenPrimesSieve : public testing::Test {
 protected:
  void SetUp() override {
    s_vecNRequests.clear();
    pvSystemAlloc_ = quorvel::pvSieveAlloc;
  }
  void TearDown() override {
    quorvel::vSetPlatform(nullptr);
    quorvel::pvSieveAlloc = pvSystemAlloc_;
  }
  // Installs a memory report of ullBytes and a heap that grants at most
  // nLargest bytes at once.
  void vFake(uint64_t ullBytes, size_t nLargest = SIZE_MAX) {
    s_ullMemory = ullBytes;
    s_nLargestGranted = nLargest;
    quorvel::Platform fake = quorvel::systemPlatform();
    fake.ullAvailableMemory = ullFakeMemory;
    quorvel::vSetPlatform(&fake);
    quorvel::pvSieveAlloc = pvFakeAlloc;
  }
  // Runs the sieve and checks the limits written back and the table
  // against the oracle.  Past the count (and past the 6677 entries the
  // first phase may use) the table is left as it was: the segments write no
  // terminator and nothing beyond the last prime.
  void vCheck(uint32_t ulN, uint32_t ulMax, uint32_t ulWantN, uint32_t ulWantMax) {
    const uint32_t kUntouched = 0xDEADBEEF;
    const uint32_t ulFree = std::max<uint32_t>(ulWantN + 1, 6677);
    std::vector<uint32_t> table(ulFree + 64, kUntouched);
    vGenPrimesSieve(table.data(), &ulN, &ulMax);
    for (uint32_t k = ulFree; k < table.size(); ++k) ASSERT_EQ(table[k], kUntouched) << k;
    EXPECT_EQ(ulN, ulWantN);
    EXPECT_EQ(ulMax, ulWantMax);
    const std::vector<uint32_t> want = vecUlReferencePrimes(ulWantMax);
    ASSERT_EQ(want.size(), ulWantN);
    EXPECT_EQ(table[0], 0u);
    for (uint32_t k = 1; k <= ulWantN; ++k) ASSERT_EQ(table[k], want[k - 1]) << "k=" << k;
  }

 private:
  void* (*pvSystemAlloc_)(size_t) = nullptr;
};

TEST_F(GenPrimesSieve, LimitsAndClamps) {
  const struct { uint32_t n, max, wantN, wantMax; } cases[] = {
      {0, 0, 6543, 65537},        // never fewer than the primes up to 65537
      {6542, 65536, 6543, 65537},
      {6544, 0, 6544, 65539},
      {7021, 0, 7021, 70913},     // the estimate's constant changes at 7022
      {7022, 0, 7022, 70919},
      {10000, 0, 10000, 104729},  // the count wins
      {10000, 104728, 10000, 104729},
      {0, 1000000, 78498, 999983},  // the range wins
      {1000, 1000000, 78498, 999983},
      {0, 999983, 78498, 999983},
      {0, 999982, 78497, 999979},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ulN=" << c.n << " ulMax=" << c.max);
    vCheck(c.n, c.max, c.wantN, c.wantMax);
  }
}

// With little memory the table is built in many small windows; each is
// sieved with the primes the earlier ones stored, and the limits are met
// within a window as they are within one.
TEST_F(GenPrimesSieve, ManySegmentsGiveTheSameTable) {
  for (uint64_t ullMemory : {64000ull, 100000ull, 131071ull, 2000002ull}) {
    SCOPED_TRACE(testing::Message() << "memory " << ullMemory);
    s_vecNRequests.clear();
    vFake(ullMemory);
    vCheck(0, 1000000, 78498, 999983);
    vCheck(78498, 0, 78498, 999983);
    vCheck(10000, 0, 10000, 104729);
    ASSERT_EQ(s_vecNRequests.size(), 3u);
    EXPECT_EQ(s_vecNRequests[0], std::min<uint64_t>(ullMemory / 2, 500001));
  }
}

// The array never exceeds what the range or the wanted count needs.
TEST_F(GenPrimesSieve, SizedByRangeOrEstimatedCount) {
  vFake(4000000000ull);
  vCheck(0, 1000000, 78498, 999983);
  vCheck(100000, 0, 100000, 1299709);
  // f = 1000001 / 2 + 1; e = n (ln n + ln ln n - 0.9385) / 2 + 2 for n = 1e5,
  // rounded up (python3: math.ceil(1e5*(math.log(1e5)+math.log(math.log(1e5))-0.9385)/2+2)).
  EXPECT_EQ(s_vecNRequests, (std::vector<size_t>{500001, 650897}));
}

// A 64-bit machine reports more than a 32-bit query can: it saturates.
TEST_F(GenPrimesSieve, MemoryReportSaturatesAt32Bits) {
  vFake(24ull << 30);
  EXPECT_EQ(__ulPhysicalMemoryAvailable(), 4294967295u);
  vFake(4294967296ull);
  EXPECT_EQ(__ulPhysicalMemoryAvailable(), 4294967295u);
  vFake(4294967295ull);
  EXPECT_EQ(__ulPhysicalMemoryAvailable(), 4294967295u);
  vFake(123456789);
  EXPECT_EQ(__ulPhysicalMemoryAvailable(), 123456789u);
  quorvel::vSetPlatform(nullptr);
  EXPECT_GT(__ulPhysicalMemoryAvailable(), 0u);
}

// Fault mended: with almost no memory reported the first size was half of
// it, down to 0, and a span of 2 * 0 - 2 wrapped to the whole 32-bit range.
// The first size now has the same 32000-byte floor as the retries.
TEST_F(GenPrimesSieve, FirstSizeHasTheRetryFloor) {
  for (uint64_t ullMemory : {0ull, 1ull, 2ull, 63999ull}) {
    SCOPED_TRACE(testing::Message() << "memory " << ullMemory);
    s_vecNRequests.clear();
    vFake(ullMemory);
    vCheck(0, 1000000, 78498, 999983);
    EXPECT_EQ(s_vecNRequests, std::vector<size_t>{32000});
  }
}

TEST_F(GenPrimesSieve, RefusedArrayIsHalvedUntilGranted) {
  vFake(4000000000ull, 62500);
  vCheck(0, 1000000, 78498, 999983);
  EXPECT_EQ(s_vecNRequests, (std::vector<size_t>{500001, 250000, 125000, 62500}));
}

TEST_F(GenPrimesSieve, SmallestGrantedArrayIs32000Bytes) {
  vFake(0, 32000);
  vCheck(0, 2000000, 148933, 1999993);
  EXPECT_EQ(s_vecNRequests, std::vector<size_t>{32000});
}

// The limits are met wherever they fall.  These cases sat at the window ends
// of an earlier layout, vSieve's windows of W odd numbers from 3 (the last
// entry of a window or the first of the next for ulMax, the last prime of a
// window or the first of the next for ulN, or windows later); the table
// must not depend on any layout.  Expected values from PARI/GP 2.15:
// with W = 4194304, the first window ends at 3 + 2 (W - 1) = 8388609 and
// primepi(8388609) = 564163, precprime(8388609) = 8388593, prime(564164) =
// 8388617; primepi(2 * 10^7) = 1270607, precprime(2 * 10^7) = 19999999,
// prime(10^6) = 15485863.
TEST_F(GenPrimesSieve, WindowsGiveTheSameTable) {
  ASSERT_EQ(quorvel::kSieveWindow, 4194304u);
  const struct { uint32_t n, max, wantN, wantMax; } cases[] = {
      {0, 8388609, 564163, 8388593},
      {0, 8388611, 564163, 8388593},
      {564163, 0, 564163, 8388593},
      {564164, 0, 564164, 8388617},
      {1000000, 0, 1000000, 15485863},
      {0, 20000000, 1270607, 19999999},
      {1000000, 8388609, 1000000, 15485863},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ulN=" << c.n << " ulMax=" << c.max);
    vCheck(c.n, c.max, c.wantN, c.wantMax);
  }
}

// Arrays a little longer than vSieve's window and shorter than one, with
// the limits at the ends of that earlier layout's segments and windows.
// With 8390618 bytes reported its segments held W + 1005 odd numbers, so
// the second segment started at 8390621 and its second window at 16779229,
// a prime (PARI/GP:
// nextprime(16779219) = 16779229, primepi(16779229) = 1077984,
// precprime(16779228) = 16779211, prime(1077985) = 16779239).
TEST_F(GenPrimesSieve, SegmentsOfSeveralWindows) {
  for (uint64_t ullMemory : {8390618ull, 4000000ull}) {
    SCOPED_TRACE(testing::Message() << "memory " << ullMemory);
    vFake(ullMemory);
    vCheck(0, 20000000, 1270607, 19999999);
    vCheck(0, 16779229, 1077984, 16779229);
    vCheck(0, 16779227, 1077983, 16779211);
    vCheck(1077984, 0, 1077984, 16779229);
    vCheck(1077985, 0, 1077985, 16779239);
    vCheck(1000000, 8388609, 1000000, 15485863);
  }
}

// The numbers prime to 30 are sieved one bit each in windows of 512 KiB
// (15728640 numbers), or of the array's size when it is smaller: 64000
// bytes (1920000 numbers) with 128000 bytes reported.  The limits fall at the
// last number of a window, the first of the next, the last prime of a
// window and the first of the next (1920001 is the first number of the
// second small window, 3839999 the last of it).  Expected values from
// PARI/GP 2.15 (tests/data/sieve_windows.gp): primepi(15728640) = 1014733,
// precprime(15728639) = 15728611, nextprime(15728640) = 15728681;
// primepi(1920000) = 143414, precprime(1919999) = 1919987, nextprime(1920000)
// = 1920001; primepi(3840000) = 272645, precprime(3839999) = 3839999,
// nextprime(3840000) = 3840007.
TEST_F(GenPrimesSieve, WheelWindowsGiveTheSameTable) {
  const struct { uint64_t memory; uint32_t n, max, wantN, wantMax; } cases[] = {
      {4000000000ull, 0, 15728639, 1014733, 15728611},
      {4000000000ull, 0, 15728641, 1014733, 15728611},
      {4000000000ull, 1014733, 0, 1014733, 15728611},
      {4000000000ull, 1014734, 0, 1014734, 15728681},
      {128000, 0, 1919999, 143414, 1919987},
      {128000, 0, 1920001, 143415, 1920001},
      {128000, 143414, 0, 143414, 1919987},
      {128000, 143415, 0, 143415, 1920001},
      {128000, 0, 3839999, 272645, 3839999},
      {128000, 0, 3840006, 272645, 3839999},
      {128000, 272646, 0, 272646, 3840007},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "memory " << c.memory << " ulN=" << c.n
                                    << " ulMax=" << c.max);
    vFake(c.memory);
    vCheck(c.n, c.max, c.wantN, c.wantMax);
  }
}

using GenPrimesSieveDeathTest = GenPrimesSieve;

TEST_F(GenPrimesSieveDeathTest, NoArrayEvenAt32000BytesIsFatal) {
  const char* szMessage = "^\n ERROR: uchSieve malloc failed in vGenPrimesSieve\\.\n$";
  std::vector<uint32_t> table(80000);
  uint32_t ulN = 0, ulMax = 1000000;
  // 500001, 250000, 125000 and 62500 refused; 31250 is below the floor.
  vFake(4000000000ull, 62499);
  EXPECT_EXIT(vGenPrimesSieve(table.data(), &ulN, &ulMax), testing::ExitedWithCode(1),
              szMessage);
  vFake(0, 31999);
  EXPECT_EXIT(vGenPrimesSieve(table.data(), &ulN, &ulMax), testing::ExitedWithCode(1),
              szMessage);
}

}  // namespace
