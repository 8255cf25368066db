// expr/state.cpp - the evaluator's process-wide state and its failure path:
// the error flag and message, the random state of random(n) with the
// sources of its seed, and the error action every failed operation takes.
// Every other file of the evaluator uses these; this one uses none of them.
#include "expr/expr_internal.h"
#include "expr/random_seam.h"

int iGlobalError = 0;
const char* error = nullptr;

namespace quorvel {

gmp_randstate_t rstate;
int iRandomStateSet = 0;

namespace {

const ExprClockSources kSystemClock = {std::time, std::clock};
ExprClockSources s_clock = kSystemClock;

}  // namespace

uint32_t ulRandomSeed(uint32_t ulTime, uint32_t ulTicks) {
  return ulTime * (ulTicks + 314159311u) + 1u;
}

void vSetExprClockSources(const ExprClockSources* pSources) {
  s_clock = pSources ? *pSources : kSystemClock;
}

void vSetupRandomState() {
  if (iRandomStateSet) gmp_randclear(rstate);
  // GMP's default generator: linear congruential with a 128-bit size.
  gmp_randinit_lc_2exp_size(rstate, 128);
  iRandomStateSet = 1;
  const uint32_t ulTime = static_cast<uint32_t>(s_clock.pfnTime(nullptr));
  const uint32_t ulTicks = static_cast<uint32_t>(s_clock.pfnClock());
  gmp_randseed_ui(rstate, ulRandomSeed(ulTime, ulTicks));
}

void vEvalFail(mpz_ptr r, const char* szMessage) {
  error = szMessage;
  iGlobalError = 1;
  mpz_set_ui(r, 1);
}

}  // namespace quorvel
