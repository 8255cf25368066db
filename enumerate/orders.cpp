// enumerate/orders.cpp - odd primes of a range with the order of 2 modulo
// each (orders.h), block by block: a sieve of Eratosthenes marks the primes,
// a second sieve over the same block divides the small primes out of the
// values p - 1, and the order follows from that factorisation.
#include "enumerate/orders.h"

#include "sieve.h"

#include <algorithm>
#include <mutex>

namespace quorvel {

namespace {

using U128 = unsigned __int128;

// Odd numbers per block: the flags, cofactors and factor lists of a block
// stay in the second-level cache.
constexpr uint32_t kBlock = 1u << 15;

// Distinct odd prime factors a value below 2^34 can have beyond 2: the
// product of the first ten odd primes exceeds 2^34.
constexpr int kMaxFactors = 10;

// The primes up to 2^17 (131071 is the largest), built once.
constexpr uint32_t kBaseMax = 131072;
std::vector<uint32_t> s_vecBase;
std::once_flag s_onceBase;

void vBuildBase() {
  std::vector<uint32_t> vecTable(12300);
  uint32_t ulN = 0, ulMax = kBaseMax;
  vGenPrimesDiv(vecTable.data(), &ulN, &ulMax);
  for (uint32_t i = 1; i <= ulN && vecTable[i] < kBaseMax; ++i) s_vecBase.push_back(vecTable[i]);
}

// Montgomery arithmetic modulo an odd m < 2^64 with R = 2^64.
struct Mont {
  uint64_t ullM, ullInv;  // m and -1/m mod 2^64
  uint64_t ullOne;        // R mod m
  explicit Mont(uint64_t m) : ullM(m) {
    uint64_t x = m;  // m * m = 1 mod 8: x is 1/m to 3 bits
    for (int i = 0; i < 5; ++i) x *= 2 - m * x;
    ullInv = 0 - x;
    ullOne = static_cast<uint64_t>((U128(1) << 64) % m);
  }
  uint64_t ullRedc(U128 t) const {
    const uint64_t ullQ = static_cast<uint64_t>(t) * ullInv;
    const U128 u = (t >> 64) + ((U128(ullQ) * ullM + static_cast<uint64_t>(t)) >> 64);
    // t + q m is divisible by R; the sum above is (t + q m) / R < 2m.
    const uint64_t ullR = static_cast<uint64_t>(u);
    return (u >= ullM) ? static_cast<uint64_t>(u - ullM) : ullR;
  }
  uint64_t ullMul(uint64_t a, uint64_t b) const { return ullRedc(U128(a) * b); }
};

}  // namespace

uint64_t ullPowMod2(uint64_t ullE, uint64_t ullM) {
  const Mont mont(ullM);
  // 2 in Montgomery form is 2R mod m; the ladder doubles instead of
  // multiplying by it.
  uint64_t ullX = mont.ullOne;
  for (int iBit = 63 - __builtin_clzll(ullE | 1); iBit >= 0; --iBit) {
    ullX = mont.ullMul(ullX, ullX);
    if ((ullE >> iBit) & 1) {
      ullX = (ullX >= ullM - ullX) ? ullX - (ullM - ullX) : ullX + ullX;
    }
  }
  return mont.ullRedc(ullX);
}

namespace {

// The order of 2 modulo the odd prime p, from the distinct primes of p - 1.
uint64_t ullOrderFrom(uint64_t ullP, const uint64_t* pullPrimes, int nPrimes) {
  uint64_t ullL = ullP - 1;
  for (int i = 0; i < nPrimes; ++i) {
    const uint64_t r = pullPrimes[i];
    while (ullL % r == 0 && ullPowMod2(ullL / r, ullP) == 1) ullL /= r;
  }
  return ullL;
}

}  // namespace

uint64_t ullOrderOfTwoFrom(uint64_t ullP) {
  uint64_t aullPrimes[64];
  int n = 0;
  uint64_t ullRest = ullP - 1;
  for (uint64_t q = 2; q * q <= ullRest; q += 1 + (q > 2)) {
    if (ullRest % q) continue;
    aullPrimes[n++] = q;
    do ullRest /= q;
    while (ullRest % q == 0);
  }
  if (ullRest > 1) aullPrimes[n++] = ullRest;
  return ullOrderFrom(ullP, aullPrimes, n);
}

namespace {

// One block: the odd numbers ullA + 2i, i < nCount.
void vBlock(uint64_t ullA, uint32_t nCount, std::vector<PrimeOrder>* pVec) {
  std::vector<unsigned char> vecComposite(nCount, 0);
  const uint64_t ullEnd = ullA + 2 * uint64_t(nCount);  // one past the last
  for (uint32_t q : s_vecBase) {
    if (q == 2) continue;
    if (uint64_t(q) * q >= ullEnd) break;
    uint64_t ullStart = std::max<uint64_t>(uint64_t(q) * q, (ullA + q - 1) / q * q);
    if (ullStart % 2 == 0) ullStart += q;
    for (uint64_t i = (ullStart - ullA) / 2; i < nCount; i += q) vecComposite[i] = 1;
  }

  // The values p - 1 with their small primes divided out, and those primes.
  std::vector<uint64_t> vecRest(nCount);
  std::vector<uint8_t> vecFactors(nCount, 0);
  std::vector<uint32_t> vecFactor(size_t(nCount) * kMaxFactors);
  for (uint32_t i = 0; i < nCount; ++i) {
    if (vecComposite[i]) continue;
    const uint64_t v = ullA + 2 * uint64_t(i) - 1;
    vecRest[i] = v >> __builtin_ctzll(v);
  }
  for (uint32_t q : s_vecBase) {
    if (q == 2) continue;
    if (q >= ullEnd) break;
    // ullA + 2i = 1 (mod q): i = (1 - ullA) / 2 (mod q).
    const uint64_t ullInv2 = (q + 1) / 2;
    const uint64_t ullAm = ullA % q;
    uint64_t i = static_cast<uint64_t>((U128((1 + q - ullAm) % q) * ullInv2) % q);
    for (; i < nCount; i += q) {
      if (vecComposite[i]) continue;
      uint64_t& rest = vecRest[i];
      do rest /= q;
      while (rest % q == 0);
      vecFactor[size_t(i) * kMaxFactors + vecFactors[i]++] = q;
    }
  }
  for (uint32_t i = 0; i < nCount; ++i) {
    if (vecComposite[i]) continue;
    const uint64_t p = ullA + 2 * uint64_t(i);
    uint64_t aullPrimes[kMaxFactors + 2];
    int n = 0;
    aullPrimes[n++] = 2;
    for (int k = 0; k < vecFactors[i]; ++k) aullPrimes[n++] = vecFactor[size_t(i) * kMaxFactors + k];
    if (vecRest[i] > 1) aullPrimes[n++] = vecRest[i];  // one prime above 2^17
    pVec->push_back({p, ullOrderFrom(p, aullPrimes, n)});
  }
}

}  // namespace

void vPrimeOrders(uint64_t ullFrom, uint64_t ullTo, std::vector<PrimeOrder>* pVec) {
  std::call_once(s_onceBase, vBuildBase);
  uint64_t ullA = std::max<uint64_t>(ullFrom, 3) | 1;
  while (ullA < ullTo) {
    const uint64_t ullLeft = (ullTo - ullA + 1) / 2;
    const uint32_t nCount = static_cast<uint32_t>(std::min<uint64_t>(ullLeft, kBlock));
    vBlock(ullA, nCount, pVec);
    ullA += 2 * uint64_t(nCount);
  }
}

}  // namespace quorvel
