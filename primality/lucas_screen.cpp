// primality/lucas_screen.cpp - the Lucas conditions modulo the small prime
// factors of N (see lucas_screen.h for why a failure there settles the
// verdict).
//
// The factors come from the per-thread cache of small_factors.h, which the
// other calls on the same N share.
#include "primality/lucas_screen.h"

#include "primality/small_factors.h"

namespace quorvel {
namespace {

uint64_t ullModP(int64_t llX, uint64_t p) {
  const int64_t llR = llX % static_cast<int64_t>(p);
  return static_cast<uint64_t>(llR < 0 ? llR + static_cast<int64_t>(p) : llR);
}

uint64_t ullHalfModP(uint64_t x, uint64_t p) { return (x & 1) ? (x + p) / 2 : x / 2; }

// U_k, V_k and Q^k modulo p, left to right from (U_0, V_0, Q^0) = (0, 2, 1)
// by U_2k = U_k V_k, V_2k = V_k^2 - 2 Q^k and, on a 1 bit,
// U_{k+1} = (P U_k + V_k)/2, V_{k+1} = (D U_k + P V_k)/2.  Every value is
// below p < 2^22, so every product (and D U + P V) fits a word.
void vTermsModP(uint64_t k, uint64_t P, uint64_t Q, uint64_t D, uint64_t p,
                uint64_t* pU, uint64_t* pV, uint64_t* pQk) {
  uint64_t u = 0, v = 2 % p, q = 1;
  for (int i = k ? 63 - __builtin_clzll(k) : -1; i >= 0; --i) {
    u = u * v % p;
    v = (v * v + 2 * (p - q)) % p;
    q = q * q % p;
    if ((k >> i) & 1) {
      const uint64_t uNext = ullHalfModP((P * u + v) % p, p);
      v = ullHalfModP((D * u + P * v) % p, p);
      u = uNext;
      q = q * Q % p;
    }
  }
  *pU = u;
  *pV = v;
  *pQk = q;
}

// The ranks of apparition.  For an odd prime p dividing neither Q nor D,
// U_k = 0 (mod p) exactly when the rank omega(p) (the least k > 0 with
// U_k = 0) divides k, and omega divides p - (D/p).  V_k = 0 (mod p) exactly
// when omega is even and k/(omega/2) is an odd integer: V_k = 0 gives
// U_2k = U_k V_k = 0 while U_k and V_k are never both 0 (V_k^2 - D U_k^2 =
// 4 Q^k), and conversely V_h = 0 for h = omega/2 and so V_{(2j+1)h} = 0 by
// V_{m+n} = V_m V_n - Q^n V_{m-n}.  With omega = 2^a w, w odd, and the index
// d 2^s, d odd (so w | d exactly when w divides the index):
//   U_{N+1} = 0            <=>  omega | N + 1;
//   the strong condition   <=>  w | d and a <= s  (a = 0: U_d = 0; else
//                               V_{d 2^(a-1)} = 0 with a - 1 < s);
//   the extra strong one   <=>  w | d and (a <= 1 or a <= s - 1), as Q = 1
//                               makes U_d = 0 imply V_d = +-2.
// The table holds omega for the odd primes below 1000 and the parameters
// the battery meets most: Selfridge's first kSelfridgeRanks values of D
// (P = 1, Q = (1 - D)/4 = -1, 2, -2, 3, -3, ...) and the extra strong test's
// P = 3, Q = 1; 0 where p divides Q or D.  Other parameters and primes take
// the recurrence above.
constexpr int kSelfridgeRanks = 24;
constexpr int kRankColumns = kSelfridgeRanks + 1;

struct RankTable {
  uint16_t aulRank[kScreenPrimes][kRankColumns];
  int16_t aiPrimeIndex[kScreenBound / 2];  // p / 2 -> row, -1 for no prime
};

uint64_t ullRank(int64_t llP, int64_t llQ, uint64_t p) {
  const uint64_t P = ullModP(llP, p), Q = ullModP(llQ, p);
  const uint64_t D = (P * P + 4 * (p - Q)) % p;
  if (D == 0 || Q == 0) return 0;
  const uint64_t ullLegendre = ullPowModSmall(D, (p - 1) / 2, p);
  uint64_t ullOmega = ullLegendre == 1 ? p - 1 : p + 1;
  uint64_t m = ullOmega;
  for (uint64_t q = 2; m > 1; ++q) {
    if (q * q > m) q = m;  // the last prime of m
    if (m % q) continue;
    while (m % q == 0) m /= q;
    while (ullOmega % q == 0) {
      uint64_t u, v, qk;
      vTermsModP(ullOmega / q, P, Q, D, p, &u, &v, &qk);
      if (u != 0) break;
      ullOmega /= q;
    }
  }
  return ullOmega;
}

const RankTable& rankTable() {
  static const RankTable t = [] {
    RankTable r{};
    for (int i = 0; i < static_cast<int>(kScreenBound / 2); ++i) r.aiPrimeIndex[i] = -1;
    for (int i = 0; i < kScreenPrimes; ++i) {
      const uint64_t p = kScreenTable.aPrimes[i].ulP;
      r.aiPrimeIndex[p / 2] = static_cast<int16_t>(i);
      for (int k = 0; k < kSelfridgeRanks; ++k) {
        const int64_t llAbsD = 5 + 2 * k;
        const int64_t llD = k % 2 ? -llAbsD : llAbsD;
        r.aulRank[i][k] = static_cast<uint16_t>(ullRank(1, (1 - llD) / 4, p));
      }
      r.aulRank[i][kSelfridgeRanks] = static_cast<uint16_t>(ullRank(3, 1, p));
    }
    return r;
  }();
  return t;
}

// The table's column for the parameters, or -1.
int iRankColumn(const LucasParams& params) {
  if (params.eCondition == kConditionExtraStrong)
    return params.llP == 3 && params.llQ == 1 ? kSelfridgeRanks : -1;
  if (params.llP != 1) return -1;
  const int64_t llQ = params.llQ;
  const int64_t k = llQ == -1 ? 0 : llQ > 0 ? 2 * llQ - 3 : -2 * llQ - 2;
  return llQ != 0 && llQ != 1 && k < kSelfridgeRanks ? static_cast<int>(k) : -1;
}

}  // namespace

int iLucasConditionByRank(const mpz_t mpzN, const LucasParams& params, uint32_t ulPrime) {
  if (ulPrime >= kScreenBound) return -2;
  const int iColumn = iRankColumn(params);
  if (iColumn < 0) return -2;
  const RankTable& t = rankTable();
  const int iRow = t.aiPrimeIndex[ulPrime / 2];
  if (iRow < 0) return -2;
  const uint64_t ullOmega = t.aulRank[iRow][iColumn];
  if (ullOmega == 0) return -1;
  const int iDelta = params.eCondition == kConditionExtraStrong ? -params.iEps : 1;
  const mp_limb_t* pN = mpz_limbs_read(mpzN);
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(mpzN));
  const int a = __builtin_ctzll(ullOmega);
  const uint64_t ullModulus = params.eCondition == kConditionLucas ? ullOmega : ullOmega >> a;
  const uint64_t ullIndexMod =
      (ullModLimb(pN, n, ullModulus) + ullModulus + static_cast<uint64_t>(static_cast<int64_t>(iDelta))) %
      ullModulus;
  if (ullIndexMod != 0) return 0;
  if (params.eCondition == kConditionLucas) return 1;
  const mp_limb_t limbLow = pN[0] + static_cast<mp_limb_t>(iDelta);
  const int iS = limbLow == 0 ? 64 : __builtin_ctzll(limbLow);
  if (params.eCondition == kConditionStrong) return a <= iS;
  return a <= 1 || a <= iS - 1;
}

