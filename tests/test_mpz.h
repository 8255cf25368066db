// tests/test_mpz.h - the tests' GMP integer (set from decimal text or a
// machine integer, cleared with the object, read back as decimal text), and
// the seeded random state, seed and count multiplier of the random tests.
#ifndef QUORVEL_TESTS_TEST_MPZ_H
#define QUORVEL_TESTS_TEST_MPZ_H

#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// The decimal (or other base) text of x.
inline std::string strDecimal(const mpz_t x, int iBase = 10) {
  std::string str(mpz_sizeinbase(x, iBase) + 2, '\0');
  mpz_get_str(&str[0], iBase, x);
  str.resize(std::strlen(str.c_str()));
  return str;
}

struct Z {
  mpz_t z;
  Z() { mpz_init(z); }
  explicit Z(const std::string& s) { mpz_init_set_str(z, s.c_str(), 10); }
  explicit Z(const char* sz) { mpz_init_set_str(z, sz, 10); }
  explicit Z(long n) { mpz_init_set_si(z, n); }
  Z(const Z&) = delete;
  Z& operator=(const Z&) = delete;
  ~Z() { mpz_clear(z); }
  std::string str() const { return strDecimal(z); }
};

// The seed of a random test: QUORVEL_TEST_SEED when set, else the test's
// own.  It is printed, so that a failure can be replayed with it.
inline unsigned long ulTestSeed(unsigned long ulDefault) {
  const char* sz = std::getenv("QUORVEL_TEST_SEED");
  const unsigned long ulSeed = sz && *sz ? std::strtoul(sz, nullptr, 0) : ulDefault;
  std::printf("random seed %lu (replay with QUORVEL_TEST_SEED=%lu)\n", ulSeed, ulSeed);
  return ulSeed;
}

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
