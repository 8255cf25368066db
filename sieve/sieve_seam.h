// sieve/sieve_seam.h - the window of vSieve, where its tests place their
// segment boundaries.
#ifndef QUORVEL_SIEVE_SIEVE_SEAM_H
#define QUORVEL_SIEVE_SIEVE_SEAM_H

#include <cstdint>

namespace quorvel {

// Entries (odd numbers) per window of vSieve: 4 MiB, which the largest
// sieving primes (up to 65521) strike a few whole turns of the wheel each,
// and which stays in the last-level cache from its first strike to the
// next window.
constexpr uint32_t kSieveWindow = 128 * 32768;

}  // namespace quorvel

#endif
