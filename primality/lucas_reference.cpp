// primality/lucas_reference.cpp - the plain right-to-left ladders of the
// three Lucas tests, kept as the reference for the V ladders that the tests
// run (lucas_ladder.cpp): the unit tests compare the two on every odd N below
// 10^6 and on random numbers, and the benchmark times the survey with both.
//
// U_0 = 0, U_1 = 1, V_0 = 2, V_1 = P, and both sequences follow
// X_{k+1} = P*X_k - Q*X_{k-1}.  The ladders read the index's bits from the
// bottom up with the doubling and addition formulas
//   U_{2k} = U_k V_k,               V_{2k} = V_k^2 - 2 Q^k,
//   U_{a+b} = (U_a V_b + U_b V_a)/2, V_{a+b} = (V_a V_b + D U_a U_b)/2
// (P = 1 for the Selfridge tests, Q = 1 for the extra strong test), with
// every residue reduced by mpz_mod.  The strong ladder carries Q^A along for
// the squarings V_{2k} = V_k^2 - 2 Q^k that follow it.
#include "primality/lucas_reference.h"

#include <gmp.h>

#include <initializer_list>

// P and D are passed to GMP as longs, which hold 64 bits here.
static_assert(sizeof(long) == 8, "D = P*P - 4 needs a 64-bit long");

