// primality/window_factors.h - the small factors of a window of consecutive
// odd integers found by sieving, for the fused battery of the survey
// (driver/fused_battery.cpp): one residue per group of primes and window
// instead of the folds of small_factors.h for every candidate.
//
// The factors below 1000 are exactly those smallFactorsOf finds; the wider
// ones are every prime factor below 2^16 from two limbs on (more than the
// folds look for at two to eight limbs), and below 2^22 from 12 limbs on.
// Every screen is sound with any prime factor of N, so each verdict is the
// one the screens and ladders would have given: the sieve only finds the
// factors once per window, and more of them.
#ifndef QUORVEL_PRIMALITY_WINDOW_FACTORS_H
#define QUORVEL_PRIMALITY_WINDOW_FACTORS_H

#include <gmp.h>

#include <cstdint>

namespace quorvel {

// Sieves the thread's window: the ulCount odd integers mpzFirst,
// mpzFirst + 2, ... (mpzFirst odd and at least 3).  The wider factors are
// sieved too when the first and the last candidate have the same number of
// limbs (two or more).
void vSieveWindow(const mpz_t mpzFirst, uint32_t ulCount);

// When N is the next candidate of the thread's window, loads its factors
// into the cache of small_factors.h and returns 1; otherwise returns 0, and
// the cache finds N's factors itself when a screen asks.
int iLoadWindowFactors(const mpz_t mpzN);

}  // namespace quorvel

#endif
