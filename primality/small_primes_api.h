// primality/small_primes_api.h - the small-prime table ulPrime16 and its
// builder, and the exact integer square root, as primality offers them:
// primality's own tests build the table on first need (vEnsurePrime16);
// sieve/ builds its trial-division tables with the same builder, answers
// ulSqrt with the same root and makes vGenPrimes16 (sieve.h) of
// vRefillPrime16.  driver/ does not include this header: before its worker
// threads start it calls vGenPrimes16, which builds the table, or rewrites
// nothing in a built one, so that the workers only read it.
//
// The table counts as built exactly when cell kPrime16Count holds
// kPrime16Last.  Whichever thread asks first builds it, once, under a lock;
// the last cell is published after every other, so a reader that sees it
// sees the whole table.
#ifndef QUORVEL_PRIMALITY_SMALL_PRIMES_API_H
#define QUORVEL_PRIMALITY_SMALL_PRIMES_API_H

#include <cstdint>

#include "primality.h"

namespace quorvel {

// Index and value of the table's last prime: 65537 is the 6543rd prime.
constexpr int kPrime16Count = 6543;
constexpr uint32_t kPrime16Last = 65537;

// Trial division into pulTable: cell 0 holds 0, then the primes 2, 3, 5, 7,
// ... in increasing order until every prime up to ulMax and at least ulCount
// primes are stored, then a 0.  Returns the number of primes stored.  The
// caller keeps ulMax below 2^32 - 4 and makes room for the count plus two
// cells.
uint32_t ulFillPrimesByDivision(uint32_t* pulTable, uint32_t ulCount, uint32_t ulMax);

// Builds ulPrime16 unless it is built already; safe from any thread.
void vEnsurePrime16();

// Writes every cell of ulPrime16 that does not hold its value (none, in a
// built table, so concurrent readers are undisturbed).
void vRefillPrime16();

// floor(sqrt(n)) exactly, for every 64-bit n.
uint32_t ulIsqrt64(uint64_t n);

}  // namespace quorvel

#endif
