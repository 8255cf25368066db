// sieve/prime_tables.cpp - prime tables by trial division: the general
// builder vGenPrimesDiv and the fill of the shared small-prime table, both
// through the one builder of the small-prime table (primality).
//
// Trial division is the first phase of the segmented sieve and builds the
// 6543-entry ulPrime16; it is meant for tables of a few thousand primes.
#include "sieve.h"

#include "primality/small_primes_api.h"
#include "sieve/limits.h"

void vGenPrimesDiv(uint32_t* ulPrime, uint32_t* pulN, uint32_t* pulMax) {
  uint32_t ulN = *pulN;
  uint32_t ulMax = *pulMax;
  if (ulMax <= 6) ulMax = 5;
  if (ulN <= 2) ulN = 3;
  // The candidate stays below 2^32: once 4294967291 has been tested both
  // limits are met, because neither can exceed what that prime completes.
  if (ulMax > quorvel::kLargestPrime32) ulMax = quorvel::kLargestPrime32;
  if (ulN > quorvel::kPrimeCount32) ulN = quorvel::kPrimeCount32;
  const uint32_t ulStored = quorvel::ulFillPrimesByDivision(ulPrime, ulN, ulMax);
  *pulN = ulStored;
  *pulMax = ulPrime[ulStored];
}

void vGenPrimes16() { quorvel::vRefillPrime16(); }
