// primality/montgomery.h - Montgomery arithmetic modulo an odd N on GMP's
// limb vectors, for the Lucas ladders.
//
// A residue x is held as x R mod N with R = 2^(64 n), n limbs, always fully
// reduced into [0, N).  The map x -> x R is a bijection of Z_N that keeps
// sums, differences and equality, so zero tests and linear relations can be
// checked on the Montgomery forms directly; a product of two forms is
// REDC(a b) = a b / R mod N, again a form.  REDC of T < N R adds the multiple
// m N (m < R) that clears the low n limbs, and (T + m N) / R < 2N, so one
// conditional subtraction of N completes it.
//
// Three arithmetics share the interface through the template argument kLimbs:
// 1 (one limb, 128-bit products in registers), 2 (two limbs, the product and
// its reduction written out with the x86-64 add-with-carry intrinsics), and
// 0 (any n: GMP's mpn_mul_n or mpn_sqr followed by GMP's REDC, the
// quadratic one below kRedcSubquadraticLimbs limbs and the one built on
// products above).  The ladders are written once over them.  Nothing here
// allocates; the caller provides every limb.
#ifndef QUORVEL_PRIMALITY_MONTGOMERY_H
#define QUORVEL_PRIMALITY_MONTGOMERY_H

#include <gmp.h>

#include <cstdint>

#include <x86intrin.h>

static_assert(GMP_NUMB_BITS == 64 && sizeof(mp_limb_t) == 8,
              "the Montgomery arithmetic expects 64-bit limbs without nails");

// GMP's own REDC: mpn_redc_1 of GMP's internal interface (gmp-impl.h),
// which libgmp exports as __gmpn_redc_1.  It leaves (T + m N)/B^n in the n
// limbs of rp and returns its carry limb, T (2n limbs at up) destroyed, with
// invm = -1/N mod B.  Its assembly loops save 7 to 25 percent of a product
// and reduction against the loop below.  For wide moduli, mpn_redc_n
// (exported as __gmpn_redc_n) forms m = T/N mod B^n by a short product with
// ip = 1/N mod B^n and subtracts the high half of m N, computed as a product
// modulo B^k - 1, from the high half of T: the residue T/B^n mod N fully
// reduced, without a carry.  mpn_binvert (__gmpn_binvert, scratch
// __gmpn_binvert_itch(n) limbs) gives ip.  Being internal, they may change
// or vanish in any release: the build runs them once against the plain loop
// on the installed GMP (cmake/GmpRedc.cmake) and defines
// QUORVEL_HAVE_GMP_REDC only when they are there and agree.  The
// declarations are weak besides, so that a link without them leaves the
// addresses null and the quadratic REDC or the loop runs instead.
#if QUORVEL_HAVE_GMP_REDC
extern "C" mp_limb_t __gmpn_redc_1(mp_ptr rp, mp_ptr up, mp_srcptr mp,
                                   mp_size_t n, mp_limb_t invm)
    __attribute__((weak));
extern "C" void __gmpn_redc_n(mp_ptr rp, mp_ptr up, mp_srcptr mp, mp_size_t n,
                              mp_srcptr ip) __attribute__((weak));
extern "C" void __gmpn_binvert(mp_ptr rp, mp_srcptr up, mp_size_t n,
                               mp_ptr scratch) __attribute__((weak));
extern "C" mp_size_t __gmpn_binvert_itch(mp_size_t n) __attribute__((weak));
#endif

