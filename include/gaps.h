// gaps.h - public interface of the gaps subsystem.
#ifndef QUORVEL_GAPS_H
#define QUORVEL_GAPS_H

#include <cstdint>
#include <cstdio>
#include <gmp.h>

#endif
