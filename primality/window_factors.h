// primality/window_factors.h - the small factors of a window of consecutive
// odd integers found by sieving, for the fused battery of the survey
// (driver/fused_battery.cpp): one residue per group of primes and window
// instead of the folds of small_factors.h for every candidate.
//
// The factors are exactly those smallFactorsOf and pulWiderFactorsOf find
// (the same primes: the odd primes below 1000 and the wider groups for N's
// width), so every screen that reads them from the cache decides as it
// would have: the sieve only changes who finds them.
#ifndef QUORVEL_PRIMALITY_WINDOW_FACTORS_H
#define QUORVEL_PRIMALITY_WINDOW_FACTORS_H

#include <gmp.h>

#include <cstdint>

namespace quorvel {

// Sieves the thread's window: the ulCount odd integers mpzFirst,
// mpzFirst + 2, ... (mpzFirst odd and at least 3).  The wider factors are
// sieved too when the first and the last candidate have the same number of
// limbs, which decides which wider primes the screens use.
void vSieveWindow(const mpz_t mpzFirst, uint32_t ulCount);

// When N is the next candidate of the thread's window, loads its factors
// into the cache of small_factors.h and returns 1; otherwise returns 0, and
// the cache finds N's factors itself when a screen asks.
int iLoadWindowFactors(const mpz_t mpzN);

}  // namespace quorvel

#endif
