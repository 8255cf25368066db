// tests/primality_z.h - a GMP integer for the primality tests' tables (set
// from decimal text or a machine integer, cleared with the object), and the
// seeded random state and count multiplier of their random tests.
#ifndef QUORVEL_TESTS_PRIMALITY_Z_H
#define QUORVEL_TESTS_PRIMALITY_Z_H

#include <gmp.h>

#include <cstdlib>
#include <string>

struct Z {
  mpz_t z;
  explicit Z(const std::string& s) { mpz_init_set_str(z, s.c_str(), 10); }
  explicit Z(long n) { mpz_init_set_si(z, n); }
  Z(const Z&) = delete;
  Z& operator=(const Z&) = delete;
  ~Z() { mpz_clear(z); }
};

// A GMP random state with a fixed seed, cleared with the object (also when
// an assertion leaves the test early).
struct SeededRandom {
  gmp_randstate_t rs;
  explicit SeededRandom(unsigned long ulSeed) {
    gmp_randinit_default(rs);
    gmp_randseed_ui(rs, ulSeed);
  }
  SeededRandom(const SeededRandom&) = delete;
  SeededRandom& operator=(const SeededRandom&) = delete;
  ~SeededRandom() { gmp_randclear(rs); }
};

// The factor QUORVEL_TEST_MULTIPLIER puts on the counts of the random tests,
// for long runs; 1 when unset.
inline int iTestMultiplier() {
  const char* sz = std::getenv("QUORVEL_TEST_MULTIPLIER");
  return sz ? std::atoi(sz) : 1;
}

#endif
