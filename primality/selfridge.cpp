// primality/selfridge.cpp - Selfridge's choice of Lucas parameters, shared
// by the Lucas-Selfridge and strong Lucas-Selfridge tests, and the statistic
// ulDmax that it keeps for callers.
//
// D runs through 5, -7, 9, -11, 13, ... until the Jacobi symbol (D/N) is -1;
// then P = 1 and Q = (1 - D)/4 (exact, since every candidate is 1 mod 4).
// A square N has no such D, so callers reject squares first.
#include "primality/selfridge.h"

#include <utility>

#include "primality.h"
#include "primality/opening.h"
#include "primality/small_factors.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

uint32_t ulDmax;

namespace quorvel {
namespace {

// Searches may run in several threads at once (the survey's workers each
// test their own candidates).  The maximum is raised by compare-and-swap, so
// a larger |D| is never overwritten by a smaller one and the final value is
// the maximum over every search, whatever the order they ran in.
void vRaiseDmax(uint32_t ulAbsD) {
  uint32_t ulSeen = __atomic_load_n(&ulDmax, __ATOMIC_RELAXED);
  while (ulAbsD > ulSeen &&
         !__atomic_compare_exchange_n(&ulDmax, &ulSeen, ulAbsD, true,
                                      __ATOMIC_RELAXED, __ATOMIC_RELAXED)) {
  }
}

// gcd(a, b) of two words, Stein's binary algorithm.
uint64_t ullGcd(uint64_t a, uint64_t b) {
  if (a == 0) return b;
  if (b == 0) return a;
  const int iShift = __builtin_ctzll(a | b);
  a >>= __builtin_ctzll(a);
  while (b) {
    b >>= __builtin_ctzll(b);
    if (a > b) std::swap(a, b);
    b -= a;
  }
  return a << iShift;
}

// The Jacobi symbol (a/n) for the odd n >= 1 and 0 <= a < n.
int iJacobiWord(uint64_t a, uint64_t n) {
  int iSign = 1;
  while (a) {
    const int iTwos = __builtin_ctzll(a);
    a >>= iTwos;
    // (2/n) = -1 for n = 3, 5 (mod 8).
    if ((iTwos & 1) && ((n & 7) == 3 || (n & 7) == 5)) iSign = -iSign;
    // Reciprocity for the odd a, n: a sign when both are 3 (mod 4).
    if ((a & 3) == 3 && (n & 3) == 3) iSign = -iSign;
    const uint64_t r = n % a;
    n = a;
    a = r;
  }
  return n == 1 ? iSign : 0;
}

}  // namespace

int iGcdAndJacobi(const mpz_t mpzN, int64_t llD, uint64_t* pullGcd) {
  const uint64_t ullAbsD = static_cast<uint64_t>(llD < 0 ? -llD : llD);
  const uint64_t r = ullModLimb(mpzN, ullAbsD);
  *pullGcd = ullGcd(r, ullAbsD);
  if (*pullGcd != 1) return 0;
  // (D/N) = (-1/N)^[D < 0] (|D|/N), and (|D|/N) = (N/|D|) times -1 when
  // both |D| and N are 3 (mod 4).
  const uint64_t ullN0 = mpz_getlimbn(mpzN, 0);
  int iSign = 1;
  if (llD < 0 && (ullN0 & 3) == 3) iSign = -iSign;
  if ((ullAbsD & 3) == 3 && (ullN0 & 3) == 3) iSign = -iSign;
  return iSign * iJacobiWord(r, ullAbsD);
}

int iSelfridgeSearch(const mpz_t mpzN, int32_t lLimit, int32_t* plD,
                     int32_t* plQ) {
  int32_t lAbsD = 5;
  int32_t lSign = 1;
  for (;;) {
    const int32_t lD = lSign * lAbsD;
    lSign = -lSign;
    // A proper common factor proves N composite.  N dividing |D| (as for
    // N = 5, D = 5) is no exit: its Jacobi symbol is 0 and the search goes on.
    // The gcd and (D/N) from N mod |D|, one remainder for both.
    uint64_t ullG;
    const int iJacobi = iGcdAndJacobi(mpzN, lD, &ullG);
    if (ullG > 1 && mpz_cmp_ui(mpzN, ullG) > 0) return 0;
    if (iJacobi == -1) {
      *plD = lD;
      *plQ = (1 - lD) / 4;
      return 1;
    }
    lAbsD += 2;
    vRaiseDmax(static_cast<uint32_t>(lAbsD));
    if (lAbsD > lLimit) {
      char* szN = mpz_get_str(nullptr, 10, mpzN);
      vFatal("\n ERROR: D overflows signed long in Lucas-Selfridge test."
             "\n N=%s\n |D|=%ld\n\n",
             szN, static_cast<long>(lAbsD));
    }
  }
}

int iSelfridgeExits(const mpz_t mpzN, int32_t* plD, int32_t* plQ) {
  const int iOpening = iOpeningVerdict(mpzN);
  if (iOpening >= 0) return iOpening;
  if (mpz_perfect_square_p(mpzN)) return 0;
  if (!iSelfridgeSearch(mpzN, kSelfridgeLimit, plD, plQ)) return 0;
  return -1;
}

}  // namespace quorvel
