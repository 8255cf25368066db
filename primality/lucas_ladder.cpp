// primality/lucas_ladder.cpp - the three Lucas ladders by V terms alone, left
// to right, in Montgomery arithmetic (montgomery.h).
//
// The V ladder.  For (P, 1), V_{j+k} = V_j V_k - V_{k-j}, so the pair
// (V_k, V_{k+1}) moves to (V_{2k}, V_{2k+1}) = (V_k^2 - 2, V_k V_{k+1} - P)
// on a 0 bit and to (V_{2k+1}, V_{2k+2}) = (V_k V_{k+1} - P, V_{k+1}^2 - 2)
// on a 1 bit: one squaring and one product per bit of the index, against
// the three products of each doubling and the four more of each 1 bit in
// the right-to-left U, V ladder.  U follows from V through
// D U_k = 2 V_{k+1} - P V_k whenever D is prime to N.
//
// The Selfridge tests have P = 1 and Q = (1 - D)/4.  Their ladder runs on
// the sequence of (P', 1) with P' = 1/Q - 2, which needs Q prime to N:
// let alpha, beta be the roots of x^2 - x + Q in Z_N[x]/(x^2 - x + Q) and
// a = alpha/beta.  Then a + 1/a = (alpha^2 + beta^2)/Q = P', and
// W_k = a^k + a^-k is the V sequence of (P', 1), with
//   (1) V_{2k} = alpha^2k + beta^2k = Q^k W_k,
//   (2) U_{2k} = Q^(k-1) U'_k  (U' the U sequence of (P', 1)), and
//       D' U'_k = 2 W_{k+1} - P' W_k with D' = P'^2 - 4 = D/Q^2,
//   (3) for d = 2e + 1,
//       W_{e+1} - W_e = a^-(e+1) (a - 1)(a^d - 1) = a^-(e+1) beta^-(d+1) D U_d,
//       W_{e+1} + W_e = a^-(e+1) (a + 1)(a^d + 1) = a^-(e+1) beta^-(d+1) V_d,
// using a - 1 = (alpha - beta)/beta, a + 1 = P/beta = 1/beta,
// alpha^d - beta^d = (alpha - beta) U_d and (alpha - beta)^2 = D.  With D
// and Q units (the search's (D/N) = -1 makes D prime to N), an element of
// Z_N times a unit of the ring is 0 exactly when the element is, so:
//   U_{N+1} = 0  <=>  2 W_{m+1} = P' W_m          (m = (N + 1)/2),
//   U_d = 0      <=>  W_{e+1} = W_e,
//   V_d = 0      <=>  W_{e+1} + W_e = 0,
//   V_{d 2^i} = 0 <=> W_{d 2^(i-1)} = 0            (i >= 1),
// with W_d = W_e W_{e+1} - P' and W_{2k} = W_k^2 - 2.  When a prime p
// divides both Q and N, U_{k+1} = U_k - Q U_{k-1} = U_k and likewise for V
// modulo p, so U_k = V_k = 1 (mod p) for all k >= 1: no term either test
// examines is 0 modulo N, and both verdicts are 0.  (Selfridge's search
// never hands over such a Q: a prime factor p >= 5 of Q is below |D|, so it
// was a candidate magnitude and its gcd with N ended the search; 3 divides
// no Q of |D| <= 9, and a larger |D| passed the candidate 9.)
//
// The extra strong test has Q = 1 already and uses (P, 1) as it stands.
//
// The arithmetic works in a per-thread scratch area, grown before a ladder
// starts and kept for later calls: the ladders themselves never allocate.
#include "primality/ladder_seam.h"

#include <vector>

#include "primality/montgomery.h"

