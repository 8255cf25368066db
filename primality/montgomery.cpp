// primality/montgomery.cpp - the set-up steps of the Montgomery arithmetic:
// the REDC constant, the form of 1, and multiplication and exact division of
// a residue by a single limb.  They run once per ladder, so they use GMP's
// general division; the inner operations are inline in the header.
#include "primality/montgomery.h"

namespace quorvel {
namespace {

// The inverse of a modulo q (0 <= a < q, q >= 2) by the extended Euclidean
// algorithm, or 0 when gcd(a, q) != 1.  q < 2^63 keeps the cofactors, which
// stay below q in magnitude, inside a signed 64-bit value.
mp_limb_t limbInvertMod(mp_limb_t a, mp_limb_t q) {
  int64_t r0 = static_cast<int64_t>(q), r1 = static_cast<int64_t>(a);
  int64_t s0 = 0, s1 = 1;
  while (r1 != 0) {
    const int64_t k = r0 / r1;
    const int64_t r2 = r0 - k * r1;
    r0 = r1;
    r1 = r2;
    const int64_t s2 = s0 - k * s1;
    s0 = s1;
    s1 = s2;
  }
  if (r0 != 1) return 0;
  return static_cast<mp_limb_t>(s0 < 0 ? s0 + static_cast<int64_t>(q) : s0);
}

// pR (n limbs) = the (n + 1)-limb pA mod N; pQuot takes the quotient.
void vReduceOneLimbOver(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA,
                        mp_limb_t* pQuot) {
  mpn_tdiv_qr(pQuot, pR, 0, pA, m.n + 1, m.pN, m.nSig);
  for (mp_size_t i = m.nSig; i < m.n; ++i) pR[i] = 0;
}

// Whether the subquadratic REDC runs for n limbs: wide enough, and GMP's
// functions linked.
bool bRedcSubquadratic(mp_size_t n) {
#if QUORVEL_HAVE_GMP_REDC
  return n >= kRedcSubquadraticLimbs && __gmpn_redc_n != nullptr &&
         __gmpn_binvert != nullptr && __gmpn_binvert_itch != nullptr;
#else
  (void)n;
  return false;
#endif
}

}  // namespace

mp_size_t nMontWorkLimbs(mp_size_t n) {
#if QUORVEL_HAVE_GMP_REDC
  if (bRedcSubquadratic(n)) return n + __gmpn_binvert_itch(n);
#endif
  (void)n;
  return 0;
}

void vMontInit(Montgomery* pM, const mp_limb_t* pN, mp_size_t n,
               mp_limb_t* pProduct, mp_limb_t* pWork) {
  pM->n = n;
  pM->nSig = n;
  while (pM->nSig > 1 && pN[pM->nSig - 1] == 0) --pM->nSig;
  pM->pN = pN;
  pM->limbNinv = 0 - limbBinvert(pN[0]);
  pM->pNinvWide = nullptr;
#if QUORVEL_HAVE_GMP_REDC
  if (bRedcSubquadratic(n)) {
    __gmpn_binvert(pWork, pN, n, pWork + n);
    pM->pNinvWide = pWork;
  }
#endif
  (void)pWork;
  pM->pProduct = pProduct;
}

void vMontOne(const Montgomery& m, mp_limb_t* pR, mp_limb_t* pTmp) {
  // One and two limbs in machine arithmetic: R - N < R is R mod N's start,
  // and one remainder settles it.  Far cheaper than GMP's division with its
  // inverse set-up, which a ladder of a few dozen bits would feel.
  if (m.n == 1) {
    pR[0] = (0 - m.pN[0]) % m.pN[0];
    return;
  }
  if (m.n == 2 && m.nSig == 2) {
    const U128 n = (U128(m.pN[1]) << 64) | m.pN[0];
    const U128 r = (0 - n) % n;
    pR[0] = static_cast<mp_limb_t>(r);
    pR[1] = static_cast<mp_limb_t>(r >> 64);
    return;
  }
  // R = B^n is the (n + 1)-limb 1 followed by n zero limbs.
  for (mp_size_t i = 0; i < m.n; ++i) pTmp[i] = 0;
  pTmp[m.n] = 1;
  vReduceOneLimbOver(m, pR, pTmp, pTmp + m.n + 1);
}

void vModMulLimb(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA,
                 mp_limb_t limbK, mp_limb_t* pTmp) {
  pTmp[m.n] = mpn_mul_1(pTmp, pA, m.n, limbK);
  vReduceOneLimbOver(m, pR, pTmp, pTmp + m.n + 1);
}

int iModDivLimb(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA,
                mp_limb_t limbQ, mp_limb_t* pTmp) {
  const mp_size_t n = m.n;
  if (limbQ == 1) {
    vLimbsCopy(pR, pA, n);
    return 1;
  }
  // a / q = (a + t N) / q with t = -a / N (mod q), which makes the sum a
  // multiple of q; t < q and a < N keep the quotient below N.
  const mp_limb_t limbNModQ = mpn_mod_1(m.pN, n, limbQ);
  const mp_limb_t limbNInv = limbInvertMod(limbNModQ, limbQ);
  if (limbNInv == 0) return 0;
  const mp_limb_t limbAModQ = mpn_mod_1(pA, n, limbQ);
  const mp_limb_t limbT = static_cast<mp_limb_t>(
      U128((limbQ - limbAModQ) % limbQ) * limbNInv % limbQ);
  pTmp[n] = mpn_mul_1(pTmp, m.pN, n, limbT);
  pTmp[n] += mpn_add_n(pTmp, pTmp, pA, n);
  mpn_divrem_1(pTmp + n + 1, 0, pTmp, n + 1, limbQ);
  vLimbsCopy(pR, pTmp + n + 1, n);
  return 1;
}

}  // namespace quorvel
