// util/clock.cpp - the elapsed-time clock, a busy-wait pause and a flush of
// every output stream.
//
// The clock reads the high-resolution counter of the platform layer.  Where
// that counter is missing it falls back to the millisecond tick count, which
// wraps after 2^32 ms; the fallback hides small backward steps (up to one
// second) and restarts from the new value after a larger drop such as the
// wrap.
#include "util.h"
#include "util/clock_seam.h"
#include "util/platform_api.h"

#include <cstdio>

namespace {

int64_t s_llFreq = 0;
double lftPrevious = 2.2250738585072014e-308;
double lft = 0;
double dt = 0;

}  // namespace

void quorvel::vResetClock() {
  s_llFreq = 0;
  lftPrevious = 2.2250738585072014e-308;
  lft = 0;
  dt = 0;
}

double lfSeconds2() {
  using quorvel::platform;
  if (s_llFreq == 0 && !platform().iQueryFrequency(&s_llFreq)) s_llFreq = 0;
  if (s_llFreq != 0) {
    int64_t llCount = 0;
    platform().vQueryCounter(&llCount);
    return static_cast<double>(static_cast<long double>(llCount) /
                               static_cast<long double>(s_llFreq));
  }
  lft = static_cast<double>(static_cast<uint64_t>(platform().ulTickCount())) / 1000;
  dt = lft - lftPrevious;
  if (dt >= 0 || dt < -1) {
    lftPrevious = lft;
    return lft;
  }
  return lftPrevious;
}

void __vSleep(double lfSeconds) {
  double lfStart = lfSeconds2();
  if (lfSeconds > 0)
    while (lfSeconds2() - lfStart < lfSeconds) {
    }
}

void vFlush() { std::fflush(nullptr); }