namespace quorvel {
namespace {

// The residues and work areas of one ladder, carved from the scratch area.
struct LadderFrame {
  Montgomery m;
  mp_limb_t* pOne;   // R mod N
  mp_limb_t* pTwo;   // 2R mod N
  mp_limb_t* pZero;
  mp_limb_t* pP;     // the P of the V ladder, as a form
  mp_limb_t* pX;     // V_k
  mp_limb_t* pY;     // V_{k+1}
  mp_limb_t* pW;
  mp_limb_t* pZ;
  mp_limb_t* pE;     // the ladder's index, n + 1 limbs
  mp_limb_t* pTmp;   // 2n + 3 limbs
};

thread_local std::vector<mp_limb_t> s_vecLimbScratch;

void vFrameInit(LadderFrame* pF, const mpz_t mpzN, mp_size_t nMinLimbs) {
  const mp_size_t nOwn = static_cast<mp_size_t>(mpz_size(mpzN));
  const mp_size_t n = nOwn > nMinLimbs ? nOwn : nMinLimbs;
  const mp_size_t nWork = nMontWorkLimbs(n);
  const size_t nNeed = static_cast<size_t>(15 * n + 4 + nWork);
  if (s_vecLimbScratch.size() < nNeed) s_vecLimbScratch.resize(nNeed);
  mp_limb_t* p = s_vecLimbScratch.data();
  mp_limb_t* pN = p;
  const mp_limb_t* pOwn = mpz_limbs_read(mpzN);
  for (mp_size_t i = 0; i < n; ++i) pN[i] = i < nOwn ? pOwn[i] : 0;
  p += n;
  mp_limb_t* pProduct = p;
  p += 2 * n;
  mp_limb_t* pWork = p;
  p += nWork;
  vMontInit(&pF->m, pN, n, pProduct, pWork);
  mp_limb_t** apRegisters[] = {&pF->pOne, &pF->pTwo, &pF->pZero, &pF->pP,
                               &pF->pX,   &pF->pY,   &pF->pW,    &pF->pZ};
  for (mp_limb_t** pp : apRegisters) {
    *pp = p;
    p += n;
  }
  pF->pE = p;
  p += n + 1;
  pF->pTmp = p;
  for (mp_size_t i = 0; i < n; ++i) pF->pZero[i] = 0;
  vMontOne(pF->m, pF->pOne, pF->pTmp);
  vModAdd<0>(pF->m, pF->pTwo, pF->pOne, pF->pOne);
}

// f.pE (n + 1 limbs) = N + iDelta for iDelta = +1 or -1; returns the number
// of its trailing zero bits (N is odd and at least 3, so N + iDelta is even
// and nonzero).
mp_bitcnt_t ulIndexNPlus(const LadderFrame& f, int iDelta) {
  const mp_size_t n = f.m.n;
  mp_limb_t* pE = f.pE;
  if (iDelta > 0) {
    pE[n] = mpn_add_1(pE, f.m.pN, n, 1);
  } else {
    mpn_sub_1(pE, f.m.pN, n, 1);
    pE[n] = 0;
  }
  return mpn_scan1(pE, 0);
}

// f.pE >>= ulShift (n + 1 limbs).
void vIndexShiftRight(const LadderFrame& f, mp_bitcnt_t ulShift) {
  const mp_size_t n1 = f.m.n + 1;
  mp_limb_t* pE = f.pE;
  const mp_size_t nWords = static_cast<mp_size_t>(ulShift / GMP_NUMB_BITS);
  const unsigned uBits = static_cast<unsigned>(ulShift % GMP_NUMB_BITS);
  for (mp_size_t i = 0; i < n1; ++i) pE[i] = i + nWords < n1 ? pE[i + nWords] : 0;
  if (uBits) mpn_rshift(pE, pE, n1, uBits);
}

// (pX, pY) = (V_k, V_{k+1}) of (P, 1) for the index k in f.pE, from
// (V_0, V_1) = (2, P).  The leading 1 bit gives (V_1, V_2) at once.  On a 1
// bit the roles of the two terms swap: the second is squared and the first
// becomes the sum term.  For one and two limbs the terms are local values,
// which the compiler keeps in registers, and the swap is a masked exchange
// rather than a branch the predictor would miss at every other bit.
template <int kLimbs>
void vVLadder(const LadderFrame& f) {
  const Montgomery& m = f.m;
  const mp_size_t n = m.n;
  const mp_bitcnt_t ulBits = ulBitLength(f.pE, n + 1);
  if (ulBits == 0) {
    vLimbsCopy(f.pX, f.pTwo, n);
    vLimbsCopy(f.pY, f.pP, n);
    return;
  }
  if constexpr (kLimbs == 2) {
    const mp_limb_t n0 = m.pN[0], n1 = m.pN[1], limbNinv = m.limbNinv;
    const Limbs2 p{f.pP[0], f.pP[1]}, two{f.pTwo[0], f.pTwo[1]};
    Limbs2 x = p;
    Limbs2 y = subMod2(sqrRedc2(p, n0, n1, limbNinv), two, n0, n1);
    for (mp_bitcnt_t i = ulBits - 1; i-- > 0;) {
      const mp_limb_t limbMask = 0 - ((f.pE[i / GMP_NUMB_BITS] >> (i % GMP_NUMB_BITS)) & 1);
      const Limbs2 xy = subMod2(mulRedc2(x, y, n0, n1, limbNinv), p, n0, n1);
      // The squared term: x on a 0 bit, y on a 1 bit, chosen by the mask.
      const Limbs2 s{x.l0 ^ ((x.l0 ^ y.l0) & limbMask), x.l1 ^ ((x.l1 ^ y.l1) & limbMask)};
      const Limbs2 ss = subMod2(sqrRedc2(s, n0, n1, limbNinv), two, n0, n1);
      // 0 bit: (x, y) = (x^2 - 2, xy - P); 1 bit: (xy - P, y^2 - 2).
      x = {ss.l0 ^ ((ss.l0 ^ xy.l0) & limbMask), ss.l1 ^ ((ss.l1 ^ xy.l1) & limbMask)};
      y = {xy.l0 ^ ((xy.l0 ^ ss.l0) & limbMask), xy.l1 ^ ((xy.l1 ^ ss.l1) & limbMask)};
    }
    f.pX[0] = x.l0;
    f.pX[1] = x.l1;
    f.pY[0] = y.l0;
    f.pY[1] = y.l1;
  } else if constexpr (kLimbs == 1) {
    mp_limb_t x[kLimbs], y[kLimbs], p[kLimbs], two[kLimbs];
    for (int k = 0; k < kLimbs; ++k) {
      x[k] = f.pP[k];
      p[k] = f.pP[k];
      two[k] = f.pTwo[k];
    }
    vMontSqr<kLimbs>(m, y, p);
    vModSub<kLimbs>(m, y, y, two);
    for (mp_bitcnt_t i = ulBits - 1; i-- > 0;) {
      const mp_limb_t limbMask = 0 - ((f.pE[i / GMP_NUMB_BITS] >> (i % GMP_NUMB_BITS)) & 1);
      for (int k = 0; k < kLimbs; ++k) {
        const mp_limb_t d = (x[k] ^ y[k]) & limbMask;
        x[k] ^= d;
        y[k] ^= d;
      }
      vMontMul<kLimbs>(m, y, x, y);
      vModSub<kLimbs>(m, y, y, p);
      vMontSqr<kLimbs>(m, x, x);
      vModSub<kLimbs>(m, x, x, two);
      for (int k = 0; k < kLimbs; ++k) {
        const mp_limb_t d = (x[k] ^ y[k]) & limbMask;
        x[k] ^= d;
        y[k] ^= d;
      }
    }
    for (int k = 0; k < kLimbs; ++k) {
      f.pX[k] = x[k];
      f.pY[k] = y[k];
    }
  } else {
    vLimbsCopy(f.pX, f.pP, n);
    vMontSqr<kLimbs>(m, f.pY, f.pP);
    vModSub<kLimbs>(m, f.pY, f.pY, f.pTwo);
    for (mp_bitcnt_t i = ulBits - 1; i-- > 0;) {
      const bool bBit = (f.pE[i / GMP_NUMB_BITS] >> (i % GMP_NUMB_BITS)) & 1;
      mp_limb_t* pS = bBit ? f.pY : f.pX;
      mp_limb_t* pT = bBit ? f.pX : f.pY;
      vMontMul<kLimbs>(m, pT, pS, pT);
      vModSub<kLimbs>(m, pT, pT, f.pP);
      vMontSqr<kLimbs>(m, pS, pS);
      vModSub<kLimbs>(m, pS, pS, f.pTwo);
    }
  }
}

// f.pP = P' = 1/Q - 2 as a form; 0 when Q and N share a factor.
int iSelfridgePPrime(LadderFrame* pF, int32_t lQ) {
  const mp_limb_t limbAbsQ = lQ < 0 ? 0 - static_cast<mp_limb_t>(static_cast<int64_t>(lQ))
                                  : static_cast<mp_limb_t>(lQ);
  if (!iModDivLimb(pF->m, pF->pP, pF->pOne, limbAbsQ, pF->pTmp)) return 0;
  if (lQ < 0) vModSub<0>(pF->m, pF->pP, pF->pZero, pF->pP);
  vModSub<0>(pF->m, pF->pP, pF->pP, pF->pTwo);
  return 1;
}

// U_{N+1} = 0  <=>  2 W_{m+1} = P' W_m, m = (N + 1)/2.
template <int kLimbs>
int iLucasOn(LadderFrame* pF, int32_t lQ) {
  if (!iSelfridgePPrime(pF, lQ)) return 0;
  const LadderFrame& f = *pF;
  ulIndexNPlus(f, +1);
  vIndexShiftRight(f, 1);
  vVLadder<kLimbs>(f);
  vModAdd<kLimbs>(f.m, f.pW, f.pY, f.pY);
  vMontMul<kLimbs>(f.m, f.pZ, f.pP, f.pX);
  return iLimbsEqual(f.pW, f.pZ, f.m.n);
}

// N + 1 = d 2^s, d = 2e + 1: the ladder to (W_e, W_{e+1}) settles U_d and
// V_d; then W_d, W_2d, ... stand for V_2d, V_4d, ..., V_{d 2^(s-1)}.
template <int kLimbs>
int iStrongLucasOn(LadderFrame* pF, int32_t lQ) {
  if (!iSelfridgePPrime(pF, lQ)) return 0;
  const LadderFrame& f = *pF;
  const Montgomery& m = f.m;
  const mp_size_t n = m.n;
  const mp_bitcnt_t ulS = ulIndexNPlus(f, +1);
  vIndexShiftRight(f, ulS + 1);
  vVLadder<kLimbs>(f);
  if (iLimbsEqual(f.pX, f.pY, n)) return 1;  // U_d = 0
  vModAdd<kLimbs>(m, f.pW, f.pX, f.pY);
  if (iLimbsZero(f.pW, n)) return 1;  // V_d = 0
  vMontMul<kLimbs>(m, f.pX, f.pX, f.pY);
  vModSub<kLimbs>(m, f.pX, f.pX, f.pP);  // W_d
  for (mp_bitcnt_t i = 1; i < ulS; ++i) {
    if (iLimbsZero(f.pX, n)) return 1;  // V_{d 2^i} = 0
    if (i + 1 < ulS) {
      vMontSqr<kLimbs>(m, f.pX, f.pX);
      vModSub<kLimbs>(m, f.pX, f.pX, f.pTwo);
    }
  }
  return 0;
}

// Both Selfridge conditions from the one ladder of the strong test: from
// (W_e, W_{e+1}), d = 2e + 1, the pair (W_d, W_{d+1}) = (W_e W_{e+1} - P',
// W_{e+1}^2 - 2) doubles s - 1 times by (W_2k, W_2k+1) = (W_k^2 - 2,
// W_k W_{k+1} - P') to (W_m, W_{m+1}), m = d 2^(s-1) = (N + 1)/2, which
// settles U_{N+1} = 0; the first terms on the way, W_d, ..., W_{d 2^(s-2)},
// are the ones the strong test looks at.  Returns the strong verdict and
// sets *piLucas.
//
// With Q = -1 (D = 5) the same ladder settles the extra strong test to the
// base 3 when (5/N) = -1, the case of D = 5: P' = -3, so W_k = V_k(-3, 1) =
// (-1)^k V_k(3, 1), the terms that test examines at the same index N + 1 =
// d 2^s.  Hence V_d(3, 1) = -W_d, V_{d 2^i}(3, 1) = W_{d 2^i} for i >= 1,
// and 5 U_d(3, 1) = 2 V_{d+1}(3, 1) - 3 V_d(3, 1) = 2 W_{d+1} - P' W_d, with
// 5 prime to N.  Its conditions are W_d = 0, or W_d = +-2 and
// 2 W_{d+1} = P' W_d, or W_{d 2^i} = 0 for some 1 <= i <= s - 2: the W_d
// and the loop's terms above.  *piExtraStrong3, when not null, receives it.
template <int kLimbs>
int iSelfridgeBothOn(LadderFrame* pF, int32_t lQ, int* piLucas, int* piExtraStrong3) {
  *piLucas = 0;
  if (piExtraStrong3) *piExtraStrong3 = 0;
  if (!iSelfridgePPrime(pF, lQ)) return 0;
  const LadderFrame& f = *pF;
  const Montgomery& m = f.m;
  const mp_size_t n = m.n;
  const mp_bitcnt_t ulS = ulIndexNPlus(f, +1);
  vIndexShiftRight(f, ulS + 1);
  vVLadder<kLimbs>(f);
  int iStrong = iLimbsEqual(f.pX, f.pY, n);  // U_d = 0
  vModAdd<kLimbs>(m, f.pW, f.pX, f.pY);
  if (iLimbsZero(f.pW, n)) iStrong = 1;  // V_d = 0
  vMontMul<kLimbs>(m, f.pZ, f.pX, f.pY);
  vModSub<kLimbs>(m, f.pX, f.pZ, f.pP);  // W_d
  vMontSqr<kLimbs>(m, f.pY, f.pY);
  vModSub<kLimbs>(m, f.pY, f.pY, f.pTwo);  // W_{d+1}
  if (piExtraStrong3) {
    vModSub<kLimbs>(m, f.pW, f.pZero, f.pTwo);
    if (iLimbsZero(f.pX, n)) {
      *piExtraStrong3 = 1;  // V_d(3, 1) = 0
    } else if (iLimbsEqual(f.pX, f.pTwo, n) || iLimbsEqual(f.pX, f.pW, n)) {
      vModAdd<kLimbs>(m, f.pW, f.pY, f.pY);
      vMontMul<kLimbs>(m, f.pZ, f.pP, f.pX);
      if (iLimbsEqual(f.pW, f.pZ, n)) *piExtraStrong3 = 1;  // U_d(3, 1) = 0, V_d = +-2
    }
  }
  for (mp_bitcnt_t i = 1; i < ulS; ++i) {
    if (iLimbsZero(f.pX, n)) {
      iStrong = 1;  // V_{d 2^i} = 0
      if (piExtraStrong3 && i >= 2) *piExtraStrong3 = 1;  // V_{d 2^(i-1)}(3, 1) = 0
    }
    vMontMul<kLimbs>(m, f.pY, f.pX, f.pY);
    vModSub<kLimbs>(m, f.pY, f.pY, f.pP);
    vMontSqr<kLimbs>(m, f.pX, f.pX);
    vModSub<kLimbs>(m, f.pX, f.pX, f.pTwo);
  }
  vModAdd<kLimbs>(m, f.pW, f.pY, f.pY);
  vMontMul<kLimbs>(m, f.pZ, f.pP, f.pX);
  *piLucas = iLimbsEqual(f.pW, f.pZ, n);
  return iStrong;
}

// N - eps = d 2^s: the ladder to (V_d, V_{d+1}) of (P, 1), U_d from
// D U_d = 2 V_{d+1} - P V_d, then V_2d, V_4d, ..., V_{d 2^(s-2)}.
template <int kLimbs>
int iExtraStrongLucasOn(LadderFrame* pF, mp_limb_t limbP, int iEps) {
  const LadderFrame& f = *pF;
  const Montgomery& m = f.m;
  const mp_size_t n = m.n;
  vModMulLimb(m, f.pP, f.pOne, limbP, f.pTmp);
  const mp_bitcnt_t ulS = ulIndexNPlus(f, -iEps);
  vIndexShiftRight(f, ulS);
  vVLadder<kLimbs>(f);
  if (iLimbsZero(f.pX, n)) return 1;  // V_d = 0
  vModSub<kLimbs>(m, f.pW, f.pZero, f.pTwo);
  if (iLimbsEqual(f.pX, f.pTwo, n) || iLimbsEqual(f.pX, f.pW, n)) {
    vModAdd<kLimbs>(m, f.pW, f.pY, f.pY);
    vModMulLimb(m, f.pZ, f.pX, limbP, f.pTmp);
    if (iLimbsEqual(f.pW, f.pZ, n)) return 1;  // U_d = 0, V_d = +-2
  }
  for (mp_bitcnt_t i = 1; i + 1 < ulS; ++i) {
    vMontSqr<kLimbs>(m, f.pX, f.pX);
    vModSub<kLimbs>(m, f.pX, f.pX, f.pTwo);
    if (iLimbsZero(f.pX, n)) return 1;  // V_{d 2^i} = 0
  }
  return 0;
}

}  // namespace

int iLucasVLadder(const mpz_t mpzN, int32_t lQ, mp_size_t nMinLimbs) {
  LadderFrame f;
  vFrameInit(&f, mpzN, nMinLimbs);
  switch (f.m.n) {
    case 1: return iLucasOn<1>(&f, lQ);
    case 2: return iLucasOn<2>(&f, lQ);
    default: return iLucasOn<0>(&f, lQ);
  }
}

int iStrongLucasVLadder(const mpz_t mpzN, int32_t lQ, mp_size_t nMinLimbs) {
  LadderFrame f;
  vFrameInit(&f, mpzN, nMinLimbs);
  switch (f.m.n) {
    case 1: return iStrongLucasOn<1>(&f, lQ);
    case 2: return iStrongLucasOn<2>(&f, lQ);
    default: return iStrongLucasOn<0>(&f, lQ);
  }
}

int iSelfridgeBothVLadder(const mpz_t mpzN, int32_t lQ, int* piLucas, mp_size_t nMinLimbs,
                          int* piExtraStrong3) {
  LadderFrame f;
  vFrameInit(&f, mpzN, nMinLimbs);
  if (lQ != -1) piExtraStrong3 = nullptr;
  switch (f.m.n) {
    case 1: return iSelfridgeBothOn<1>(&f, lQ, piLucas, piExtraStrong3);
    case 2: return iSelfridgeBothOn<2>(&f, lQ, piLucas, piExtraStrong3);
    default: return iSelfridgeBothOn<0>(&f, lQ, piLucas, piExtraStrong3);
  }
}

int iExtraStrongLucasVLadder(const mpz_t mpzN, int64_t llP, int iEps, mp_size_t nMinLimbs) {
  LadderFrame f;
  vFrameInit(&f, mpzN, nMinLimbs);
  const mp_limb_t limbP = static_cast<mp_limb_t>(llP);
  switch (f.m.n) {
    case 1: return iExtraStrongLucasOn<1>(&f, limbP, iEps);
    case 2: return iExtraStrongLucasOn<2>(&f, limbP, iEps);
    default: return iExtraStrongLucasOn<0>(&f, limbP, iEps);
  }
}

}  // namespace quorvel
