// primality/small_factors.cpp - the per-thread cache of N's prime factors
// below 1000, and the power screen built on them (small_factors.h says why
// a failure modulo one factor settles a verdict).
#include "primality/small_factors.h"

#include <vector>

namespace quorvel {
namespace {

struct FactorCache {
  std::vector<mp_limb_t> vecLimbKey;  // N's limbs; grown, never shrunk
  mp_size_t nKey = 0;                 // 0: nothing cached yet
  SmallFactors factors{};
};

thread_local FactorCache s_cache;

bool bCached(const mp_limb_t* pN, mp_size_t n) {
  if (s_cache.nKey != n) return false;
  for (mp_size_t i = 0; i < n; ++i)
    if (s_cache.vecLimbKey[static_cast<size_t>(i)] != pN[i]) return false;
  return true;
}

// A value c in [0, m] with N = -c B^n (mod m), for the odd m and the n limbs
// of N (B = 2^64).  Limb by limb, s = N_i - c is made a multiple of m by
// q = s m^-1 (mod B), q m = s + B h, and the carry h plus the borrow moves
// on: summed over the limbs, N = Q m - c B^n.  As B is prime to m, a prime
// p of m divides N exactly when it divides c.  Four groups go through the
// limbs together, so that their independent chains of products overlap.
void vFoldFour(const mp_limb_t* pN, mp_size_t n, const ScreenGroup* pG, int iCount,
               uint64_t* pC) {
  uint64_t c[4] = {0, 0, 0, 0};
  for (mp_size_t i = 0; i < n; ++i) {
    const uint64_t x = pN[i];
    for (int g = 0; g < 4; ++g) {
      if (g >= iCount) break;
      const uint64_t s = x - c[g];
      const uint64_t ulBorrow = x < c[g];
      const uint64_t q = s * pG[g].ullInverse;
      c[g] = static_cast<uint64_t>((U128(q) * pG[g].ullProduct) >> 64) + ulBorrow;
    }
  }
  for (int g = 0; g < iCount && g < 4; ++g) pC[g] = c[g];
}

void vFindFactors(const mp_limb_t* pN, mp_size_t n, SmallFactors* pF) {
  pF->nCount = 0;
  if (n == 1) {
    // One limb: the exact-division test on N itself, prime by prime.
    const uint64_t x = pN[0];
    for (int i = 0; i < kScreenPrimes; ++i) {
      const ScreenPrime& sp = kScreenTable.aPrimes[i];
      if (x * sp.ullInverse <= sp.ullLimit) pF->aulPrime[pF->nCount++] = static_cast<uint16_t>(sp.ulP);
    }
    return;
  }
  for (int g0 = 0; g0 < kScreenTable.iGroups; g0 += 4) {
    uint64_t aC[4];
    const int iCount = kScreenTable.iGroups - g0 < 4 ? kScreenTable.iGroups - g0 : 4;
    vFoldFour(pN, n, kScreenTable.aGroups + g0, iCount, aC);
    for (int g = 0; g < iCount; ++g) {
      const ScreenGroup& group = kScreenTable.aGroups[g0 + g];
      for (int i = group.iFirst; i < group.iFirst + group.iCount; ++i) {
        const ScreenPrime& sp = kScreenTable.aPrimes[i];
        if (aC[g] * sp.ullInverse <= sp.ullLimit)
          pF->aulPrime[pF->nCount++] = static_cast<uint16_t>(sp.ulP);
      }
    }
  }
}

}  // namespace

const SmallFactors& smallFactorsOf(const mpz_t mpzN) {
  const mp_limb_t* pN = mpz_limbs_read(mpzN);
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(mpzN));
  if (!bCached(pN, n)) {
    if (s_cache.vecLimbKey.size() < static_cast<size_t>(n)) s_cache.vecLimbKey.resize(static_cast<size_t>(n));
    for (mp_size_t i = 0; i < n; ++i) s_cache.vecLimbKey[static_cast<size_t>(i)] = pN[i];
    s_cache.nKey = n;
    vFindFactors(pN, n, &s_cache.factors);
  }
  return s_cache.factors;
}

int iPowerScreenRejects(const mpz_t mpzN, uint64_t ullBase) {
  const SmallFactors& f = smallFactorsOf(mpzN);
  for (int i = 0; i < f.nCount; ++i) {
    const uint64_t p = f.aulPrime[i];
    if (mpz_cmp_ui(mpzN, p) <= 0) break;  // N is p itself
    const uint64_t b = ullBase % p;
    if (b == 0) continue;
    // b^(p-1) = 1 (mod p), so the exponent N - 1 counts modulo p - 1.
    const uint64_t e = (ullModLimb(mpzN, p - 1) + p - 2) % (p - 1);
    if (ullPowModSmall(b, e, p) != 1) return 1;
  }
  return 0;
}

}  // namespace quorvel
