// enumerate/survivors.h - the test of the numbers the pseudoprime sieve of
// enumerate/psp2.cpp lets through: a composite N <= UB whose primes up to
// Y = isqrt(UB) all admit it (N = p mod p ord_p(2)).
//
// Most of them are T * P with T a product of distinct small primes and P a
// prime above Y, and for those the Fermat test of N reduces to one of P with
// the exponent T - 1 < Y, or to a comparison (see survivors.cpp).
#ifndef QUORVEL_ENUMERATE_SURVIVORS_H
#define QUORVEL_ENUMERATE_SURVIVORS_H

#include <cstdint>

namespace quorvel {

// Whether 2^(N-1) = 1 (mod N), for any odd N > 1 below 2^68, by the
// definition.
bool bFermat2(unsigned __int128 N);

// Whether the survivor N is a base-2 pseudoprime, where nPrimes is the
// number of distinct primes up to ullY but 3 that divide N, every one of
// which admits N, N is composite, and N <= UB < (ullY + 1)^2.  Gives the
// same answer as bFermat2(N) for every such N.
bool bSurvivorIsPsp2(unsigned __int128 N, unsigned nPrimes, uint64_t ullY);

}  // namespace quorvel

#endif
