// primality/window_factors.cpp - the window sieve (window_factors.h).
//
// For a prime p and the window's first candidate F, the candidate F + 2j is
// a multiple of p exactly when j = -F / 2 (mod p), so p's multiples in the
// window are j0, j0 + p, ...: F mod p is the one division per prime, taken
// from F modulo the product of its group.  The primes are met in increasing
// order, so each candidate's list comes out increasing, as the cache holds
// it.  The lists are stored as one array with an offset per candidate.
#include "primality/window_factors.h"

#include <vector>

#include "primality/small_factors.h"

namespace quorvel {
namespace {

struct Window {
  mpz_t mpzNext;                  // the next candidate to load
  uint32_t ulCount = 0;
  uint32_t ulAt = 0;              // candidates loaded so far
  bool bWider = false;            // the wider factors were sieved
  std::vector<uint32_t> vecStart; // candidate j's factors: [start j, start j+1)
  std::vector<uint32_t> vecFactors;
  std::vector<uint32_t> vecPrimes;  // the primes sieved, and each one's j0
  std::vector<uint32_t> vecJ0;
  std::vector<uint16_t> vecSmall;
  Window() { mpz_init(mpzNext); }
  ~Window() { mpz_clear(mpzNext); }
};

thread_local Window s_window;

// From kDeepLimbs limbs on the window also sieves the primes from 65537 to
// kDeepBound, in groups of three while their product stays below 2^64 (up
// to about 2^21.3), of two above.  A candidate
// that far wide costs so much per exponentiation that the screens' settling
// more than one in four of the candidates without a factor below 2^16 (the
// share without a factor below B falls as 1/ln B: 16/22 of it remains) pays
// for a residue per group of a window of 512 (128 from 500 digits on, whose
// candidates cost 8 times as much); below that width it does not.
constexpr mp_size_t kDeepLimbs = 12;
constexpr uint32_t kDeepBound = 1u << 22;

struct DeepTable {
  std::vector<ScreenPrime> vecPrimes;
  std::vector<ScreenGroup> vecGroups;
};

const DeepTable& deepTable() {
  static const DeepTable t = [] {
    DeepTable d;
    std::vector<bool> vbComposite(kDeepBound, false);
    for (uint32_t i = 3; i * i < kDeepBound; i += 2)
      if (!vbComposite[i])
        for (uint32_t j = i * i; j < kDeepBound; j += 2 * i) vbComposite[j] = true;
    for (uint32_t c = 65537; c < kDeepBound; c += 2)
      if (!vbComposite[c]) d.vecPrimes.push_back({c, 0, 0});
    const int nPrimes = static_cast<int>(d.vecPrimes.size());
    for (int i = 0; i < nPrimes;) {
      ScreenGroup g{1, 0, i, 0};
      while (g.iCount < 3 && i < nPrimes &&
             U128(g.ullProduct) * d.vecPrimes[static_cast<size_t>(i)].ulP >> 64 == 0) {
        g.ullProduct *= d.vecPrimes[static_cast<size_t>(i++)].ulP;
        ++g.iCount;
      }
      d.vecGroups.push_back(g);
    }
    return d;
  }();
  return t;
}

void vAddGroups(const mp_limb_t* pF, mp_size_t n, const ScreenGroup* pGroups,
                const ScreenPrime* pPrimes, int iGroups, Window* w) {
  for (int g = 0; g < iGroups; ++g) {
    const ScreenGroup& group = pGroups[g];
    const uint64_t ullR = ullModLimb(pF, n, group.ullProduct);
    for (int i = group.iFirst; i < group.iFirst + group.iCount; ++i) {
      const uint64_t p = pPrimes[i].ulP;
      // j0 = -F/2 (mod p): x = -F mod p, halved as x/2 or (x + p)/2.
      const uint64_t r = ullR % p;
      const uint64_t x = r ? p - r : 0;
      w->vecPrimes.push_back(static_cast<uint32_t>(p));
      w->vecJ0.push_back(static_cast<uint32_t>(x & 1 ? (x + p) / 2 : x / 2));
    }
  }
}

}  // namespace

void vSieveWindow(const mpz_t mpzFirst, uint32_t ulCount) {
  Window* w = &s_window;
  w->ulCount = ulCount;
  w->ulAt = 0;
  mpz_set(w->mpzNext, mpzFirst);
  w->vecPrimes.clear();
  w->vecJ0.clear();
  const mp_limb_t* pF = mpz_limbs_read(mpzFirst);
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(mpzFirst));
  vAddGroups(pF, n, kScreenTable.aGroups, kScreenTable.aPrimes, kScreenTable.iGroups, w);
  // The last candidate's width: the wider primes depend on it.
  mpz_add_ui(w->mpzNext, mpzFirst, 2 * static_cast<unsigned long>(ulCount ? ulCount - 1 : 0));
  w->bWider = static_cast<mp_size_t>(mpz_size(w->mpzNext)) == n;
  mpz_set(w->mpzNext, mpzFirst);
  if (w->bWider) {
    const ScreenGroup* pGroups = nullptr;
    const ScreenPrime* pPrimes = nullptr;
    // Every wider prime below 2^16 from two limbs on: the window pays one
    // residue per group for all its candidates, so the bound that suits the
    // folds of single candidates (small_factors.cpp) is too low here.
    const int g1 = iWiderGroupsBelow(n >= 2 ? 65536 : 0, &pGroups, &pPrimes);
    vAddGroups(pF, n, pGroups, pPrimes, g1, w);
    if (n >= kDeepLimbs) {
      const DeepTable& d = deepTable();
      vAddGroups(pF, n, d.vecGroups.data(), d.vecPrimes.data(),
                 static_cast<int>(d.vecGroups.size()), w);
    }
  }
  // Two passes: the count of each candidate's factors, then the factors.
  w->vecStart.assign(static_cast<size_t>(ulCount) + 1, 0);
  const size_t nPrimes = w->vecPrimes.size();
  for (size_t k = 0; k < nPrimes; ++k)
    for (uint32_t j = w->vecJ0[k]; j < ulCount; j += w->vecPrimes[k]) ++w->vecStart[j + 1];
  for (uint32_t j = 0; j < ulCount; ++j) w->vecStart[j + 1] += w->vecStart[j];
  w->vecFactors.resize(w->vecStart[ulCount]);
  std::vector<uint32_t> vecAt(w->vecStart.begin(), w->vecStart.end() - 1);
  for (size_t k = 0; k < nPrimes; ++k)
    for (uint32_t j = w->vecJ0[k]; j < ulCount; j += w->vecPrimes[k])
      w->vecFactors[vecAt[j]++] = w->vecPrimes[k];
}

int iLoadWindowFactors(const mpz_t mpzN) {
  Window* w = &s_window;
  if (w->ulAt >= w->ulCount || mpz_cmp(mpzN, w->mpzNext) != 0) return 0;
  const uint32_t* p = w->vecFactors.data() + w->vecStart[w->ulAt];
  const uint32_t* pEnd = w->vecFactors.data() + w->vecStart[w->ulAt + 1];
  w->vecSmall.clear();
  while (p < pEnd && *p < kScreenBound) w->vecSmall.push_back(static_cast<uint16_t>(*p++));
  vPrimeFactorCache(mpzN, w->vecSmall.data(), static_cast<int>(w->vecSmall.size()), p,
                    w->bWider ? static_cast<int>(pEnd - p) : -1);
  ++w->ulAt;
  mpz_add_ui(w->mpzNext, w->mpzNext, 2);
  return 1;
}

}  // namespace quorvel
