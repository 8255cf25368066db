// sieve.h - public interface of the sieve subsystem.
#ifndef QUORVEL_SIEVE_H
#define QUORVEL_SIEVE_H

#include <cstdint>
#include <cstdio>
#include <gmp.h>

#endif
