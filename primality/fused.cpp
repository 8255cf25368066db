// primality/fused.cpp - the fused battery (fused_api.h).
//
// For the odd N >= 3 each verdict is the truth of its test's condition
// after the test's own exits, and every screen only ever settles a verdict
// at the value the condition has (a congruence that fails modulo a factor
// of N fails modulo N), so the verdicts may come from any sound way of
// deciding the same conditions:
//   - the Fermat and strong conditions to the base 2 share the screen
//     iPowerScreenRejects(N, 2), which settles both at 0, and otherwise the
//     one chain 2^d, 2^(2d), ..., 2^(N-1) (power_tests.h);
//   - both Selfridge tests take the same exits and parameters from
//     iSelfridgeExits; U_{N+1} = U_d V_d V_2d ... V_{d 2^(s-1)}, so a failed
//     Lucas condition (the standard test's screen) fails the strong one too,
//     and otherwise one ladder gives both (lucas_ladder.cpp);
//   - when that ladder runs with D = 5, that is (5/N) = -1, it gives the
//     extra strong test to the base 3 too: that test has D = 9 - 4 = 5 prime
//     to N, the index N + 1 and terms V_k(3, 1) = (-1)^k V_k(-3, 1), the
//     ladder's own (lucas_ladder.cpp); otherwise the test runs by its call;
//   - both Baillie-PSW forms are ulPrmDiv(N, 1000) (1: prime, a factor:
//     composite) and otherwise the strong test and the Lucas test of the
//     form, the verdicts above.
#include "primality/fused_api.h"

#include "primality.h"
#include "primality/fermat_api.h"
#include "primality/fused_seam.h"
#include "primality/ladder_seam.h"
#include "primality/lucas_screen.h"
#include "primality/opening.h"
#include "primality/power_tests.h"
#include "primality/selfridge.h"
#include "primality/small_factors.h"

namespace quorvel {

bool bFusedScreens = true;

void vFusedVerdicts(const mpz_t mpzN, FusedVerdicts* pV, mpz_t mpzScratch) {
  if (mpz_sgn(mpzN) <= 0 || iOpeningVerdict(mpzN) >= 0) {
    pV->iFermat2 = iFermat2(mpzN, mpzScratch);
    pV->iMR2 = iMillerRabin(mpzN, 2);
    pV->iLS = iLucasSelfridge(mpzN);
    pV->iSLS = iStrongLucasSelfridge(mpzN);
    pV->iXSL3 = iExtraStrongLucas(mpzN, 3);
    pV->iBPSW = iBPSW(mpzN, 0);
    pV->iSBPSW = iBPSW(mpzN, 1);
    return;
  }
  const bool bScreens = bFusedScreens;
  pV->iFermat2 = pV->iMR2 = 0;
  if (!(bScreens && iPowerScreenRejects(mpzN, 2)))
    pV->iMR2 = iStrongFermatPowerCondition2(mpzN, &pV->iFermat2);

  int32_t lD, lQ;
  int iXSL3 = -1;
  const int iExit = iSelfridgeExits(mpzN, &lD, &lQ);
  if (iExit >= 0) {
    pV->iLS = pV->iSLS = iExit;
  } else if (bScreens && iLucasScreenRejects(mpzN, {kConditionLucas, 1, lQ, 0})) {
    pV->iLS = pV->iSLS = 0;
  } else {
    pV->iSLS = iSelfridgeBothVLadder(mpzN, lQ, &pV->iLS, 0, lD == 5 ? &iXSL3 : nullptr);
  }

  pV->iXSL3 = iXSL3 >= 0 ? iXSL3 : iExtraStrongLucasBy(mpzN, 3, bScreens ? kLadderV : kLadderVAlone);

  const uint32_t ulDiv = ulPrmDiv(mpzN, 1000);
  if (ulDiv == 1) {
    pV->iBPSW = pV->iSBPSW = 1;
  } else if (ulDiv >= 2) {
    pV->iBPSW = pV->iSBPSW = 0;
  } else {
    pV->iBPSW = pV->iMR2 && pV->iLS;
    pV->iSBPSW = pV->iMR2 && pV->iSLS;
  }
}

namespace {

// The strong test of the odd n to the base b (1 < b < n) in one-limb
// Montgomery arithmetic: x R mod n for the residue x, R = 2^64.
bool bStrong64(uint64_t n, uint64_t limbNinv, uint64_t ullOne, uint64_t b) {
  uint64_t d = n - 1;
  const int iS = __builtin_ctzll(d);
  d >>= iS;
  const uint64_t ullBase = static_cast<uint64_t>((U128(b) << 64) % n);
  const uint64_t ullMinusOne = n - ullOne;
  uint64_t x = ullOne;
  for (int i = 63 - __builtin_clzll(d); i >= 0; --i) {
    x = limbRedc1(U128(x) * x, n, limbNinv);
    if ((d >> i) & 1) x = limbRedc1(U128(x) * ullBase, n, limbNinv);
  }
  if (x == ullOne || x == ullMinusOne) return true;
  for (int i = 1; i < iS; ++i) {
    x = limbRedc1(U128(x) * x, n, limbNinv);
    if (x == ullMinusOne) return true;
    if (x == ullOne) return false;
  }
  return false;
}

}  // namespace

int iIsPrimeOdd64(const mpz_t mpzN) {
  const uint64_t n = mpz_getlimbn(mpzN, 0);
  const SmallFactors& f = smallFactorsOf(mpzN);
  if (f.nCount > 0) return f.aulPrime[0] == n;
  if (n < 1009ull * 1009ull) return 1;
  static const uint64_t kBases3[] = {2, 7, 61};
  static const uint64_t kBases6[] = {2, 3, 5, 7, 11, 13};
  static const uint64_t kBases12[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37};
  const uint64_t* pB = kBases12;
  int nBases = 12;
  if (n < 4759123141ull) {
    pB = kBases3;
    nBases = 3;
  } else if (n < 3474749660383ull) {
    pB = kBases6;
    nBases = 6;
  }
  const uint64_t limbNinv = 0 - limbBinvert(n);
  const uint64_t ullOne = (0 - n) % n;  // 2^64 mod n
  for (int i = 0; i < nBases; ++i)
    if (!bStrong64(n, limbNinv, ullOne, pB[i])) return 0;
  return 1;
}

}  // namespace quorvel
