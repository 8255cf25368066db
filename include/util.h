// util.h - system and text utilities: the elapsed-time clock, a pause, a
// flush of every stream, file helpers and string helpers.
#ifndef QUORVEL_UTIL_H
#define QUORVEL_UTIL_H

#include <cstdint>
#include <cstdio>

// Seconds from an arbitrary origin; only differences mean anything.
double lfSeconds2();
// Busy-waits until at least lfSeconds seconds have passed on that clock.
void __vSleep(double lfSeconds);
// Flushes every open output stream.
void vFlush();

#endif
