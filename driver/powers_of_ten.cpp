// driver/powers_of_ten.cpp - the smallest power of ten at or above an
// integer, where the scan's decades start.
//
// Climbing to it by multiplications by ten costs one pass over the number
// per digit, which is quadratic in the digit count: a bound of a million
// digits took 15 s before the first candidate.  The decimal size that GMP
// reports is exact or one too large, so one power and one comparison
// settle it.
#include "driver/driver.h"

namespace quorvel {

unsigned long ulPowerOfTenAtLeast(mpz_t mpzPower, const mpz_t mpzX) {
  if (mpz_cmp_ui(mpzX, 1) <= 0) {
    mpz_set_ui(mpzPower, 1);
    return 0;
  }
  // x - 1 has d digits, 10^(d-1) <= x - 1 < 10^d, so 10^d is the answer;
  // GMP's size s is d or d + 1.
  mpz_sub_ui(mpzPower, mpzX, 1);
  const unsigned long ulSize = static_cast<unsigned long>(mpz_sizeinbase(mpzPower, 10));
  mpz_t mpzBelow;
  mpz_init_set(mpzBelow, mpzPower);
  mpz_ui_pow_ui(mpzPower, 10, ulSize - 1);
  unsigned long ulExponent = ulSize - 1;
  if (mpz_cmp(mpzPower, mpzBelow) <= 0) {  // s = d: 10^(s-1) <= x - 1
    mpz_mul_ui(mpzPower, mpzPower, 10);
    ++ulExponent;
  }
  mpz_clear(mpzBelow);
  return ulExponent;
}

}  // namespace quorvel
