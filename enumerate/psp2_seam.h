// enumerate/psp2_seam.h - test seam of the pseudoprime sieve: every survivor
// (enumerate/survivors.h) handed to a hook before its test, so that a test
// can hold the shortened test against the definition on each.
#ifndef QUORVEL_ENUMERATE_PSP2_SEAM_H
#define QUORVEL_ENUMERATE_PSP2_SEAM_H

#include <cstdint>

namespace quorvel {

// Called with the survivor N, its count of primes up to Y and Y, from the
// sieve's threads (the hook locks what it shares).  Null: no hook.  Set it
// only while no enumeration runs.
typedef void (*SurvivorSeamFn)(unsigned __int128 N, unsigned nPrimes, uint64_t ullY);
void vSetSurvivorSeam(SurvivorSeamFn pfn);

}  // namespace quorvel

#endif
