// primality/small_factors.cpp - the per-thread cache of N's prime factors
// below 1000, and the power screen built on them (small_factors.h says why
// a failure modulo one factor settles a verdict).
#include "primality/small_factors.h"

#include <algorithm>
#include <vector>

namespace quorvel {
namespace {

struct FactorCache {
  std::vector<mp_limb_t> vecLimbKey;  // N's limbs; grown, never shrunk
  mp_size_t nKey = 0;                 // 0: nothing cached yet
  SmallFactors factors{};
  bool bWider = false;                // vecUlWider found for this N
  std::vector<uint32_t> vecUlWider;
};

// The primes from 1009 to 65521 with their inverses, grouped into products
// below 2^64 like the table of the primes below 1000; built on first use
// (a function-local static, which C++ builds once whichever thread comes
// first).
struct WiderTable {
  std::vector<ScreenPrime> vecPrimes;
  std::vector<ScreenGroup> vecGroups;
};

const WiderTable& widerTable() {
  static const WiderTable t = [] {
    WiderTable w;
    std::vector<bool> vbComposite(65536, false);
    for (uint32_t i = 2; i < 256; ++i)
      if (!vbComposite[i])
        for (uint32_t j = i * i; j < 65536; j += i) vbComposite[j] = true;
    for (uint32_t c = 1009; c < 65536; c += 2)
      if (!vbComposite[c]) w.vecPrimes.push_back({c, limbBinvert(c), ~uint64_t{0} / c});
    const int nPrimes = static_cast<int>(w.vecPrimes.size());
    for (int i = 0; i < nPrimes;) {
      ScreenGroup g{1, 0, i, 0};
      while (i < nPrimes && g.ullProduct <= ~uint64_t{0} / w.vecPrimes[static_cast<size_t>(i)].ulP)
        g.ullProduct *= w.vecPrimes[static_cast<size_t>(i++)].ulP;
      g.iCount = i - g.iFirst;
      g.ullInverse = limbBinvert(g.ullProduct);
      w.vecGroups.push_back(g);
    }
    return w;
  }();
  return t;
}

// The wider primes searched for N of n limbs.  A larger bound lets fewer N
// through to the exponentiations (the share that has no factor below B
// falls as 1/ln B) and costs folds in proportion to the primes and to n,
// while an exponentiation grows faster than n: 2^11 at two limbs, 2^12 at
// three and four, 2^14 up to eight, 2^16 (the screen's limit) beyond, as
// measured by bench/primality.cpp.  For one limb the ladders are so cheap
// that no fold pays.
uint32_t ulWiderBound(mp_size_t n) {
  return n < 2 ? 0 : n < 3 ? 2048 : n < 5 ? 4096 : n < 9 ? 16384 : 65536;
}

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
// p of m divides N exactly when it divides c.  Up to four groups go through
// the limbs together, so that their independent chains of products overlap.
template <int kCount>
void vFold(const mp_limb_t* pN, mp_size_t n, const ScreenGroup* pG, uint64_t* pC) {
  uint64_t c[kCount], m[kCount], inv[kCount];
  for (int g = 0; g < kCount; ++g) {
    c[g] = 0;
    m[g] = pG[g].ullProduct;
    inv[g] = pG[g].ullInverse;
  }
  for (mp_size_t i = 0; i < n; ++i) {
    const uint64_t x = pN[i];
    for (int g = 0; g < kCount; ++g) {
      const uint64_t s = x - c[g];
      const uint64_t ulBorrow = x < c[g];
      c[g] = static_cast<uint64_t>((U128(s * inv[g]) * m[g]) >> 64) + ulBorrow;
    }
  }
  for (int g = 0; g < kCount; ++g) pC[g] = c[g];
}

void vFoldFour(const mp_limb_t* pN, mp_size_t n, const ScreenGroup* pG, int iCount,
               uint64_t* pC) {
  switch (iCount) {
    case 4: vFold<4>(pN, n, pG, pC); break;
    case 3: vFold<3>(pN, n, pG, pC); break;
    case 2: vFold<2>(pN, n, pG, pC); break;
    default: vFold<1>(pN, n, pG, pC); break;
  }
}

// Hands each prime of the groups [g0, g1) that divides N to fnAdd, in
// increasing order.
template <typename AddFn>
void vFoldGroups(const mp_limb_t* pN, mp_size_t n, const ScreenGroup* pGroups,
                 const ScreenPrime* pPrimes, int g0, int g1, AddFn fnAdd) {
  for (; g0 < g1; g0 += 4) {
    uint64_t aC[4];
    const int iCount = g1 - g0 < 4 ? g1 - g0 : 4;
    vFoldFour(pN, n, pGroups + g0, iCount, aC);
    for (int g = 0; g < iCount; ++g) {
      const ScreenGroup& group = pGroups[g0 + g];
      for (int i = group.iFirst; i < group.iFirst + group.iCount; ++i) {
        const ScreenPrime& sp = pPrimes[i];
        if (aC[g] * sp.ullInverse <= sp.ullLimit) fnAdd(sp.ulP);
      }
    }
  }
}

void vFindFactors(const mp_limb_t* pN, mp_size_t n, SmallFactors* pF) {
  pF->nCount = 0;
  if (n == 1) {
    // One limb: the exact-division test on N itself, prime by prime.
    const uint64_t x = pN[0];
    for (int i = 0; i < kScreenPrimes; ++i) {
      const ScreenPrime& sp = kScreenTable.aPrimes[i];
      if (x * sp.ullInverse <= sp.ullLimit)
        pF->aulPrime[pF->nCount++] = static_cast<uint16_t>(sp.ulP);
    }
    return;
  }
  vFoldGroups(pN, n, kScreenTable.aGroups, kScreenTable.aPrimes, 0, kScreenTable.iGroups,
              [pF](uint32_t p) { pF->aulPrime[pF->nCount++] = static_cast<uint16_t>(p); });
}

}  // namespace

const SmallFactors& smallFactorsOf(const mpz_t mpzN) {
  const mp_limb_t* pN = mpz_limbs_read(mpzN);
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(mpzN));
  if (!bCached(pN, n)) {
    if (s_cache.vecLimbKey.size() < static_cast<size_t>(n))
      s_cache.vecLimbKey.resize(static_cast<size_t>(n));
    for (mp_size_t i = 0; i < n; ++i) s_cache.vecLimbKey[static_cast<size_t>(i)] = pN[i];
    s_cache.nKey = n;
    s_cache.bWider = false;
    vFindFactors(pN, n, &s_cache.factors);
  }
  return s_cache.factors;
}

