// Tests of the window sieve on the numbers prime to 30 (sieve/wheel_sieve.h):
// every bit against a plain sieve, over windows that split the level-1
// blocks, the bytes of the pre-sieved primes, 64-bit words and the last
// bytes below 2^32, from starting bytes that put the sieving primes at every
// wheel position.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sieve/wheel_sieve.h"

namespace {

using quorvel::kLargestPreSieved;
using quorvel::kWheelResidue;

// The primes up to 65537, by the plain sieve.
std::vector<uint32_t> vecUlSmallPrimes() {
  std::vector<bool> composite(65538, false);
  std::vector<uint32_t> primes;
  for (uint32_t n = 2; n <= 65537; ++n) {
    if (composite[n]) continue;
    primes.push_back(n);
    for (uint32_t m = n * n; m <= 65537; m += n) composite[m] = true;
  }
  return primes;
}

// Oracle: prime[n - ullLo] for the numbers of [ullLo, ullHi), struck by every
// prime up to the root from its second multiple on.
std::vector<bool> vecBReferencePrimality(uint64_t ullLo, uint64_t ullHi) {
  std::vector<bool> prime(ullHi - ullLo, true);
  for (uint64_t n = ullLo; n < ullHi && n < 2; ++n) prime[n - ullLo] = false;
  for (uint64_t p : vecUlSmallPrimes()) {
    if (p * p >= ullHi) break;
    for (uint64_t m = std::max(p * p, (ullLo + p - 1) / p * p); m < ullHi; m += p)
      prime[m - ullLo] = false;
  }
  return prime;
}

// Sieves ullBytes bytes from byte ullFirst on, in windows of the lengths
// given (taken in turn), adding each prime above the pre-sieve before the
// first window whose end exceeds its square, as the table builder does;
// returns the bits, one byte per byte of the sieve.
std::vector<unsigned char> vecUchWheelSieve(uint64_t ullFirst, uint64_t ullBytes,
                                      const std::vector<uint32_t>& lengths) {
  const std::vector<uint32_t> primes = vecUlSmallPrimes();
  quorvel::WheelSieve sieve;
  quorvel::vWheelBegin(&sieve, ullFirst);
  size_t k = 0;
  while (primes[k] <= kLargestPreSieved) ++k;
  std::vector<unsigned char> out(ullBytes);
  uint64_t ullDone = 0;
  for (size_t w = 0; ullDone < ullBytes; ++w) {
    const uint32_t ulLength =
        static_cast<uint32_t>(std::min<uint64_t>(lengths[w % lengths.size()], ullBytes - ullDone));
    const uint64_t ullEnd = 30 * (ullFirst + ullDone + ulLength);
    for (; static_cast<uint64_t>(primes[k]) * primes[k] < ullEnd; ++k)
      quorvel::vWheelAddPrime(&sieve, primes[k]);
    // A guard byte after the window shows a write past its end.
    std::vector<unsigned char> window(ulLength + 1, 0xA5);
    quorvel::vWheelNext(&sieve, window.data(), ulLength);
    EXPECT_EQ(window[ulLength], 0xA5) << "wrote past window " << w;
    std::copy(window.begin(), window.end() - 1, out.begin() + ullDone);
    ullDone += ulLength;
  }
  EXPECT_EQ(sieve.ullNext, ullFirst + ullBytes);
  return out;
}

TEST(WheelSieve, EveryBitAgreesWithThePlainSieve) {
  constexpr uint32_t kB = 32768;  // a level-1 block
  constexpr uint64_t kLastByte = (4294967296ull + 29) / 30 - 1;
  const struct {
    uint64_t ullFirst, ullBytes;
    std::vector<uint32_t> lengths;
  } cases[] = {
      // Byte after byte from 0: 1, the pre-sieved primes up to 107 in their
      // own windows, the first strikes at 109^2.
      {0, 600, {1}},
      // Windows of odd lengths across blocks and 64-bit words.
      {0, 3 * kB + 5, {kB + 3, 7, 2 * kB - 1}},
      {0, quorvel::kWheelWindow + 9, {quorvel::kWheelWindow, 9}},
      // Starts far from 0 (the number 999999990 and one past 2^31), where the
      // primes begin at every wheel position, and windows longer than some
      // primes' turns and shorter than others'.
      {33333333, 2 * kB + 17, {kB - 1, 1, 5000}},
      {71582789, 200000, {40000, 3, 60000}},
      // The last bytes, up to the one that holds 2^32 - 5 and 2^32 + 1.
      {kLastByte + 1 - 40000, 40000, {12345, 1, 8, 27000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "from byte " << c.ullFirst << ", " << c.ullBytes
                                    << " bytes");
    const std::vector<unsigned char> bits = vecUchWheelSieve(c.ullFirst, c.ullBytes, c.lengths);
    const std::vector<bool> want =
        vecBReferencePrimality(30 * c.ullFirst, 30 * (c.ullFirst + c.ullBytes));
    for (uint64_t b = 0; b < c.ullBytes; ++b)
      for (int k = 0; k < 8; ++k)
        ASSERT_EQ((bits[b] >> k) & 1, want[30 * b + kWheelResidue[k]] ? 1 : 0)
            << "number " << 30 * (c.ullFirst + b) + kWheelResidue[k];
  }
}

// The primes the sieve finds in the last 40000 bytes below 2^32 and in the
// bytes from 33333333 on, counted by PARI/GP 2.15 (tests/data/sieve_windows.gp).
TEST(WheelSieve, CountsOfTheLastBytesAndAMiddleRange) {
  constexpr uint64_t kLastByte = (4294967296ull + 29) / 30 - 1;
  const struct {
    uint64_t ullFirst, ullBytes;
    uint32_t ulWant;
  } cases[] = {
      {kLastByte + 1 - 40000, 40000, 53908},
      {33333333, 2 * 32768 + 17, 94776},
  };
  for (const auto& c : cases) {
    const std::vector<unsigned char> bits = vecUchWheelSieve(c.ullFirst, c.ullBytes, {4096, 999});
    uint32_t ulCount = 0;
    for (unsigned char uch : bits) ulCount += __builtin_popcount(uch);
    EXPECT_EQ(ulCount, c.ulWant) << "from byte " << c.ullFirst;
  }
}

}  // namespace
