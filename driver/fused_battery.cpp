// driver/fused_battery.cpp - the survey's fused battery (--fast): the
// verdicts of vFormVerdicts with the shared work of primality/fused_api.h
// and a window sieve per chunk (primality/window_factors.h).
//
// The reference verdict below 2^64 is N's exact primality: GMP's test with
// 13 rounds gives exactly that there (it never calls a prime composite, and
// no composite below 2^64 passes its Baillie-PSW test), and so does the
// independent reference, whose further rounds every prime passes.  It is
// decided by the window's factors and strong tests to fixed bases of its
// own (iIsPrimeOdd64), not by any test of the battery.  From 2^64 on the
// chosen reference test runs as in the default battery.
#include "driver/fast.h"

#include "primality/fused_api.h"
#include "primality/window_factors.h"

namespace quorvel {

BeginWindowFn pfnBeginWindow = nullptr;

void vFormVerdictsFast(Verdicts* pVerdicts, const mpz_t mpzN, mpz_t mpzFermat) {
  iLoadWindowFactors(mpzN);
  FusedVerdicts f;
  vFusedVerdicts(mpzN, &f, mpzFermat);
  int* aiPass = pVerdicts->aiPass;
  aiPass[kFermat2] = f.iFermat2;
  aiPass[kMR2] = f.iMR2;
  aiPass[kLS] = f.iLS;
  aiPass[kSLS] = f.iSLS;
  aiPass[kXSL3] = f.iXSL3;
  aiPass[kBPSW] = f.iBPSW;
  aiPass[kSBPSW] = f.iSBPSW;
  pVerdicts->iReference = mpz_size(mpzN) == 1 && mpz_odd_p(mpzN) && mpz_cmp_ui(mpzN, 3) >= 0
                              ? iIsPrimeOdd64(mpzN)
                              : iReferenceVerdict(mpzN);
}

void vUseFastBattery() {
  pfnFormVerdicts = vFormVerdictsFast;
  pfnBeginWindow = vSieveWindow;
}

void vUseDefaultBattery() {
  pfnFormVerdicts = vFormVerdicts;
  pfnBeginWindow = nullptr;
}

}  // namespace quorvel
