// util/clock_seam.h - test seam of the elapsed-time clock.
#ifndef QUORVEL_UTIL_CLOCK_SEAM_H
#define QUORVEL_UTIL_CLOCK_SEAM_H

namespace quorvel {

// Returns the clock to its state at process start: frequency unknown, the
// tick-count fallback's last accepted reading the smallest positive double.
void vResetClock();

}  // namespace quorvel

#endif
