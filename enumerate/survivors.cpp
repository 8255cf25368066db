// enumerate/survivors.cpp - the test of the sieve's survivors (survivors.h).
//
// Let N <= UB be a survivor: composite, and every prime p <= Y = isqrt(UB)
// dividing N admits it, i.e. N/p = 1 (mod ord_p(2)).  Such a p gives
// 2^(N-1) = 1 (mod p) already: N - 1 = p (N/p - 1) + (p - 1), and ord_p(2)
// divides both terms.
//
// Divide out of N the small primes q <= min(Y, 61) (kSmall), and let T be
// their product, M = N / T.
//
//  - If q^2 divides N and N is a pseudoprime, the order of 2 modulo q^2
//    divides N - 1; it is ord_q(2) or q ord_q(2), and q cannot divide N - 1,
//    so it is ord_q(2) and 2^(q-1) = 1 (mod q^2): q is a Wieferich prime.
//    None is below 1093, which the test of 2^(q-1) mod q^2 below confirms
//    case by case; a Wieferich q would take the full test.
//  - If the small primes found are all the primes <= Y of N (their number
//    equals the sieve's count, plus one for 3, which the sieve leaves out),
//    every prime of M exceeds Y, and two of them
//    would make M >= (Y + 1)^2 > UB >= N: M is 1 or a prime P > Y, and then
//    T = N / P <= UB / (Y + 1) < Y + 1.  With T squarefree, 2^(N-1) = 1
//    (mod T) by the admissions, and modulo P, N - 1 = T (P - 1) + (T - 1)
//    gives 2^(N-1) = 2^(T-1) by Fermat's little theorem.  So N is a
//    pseudoprime exactly when P divides 2^(T-1) - 1, which is never the case
//    when 0 < 2^(T-1) - 1 < P (T >= 3), and else costs a power with an
//    exponent below Y instead of N.
//  - Otherwise (a prime of N between 61 and Y, or M = 1) N takes the full
//    test.
#include "enumerate/survivors.h"

#include "enumerate/orders.h"

#include <gmp.h>

namespace quorvel {

namespace {

using U128 = unsigned __int128;

// An odd prime q, 1/q mod 2^64 and floor((2^64 - 1) / q): q divides n < 2^64
// exactly when n (1/q) mod 2^64, which is n / q for multiples, is at most
// the latter.
struct SmallPrime {
  uint64_t q, ullInv, ullMax;
};

constexpr uint64_t ullInverse(uint64_t q) {
  uint64_t x = q;  // q * q = 1 mod 8: x is 1/q to 3 bits, each step doubles
  for (int i = 0; i < 5; ++i) x *= 2 - q * x;
  return x;
}

constexpr SmallPrime smallOf(uint64_t q) { return {q, ullInverse(q), ~uint64_t(0) / q}; }

constexpr SmallPrime kSmall[] = {smallOf(3),  smallOf(5),  smallOf(7),  smallOf(11), smallOf(13),
                                 smallOf(17), smallOf(19), smallOf(23), smallOf(29), smallOf(31),
                                 smallOf(37), smallOf(41), smallOf(43), smallOf(47), smallOf(53),
                                 smallOf(59), smallOf(61)};

// Divisibility and exact division by a small prime, for both widths.
inline bool bDivides(uint64_t n, const SmallPrime& s) { return n * s.ullInv <= s.ullMax; }
inline uint64_t ullQuotient(uint64_t n, const SmallPrime& s) { return n * s.ullInv; }
inline bool bDivides(U128 n, const SmallPrime& s) { return n % s.q == 0; }
inline U128 ullQuotient(U128 n, const SmallPrime& s) { return n / s.q; }

void vSetU128(mpz_t mpz, U128 u) {
  mpz_set_ui(mpz, static_cast<unsigned long>(u >> 64));
  mpz_mul_2exp(mpz, mpz, 64);
  mpz_add_ui(mpz, mpz, static_cast<unsigned long>(u));
}

// Whether 2^e = 1 (mod m), m odd and > 1.
bool bPow2IsOne(U128 e, U128 m) {
  if (m >> 64 == 0 && e >> 64 == 0)
    return ullPowMod2(static_cast<uint64_t>(e), static_cast<uint64_t>(m)) == 1;
  mpz_t mpzE, mpzM, mpzR;
  mpz_inits(mpzE, mpzM, mpzR, nullptr);
  vSetU128(mpzE, e);
  vSetU128(mpzM, m);
  mpz_set_ui(mpzR, 2);
  mpz_powm(mpzR, mpzR, mpzE, mpzM);
  const bool b = mpz_cmp_ui(mpzR, 1) == 0;
  mpz_clears(mpzE, mpzM, mpzR, nullptr);
  return b;
}

// The proof above, for N of the type Int (uint64_t, or U128 beyond).
template <class Int>
bool bSurvivor(Int N, unsigned nPrimes, uint64_t ullY) {
  Int M = N;
  uint64_t ullT = 1;
  unsigned nFound = 0;
  for (const SmallPrime& s : kSmall) {
    if (s.q > ullY) break;
    if (!bDivides(M, s)) continue;
    M = ullQuotient(M, s);
    if (bDivides(M, s)) return ullPowMod2(s.q - 1, s.q * s.q) == 1 && bFermat2(N);
    ullT *= s.q;
    if (s.q == 3) ++nPrimes;  // the sieve did not count it
    if (++nFound == nPrimes) break;  // the primes left of M are above Y
  }
  if (nFound != nPrimes || M == 1) return bFermat2(N);
  const uint64_t e = ullT - 1;
  if (e < 64 && (uint64_t(1) << e) - 1 < M) return false;
  return bPow2IsOne(e, M);
}

}  // namespace

bool bFermat2(U128 N) { return bPow2IsOne(N - 1, N); }

bool bSurvivorIsPsp2(U128 N, unsigned nPrimes, uint64_t ullY) {
  if (N >> 64 == 0) return bSurvivor(static_cast<uint64_t>(N), nPrimes, ullY);
  return bSurvivor(N, nPrimes, ullY);
}

}  // namespace quorvel
