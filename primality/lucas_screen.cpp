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
// below p < 2^16, so every product fits a word.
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

}  // namespace

int iLucasConditionModPrime(const mpz_t mpzN, const LucasParams& params,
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