namespace quorvel {
namespace {

// The residues of one ladder: the accumulated terms (U_A, V_A), the
// doubling terms (U_{2^j}, V_{2^j}) with Q^(2^j) and 2 Q^(2^j), Q^A for the
// strong ladder, the index and four products.
struct ReferenceLadder {
  mpz_t mpzUA, mpzVA, mpzU2j, mpzV2j, mpzQ2j, mpzQ2jx2, mpzQk, mpzQkx2, mpzIndex;
  mpz_t mpzT1, mpzT2, mpzT3, mpzT4;
  explicit ReferenceLadder(const mpz_t mpzN) {
    mpz_inits(mpzUA, mpzVA, mpzU2j, mpzV2j, mpzQ2j, mpzQ2jx2, mpzQk, mpzQkx2, mpzIndex,
              mpzT1, mpzT2, mpzT3, mpzT4, nullptr);
    // Room for a product of two residues, so the loop does not reallocate.
    const mp_bitcnt_t nBits = 2 * mpz_sizeinbase(mpzN, 2) + mp_bits_per_limb;
    for (mpz_ptr z : {mpzUA, mpzVA, mpzU2j, mpzV2j, mpzT1, mpzT2, mpzT3, mpzT4})
      mpz_realloc2(z, nBits);
  }
  ReferenceLadder(const ReferenceLadder&) = delete;
  ReferenceLadder& operator=(const ReferenceLadder&) = delete;
  ~ReferenceLadder() {
    mpz_clears(mpzUA, mpzVA, mpzU2j, mpzV2j, mpzQ2j, mpzQ2jx2, mpzQk, mpzQkx2, mpzIndex,
               mpzT1, mpzT2, mpzT3, mpzT4, nullptr);
  }
};

// Halves an even-or-odd value modulo the odd N and reduces it into [0, N):
// an odd sum has N added first, then the exact shift rounds toward minus
// infinity (the sum may be negative).  Leaves mpzSum changed.
void vHalveMod(mpz_t mpzResult, mpz_t mpzSum, const mpz_t mpzN) {
  if (mpz_odd_p(mpzSum)) mpz_add(mpzSum, mpzSum, mpzN);
  mpz_fdiv_q_2exp(mpzSum, mpzSum, 1);
  mpz_mod(mpzResult, mpzSum, mpzN);
}

// The doubling step of the terms at 2^j: U_{2k} = U_k V_k,
// V_{2k} = V_k^2 - 2 Q^k, with 2 Q^k in mpzQ2jx2.
void vDouble(ReferenceLadder* pL, const mpz_t mpzN) {
  mpz_mul(pL->mpzT1, pL->mpzU2j, pL->mpzV2j);
  mpz_mod(pL->mpzU2j, pL->mpzT1, mpzN);
  mpz_mul(pL->mpzT1, pL->mpzV2j, pL->mpzV2j);
  mpz_sub(pL->mpzT1, pL->mpzT1, pL->mpzQ2jx2);
  mpz_mod(pL->mpzV2j, pL->mpzT1, mpzN);
}

// (U_A, V_A) <- (U_{A+2^j}, V_{A+2^j}), all four products from the old
// U_A, V_A.
void vAdd(ReferenceLadder* pL, const mpz_t mpzN, long lD) {
  mpz_mul(pL->mpzT1, pL->mpzU2j, pL->mpzVA);
  mpz_mul(pL->mpzT2, pL->mpzUA, pL->mpzV2j);
  mpz_mul(pL->mpzT3, pL->mpzV2j, pL->mpzVA);
  mpz_mul(pL->mpzT4, pL->mpzU2j, pL->mpzUA);
  mpz_mul_si(pL->mpzT4, pL->mpzT4, lD);
  mpz_add(pL->mpzT1, pL->mpzT1, pL->mpzT2);
  vHalveMod(pL->mpzUA, pL->mpzT1, mpzN);
  mpz_add(pL->mpzT3, pL->mpzT3, pL->mpzT4);
  vHalveMod(pL->mpzVA, pL->mpzT3, mpzN);
}

// Q^(2^j) squared modulo N, and its double.
void vSquareQ(ReferenceLadder* pL, const mpz_t mpzN) {
  mpz_mul(pL->mpzT1, pL->mpzQ2j, pL->mpzQ2j);
  mpz_mod(pL->mpzQ2j, pL->mpzT1, mpzN);
  mpz_mul_2exp(pL->mpzQ2jx2, pL->mpzQ2j, 1);
}

}  // namespace

int iLucasLadder(const mpz_t mpzN, int32_t lD, int32_t lQ) {
  ReferenceLadder l(mpzN);
  // A = 0: (U_0, V_0) = (0, 2); the doubling terms start at index 2^0 = 1.
  mpz_set_ui(l.mpzUA, 0);
  mpz_set_ui(l.mpzVA, 2);
  mpz_set_ui(l.mpzU2j, 1);
  mpz_set_ui(l.mpzV2j, 1);
  mpz_set_si(l.mpzQ2j, lQ);
  mpz_set_si(l.mpzQ2jx2, 2 * static_cast<long>(lQ));
  mpz_add_ui(l.mpzIndex, mpzN, 1);
  // Bit 0 of N + 1 is 0 (N is odd); bits 1 .. r-1 are consumed upward.
  const size_t nR = mpz_sizeinbase(l.mpzIndex, 2);
  for (size_t j = 1; j < nR; ++j) {
    vDouble(&l, mpzN);
    if (mpz_tstbit(l.mpzIndex, j)) vAdd(&l, mpzN, lD);
    // Q^(2^j) is needed by the next doubling only.
    if (j < nR - 1) vSquareQ(&l, mpzN);
  }
  return mpz_sgn(l.mpzUA) == 0;
}

int iStrongLucasLadder(const mpz_t mpzN, int32_t lD, int32_t lQ) {
  ReferenceLadder l(mpzN);
  mpz_add_ui(l.mpzIndex, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(l.mpzIndex, 0);
  mpz_tdiv_q_2exp(l.mpzIndex, l.mpzIndex, ulS);  // d

  // Bit 0 of d is 1: A = 1, (U_1, V_1) = (1, P) = (1, 1), Q^A = Q.
  mpz_set_ui(l.mpzUA, 1);
  mpz_set_ui(l.mpzVA, 1);
  mpz_set_si(l.mpzQk, lQ);
  mpz_set_ui(l.mpzU2j, 1);
  mpz_set_ui(l.mpzV2j, 1);
  mpz_set_si(l.mpzQ2j, lQ);
  mpz_set_si(l.mpzQ2jx2, 2 * static_cast<long>(lQ));
  const size_t nR = mpz_sizeinbase(l.mpzIndex, 2);
  for (size_t j = 1; j < nR; ++j) {
    vDouble(&l, mpzN);
    // Q^(2^j) on every step, the last included: Q^A needs it.
    vSquareQ(&l, mpzN);
    if (mpz_tstbit(l.mpzIndex, j)) {
      vAdd(&l, mpzN, lD);
      mpz_mul(l.mpzT1, l.mpzQk, l.mpzQ2j);
      mpz_mod(l.mpzQk, l.mpzT1, mpzN);
    }
  }

  // (U_d, V_d, Q^d) are residues now, or the start values 1, 1, Q for d = 1.
  if (mpz_sgn(l.mpzUA) == 0 || mpz_sgn(l.mpzVA) == 0) return 1;
  // V_{d*2^i} = V_{d*2^(i-1)}^2 - 2 Q^(d*2^(i-1)) for i = 1 .. s-1.
  mpz_mul_2exp(l.mpzQkx2, l.mpzQk, 1);
  for (mp_bitcnt_t i = 1; i < ulS; ++i) {
    mpz_mul(l.mpzT1, l.mpzVA, l.mpzVA);
    mpz_sub(l.mpzT1, l.mpzT1, l.mpzQkx2);
    mpz_mod(l.mpzVA, l.mpzT1, mpzN);
    if (mpz_sgn(l.mpzVA) == 0) return 1;
    if (i < ulS - 1) {
      mpz_mul(l.mpzT1, l.mpzQk, l.mpzQk);
      mpz_mod(l.mpzQk, l.mpzT1, mpzN);
      mpz_mul_2exp(l.mpzQkx2, l.mpzQk, 1);
    }
  }
  return 0;
}

int iExtraStrongLucasLadder(const mpz_t mpzN, int64_t llP, int64_t llD, int iEps) {
  ReferenceLadder l(mpzN);
  if (iEps == 1)
    mpz_sub_ui(l.mpzIndex, mpzN, 1);
  else
    mpz_add_ui(l.mpzIndex, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(l.mpzIndex, 0);
  mpz_tdiv_q_2exp(l.mpzIndex, l.mpzIndex, ulS);  // d

  // Bit 0 of d is 1: A = 1, (U_1, V_1) = (1, P); with Q = 1, 2 Q^k = 2.
  mpz_set_ui(l.mpzUA, 1);
  mpz_set_si(l.mpzVA, llP);
  mpz_set_ui(l.mpzU2j, 1);
  mpz_set_si(l.mpzV2j, llP);
  mpz_set_ui(l.mpzQ2jx2, 2);
  const size_t nR = mpz_sizeinbase(l.mpzIndex, 2);
  for (size_t j = 1; j < nR; ++j) {
    vDouble(&l, mpzN);
    if (mpz_tstbit(l.mpzIndex, j)) vAdd(&l, mpzN, llD);
  }

  // For d = 1, V_d = P is not reduced: divisibility and congruence tests
  // do not need it to be.
  mpz_set_si(l.mpzT1, 2);
  mpz_set_si(l.mpzT2, -2);
  int iResult = mpz_divisible_p(l.mpzVA, mpzN) ||
                (mpz_divisible_p(l.mpzUA, mpzN) &&
                 (mpz_congruent_p(l.mpzVA, l.mpzT1, mpzN) ||
                  mpz_congruent_p(l.mpzVA, l.mpzT2, mpzN)));
  for (mp_bitcnt_t i = 1; !iResult && i + 1 < ulS; ++i) {
    mpz_mul(l.mpzT1, l.mpzVA, l.mpzVA);
    mpz_sub_ui(l.mpzT1, l.mpzT1, 2);
    mpz_mod(l.mpzVA, l.mpzT1, mpzN);
    iResult = mpz_sgn(l.mpzVA) == 0;
  }
  return iResult;
}

}  // namespace quorvel
