// primality/catalogue_power.cpp - the catalogue's tests by one power of a
// base: Fermat (B^(N-1) = 1), Euler-Jacobi (B^((N-1)/2) = (B/N)) and the
// strong test (N - 1 = d 2^s: B^d = 1 or B^(d 2^r) = -1, 0 <= r < s), each
// to any base B >= 2, modulo N as the published definitions state them.
//
// A base that shares a proper factor with N proves N composite under all
// three definitions (the power is not a unit).  A base that N divides is
// outside them (Fermat's theorem speaks of bases prime to N): then N <= B
// fits 32 bits and the verdict is whether N is prime.  Every congruence
// also implies B^(N-1) = 1 (mod N), so one small factor p of the odd N with
// B^(N-1) mod p != 1 settles the verdict at 0 (small_factors.h).
#include <gmp.h>

#include <type_traits>

#include "primality.h"
#include "primality/catalogue_arith.h"
#include "primality/power_tests.h"
#include "primality/small_factors.h"

namespace quorvel {
namespace {

// The exponent, in a per-thread integer that keeps its room between calls.
struct ExponentScratch {
  mpz_t mpzE, mpzX;
  ExponentScratch() { mpz_inits(mpzE, mpzX, nullptr); }
  ~ExponentScratch() { mpz_clears(mpzE, mpzX, nullptr); }
};
thread_local ExponentScratch s_scratch;

// -1: N >= 3 and the base prime to N, the power decides; 0 or 1: the
// verdict for N < 3 (N = 2 is prime under every base) and for a base that
// is not prime to N.
int iBaseVerdict(const mpz_t mpzN, uint32_t ulBase) {
  if (mpz_cmp_ui(mpzN, 2) < 0) return 0;
  if (mpz_cmp_ui(mpzN, 2) == 0) return 1;
  const unsigned long ulG = mpz_gcd_ui(nullptr, mpzN, ulBase);
  if (ulG == 1) return -1;
  if (mpz_cmp_ui(mpzN, ulG) == 0) return iIsPrime32(static_cast<uint32_t>(ulG));
  return 0;
}

// B^e mod N compared with the signed small value llWant.
int iPowerIs(const mpz_t mpzN, uint32_t ulBase, const mpz_t mpzE, int64_t llWant) {
  return iWithArith(mpzN, [&](const auto& a) {
    using A = std::decay_t<decltype(a)>;
    if constexpr (std::is_same_v<A, ModMpz>) {
      mpz_set_ui(s_scratch.mpzX, ulBase);
      mpz_powm(s_scratch.mpzX, s_scratch.mpzX, mpzE, mpzN);
      typename A::E want;
      a.set(want, llWant);
      return mpz_cmp(s_scratch.mpzX, want.z) == 0 ? 1 : 0;
    } else {
      typename A::E b, x, want;
      a.set(b, ulBase);
      vPowerBy(a, x, b, mpzE);
      a.set(want, llWant);
      return a.eq(x, want) ? 1 : 0;
    }
  });
}

}  // namespace
}  // namespace quorvel

using quorvel::s_scratch;

int iFermat(const mpz_t mpzN, uint32_t ulBase) {
  const uint32_t ulB = ulBase >= 2 ? ulBase : 2;
  const int iVerdict = quorvel::iBaseVerdict(mpzN, ulB);
  if (iVerdict >= 0) return iVerdict;
  if (mpz_odd_p(mpzN)) {
    if (quorvel::iPowerScreenRejects(mpzN, ulB)) return 0;
    if (ulB == 2) return quorvel::iFermatPowerCondition2(mpzN);
  }
  mpz_sub_ui(s_scratch.mpzE, mpzN, 1);
  return quorvel::iPowerIs(mpzN, ulB, s_scratch.mpzE, 1);
}

int iEulerJacobi(const mpz_t mpzN, uint32_t ulBase) {
  const uint32_t ulB = ulBase >= 2 ? ulBase : 2;
  const int iVerdict = quorvel::iBaseVerdict(mpzN, ulB);
  if (iVerdict >= 0) return iVerdict;
  // The Jacobi symbol, and with it the definition, needs an odd N.
  if (mpz_even_p(mpzN)) return 0;
  if (quorvel::iPowerScreenRejects(mpzN, ulB)) return 0;
  const int iJ = mpz_ui_kronecker(ulB, mpzN);  // +-1: the base is prime to N
  mpz_sub_ui(s_scratch.mpzE, mpzN, 1);
  mpz_tdiv_q_2exp(s_scratch.mpzE, s_scratch.mpzE, 1);
  return quorvel::iPowerIs(mpzN, ulB, s_scratch.mpzE, iJ);
}

int iStrongFermat(const mpz_t mpzN, uint32_t ulBase) {
  const uint32_t ulB = ulBase >= 2 ? ulBase : 2;
  const int iVerdict = quorvel::iBaseVerdict(mpzN, ulB);
  if (iVerdict >= 0) return iVerdict;
  // With the base prime to N, iMillerRabin applies the definition as it
  // stands (it raises only a base that N divides, settled above).
  return iMillerRabin(mpzN, ulB);
}