namespace quorvel {

using U128 = unsigned __int128;

// The modulus: N in n limbs (zero limbs on top when n exceeds N's own size),
// -1/N mod 2^64 for REDC, 1/N mod 2^(64n) for the subquadratic REDC when it
// runs, and 2n limbs of product scratch.
struct Montgomery {
  mp_size_t n;
  mp_size_t nSig;              // limbs of N without the zero limbs on top
  const mp_limb_t* pN;         // n limbs
  mp_limb_t limbNinv;          // N * limbNinv = -1 (mod 2^64)
  const mp_limb_t* pNinvWide;  // n limbs, N * it = 1 (mod 2^(64n)); or null
  mp_limb_t* pProduct;         // 2n limbs
};

// From this width on, GMP's REDC by a short product and a wrapped product
// (mpn_redc_n) beats its quadratic one (mpn_redc_1) on the machines
// measured: 9 percent at 64 limbs, even at about 48.
constexpr mp_size_t kRedcSubquadraticLimbs = 52;

// The limbs vMontInit needs at pWork for a modulus of n limbs: none below
// kRedcSubquadraticLimbs, else the wide inverse and its set-up.
mp_size_t nMontWorkLimbs(mp_size_t n);

// Sets up *pM for the odd N >= 3 in pN (n limbs, possibly with zero limbs on
// top).  pProduct must hold 2n limbs and pWork nMontWorkLimbs(n) limbs; both
// stay in use while *pM does.
void vMontInit(Montgomery* pM, const mp_limb_t* pN, mp_size_t n,
               mp_limb_t* pProduct, mp_limb_t* pWork);

// pR = R mod N, the Montgomery form of 1.  pTmp holds 2n + 3 limbs.
void vMontOne(const Montgomery& m, mp_limb_t* pR, mp_limb_t* pTmp);

// pR = pA * limbK mod N for a residue pA and any limb limbK.  pTmp holds
// 2n + 2 limbs; pR may be pA.
void vModMulLimb(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA,
                 mp_limb_t limbK, mp_limb_t* pTmp);

// pR = pA / limbQ mod N for a residue pA and 1 <= limbQ < 2^63.  Returns 0,
// with pR unset, when limbQ and N share a factor (no quotient exists).  pTmp
// holds 2n + 2 limbs; pR may be pA.
int iModDivLimb(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA,
                mp_limb_t limbQ, mp_limb_t* pTmp);

// The inverse of the odd limb a modulo 2^64 by Newton's iteration
// x <- x (2 - a x), which doubles the number of correct low bits; x = a is
// right to 3 bits since a^2 = 1 (mod 8), and five steps reach 96.
constexpr mp_limb_t limbBinvert(mp_limb_t a) {
  mp_limb_t x = a;
  for (int i = 0; i < 5; ++i) x *= 2 - a * x;
  return x;
}

// ---------------------------------------------------- limb vector helpers --

inline void vLimbsCopy(mp_limb_t* pR, const mp_limb_t* pA, mp_size_t n) {
  for (mp_size_t i = 0; i < n; ++i) pR[i] = pA[i];
}

inline int iLimbsEqual(const mp_limb_t* pA, const mp_limb_t* pB, mp_size_t n) {
  for (mp_size_t i = 0; i < n; ++i)
    if (pA[i] != pB[i]) return 0;
  return 1;
}

inline int iLimbsZero(const mp_limb_t* pA, mp_size_t n) {
  for (mp_size_t i = 0; i < n; ++i)
    if (pA[i]) return 0;
  return 1;
}

// The bit length of the n-limb number at pA (0 for zero): the number of
// steps of a left-to-right ladder or exponentiation over it.
inline mp_bitcnt_t ulBitLength(const mp_limb_t* pA, mp_size_t n) {
  while (n > 0 && pA[n - 1] == 0) --n;
  if (n == 0) return 0;
  return static_cast<mp_bitcnt_t>(n) * GMP_NUMB_BITS -
         static_cast<mp_bitcnt_t>(__builtin_clzll(pA[n - 1]));
}

// ------------------------------------------------------- one limb, kLimbs 1

// REDC of t < N 2^64.  With m = t * N^-1 mod 2^64 the low limbs of t and m N
// agree, so (t - m N) / 2^64 is the difference of the high limbs, which lies
// in (-N, N): adding N when it is negative gives the residue.
inline mp_limb_t limbRedc1(U128 t, mp_limb_t limbN, mp_limb_t limbNinv) {
  const mp_limb_t limbM = static_cast<mp_limb_t>(t) * (0 - limbNinv);
  const mp_limb_t limbMNHigh = static_cast<mp_limb_t>((U128(limbM) * limbN) >> 64);
  const mp_limb_t limbTHigh = static_cast<mp_limb_t>(t >> 64);
  const mp_limb_t limbR = limbTHigh - limbMNHigh;
  return limbTHigh < limbMNHigh ? limbR + limbN : limbR;
}

// ------------------------------------------------------ two limbs, kLimbs 2

// A residue of two limbs as a value, so that a chain of operations stays in
// registers (the pointer forms below go through memory).
struct Limbs2 {
  mp_limb_t l0, l1;
};

// REDC of the four limbs t0..t3 (t < N 2^128): two rounds, each adding
// m N B^i with m = t_i * (-1/N) so that limb i clears, then one conditional
// subtraction of N from the three-limb result below 2N.  The carry chains
// are written with the add-with-carry intrinsics, which the compiler keeps
// in the flags register.
inline Limbs2 redc2(mp_limb_t t0, mp_limb_t t1, mp_limb_t t2, mp_limb_t t3, mp_limb_t n0,
                    mp_limb_t n1, mp_limb_t limbNinv) {
  using ull = unsigned long long;
  ull x1 = t1, x2 = t2, x3 = t3, x4, limbDrop;
  unsigned char c;
  // Round 0: t + m0 N, limb 0 clears; the sum has five limbs x0 .. x4.
  ull m = t0 * limbNinv;
  U128 q0 = U128(m) * n0;
  U128 q1 = U128(m) * n1;
  c = _addcarry_u64(0, t0, static_cast<ull>(q0), &limbDrop);
  c = _addcarry_u64(c, x1, static_cast<ull>(q1), &x1);
  c = _addcarry_u64(c, x2, static_cast<ull>(q1 >> 64), &x2);
  c = _addcarry_u64(c, x3, 0, &x3);
  x4 = c;
  c = _addcarry_u64(0, x1, static_cast<ull>(q0 >> 64), &x1);
  c = _addcarry_u64(c, x2, 0, &x2);
  c = _addcarry_u64(c, x3, 0, &x3);
  x4 += c;
  // Round 1: + m1 N B, limb 1 clears; (x4, x3, x2) is the result, below 2N.
  m = x1 * limbNinv;
  q0 = U128(m) * n0;
  q1 = U128(m) * n1;
  c = _addcarry_u64(0, x1, static_cast<ull>(q0), &limbDrop);
  c = _addcarry_u64(c, x2, static_cast<ull>(q1), &x2);
  c = _addcarry_u64(c, x3, static_cast<ull>(q1 >> 64), &x3);
  x4 += c;
  c = _addcarry_u64(0, x2, static_cast<ull>(q0 >> 64), &x2);
  c = _addcarry_u64(c, x3, 0, &x3);
  x4 += c;
  (void)limbDrop;
  // Subtract N when the result is at least N.
  ull d0, d1;
  c = _subborrow_u64(0, x2, n0, &d0);
  c = _subborrow_u64(c, x3, n1, &d1);
  if (x4 || !c) return {d0, d1};
  return {x2, x3};
}

// REDC(a b) and REDC(a^2) of two-limb residues.
inline Limbs2 mulRedc2(Limbs2 a, Limbs2 b, mp_limb_t n0, mp_limb_t n1, mp_limb_t limbNinv) {
  using ull = unsigned long long;
  const U128 p00 = U128(a.l0) * b.l0;
  const U128 p01 = U128(a.l0) * b.l1;
  const U128 p10 = U128(a.l1) * b.l0;
  const U128 p11 = U128(a.l1) * b.l1;
  ull t1, t2, t3;
  unsigned char c = _addcarry_u64(0, static_cast<ull>(p00 >> 64), static_cast<ull>(p01), &t1);
  c = _addcarry_u64(c, static_cast<ull>(p01 >> 64), static_cast<ull>(p11), &t2);
  t3 = static_cast<ull>(p11 >> 64) + c;
  c = _addcarry_u64(0, t1, static_cast<ull>(p10), &t1);
  c = _addcarry_u64(c, t2, static_cast<ull>(p10 >> 64), &t2);
  t3 += c;
  return redc2(static_cast<mp_limb_t>(p00), t1, t2, t3, n0, n1, limbNinv);
}

inline Limbs2 sqrRedc2(Limbs2 a, mp_limb_t n0, mp_limb_t n1, mp_limb_t limbNinv) {
  // a^2 = p00 + 2 p01 B + p11 B^2.
  using ull = unsigned long long;
  const U128 p00 = U128(a.l0) * a.l0;
  const U128 p01 = U128(a.l0) * a.l1;
  const U128 p11 = U128(a.l1) * a.l1;
  ull u1, u2, u3, t1, t2, t3;
  // 2 p01 as three limbs (u3 u2 u1), then added at limb 1.
  unsigned char c = _addcarry_u64(0, static_cast<ull>(p01), static_cast<ull>(p01), &u1);
  c = _addcarry_u64(c, static_cast<ull>(p01 >> 64), static_cast<ull>(p01 >> 64), &u2);
  u3 = c;
  c = _addcarry_u64(0, static_cast<ull>(p00 >> 64), u1, &t1);
  c = _addcarry_u64(c, static_cast<ull>(p11), u2, &t2);
  t3 = static_cast<ull>(p11 >> 64) + u3 + c;
  return redc2(static_cast<mp_limb_t>(p00), t1, t2, t3, n0, n1, limbNinv);
}

// a - b and a + b mod N for two-limb residues.
inline Limbs2 subMod2(Limbs2 a, Limbs2 b, mp_limb_t n0, mp_limb_t n1) {
  using ull = unsigned long long;
  ull d0, d1, e0, e1;
  unsigned char c = _subborrow_u64(0, a.l0, b.l0, &d0);
  c = _subborrow_u64(c, a.l1, b.l1, &d1);
  // On a borrow add N back: the mask keeps the choice out of the branch
  // predictor, which sees a sign at random.
  const ull limbMask = 0 - static_cast<ull>(c);
  c = _addcarry_u64(0, d0, n0 & limbMask, &e0);
  _addcarry_u64(c, d1, n1 & limbMask, &e1);
  return {e0, e1};
}

inline Limbs2 addMod2(Limbs2 a, Limbs2 b, mp_limb_t n0, mp_limb_t n1) {
  const U128 x = (U128(a.l1) << 64) | a.l0;
  const U128 y = (U128(b.l1) << 64) | b.l0;
  const U128 n = (U128(n1) << 64) | n0;
  const U128 t = x + y;
  const U128 s = t - (n & (0 - U128(t < x || t >= n)));
  return {static_cast<mp_limb_t>(s), static_cast<mp_limb_t>(s >> 64)};
}
// ------------------------------------------------------ any n, kLimbs 0


// REDC of the 2n limbs pT (destroyed) into n limbs at pR by n rounds of
// mpn_addmul_1; returns the carry limb.  Round i adds m_i N B^i so that limb
// i clears; its carry out belongs at limb i + n, which no later round reads
// for its m, so the carries are parked in the cleared limbs and added to the
// high half at the end.
inline mp_limb_t limbRedcNLoop(const Montgomery& m, mp_limb_t* pR, mp_limb_t* pT) {
  const mp_size_t n = m.n;
  for (mp_size_t i = 0; i < n; ++i)
    pT[i] = mpn_addmul_1(pT + i, m.pN, n, pT[i] * m.limbNinv);
  return mpn_add_n(pR, pT + n, pT, n);
}

// REDC of T < N R (2n limbs at pT, destroyed) into the residue at pR: the
// sum (T + m N)/R lies below 2N, so one conditional subtraction completes it.
inline void vRedcN(const Montgomery& m, mp_limb_t* pR, mp_limb_t* pT) {
#if QUORVEL_HAVE_GMP_REDC
  if (m.pNinvWide != nullptr) {
    __gmpn_redc_n(pR, pT, m.pN, m.n, m.pNinvWide);
    return;
  }
  const mp_limb_t limbCarry = __gmpn_redc_1 != nullptr
                                ? __gmpn_redc_1(pR, pT, m.pN, m.n, m.limbNinv)
                                : limbRedcNLoop(m, pR, pT);
#else
  const mp_limb_t limbCarry = limbRedcNLoop(m, pR, pT);
#endif
  if (limbCarry || mpn_cmp(pR, m.pN, m.n) >= 0) mpn_sub_n(pR, pR, m.pN, m.n);
}

// ------------------------------------------------------- the operations

// pR = REDC(pA pB); pR may be pA or pB.
template <int kLimbs>
inline void vMontMul(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA,
                     const mp_limb_t* pB) {
  if constexpr (kLimbs == 1) {
    pR[0] = limbRedc1(U128(pA[0]) * pB[0], m.pN[0], m.limbNinv);
  } else if constexpr (kLimbs == 2) {
    const Limbs2 r = mulRedc2({pA[0], pA[1]}, {pB[0], pB[1]}, m.pN[0], m.pN[1], m.limbNinv);
    pR[0] = r.l0;
    pR[1] = r.l1;
  } else {
    mpn_mul_n(m.pProduct, pA, pB, m.n);
    vRedcN(m, pR, m.pProduct);
  }
}

// pR = REDC(pA^2); pR may be pA.
template <int kLimbs>
inline void vMontSqr(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA) {
  if constexpr (kLimbs == 1) {
    pR[0] = limbRedc1(U128(pA[0]) * pA[0], m.pN[0], m.limbNinv);
  } else if constexpr (kLimbs == 2) {
    const Limbs2 r = sqrRedc2({pA[0], pA[1]}, m.pN[0], m.pN[1], m.limbNinv);
    pR[0] = r.l0;
    pR[1] = r.l1;
  } else {
    mpn_sqr(m.pProduct, pA, m.n);
    vRedcN(m, pR, m.pProduct);
  }
}

// pR = pA - pB mod N for residues; pR may be either.
template <int kLimbs>
inline void vModSub(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA,
                    const mp_limb_t* pB) {
  if constexpr (kLimbs == 1) {
    const mp_limb_t limbD = pA[0] - pB[0];
    pR[0] = pA[0] < pB[0] ? limbD + m.pN[0] : limbD;
  } else if constexpr (kLimbs == 2) {
    const Limbs2 r = subMod2({pA[0], pA[1]}, {pB[0], pB[1]}, m.pN[0], m.pN[1]);
    pR[0] = r.l0;
    pR[1] = r.l1;
  } else {
    if (mpn_sub_n(pR, pA, pB, m.n)) mpn_add_n(pR, pR, m.pN, m.n);
  }
}

// pR = pA + pB mod N for residues; pR may be either.
template <int kLimbs>
inline void vModAdd(const Montgomery& m, mp_limb_t* pR, const mp_limb_t* pA,
                    const mp_limb_t* pB) {
  if constexpr (kLimbs == 1) {
    // a + b < 2N may carry out of the limb; a + b - N is then the residue.
    const mp_limb_t limbN = m.pN[0];
    const mp_limb_t limbS = pA[0] + pB[0];
    pR[0] = (limbS < pA[0] || limbS >= limbN) ? limbS - limbN : limbS;
  } else if constexpr (kLimbs == 2) {
    const Limbs2 r = addMod2({pA[0], pA[1]}, {pB[0], pB[1]}, m.pN[0], m.pN[1]);
    pR[0] = r.l0;
    pR[1] = r.l1;
  } else {
    const mp_limb_t limbCarry = mpn_add_n(pR, pA, pB, m.n);
    if (limbCarry || mpn_cmp(pR, m.pN, m.n) >= 0) mpn_sub_n(pR, pR, m.pN, m.n);
  }
}

}  // namespace quorvel

#endif
