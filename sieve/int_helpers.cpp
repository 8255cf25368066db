// sieve/int_helpers.cpp - greatest common divisor and integer square root
// of 64-bit unsigned integers.
#include "sieve.h"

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

uint32_t ulSqrt(uint64_t ullN) {
  if (ullN == 0) return 0;
  if (ullN <= 3) return 1;
  if (ullN <= 8) return 2;
  // (2^32 - 1)^2 = 0xFFFFFFFE00000001: from there on the root no longer
  // grows within 32 bits, and Newton's squares below would overflow.
  if (ullN >= 0xFFFFFFFE00000001ull) return 4294967295u;

  // Newton's iteration x' = (x + n/x) / 2 from above.  It stops when x' and
  // the quotient n/x are at most 1 apart: floor(sqrt(n)) is then one of the
  // two, and the square test picks it.  All values stay below 2^32 here.
  uint64_t ullX = ullN / 2;
  uint64_t ullQ;
  uint64_t ullNext;
  for (;;) {
    ullQ = ullN / ullX;
    ullNext = (ullX + ullQ) / 2;
    const uint64_t ullGap = ullNext > ullQ ? ullNext - ullQ : ullQ - ullNext;
    if (ullGap <= 1) break;
    ullX = ullNext;
  }
  return static_cast<uint32_t>(ullNext * ullNext <= ullN ? ullNext : ullQ);
}
