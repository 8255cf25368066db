// driver/battery.cpp - the battery's tests run on every candidate, and what
// is made of their verdicts beside the reference test's.
//
// A prime by the reference that a test of report A's role rejects, or a
// composite that a test of report B's role passes, is a significant
// disagreement: it is reported and the run ends.  In the default battery
// these are every test but Fermat's, and the standard Baillie-PSW test
// (driver/catalogue.cpp says why).  Otherwise each test that let a
// composite through has one more pseudoprime.
#include "driver/driver.h"
#include "driver/fast.h"

namespace quorvel {

void vFormVerdicts(Verdicts* pVerdicts, const mpz_t mpzN, mpz_t mpzFermat) {
  // Each verdict comes from its own call, even where one test repeats a step
  // of another (both Baillie-PSW forms run the trial division and the
  // Miller-Rabin test again): the battery checks the tests as others call
  // them.
  const Battery& battery = batteryOf(pVerdicts->pBattery);
  pVerdicts->iReference = iReferenceVerdict(mpzN);  // mpz_probab_prime_p(N, 13) > 0 by default
  for (int iTest = 0; iTest < battery.nTests; ++iTest) {
    const BatteryTest& t = battery.aTests[iTest];
    pVerdicts->aiPass[iTest] = t.pEntry->pfnCall.value(mpzN, t.ulBase, mpzFermat);
  }
}

FormVerdictsFn pfnFormVerdicts = vFormVerdicts;

Judgement iClassifyVerdicts(const Verdicts* pVerdicts) {
  const Battery& battery = batteryOf(pVerdicts->pBattery);
  const int* aiPass = pVerdicts->aiPass;
  for (int iTest = 0; iTest < battery.nTests; ++iTest) {
    const CatalogueEntry& e = *battery.aTests[iTest].pEntry;
    if (pVerdicts->iReference && e.bReportA && !aiPass[iTest]) return kJudgedReportA;
  }
  if (pVerdicts->iReference) return kJudgedTallied;
  for (int iTest = 0; iTest < battery.nTests; ++iTest)
    if (battery.aTests[iTest].pEntry->bReportB && aiPass[iTest]) return kJudgedReportB;
  return kJudgedTallied;
}

void vTallyVerdicts(const Verdicts* pVerdicts, Tallies* pTallies) {
  if (pVerdicts->iReference) return;  // a reference prime is nobody's pseudoprime
  const int nTests = batteryOf(pVerdicts->pBattery).nTests;
  for (int iTest = 0; iTest < nTests; ++iTest)
    pTallies->aullCount[iTest] += pVerdicts->aiPass[iTest] != 0;
}

Judgement iJudgeVerdicts(const Verdicts* pVerdicts, Tallies* pTallies, const mpz_t mpzN,
                         const mpz_t mpzOffset, const char* szArg1, FILE* fp) {
  const Judgement iJudged = iClassifyVerdicts(pVerdicts);
  if (iJudged == kJudgedTallied)
    vTallyVerdicts(pVerdicts, pTallies);
  else
    vReport(fp, iJudged == kJudgedReportA ? 'A' : 'B', pVerdicts, mpzN, mpzOffset, szArg1);
  if (iJudged != kJudgedTallied) vReportReference(fp);
  return iJudged;
}

}  // namespace quorvel
