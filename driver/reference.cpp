// driver/reference.cpp - the survey's reference test: GMP's probable-prime
// test with 13 rounds, or that test followed by strong tests to random bases
// (--reference=independent).
//
// GMP 6.2's mpz_probab_prime_p(N, 13) is itself a Baillie-PSW test (trial
// division, a base-2 strong test, a strong Lucas test); it adds strong tests
// to random bases only from 25 rounds on.  A composite that passed both
// Baillie-PSW tests of the battery and GMP's would be counted as a prime and
// never reported.  The independent reference adds 13 strong tests to bases
// drawn at random, each of which such a composite passes with probability at
// most 1/4, by mpz_powm alone, so that the rounds share nothing with the
// battery's tests either.
#include "driver/fast.h"

#include <cstdio>

namespace quorvel {

namespace {

int iGmpReference(const mpz_t mpzN) { return mpz_probab_prime_p(mpzN, 13) > 0; }

constexpr int kRandomRounds = 13;

}  // namespace

ReferenceKind eReference = kReferenceGmp;
ReferencePartFn pfnReferenceBPSW = iGmpReference;

int iRandomBaseRounds(const mpz_t mpzN) {
  if (mpz_cmp_ui(mpzN, 5) < 0) return 1;  // no base in [2, N - 2] to draw
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  gmp_randseed(rs, mpzN);
  mpz_t mpzNm1, mpzD, mpzB, mpzX, mpzRange;
  mpz_inits(mpzNm1, mpzD, mpzB, mpzX, mpzRange, nullptr);
  mpz_sub_ui(mpzNm1, mpzN, 1);
  const mp_bitcnt_t ulS = mpz_scan1(mpzNm1, 0);
  mpz_tdiv_q_2exp(mpzD, mpzNm1, ulS);
  mpz_sub_ui(mpzRange, mpzN, 3);  // bases 2 + [0, N - 3)
  int iPass = 1;
  for (int iRound = 0; iRound < kRandomRounds && iPass; ++iRound) {
    mpz_urandomm(mpzB, rs, mpzRange);
    mpz_add_ui(mpzB, mpzB, 2);
    mpz_powm(mpzX, mpzB, mpzD, mpzN);
    if (mpz_cmp_ui(mpzX, 1) == 0 || mpz_cmp(mpzX, mpzNm1) == 0) continue;
    iPass = 0;
    for (mp_bitcnt_t i = 1; i < ulS && !iPass; ++i) {
      mpz_powm_ui(mpzX, mpzX, 2, mpzN);
      if (mpz_cmp(mpzX, mpzNm1) == 0) iPass = 1;
      else if (mpz_cmp_ui(mpzX, 1) == 0) break;
    }
  }
  mpz_clears(mpzNm1, mpzD, mpzB, mpzX, mpzRange, nullptr);
  gmp_randclear(rs);
  return iPass;
}

int iReferenceVerdict(const mpz_t mpzN) {
  if (!pfnReferenceBPSW(mpzN)) return 0;
  return eReference == kReferenceGmp || iRandomBaseRounds(mpzN);
}

void vReportReference(FILE* fp) {
  if (eReference != kReferenceIndependent) return;
  std::fputs("\n Judged by the independent reference: mpz_probab_prime_p(N, 13) and 13"
             " strong tests to random bases.",
             fp);
}

}  // namespace quorvel
