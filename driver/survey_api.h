// driver/survey_api.h - what the Python module (python/survey.cpp) uses of
// the driver: one survey of two integers, run as the program runs it, its
// outputs into streams the caller owns.  The module sees nothing else of
// driver/driver.h.
#ifndef QUORVEL_DRIVER_SURVEY_API_H
#define QUORVEL_DRIVER_SURVEY_API_H

#include <csignal>
#include <cstdio>
#include <gmp.h>

namespace quorvel {

// The verdict columns of a list row after n (kTests of the driver).
constexpr int kSurveyVerdicts = 7;

// Surveys [LB, UB] (LB <= UB) as `quorvel --quiet --json=- LB UB` does, the
// interval built by vMakeInterval: the JSON summary on fpJson, the list
// (its head and rows) on fpList unless it is null, reports and messages on
// fpErr.  iWorkers as --threads: 1 the calling thread alone, 0 one per
// available core.  *piSignal set nonzero (from another thread) ends the
// scan as SIGINT ends the program.  Returns the program's exit status: 0,
// 1 when an output could not be written, or the signal's number.
int iSurveyIntegers(const mpz_t mpzLB, const mpz_t mpzUB, int iWorkers, FILE* fpJson,
                    FILE* fpList, FILE* fpErr, const volatile std::sig_atomic_t* piSignal);

}  // namespace quorvel

#endif