int iWiderGroups(mp_size_t n, const ScreenGroup** ppGroups, const ScreenPrime** ppPrimes) {
  return iWiderGroupsBelow(ulWiderBound(n), ppGroups, ppPrimes);
}

int iWiderGroupsBelow(uint32_t ulBound, const ScreenGroup** ppGroups,
                      const ScreenPrime** ppPrimes) {
  if (!ulBound) return 0;
  const WiderTable& t = widerTable();
  // The groups whose primes lie below the bound (a group is kept whole).
  const auto it = std::lower_bound(
      t.vecGroups.begin(), t.vecGroups.end(), ulBound,
      [&t](const ScreenGroup& g, uint32_t ulB) {
        return t.vecPrimes[static_cast<size_t>(g.iFirst)].ulP < ulB;
      });
  *ppGroups = t.vecGroups.data();
  *ppPrimes = t.vecPrimes.data();
  return static_cast<int>(it - t.vecGroups.begin());
}

void vPrimeFactorCache(const mpz_t mpzN, const uint16_t* pulSmall, int nSmall,
                       const uint32_t* pulWider, int nWider) {
  const mp_limb_t* pN = mpz_limbs_read(mpzN);
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(mpzN));
  if (s_cache.vecLimbKey.size() < static_cast<size_t>(n))
    s_cache.vecLimbKey.resize(static_cast<size_t>(n));
  for (mp_size_t i = 0; i < n; ++i) s_cache.vecLimbKey[static_cast<size_t>(i)] = pN[i];
  s_cache.nKey = n;
  s_cache.factors.nCount = nSmall;
  for (int i = 0; i < nSmall; ++i) s_cache.factors.aulPrime[i] = pulSmall[i];
  s_cache.bWider = nWider >= 0;
  s_cache.vecUlWider.assign(pulWider, pulWider + (nWider > 0 ? nWider : 0));
}