int iLucasConditionModPrime(const mpz_t mpzN, const LucasParams& params,
                            uint32_t ulPrime) {
  const int iByRank = iLucasConditionByRank(mpzN, params, ulPrime);
  if (iByRank >= -1) return iByRank;
  return iLucasConditionByTerms(mpzN, params, ulPrime);
}

int iLucasConditionByTerms(const mpz_t mpzN, const LucasParams& params,
                           uint32_t ulPrime) {
  const uint64_t p = ulPrime;
  const uint64_t P = ullModP(params.llP, p);
  const uint64_t Q = ullModP(params.llQ, p);
  const uint64_t D = (P * P + 4 * (p - Q)) % p;
  if (D == 0 || Q == 0) return -1;

  // The index N + delta, and for the strong conditions its trailing zero
  // bits s, so that d = (N + delta)/2^s.  Reducing N + delta modulo
  // (p^2 - 1) 2^s keeps the low s bits (they are 0) and gives d modulo
  // p^2 - 1 after the shift.
  const int iDelta = params.eCondition == kConditionExtraStrong ? -params.iEps : 1;
  const mp_limb_t* pN = mpz_limbs_read(mpzN);
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(mpzN));
  int iS = 0;
  if (params.eCondition != kConditionLucas) {
    const mp_limb_t limbLow = pN[0] + static_cast<mp_limb_t>(iDelta);
    if (limbLow == 0) return -1;  // 64 trailing zero bits or more
    iS = __builtin_ctzll(limbLow);
  }
  const uint64_t ullLambda = p * p - 1;
  if (64 - __builtin_clzll(ullLambda) + iS > 62) return -1;
  const uint64_t ullM = ullLambda << iS;
  const uint64_t ullDelta = static_cast<uint64_t>(static_cast<int64_t>(iDelta));
  const uint64_t ullR = (ullModLimb(pN, n, ullM) + ullM + ullDelta) % ullM;
  const uint64_t k = ullR >> iS;

  uint64_t u, v, q;
  vTermsModP(k, P, Q, D, p, &u, &v, &q);
  switch (params.eCondition) {
    case kConditionLucas:
      return u == 0;
    case kConditionStrong:
      if (u == 0) return 1;
      for (int i = 0; i < iS; ++i) {
        if (v == 0) return 1;
        v = (v * v + 2 * (p - q)) % p;
        q = q * q % p;
      }
      return 0;
    case kConditionExtraStrong:
      if (v == 0) return 1;
      if (u == 0 && (v == 2 || v == p - 2)) return 1;
      for (int i = 1; i + 1 < iS; ++i) {
        v = (v * v + p - 2) % p;
        if (v == 0) return 1;
      }
      return 0;
  }
  return -1;
}

int iLucasScreenRejects(const mpz_t mpzN, const LucasParams& params) {
  const SmallFactors& f = smallFactorsOf(mpzN);
  for (int i = 0; i < f.nCount; ++i) {
    if (mpz_cmp_ui(mpzN, f.aulPrime[i]) <= 0) return 0;  // N is p itself
    if (iLucasConditionModPrime(mpzN, params, f.aulPrime[i]) == 0) return 1;
  }
  // The wider factors only for N of three limbs or more, above them all.
  int nWider;
  const uint32_t* pulWider = pulWiderFactorsOf(mpzN, &nWider);
  for (int i = 0; i < nWider; ++i)
    if (iLucasConditionModPrime(mpzN, params, pulWider[i]) == 0) return 1;
  return 0;
}

}  // namespace quorvel
