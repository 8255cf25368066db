// primality/catalogue_arith.h - the residue arithmetic of the catalogue's
// tests (catalogue_*.cpp), written once over two backends so that each test
// states its algorithm once:
//
//   Mont64  an odd N < 2^64 in one-limb Montgomery form (montgomery.h):
//           a residue is x 2^64 mod N in a machine word;
//   ModMpz  any N >= 2 in GMP integers, for the wider N and for the even N
//           that the Fermat and Perrin definitions admit;
//   ModSmall a small prime p by machine division, for the screens that
//           evaluate a test's condition modulo a prime factor of N.
//
// All three offer the same operations on their residue type E: set from a
// small signed integer, add, subtract, multiply, halve (odd moduli only),
// compare, and test for zero.  Forms and plain values differ, but both maps are
// bijections of Z_N that keep sums, products and equality, so every
// congruence a test checks reads the same on either.  Exponents and
// indices are GMP integers read a bit at a time.
#ifndef QUORVEL_PRIMALITY_CATALOGUE_ARITH_H
#define QUORVEL_PRIMALITY_CATALOGUE_ARITH_H

#include <gmp.h>

#include <cstdint>

#include "primality/montgomery.h"

namespace quorvel {

struct Mont64 {
  using E = uint64_t;
  uint64_t n;     // odd, >= 3
  uint64_t ninv;  // n * ninv = -1 (mod 2^64)
  uint64_t r2;    // 2^128 mod n: REDC(x r2) is the form of x

  explicit Mont64(uint64_t ullN) : n(ullN), ninv(0 - limbBinvert(ullN)) {
    const uint64_t ullR1 = static_cast<uint64_t>((U128(1) << 64) % ullN);
    r2 = static_cast<uint64_t>(U128(ullR1) * ullR1 % ullN);
  }

  void set(E& r, int64_t ll) const {
    const uint64_t ullAbs = ll < 0 ? 0 - static_cast<uint64_t>(ll) : static_cast<uint64_t>(ll);
    const uint64_t ullForm = limbRedc1(U128(ullAbs < n ? ullAbs : ullAbs % n) * r2, n, ninv);
    r = ll < 0 && ullForm ? n - ullForm : ullForm;
  }
  void copy(E& r, const E& a) const { r = a; }
  void add(E& r, const E& a, const E& b) const {
    const uint64_t s = a + b;
    r = (s < a || s >= n) ? s - n : s;
  }
  void sub(E& r, const E& a, const E& b) const { r = a < b ? a - b + n : a - b; }
  void mul(E& r, const E& a, const E& b) const { r = limbRedc1(U128(a) * b, n, ninv); }
  // a / 2: (a + n) / 2 for an odd a, without the carry out of a + n.
  void half(E& r, const E& a) const { r = (a & 1) ? (a >> 1) + (n >> 1) + 1 : a >> 1; }
  bool eq(const E& a, const E& b) const { return a == b; }
  bool zero(const E& a) const { return a == 0; }
};

struct ModMpz {
  // A GMP integer that initialises and clears itself.
  struct E {
    mpz_t z;
    E() { mpz_init(z); }
    ~E() { mpz_clear(z); }
    E(const E&) = delete;
    E& operator=(const E&) = delete;
  };
  mpz_srcptr pN;

  explicit ModMpz(const mpz_t mpzN) : pN(mpzN) {}

  void set(E& r, int64_t ll) const {
    mpz_set_si(r.z, static_cast<long>(ll));
    mpz_mod(r.z, r.z, pN);
  }
  void copy(E& r, const E& a) const { mpz_set(r.z, a.z); }
  void add(E& r, const E& a, const E& b) const {
    mpz_add(r.z, a.z, b.z);
    if (mpz_cmp(r.z, pN) >= 0) mpz_sub(r.z, r.z, pN);
  }
  void sub(E& r, const E& a, const E& b) const {
    mpz_sub(r.z, a.z, b.z);
    if (mpz_sgn(r.z) < 0) mpz_add(r.z, r.z, pN);
  }
  void mul(E& r, const E& a, const E& b) const {
    mpz_mul(r.z, a.z, b.z);
    mpz_tdiv_r(r.z, r.z, pN);
  }
  void half(E& r, const E& a) const {
    if (mpz_odd_p(a.z))
      mpz_add(r.z, a.z, pN);
    else
      mpz_set(r.z, a.z);
    mpz_tdiv_q_2exp(r.z, r.z, 1);
  }
  bool eq(const E& a, const E& b) const { return mpz_cmp(a.z, b.z) == 0; }
  bool zero(const E& a) const { return mpz_sgn(a.z) == 0; }
};

// Modulo a small odd prime p < 2^32 by machine division, for the screens
// that evaluate a test's condition modulo a prime factor of N.
struct ModSmall {
  using E = uint64_t;
  uint64_t n;

