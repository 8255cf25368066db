// tests/primality_wheel_slow_test.cpp - ulPrmDiv's wheel run to its 32-bit
// limit: about 1.4e9 candidate divisors per call, hence labelled slow.
#include <gtest/gtest.h>

#include <gmp.h>

#include "primality.h"

namespace {

TEST(PrmDivWheel, ClippedAt4294967288) {
  mpz_t n;
  // 4294967279 (= 5 mod 6, the largest prime below the limit) squared: the
  // wheel reaches it.
  mpz_init_set_str(n, "18446743927680663841", 10);
  EXPECT_EQ(ulPrmDiv(n, 4294967295u), 4294967279u);
  // 4294967291 squared: with the bound 2^32 - 1 the candidate 4294967291
  // would divide, but the wheel stops after the pair (4294967285,
  // 4294967287), so nothing is decided.
  mpz_set_str(n, "18446744030759878681", 10);
  EXPECT_EQ(ulPrmDiv(n, 4294967295u), 0u);
  mpz_clear(n);
}

}  // namespace