const uint32_t* pulWiderFactorsOf(const mpz_t mpzN, int* pnCount) {
  smallFactorsOf(mpzN);  // makes the cache hold N
  if (!s_cache.bWider) {
    s_cache.vecUlWider.clear();
    const mp_size_t n = s_cache.nKey;
    const ScreenGroup* pGroups = nullptr;
    const ScreenPrime* pPrimes = nullptr;
    const int g1 = iWiderGroups(n, &pGroups, &pPrimes);
    if (g1)
      vFoldGroups(mpz_limbs_read(mpzN), n, pGroups, pPrimes, 0, g1,
                  [](uint32_t p) { s_cache.vecUlWider.push_back(p); });
    s_cache.bWider = true;
  }
  *pnCount = static_cast<int>(s_cache.vecUlWider.size());
  return s_cache.vecUlWider.data();
}

namespace {

// b^(N-1) mod p != 1 for the prime p < 2^32 dividing N, p < N.  As
// b^(p-1) = 1 (mod p), the exponent N - 1 counts modulo p - 1.
// The multiplicative order of 2 modulo each odd prime p < 2^16, indexed by
// p / 2 (0 for the odd numbers that are not prime): 2^(N-1) = 1 (mod p)
// exactly when the order divides N - 1, one remainder instead of a power.
const std::vector<uint16_t>& vecOrderOfTwo() {
  static const std::vector<uint16_t> vec = [] {
    std::vector<uint16_t> v(32768, 0);
    std::vector<bool> vbComposite(65536, false);
    for (uint32_t i = 3; i < 256; i += 2)
      if (!vbComposite[i])
        for (uint32_t j = i * i; j < 65536; j += 2 * i) vbComposite[j] = true;
    for (uint64_t p = 3; p < 65536; p += 2) {
      if (vbComposite[p]) continue;
      uint64_t ullOrder = p - 1, m = p - 1;
      // Each prime q of p - 1 (the last one, above sqrt(m), left in m).
      for (uint64_t q = 2; m > 1; ++q) {
        if (q * q > m) q = m;
        if (m % q) continue;
        while (m % q == 0) m /= q;
        while (ullOrder % q == 0 && ullPowModSmall(2, ullOrder / q, p) == 1) ullOrder /= q;
      }
      v[p / 2] = static_cast<uint16_t>(ullOrder);
    }
    return v;
  }();
  return vec;
}

bool bPowerFailsModPrime(const mpz_t mpzN, uint64_t ullBase, uint64_t p) {
  if (ullBase == 2 && p < 65536) {
    const uint64_t ullOrder = vecOrderOfTwo()[p / 2];
    return (ullModLimb(mpzN, ullOrder) + ullOrder - 1) % ullOrder != 0;
  }
  const uint64_t b = ullBase % p;
  if (b == 0) return false;
  const uint64_t e = (ullModLimb(mpzN, p - 1) + p - 2) % (p - 1);
  return ullPowModSmall(b, e, p) != 1;
}

}  // namespace

int iPowerScreenRejects(const mpz_t mpzN, uint64_t ullBase) {
  const SmallFactors& f = smallFactorsOf(mpzN);
  for (int i = 0; i < f.nCount; ++i) {
    if (mpz_cmp_ui(mpzN, f.aulPrime[i]) <= 0) return 0;  // N is p itself
    if (bPowerFailsModPrime(mpzN, ullBase, f.aulPrime[i])) return 1;
  }
  int nWider;
  const uint32_t* pulWider = pulWiderFactorsOf(mpzN, &nWider);
  for (int i = 0; i < nWider; ++i)
    if (bPowerFailsModPrime(mpzN, ullBase, pulWider[i])) return 1;
  return 0;
}

}  // namespace quorvel
