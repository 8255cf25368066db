// quorvel.h - the whole library: one header per subsystem.
#ifndef QUORVEL_QUORVEL_H
#define QUORVEL_QUORVEL_H

#include "util.h"
#include "numerics.h"
#include "primality.h"
#include "sieve.h"
#include "analytic.h"
#include "expr.h"
#include "gaps.h"
#include "enumerate.h"

#endif
