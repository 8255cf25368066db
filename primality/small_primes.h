// primality/small_primes.h - the build of the small-prime table ulPrime16,
// and the exact integer square root its trial divisions stop at.
//
// The table is built lazily by the trial-division readers.  The prime-table
// subsystem refills it on request with its own trial division
// (vGenPrimesDiv), which writes the same values.
#ifndef QUORVEL_PRIMALITY_SMALL_PRIMES_H
#define QUORVEL_PRIMALITY_SMALL_PRIMES_H

#include <cstdint>

#include "primality.h"

// Index and value of the table's last prime: 65537 is the 6543rd prime.
constexpr int iPrime16Count = 6543;
constexpr uint32_t ulPrime16Last = 65537;

// Fills ulPrime16 unconditionally: cell 0 holds 0, cells 1..6543 the primes
// 2..65537 in increasing order, cell 6544 the end marker 0.  A rebuild writes
// the same values.
void vBuildPrime16();

// floor(sqrt(n)) exactly, for every 64-bit n: the trial divisions of
// iIsPrime32 and iIsPrime64 stop at this root.
uint64_t ullIsqrt64(uint64_t n);

// Builds ulPrime16 unless it is built already; the table counts as built
// exactly when its last prime cell holds 65537.
inline void vEnsurePrime16() {
  if (ulPrime16[iPrime16Count] != ulPrime16Last) vBuildPrime16();
}

#endif
