// enumerate/orders.h - the odd primes of a range with the multiplicative
// order of 2 modulo each, for the pseudoprime sieve of enumerate/psp2.cpp,
// and the 64-bit power of 2 both use.
//
// A prime p dividing a base-2 pseudoprime N forces N = p (mod p ord_p(2)),
// so the sieve needs ord_p(2) for every prime up to sqrt(UB).  The order is
// found from the factorisation of p - 1, which a sieve over the block of
// values p - 1 gives: the primes up to 2^17 divide out, and what is left of
// a value below 2^34 is 1 or a prime, since two primes above 2^17 have a
// product above 2^34.
#ifndef QUORVEL_ENUMERATE_ORDERS_H
#define QUORVEL_ENUMERATE_ORDERS_H

#include <cstdint>
#include <vector>

namespace quorvel {

// A prime and the order of 2 modulo it.
struct PrimeOrder {
  uint64_t ullP;
  uint64_t ullL;
};

// The largest prime the order blocks handle (see above).
constexpr uint64_t kMaxOrderPrime = (uint64_t(1) << 34) - 1;

// 2^e mod m for an odd m > 1 below 2^64, by Montgomery multiplication.
uint64_t ullPowMod2(uint64_t ullE, uint64_t ullM);

// The order of 2 modulo the odd prime p < 2^64, from the primes of p - 1
// found by trial division (for single primes; the blocks below sieve).
uint64_t ullOrderOfTwoFrom(uint64_t ullP);

// Appends to *pVec every odd prime p with ullFrom <= p < ullTo (ullTo <=
// kMaxOrderPrime + 1) with ord_p(2), in increasing order of p.  Safe from
// several threads at once.
void vPrimeOrders(uint64_t ullFrom, uint64_t ullTo, std::vector<PrimeOrder>* pVec);

}  // namespace quorvel

#endif
