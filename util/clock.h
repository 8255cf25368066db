// util/clock.h - test seam of the elapsed-time clock.
#ifndef QUORVEL_UTIL_CLOCK_H
#define QUORVEL_UTIL_CLOCK_H

// Returns the clock to its state at process start: frequency unknown, the
// tick-count fallback's last accepted reading the smallest positive double.
void vResetClock();

#endif
