// sieve/prime_tables.cpp - prime tables by trial division: the general
// builder vGenPrimesDiv and the fill of the shared small-prime table.
//
// Trial division is the first phase of the segmented sieve and builds the
// 6543-entry ulPrime16; it is meant for tables of a few thousand primes.
#include "sieve.h"

#include <cmath>

#include "primality.h"
#include "sieve/limits.h"

void vGenPrimesDiv(uint32_t* ulPrime, uint32_t* pulN, uint32_t* pulMax) {
  ulPrime[0] = 0;
  ulPrime[1] = 2;
  ulPrime[2] = 3;
  ulPrime[3] = 5;

  uint32_t ulN = *pulN;
  uint32_t ulMax = *pulMax;
  if (ulMax <= 6) ulMax = 5;
  if (ulN <= 2) ulN = 3;
  if (ulMax > quorvel::kLargestPrime32) ulMax = quorvel::kLargestPrime32;
  if (ulN > quorvel::kPrimeCount32) ulN = quorvel::kPrimeCount32;

  // The candidate stays below 2^32: once 4294967291 has been tested both
  // limits are met, because neither can exceed what that prime completes.
  uint32_t j = 4;
  uint32_t i = 7;
  do {
    // b = ceil(sqrt(i + 0.5)) = floor(sqrt(i)) + 1: i + 0.5 is never a
    // square, so no rounding can carry the root across an integer.  A prime
    // p >= b exceeds sqrt(i), so no smaller divisor means i is prime; one
    // such p is always in the table (Bertrand's postulate).
    const uint32_t ulB = static_cast<uint32_t>(std::ceil(
        static_cast<double>(std::sqrt(static_cast<long double>(i) + 0.5L))));
    for (uint32_t k = 2;; ++k) {
      const uint32_t ulP = ulPrime[k];
      if (ulP >= ulB) {
        ulPrime[j++] = i;
        break;
      }
      if (i % ulP == 0) break;
    }
    i += 2;
  } while (i <= ulMax || j <= ulN);

  ulPrime[j] = 0;
  *pulN = j - 1;
  *pulMax = ulPrime[j - 1];
}

void vGenPrimes16() {
  // 65537 is the 6543rd prime, so these limits ask for exactly the table.
  uint32_t ulN = 6543;
  uint32_t ulMax = 65537;
  vGenPrimesDiv(ulPrime16, &ulN, &ulMax);
}
