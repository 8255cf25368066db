// analytic.h - public interface of the analytic subsystem.
#ifndef QUORVEL_ANALYTIC_H
#define QUORVEL_ANALYTIC_H

#include <cstdint>
#include <cstdio>
#include <gmp.h>

#endif
