// expr/random_seam.h - test seam of the random state's seed: the seed's
// formula and the clock sources it reads.
#ifndef QUORVEL_EXPR_RANDOM_SEAM_H
#define QUORVEL_EXPR_RANDOM_SEAM_H

#include <cstdint>
#include <ctime>

namespace quorvel {

// The seed t * (c + 314159311) + 1 in 32-bit unsigned arithmetic, from the
// calendar time t in seconds and the processor time c in clock ticks.
uint32_t ulRandomSeed(uint32_t ulTime, uint32_t ulTicks);

// The sources of t and c.  A null table restores the C library's time and
// clock.
struct ExprClockSources {
  std::time_t (*pfnTime)(std::time_t*);
  std::clock_t (*pfnClock)();
};
void vSetExprClockSources(const ExprClockSources* pSources);

}  // namespace quorvel

#endif
