// sieve.h - prime generation and sieving: prime tables by trial division and
// by a segmented sieve of Eratosthenes, with 64-bit integer helpers.
//
// A prime table is a caller-owned array of 32-bit unsigned integers: entry 0
// holds 0, entry k the k-th prime (entry 1 the prime 2, entry 2 the prime 3),
// and a 0 follows the last prime.  The builders take their limits by pointer,
// read them as requests and write back what they produced:
//   *pulN    in: the least number of primes wanted;  out: the number stored
//   *pulMax  in: all primes up to this are wanted;   out: the largest stored
#ifndef QUORVEL_SIEVE_H
#define QUORVEL_SIEVE_H

#include <cstdint>

// Trial division: all primes up to *pulMax and at least *pulN of them, never
// fewer than 2, 3, 5, 7 and never beyond 4294967291 or 203280221 primes.  The
// table needs room for the resulting count plus two entries.
void vGenPrimesDiv(uint32_t* ulPrime, uint32_t* pulN, uint32_t* pulMax);

// Fills ulPrime16 (primality.h) with the 6543 primes up to 65537 by its own
// lazy build, writing only the cells that do not hold their value, so it may
// run while other threads read the table.
void vGenPrimes16();

// Greatest common divisor by Euclid's algorithm; 0 when either argument is 0.
uint64_t ullGCD(uint64_t ullA, uint64_t ullB);

// floor(sqrt(ullN)) for every 64-bit ullN (the root the primality tests'
// trial divisions stop at).
uint32_t ulSqrt(uint64_t ullN);

// Sieves the odd numbers of [*pulLB, *pulUB] with the primes of ulPrime.
// The bounds are first adjusted (a lower bound below 3 becomes 3, even bounds
// move inward to odd ones); uchSieve[i] then becomes 1 when *pulLB + 2i is
// prime and 0 when it is composite, for i = 0 .. (*pulUB - *pulLB) / 2.  An
// empty range returns at once and leaves the array untouched.  ulPrime must
// hold every odd prime up to sqrt(*pulUB) and one beyond it before its
// terminator; meeting the terminator first is fatal.
void vSieve(unsigned char* uchSieve, uint32_t* pulLB, uint32_t* pulUB,
            const uint32_t* ulPrime);

// Segmented sieve: all primes up to *pulMax and at least *pulN of them, never
// fewer than the 6543 primes up to 65537, up to all 203280221 primes below
// 2^32.  The table needs room for the resulting count plus two entries and at
// least 6677 entries.  A table completed by the segments has no terminator
// after entry *pulN.  Failure to get even 32000 bytes of sieve is fatal.
void vGenPrimesSieve(uint32_t* ulPrime, uint32_t* pulN, uint32_t* pulMax);

// Physical memory currently available, in bytes, saturated at 4294967295.
uint32_t __ulPhysicalMemoryAvailable();

#endif
