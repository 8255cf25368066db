// primality/small_factors.h - the odd primes below 1000 that divide N, found
// once per N and thread and shared by every test that screens with them:
// the trial division of ulPrmDiv, and the screens of the Miller-Rabin,
// Fermat and Lucas tests, which settle a verdict at 0 when the test's
// congruence fails modulo one prime factor of N.
//
// The factors are found a word at a time: the primes are grouped into
// products m below 2^64, N is folded modulo each m by Hensel's exact
// division (two products per limb, no division and no per-divisor set-up),
// and each prime of the group is tried on the folded value by the
// exact-division test r * p^-1 <= (2^64 - 1)/p (mod 2^64), which holds
// exactly when p divides r.  The last N seen by the thread is kept with its
// factors: the calls of one survey step all ask about the same N, and only
// the first pays for the folds.  The cache holds nothing but this pure
// function of N, so no call takes over another's verdict.
#ifndef QUORVEL_PRIMALITY_SMALL_FACTORS_H
#define QUORVEL_PRIMALITY_SMALL_FACTORS_H

#include <gmp.h>

#include <cstdint>

#include "primality/montgomery.h"

namespace quorvel {

constexpr int kScreenPrimes = 167;  // the odd primes below 1000
constexpr uint32_t kScreenBound = 1000;
constexpr int kMaxScreenGroups = 64;

struct ScreenPrime {
  uint32_t ulP;
  uint64_t ullInverse;  // p^-1 mod 2^64
  uint64_t ullLimit;    // (2^64 - 1) / p
};

struct ScreenGroup {
  uint64_t ullProduct;
  uint64_t ullInverse;  // ullProduct^-1 mod 2^64
  int iFirst;
  int iCount;
};

struct ScreenTable {
  ScreenPrime aPrimes[kScreenPrimes] = {};
  ScreenGroup aGroups[kMaxScreenGroups] = {};
  int iGroups = 0;
};

constexpr ScreenTable screenTableBuilt() {
  ScreenTable t;
  int iPrimes = 0;
  for (uint32_t c = 3; c < kScreenBound; c += 2) {
    bool bPrime = true;
    for (uint32_t q = 3; q * q <= c; q += 2)
      if (c % q == 0) bPrime = false;
    if (!bPrime) continue;
    t.aPrimes[iPrimes++] = {c, limbBinvert(c), ~uint64_t{0} / c};
  }
  for (int i = 0; i < iPrimes;) {
    ScreenGroup& g = t.aGroups[t.iGroups++];
    g.ullProduct = 1;
    g.iFirst = i;
    while (i < iPrimes && g.ullProduct <= ~uint64_t{0} / t.aPrimes[i].ulP)
      g.ullProduct *= t.aPrimes[i++].ulP;
    g.iCount = i - g.iFirst;
    g.ullInverse = limbBinvert(g.ullProduct);
  }
  return t;
}

inline constexpr ScreenTable kScreenTable = screenTableBuilt();
static_assert(kScreenTable.aPrimes[kScreenPrimes - 1].ulP == 997,
              "the table holds every odd prime below 1000");

// The odd primes below 1000 that divide N, in increasing order.
struct SmallFactors {
  int nCount;
  uint16_t aulPrime[kScreenPrimes];
};

// The factors of the positive N (N itself included when it is such a
// prime).  The reference stays valid until the thread's next call.
const SmallFactors& smallFactorsOf(const mpz_t mpzN);

// The n limbs at pN modulo 1 <= q < 2^64, without GMP allocation: one or
// two limbs by a machine division, which costs less than the set-up of
// GMP's division by a limb.
inline uint64_t ullModLimb(const mp_limb_t* pN, mp_size_t n, uint64_t q) {
  if (n == 1) return pN[0] % q;
  if (n == 2) return static_cast<uint64_t>(((U128(pN[1]) << 64) | pN[0]) % q);
  return mpn_mod_1(pN, n, q);
}

inline uint64_t ullModLimb(const mpz_t mpzN, uint64_t q) {
  return ullModLimb(mpz_limbs_read(mpzN), static_cast<mp_size_t>(mpz_size(mpzN)), q);
}

// b^e mod p for p < 2^32.
inline uint64_t ullPowModSmall(uint64_t b, uint64_t e, uint64_t p) {
  uint64_t r = 1 % p;
  b %= p;
  for (; e; e >>= 1) {
    if (e & 1) r = r * b % p;
    b = b * b % p;
  }
  return r;
}

// The primes from 1009 up to a bound that grows with N's size (none for one
// limb, 2^11 at two, 2^12 at three and four, 2^14 up to eight, 2^16
// beyond) that divide N, in increasing order, with their count in *pnCount.
// Found, like the primes below 1000, once per N and thread, but only when a
// screen asks for them: the tests ask only once the primes below 1000 have
// left the verdict open, and then an exponentiation modulo N costs far more
// than the folds.  The pointer stays valid until the thread's next call.
const uint32_t* pulWiderFactorsOf(const mpz_t mpzN, int* pnCount);

// The groups of wider primes searched for N of n limbs: returns their
// number g1 (0: none) and sets the tables, whose groups [0, g1) hold them.
int iWiderGroups(mp_size_t n, const ScreenGroup** ppGroups, const ScreenPrime** ppPrimes);
// The same for a bound of the caller's (at most 65536, all of them).
int iWiderGroupsBelow(uint32_t ulBound, const ScreenGroup** ppGroups,
                      const ScreenPrime** ppPrimes);

// Makes the thread's cache hold N with these factors, found elsewhere (the
// window sieve of window_factors.h): the odd primes below 1000 that divide
// N and, when nWider >= 0, wider prime factors of N below 2^22 in
// increasing order; nWider < 0 leaves those to be found when a screen asks.
// The caller vouches that the first are exactly what smallFactorsOf would
// find (the trial division reads them) and the second at least what
// pulWiderFactorsOf would: every screen is sound with any prime factor, so
// more of them only settle more verdicts early, at the same values.
void vPrimeFactorCache(const mpz_t mpzN, const uint16_t* pulSmall, int nSmall,
                       const uint32_t* pulWider, int nWider);

// 1 when b^(N-1) mod p != 1 for some prime factor p < 1000 of the odd N
// with p < N, p not dividing b, or for some wider factor p: then N passes
// neither the Fermat nor the strong test to the base b.
int iPowerScreenRejects(const mpz_t mpzN, uint64_t ullBase);

}  // namespace quorvel

#endif
