// tests/primality_z.h - a GMP integer for the primality tests' tables: set
// from decimal text or a machine integer, cleared with the object.
#ifndef QUORVEL_TESTS_PRIMALITY_Z_H
#define QUORVEL_TESTS_PRIMALITY_Z_H

#include <gmp.h>

#include <string>

struct Z {
  mpz_t z;
  explicit Z(const std::string& s) { mpz_init_set_str(z, s.c_str(), 10); }
  explicit Z(long n) { mpz_init_set_si(z, n); }
  Z(const Z&) = delete;
  Z& operator=(const Z&) = delete;
  ~Z() { mpz_clear(z); }
};

#endif
