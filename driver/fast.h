// driver/fast.h - the survey's fused battery (--fast) and its choice of
// reference test (--reference).
//
// The fused battery forms the same seven verdicts and the same reference
// verdict as vFormVerdicts, with shared work: a window sieve per chunk for
// the small factors every screen reads, and the verdicts of
// primality/fused_api.h.  Below 2^64 the reference verdict is N's exact
// primality (GMP's test with 13 rounds is exact there, so the verdict is the
// same); from 2^64 on it is the reference test itself.
#ifndef QUORVEL_DRIVER_FAST_H
#define QUORVEL_DRIVER_FAST_H

#include <gmp.h>

#include <cstdint>

#include "driver/driver.h"

namespace quorvel {

// Called by a chunk's tester before its first candidate, with the chunk's
// first candidate and count; null (the default battery) calls nothing.
using BeginWindowFn = void (*)(const mpz_t mpzFirst, uint32_t ulCount);
extern BeginWindowFn pfnBeginWindow;

// Candidates per chunk with the fused battery, by the size class of UB:
// longer windows than the default's at the larger sizes, so that the
// window sieve's one residue per prime serves more candidates.
constexpr uint32_t kFastChunkBySize[kSizeClasses] = {512, 128, 512, 128};

// The fused battery's verdicts for odd N >= 3: those of vFormVerdicts.
void vFormVerdictsFast(Verdicts* pVerdicts, const mpz_t mpzN, mpz_t mpzFermat);

// Installs the fused battery (pfnFormVerdicts and pfnBeginWindow) before a
// scan; vUseDefaultBattery puts the default back.
void vUseFastBattery();
void vUseDefaultBattery();

// The reference test that judges whether N is prime.
enum ReferenceKind {
  kReferenceGmp,          // mpz_probab_prime_p(N, 13) > 0: GMP's Baillie-PSW test
  kReferenceIndependent,  // that, then 13 strong tests to random bases
};
extern ReferenceKind eReference;

// The reference verdict for odd N >= 3 by the chosen reference.
int iReferenceVerdict(const mpz_t mpzN);

// The first part of either reference, mpz_probab_prime_p(N, 13) > 0; a test
// installs a stand-in that calls a chosen composite probable prime.
using ReferencePartFn = int (*)(const mpz_t mpzN);
extern ReferencePartFn pfnReferenceBPSW;

// The independent reference's further rounds: 13 strong tests modulo N to
// bases drawn uniformly from [2, N - 2] by GMP's default generator seeded
// with N itself, so every run, thread and order draws the same bases for N.
int iRandomBaseRounds(const mpz_t mpzN);

// After a report: the line naming the reference that judged, for the
// independent reference only (the default's report is unchanged).
void vReportReference(FILE* fp);

}  // namespace quorvel

#endif
