// enumerate.h - every base-2 Fermat pseudoprime of an interval, found by a
// sieve on the orders of 2 instead of a test of every integer.
//
// An odd composite N is a base-2 pseudoprime when 2^(N-1) = 1 (mod N).  For
// every prime p dividing such an N, the order of 2 modulo p divides N - 1,
// and with p | N that makes N = p (mod p ord_p(2)).  The enumerator sieves
// the odd numbers of the interval with every prime p up to sqrt(UB): a
// multiple of p outside that progression cannot be a pseudoprime; a number
// no prime marks is a prime.  Only the composites that every one of their
// primes admits are tested, and the test is the definition itself.  The
// proof that nothing is missed is in docs/enumerate.md.
#ifndef QUORVEL_ENUMERATE_H
#define QUORVEL_ENUMERATE_H

#include <cstdint>
#include <gmp.h>

// Called for each pseudoprime in increasing order, on the thread that called
// the enumerator, with iStrong nonzero when N is also a strong base-2
// pseudoprime.  A nonzero result stops the enumeration.
typedef int (*QvPsp2Fn)(const mpz_t mpzN, int iStrong, void* pUser);

// Every base-2 pseudoprime N with LB <= N <= UB, handed to pfnEach in
// increasing order, found by iThreads threads (below 1: one).  Returns 0
// when the interval is done, 1 when pfnEach stopped it, -1 (nothing done)
// when UB is 2^68 or more (the primes up to sqrt(UB) must stay below 2^34).  Memory grows with
// sqrt(UB): a table of 8 bytes per prime up to min(sqrt(UB), 2^32), kept for
// the process and shared by later calls (400 MB at UB = 10^18, 1.6 GB from
// 2^64 on, twice that while it grows), 12 bytes per prime up to 2^26 per
// thread below UB = 2^52, and 32 MiB per thread above.  Safe from several
// threads at once.
int iEnumeratePsp2(const mpz_t mpzLB, const mpz_t mpzUB, int iThreads, QvPsp2Fn pfnEach,
                   void* pUser);

// The multiplicative order of 2 modulo the odd prime p < 2^34 (0 for any p
// that is not such a prime).
uint64_t ullOrderOfTwo(uint64_t ullP);

#endif