  explicit ModSmall(uint64_t ullP) : n(ullP) {}

  void set(E& r, int64_t ll) const {
    const int64_t llR = ll % static_cast<int64_t>(n);
    r = static_cast<uint64_t>(llR < 0 ? llR + static_cast<int64_t>(n) : llR);
  }
  void copy(E& r, const E& a) const { r = a; }
  void add(E& r, const E& a, const E& b) const {
    const uint64_t s = a + b;
    r = s >= n ? s - n : s;
  }
  void sub(E& r, const E& a, const E& b) const { r = a >= b ? a - b : a + n - b; }
  void mul(E& r, const E& a, const E& b) const { r = a * b % n; }
  void half(E& r, const E& a) const { r = (a & 1) ? (a + n) >> 1 : a >> 1; }
  bool eq(const E& a, const E& b) const { return a == b; }
  bool zero(const E& a) const { return a == 0; }
};

// Whether a screen modulo p with the period L pays: its ladder over an
// index below L, in machine divisions, must be clearly shorter than the
// test's own ladder over the ulBitsN bits of N's index.
inline bool bScreenPays(uint64_t ullL, size_t ulBitsN) {
  return static_cast<size_t>(64 - __builtin_clzll(ullL)) + 8 < ulBitsN;
}

// The index k mod L for a screen modulo p, where the sequence or power
// modulo p repeats with period dividing L: k mod L, or L when that is 0
// (the ladders start from index 1), into mpzReduced.
inline void vReducedIndex(mpz_t mpzReduced, const mpz_t mpzK, uint64_t ullL) {
  const uint64_t ullR = mpz_fdiv_ui(mpzK, ullL);
  mpz_set_ui(mpzReduced, ullR ? ullR : ullL);
}

// r = b^e for e >= 0, left to right (r must not be b).
template <class A>
void vPowerBy(const A& a, typename A::E& r, const typename A::E& b, const mpz_t mpzE) {
  a.set(r, 1);
  for (size_t i = mpz_sizeinbase(mpzE, 2); i-- > 0;) {
    a.mul(r, r, r);
    if (mpz_tstbit(mpzE, i)) a.mul(r, r, b);
  }
}

// The Lucas sequences of (P, Q), D = P^2 - 4Q, for an odd N: sets
// (U, V, Qk) = (U_k, V_k, Q^k) mod N for the index k >= 1, left to right by
// U_2j = U_j V_j, V_2j = V_j^2 - 2 Q^j, and on a 1 bit
// U_{2j+1} = (P U_2j + V_2j)/2, V_{2j+1} = (D U_2j + P V_2j)/2.
template <class A>
void vLucasUVQ(const A& a, const mpz_t mpzK, int64_t llP, int64_t llQ, typename A::E& u,
               typename A::E& v, typename A::E& qk) {
  typename A::E p, q, d, t1, t2;
  a.set(p, llP);
  a.set(q, llQ);
  a.set(d, llP * llP - 4 * llQ);
  a.set(u, 1);
  a.copy(v, p);
  a.copy(qk, q);
  for (size_t i = mpz_sizeinbase(mpzK, 2) - 1; i-- > 0;) {
    a.mul(u, u, v);
    a.mul(v, v, v);
    a.add(t1, qk, qk);
    a.sub(v, v, t1);
    a.mul(qk, qk, qk);
    if (mpz_tstbit(mpzK, i)) {
      a.mul(t1, p, u);
      a.add(t1, t1, v);
      a.mul(t2, d, u);
      a.mul(v, p, v);
      a.add(v, t2, v);
      a.half(u, t1);
      a.half(v, v);
      a.mul(qk, qk, q);
    }
  }
}

// Runs fn(a) with the backend that fits N: Mont64 for an odd N < 2^64,
// ModMpz otherwise.
template <class Fn>
int iWithArith(const mpz_t mpzN, Fn fn) {
  if (mpz_odd_p(mpzN) && mpz_size(mpzN) == 1) return fn(Mont64(mpz_getlimbn(mpzN, 0)));
  return fn(ModMpz(mpzN));
}

}  // namespace quorvel

#endif
