// primality/selfridge.cpp - Selfridge's choice of Lucas parameters, shared
// by the Lucas-Selfridge and strong Lucas-Selfridge tests, and the statistic
// ulDmax that it keeps for callers.
//
// D runs through 5, -7, 9, -11, 13, ... until the Jacobi symbol (D/N) is -1;
// then P = 1 and Q = (1 - D)/4 (exact, since every candidate is 1 mod 4).
// A square N has no such D, so callers reject squares first.
#include "primality/selfridge.h"

#include "primality.h"
#include "primality/opening.h"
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

}  // namespace

int iSelfridgeSearch(const mpz_t mpzN, int32_t lLimit, int32_t* plD,
                     int32_t* plQ) {
  int32_t lAbsD = 5;
  int32_t lSign = 1;
  for (;;) {
    const int32_t lD = lSign * lAbsD;
    lSign = -lSign;
    // A proper common factor proves N composite.  N dividing |D| (as for
    // N = 5, D = 5) is no exit: its Jacobi symbol is 0 and the search goes on.
    const unsigned long ulG =
        mpz_gcd_ui(nullptr, mpzN, static_cast<unsigned long>(lAbsD));
    if (ulG > 1 && mpz_cmp_ui(mpzN, ulG) > 0) return 0;
    // For the odd N the Kronecker symbol is the Jacobi symbol.
    if (mpz_si_kronecker(lD, mpzN) == -1) {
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
