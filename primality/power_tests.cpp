// primality/power_tests.cpp - the exponentiations of the strong and Fermat
// tests (power_tests.h), in a per-thread scratch area that grows before an
// exponentiation starts and is kept for later calls, so that no candidate
// allocates.
#include "primality/power_tests.h"

#include <initializer_list>
#include <vector>

#include "primality/montgomery.h"

namespace quorvel {
namespace {

struct PowerFrame {
  Montgomery m;
  mp_limb_t* pOne;       // R mod N
  mp_limb_t* pMinusOne;  // N - (R mod N)
  mp_limb_t* pBase;      // the base as a form
  mp_limb_t* pX;
  mp_limb_t* pE;         // the exponent, n limbs
  mp_limb_t* pTmp;       // 2n + 3 limbs
};

thread_local std::vector<mp_limb_t> s_vecLimbScratch;

void vFrameInit(PowerFrame* pF, const mpz_t mpzN, uint32_t ulBase) {
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(mpzN));
  const mp_size_t nWork = nMontWorkLimbs(n);
  const size_t nNeed = static_cast<size_t>(11 * n + 4 + nWork);
  if (s_vecLimbScratch.size() < nNeed) s_vecLimbScratch.resize(nNeed);
  mp_limb_t* p = s_vecLimbScratch.data();
  mp_limb_t* pN = p;
  vLimbsCopy(pN, mpz_limbs_read(mpzN), n);
  p += n;
  mp_limb_t* pProduct = p;
  p += 2 * n;
  mp_limb_t* pWork = p;
  p += nWork;
  vMontInit(&pF->m, pN, n, pProduct, pWork);
  for (mp_limb_t** pp : {&pF->pOne, &pF->pMinusOne, &pF->pBase, &pF->pX, &pF->pE}) {
    *pp = p;
    p += n;
  }
  pF->pTmp = p;
  vMontOne(pF->m, pF->pOne, pF->pTmp);
  mpn_sub_n(pF->pMinusOne, pN, pF->pOne, n);
  if (ulBase == 2)
    vModAdd<0>(pF->m, pF->pBase, pF->pOne, pF->pOne);
  else
    vModMulLimb(pF->m, pF->pBase, pF->pOne, ulBase, pF->pTmp);
}

// pX = base^e for the exponent e >= 1 in pE, left to right: a squaring per
// bit, and on a 1 bit a doubling (base 2) or a product by the base.  For one
// and two limbs on local values, which stay in registers; the doubling is
// done on every bit and kept by a mask, as the bits come at random.
template <int kLimbs>
void vPower(const PowerFrame& f, bool bBaseTwo) {
  const Montgomery& m = f.m;
  const mp_bitcnt_t ulBits = ulBitLength(f.pE, m.n);
  if constexpr (kLimbs == 2) {
    const mp_limb_t n0 = m.pN[0], n1 = m.pN[1], limbNinv = m.limbNinv;
    const Limbs2 b{f.pBase[0], f.pBase[1]};
    Limbs2 x = b;
    for (mp_bitcnt_t i = ulBits - 1; i-- > 0;) {
      x = sqrRedc2(x, n0, n1, limbNinv);
      const mp_limb_t limbMask = 0 - ((f.pE[i / GMP_NUMB_BITS] >> (i % GMP_NUMB_BITS)) & 1);
      const Limbs2 d = bBaseTwo ? addMod2(x, x, n0, n1) : mulRedc2(x, b, n0, n1, limbNinv);
      x.l0 ^= (x.l0 ^ d.l0) & limbMask;
      x.l1 ^= (x.l1 ^ d.l1) & limbMask;
    }
    f.pX[0] = x.l0;
    f.pX[1] = x.l1;
  } else if constexpr (kLimbs == 1) {
    mp_limb_t x[kLimbs], b[kLimbs], d[kLimbs];
    for (int k = 0; k < kLimbs; ++k) x[k] = b[k] = f.pBase[k];
    for (mp_bitcnt_t i = ulBits - 1; i-- > 0;) {
      vMontSqr<kLimbs>(m, x, x);
      const mp_limb_t limbMask = 0 - ((f.pE[i / GMP_NUMB_BITS] >> (i % GMP_NUMB_BITS)) & 1);
      if (bBaseTwo)
        vModAdd<kLimbs>(m, d, x, x);
      else
        vMontMul<kLimbs>(m, d, x, b);
      for (int k = 0; k < kLimbs; ++k) x[k] ^= (x[k] ^ d[k]) & limbMask;
    }
    for (int k = 0; k < kLimbs; ++k) f.pX[k] = x[k];
  } else {
    vLimbsCopy(f.pX, f.pBase, m.n);
    for (mp_bitcnt_t i = ulBits - 1; i-- > 0;) {
      vMontSqr<kLimbs>(m, f.pX, f.pX);
      if ((f.pE[i / GMP_NUMB_BITS] >> (i % GMP_NUMB_BITS)) & 1) {
        if (bBaseTwo)
          vModAdd<kLimbs>(m, f.pX, f.pX, f.pX);
        else
          vMontMul<kLimbs>(m, f.pX, f.pX, f.pBase);
      }
    }
  }
}

// The strong condition to the base, and when piFermat is not null (base 2)
// the Fermat condition 2^(N-1) = 1 from the same chain: every exit of the
// strong chain has squared its way to 2^(N-1) = 1 (an exit at -1 squares to
// 1, a 1 met stays 1), and a chain that ends without an exit at
// 2^(d 2^(s-1)) needs one squaring more.
template <int kLimbs>
int iStrongOn(const PowerFrame& f, bool bBaseTwo, int* piFermat = nullptr) {
  const Montgomery& m = f.m;
  const mp_size_t n = m.n;
  mpn_sub_1(f.pE, m.pN, n, 1);
  const mp_bitcnt_t ulS = mpn_scan1(f.pE, 0);
  // d = (N - 1) / 2^s, shifted in place.
  const mp_size_t nWords = static_cast<mp_size_t>(ulS / GMP_NUMB_BITS);
  const unsigned uBits = static_cast<unsigned>(ulS % GMP_NUMB_BITS);
  for (mp_size_t i = 0; i < n; ++i) f.pE[i] = i + nWords < n ? f.pE[i + nWords] : 0;
  if (uBits) mpn_rshift(f.pE, f.pE, n, uBits);
  vPower<kLimbs>(f, bBaseTwo);
  if (piFermat) *piFermat = 1;
  if (iLimbsEqual(f.pX, f.pOne, n) || iLimbsEqual(f.pX, f.pMinusOne, n)) return 1;
  // Only -1 is an exit; a 1 here means a nontrivial square root of 1 was
  // passed, and every later square stays 1.
  for (mp_bitcnt_t i = 1; i < ulS; ++i) {
    vMontSqr<kLimbs>(m, f.pX, f.pX);
    if (iLimbsEqual(f.pX, f.pMinusOne, n)) return 1;
    if (iLimbsEqual(f.pX, f.pOne, n)) return 0;
  }
  if (piFermat) {
    vMontSqr<kLimbs>(m, f.pX, f.pX);
    *piFermat = iLimbsEqual(f.pX, f.pOne, n);
  }
  return 0;
}

template <int kLimbs>
int iFermatOn(const PowerFrame& f) {
  mpn_sub_1(f.pE, f.m.pN, f.m.n, 1);
  vPower<kLimbs>(f, true);
  return iLimbsEqual(f.pX, f.pOne, f.m.n);
}

// GMP's exponentiation for the other bases past two limbs, on per-thread
// integers that keep their room from one call to the next.
struct PowmScratch {
  mpz_t mpzB, mpzNm1, mpzD, mpzX;
  PowmScratch() { mpz_inits(mpzB, mpzNm1, mpzD, mpzX, nullptr); }
  ~PowmScratch() { mpz_clears(mpzB, mpzNm1, mpzD, mpzX, nullptr); }
};

int iStrongByPowm(const mpz_t mpzN, uint32_t ulBase) {
  thread_local PowmScratch s;
  mpz_set_ui(s.mpzB, ulBase);
  mpz_sub_ui(s.mpzNm1, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(s.mpzNm1, 0);
  mpz_tdiv_q_2exp(s.mpzD, s.mpzNm1, ulS);
  mpz_powm(s.mpzX, s.mpzB, s.mpzD, mpzN);
  if (mpz_cmp_ui(s.mpzX, 1) == 0 || mpz_cmp(s.mpzX, s.mpzNm1) == 0) return 1;
  for (mp_bitcnt_t i = 1; i < ulS; ++i) {
    mpz_powm_ui(s.mpzX, s.mpzX, 2, mpzN);
    if (mpz_cmp(s.mpzX, s.mpzNm1) == 0) return 1;
    if (mpz_cmp_ui(s.mpzX, 1) == 0) return 0;
  }
  return 0;
}

}  // namespace

int iStrongPowerCondition(const mpz_t mpzN, uint32_t ulBase) {
  const mp_size_t n = static_cast<mp_size_t>(mpz_size(mpzN));
  if (n > 2 && ulBase != 2) return iStrongByPowm(mpzN, ulBase);
  PowerFrame f;
  vFrameInit(&f, mpzN, ulBase);
  switch (n) {
    case 1: return iStrongOn<1>(f, ulBase == 2);
    case 2: return iStrongOn<2>(f, ulBase == 2);
    default: return iStrongOn<0>(f, true);
  }
}

int iFermatPowerCondition2(const mpz_t mpzN) {
  PowerFrame f;
  vFrameInit(&f, mpzN, 2);
  switch (f.m.n) {
    case 1: return iFermatOn<1>(f);
    case 2: return iFermatOn<2>(f);
    default: return iFermatOn<0>(f);
  }
}

int iStrongFermatPowerCondition2(const mpz_t mpzN, int* piFermat) {
  PowerFrame f;
  vFrameInit(&f, mpzN, 2);
  switch (f.m.n) {
    case 1: return iStrongOn<1>(f, true, piFermat);
    case 2: return iStrongOn<2>(f, true, piFermat);
    default: return iStrongOn<0>(f, true, piFermat);
  }
}

}  // namespace quorvel
