// driver/battery.cpp - the seven tests run on every candidate, and what is
// made of their verdicts beside the reference test's.
//
// A prime by the reference that any test but Fermat's rejects, or a
// composite that passes the standard Baillie-PSW test, is a significant
// disagreement: it is reported and the run ends.  (Fermat's verdict takes no
// part in the first condition by the survey's rule, not by any property of
// the test: the reports are about the tests the survey studies, Baillie-PSW
// and the Miller-Rabin and Lucas tests it rests on, while the Fermat test
// is the baseline whose pseudoprimes are counted beside theirs.  Correct,
// none of the seven rejects a prime.)  Otherwise each test that let a
// composite through has one more pseudoprime.
#include "driver/driver.h"
#include "driver/fast.h"

#include "primality.h"
#include "primality/fermat_api.h"

namespace quorvel {

void vFormVerdicts(Verdicts* pVerdicts, const mpz_t mpzN, mpz_t mpzFermat) {
  // Each verdict comes from its own call, even where one test repeats a step
  // of another (both Baillie-PSW forms run the trial division and the
  // Miller-Rabin test again): the battery checks the tests as others call
  // them.
  int* aiPass = pVerdicts->aiPass;
  pVerdicts->iReference = iReferenceVerdict(mpzN);  // mpz_probab_prime_p(N, 13) > 0 by default
  aiPass[kBPSW] = iBPSW(mpzN, 0);
  aiPass[kSBPSW] = iBPSW(mpzN, 1);
  aiPass[kFermat2] = iFermat2(mpzN, mpzFermat);  // 2^N mod N == 2
  aiPass[kMR2] = iMillerRabin(mpzN, 2);
  aiPass[kLS] = iLucasSelfridge(mpzN);
  aiPass[kSLS] = iStrongLucasSelfridge(mpzN);
  aiPass[kXSL3] = iExtraStrongLucas(mpzN, 3);
}

FormVerdictsFn pfnFormVerdicts = vFormVerdicts;

Judgement iClassifyVerdicts(const Verdicts* pVerdicts) {
  const int* aiPass = pVerdicts->aiPass;
  if (pVerdicts->iReference) {
    for (int iTest = 0; iTest < kTests; ++iTest)
      if (iTest != kFermat2 && !aiPass[iTest]) return kJudgedReportA;
    return kJudgedTallied;
  }
  return aiPass[kBPSW] ? kJudgedReportB : kJudgedTallied;
}

void vTallyVerdicts(const Verdicts* pVerdicts, Tallies* pTallies) {
  if (pVerdicts->iReference) return;  // a reference prime is nobody's pseudoprime
  for (int iTest = 0; iTest < kTests; ++iTest)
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
