// sieve/limits.h - the 32-bit limits every prime table respects.
#ifndef QUORVEL_SIEVE_LIMITS_H
#define QUORVEL_SIEVE_LIMITS_H

#include <cstdint>

namespace quorvel {

// 2^32 - 5, the largest prime below 2^32.
constexpr uint32_t kLargestPrime32 = 4294967291u;
// pi(2^32), the number of primes below 2^32.
constexpr uint32_t kPrimeCount32 = 203280221u;

}  // namespace quorvel

#endif
