// sieve/wheel_sieve.h - the sieve of Eratosthenes on the numbers prime to 30,
// one bit each, run one window at a time.
//
// Only 8 of every 30 numbers can be prime above 5: those congruent to 1, 7,
// 11, 13, 17, 19, 23 and 29 modulo 30.  Byte b of the sieve holds them for
// 30b .. 30b + 29, one bit each in that order, so all of 2^32 takes 143 MB
// where one byte per odd number takes 2 GB, and a window that stays in the
// level-2 cache covers eight million numbers.  The table builder sieves
// window after window and collects each window's primes while it is still
// in the cache.
#ifndef QUORVEL_SIEVE_WHEEL_SIEVE_H
#define QUORVEL_SIEVE_WHEEL_SIEVE_H

#include <cstdint>
#include <vector>

namespace quorvel {

// The residues prime to 30, bit k of a byte standing for 30b + kWheelResidue[k].
constexpr uint32_t kWheelResidue[8] = {1, 7, 11, 13, 17, 19, 23, 29};

// Bytes per window of the table builder: 15.7 million numbers, which the
// largest sieving primes below 2^16 strike eight whole turns each, and which
// stay in the level-2 cache from the first strike to their collection.
constexpr uint32_t kWheelWindow = 512 * 1024;

// The primes up to this are laid down as patterns, not struck; the sieve's
// caller adds only the primes above it.
constexpr uint32_t kLargestPreSieved = 107;

// A sieving prime p = 30 ulQ + kWheelResidue[uchClass]: the byte of its next
// multiple p m, counted from the start of the next window, and the position
// uchWheel of m mod 30 among the residues.
struct WheelPrime {
  uint32_t ulNext;
  uint32_t ulQ;
  unsigned char uchClass;
  unsigned char uchWheel;
};

// The sieve under way: the byte ullNext is the first of the next window.
struct WheelSieve {
  uint64_t ullNext = 0;
  // The sieving primes by the piece they strike: a level-1 block at a time
  // or the whole window.
  std::vector<WheelPrime> vecBlockPrimes;
  std::vector<WheelPrime> vecWindowPrimes;
};

// Starts a sieve whose first window begins at byte ullFirst (the number
// 30 ullFirst), with no sieving primes yet.
void vWheelBegin(WheelSieve* pSieve, uint64_t ullFirst);

// Adds the prime ulP > kLargestPreSieved, which then strikes its multiples
// p m with m >= p prime to 30 from the next window on.  The caller adds every
// prime p with p^2 below the end of a window before sieving that window.
void vWheelAddPrime(WheelSieve* pSieve, uint32_t ulP);

// Sieves the next ulBytes bytes (at least 1) into puchWindow: a bit is 1 when
// its number is prime, 0 when it is composite or 1.
void vWheelNext(WheelSieve* pSieve, unsigned char* puchWindow, uint32_t ulBytes);

}  // namespace quorvel

#endif
