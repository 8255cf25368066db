// sieve/int_helpers.cpp - greatest common divisor and integer square root
// of 64-bit unsigned integers.
#include "sieve.h"

#include "primality/small_primes_api.h"

uint64_t ullGCD(uint64_t ullA, uint64_t ullB) {
  if (ullA == 0 || ullB == 0) return 0;
  uint64_t ullR = ullB % ullA;
  while (ullR != 0) {
    ullB = ullA;
    ullA = ullR;
    ullR = ullB % ullA;
  }
  return ullA;
}

// The trial divisions of primality stop at the same root.
uint32_t ulSqrt(uint64_t ullN) { return quorvel::ulIsqrt64(ullN); }
