// driver/battery.cpp - the seven tests run on every candidate, and what is
// made of their verdicts beside the reference test's.
//
// A prime by the reference that any test but Fermat's rejects, or a
// composite that passes the standard Baillie-PSW test, is a significant
// disagreement: it is reported and the run ends.  (Fermat's test is left out
// of the first condition because it can never reject a prime; any failure
// there would be a fault of the exponentiation, not a finding.)  Otherwise
// each test that let a composite through has one more pseudoprime.
#include "driver/driver.h"

#include "primality.h"
#include "primality/fermat_api.h"

#include <cstdlib>

void vFormVerdicts(QvVerdicts* pVerdicts, const mpz_t mpzN, mpz_t mpzFermat,
                   const mpz_t /*mpzTwo*/) {
  // Each verdict comes from its own call, even where one test repeats a step
  // of another (both Baillie-PSW forms run the trial division and the
  // Miller-Rabin test again): the battery checks the tests as others call
  // them.
  pVerdicts->iBPSW = iBPSW(mpzN, 0);
  pVerdicts->iSBPSW = iBPSW(mpzN, 1);
  pVerdicts->iFermat2 = quorvel::iFermat2(mpzN, mpzFermat);  // 2^N mod N == 2
  pVerdicts->iMR2 = iMillerRabin(mpzN, 2);
  pVerdicts->iLS = iLucasSelfridge(mpzN);
  pVerdicts->iSLS = iStrongLucasSelfridge(mpzN);
  pVerdicts->iXSL3 = iExtraStrongLucas(mpzN, 3);
}

QvFormVerdictsFn pfnFormVerdicts = vFormVerdicts;

QvJudgement iClassifyVerdicts(const QvVerdicts* pVerdicts) {
  const QvVerdicts& v = *pVerdicts;
  if (v.iReference && !(v.iBPSW && v.iSBPSW && v.iMR2 && v.iLS && v.iSLS && v.iXSL3))
    return kJudgedReportA;
  if (!v.iReference && v.iBPSW) return kJudgedReportB;
  return kJudgedTallied;
}

void vTallyVerdicts(const QvVerdicts* pVerdicts, QvTallies* pTallies) {
  const QvVerdicts& v = *pVerdicts;
  if (v.iReference) return;  // a reference prime is nobody's pseudoprime
  pTallies->ulFermat += v.iFermat2 != 0;
  pTallies->ulMillerRabin += v.iMR2 != 0;
  pTallies->ulLucasSelfridge += v.iLS != 0;
  pTallies->ulStrongLucasSelfridge += v.iSLS != 0;
  pTallies->ulExtraStrongLucas += v.iXSL3 != 0;
  pTallies->ulStrongBPSW += v.iSBPSW != 0;
}

QvJudgement iJudgeVerdicts(const QvVerdicts* pVerdicts, QvTallies* pTallies,
                           const mpz_t mpzN, const mpz_t mpzOffset,
                           const char* szArg1, FILE* fp) {
  const QvJudgement iJudged = iClassifyVerdicts(pVerdicts);
  if (iJudged == kJudgedTallied)
    vTallyVerdicts(pVerdicts, pTallies);
  else
    vReport(fp, iJudged == kJudgedReportA ? 'A' : 'B', pVerdicts, mpzN, mpzOffset, szArg1);
  return iJudged;
}

void vBatteryStep(const mpz_t mpzN, const mpz_t mpzOffset, int iReference,
                  const char* szArg1, mpz_t mpzFermat, const mpz_t mpzTwo,
                  QvTallies* pTallies) {
  QvVerdicts verdicts;
  verdicts.iReference = iReference;
  pfnFormVerdicts(&verdicts, mpzN, mpzFermat, mpzTwo);
  if (iJudgeVerdicts(&verdicts, pTallies, mpzN, mpzOffset, szArg1, stderr) != kJudgedTallied)
    std::exit(0);  // a report ends the run; the exit handler adds the newline
}
