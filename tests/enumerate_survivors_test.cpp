// tests/enumerate_survivors_test.cpp - the shortened test of the sieve's
// survivors (enumerate/survivors.h) against the definition, 2^(N-1) mod N by
// GMP, on every survivor of windows of each size class, and the sieve's
// count of primes of a survivor against trial division.
#include "enumerate.h"
#include "enumerate/psp2_seam.h"
#include "enumerate/survivors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

using U128 = unsigned __int128;

struct Survivor {
  U128 N;
  unsigned nPrimes;
  uint64_t ullY;
};

std::mutex s_mtx;
std::vector<Survivor> s_vecSeen;

void vSeen(U128 N, unsigned nPrimes, uint64_t ullY) {
  std::lock_guard<std::mutex> lock(s_mtx);
  s_vecSeen.push_back({N, nPrimes, ullY});
}

int iIgnore(const mpz_t, int, void*) { return 0; }

std::vector<Survivor> survivorsOf(const char* szLB, const char* szUB) {
  mpz_t mpzLB, mpzUB;
  mpz_init_set_str(mpzLB, szLB, 10);
  mpz_init_set_str(mpzUB, szUB, 10);
  s_vecSeen.clear();
  quorvel::vSetSurvivorSeam(vSeen);
  EXPECT_EQ(iEnumeratePsp2(mpzLB, mpzUB, 4, iIgnore, nullptr), 0);
  quorvel::vSetSurvivorSeam(nullptr);
  mpz_clears(mpzLB, mpzUB, nullptr);
  return s_vecSeen;
}

bool bByGmp(U128 N) {
  mpz_t n, r, two;
  mpz_inits(n, r, nullptr);
  mpz_init_set_ui(two, 2);
  mpz_set_ui(n, static_cast<unsigned long>(N >> 64));
  mpz_mul_2exp(n, n, 64);
  mpz_add_ui(n, n, static_cast<unsigned long>(N));
  mpz_sub_ui(r, n, 1);
  mpz_powm(r, two, r, n);
  const bool b = mpz_cmp_ui(r, 1) == 0;
  mpz_clears(n, r, two, nullptr);
  return b;
}

// Small windows, where the primes up to Y include few or all of the small
// primes the test divides out; windows at 10^9, 10^12 and 10^15.  Every
// survivor's verdict is the definition's, and the windows hold pseudoprimes
// of the shortened kind (T P with P | 2^(T-1) - 1, like 2047 = 23 * 89).
TEST(Psp2Survivors, VerdictOfEverySurvivorIsTheDefinitions) {
  const struct {
    const char* szLB;
    const char* szUB;
  } kWindows[] = {
      {"0", "3000"},
      {"2000", "7000"},
      {"0", "3000000"},
      {"999000000", "1001000000"},
      {"1000001200000", "1000001700000"},        // 577351 * 1732051
      {"1000000191600000", "1000000191800000"},  // 522281 * 1914678481
  };
  for (const auto& w : kWindows) {
    const std::vector<Survivor> vec = survivorsOf(w.szLB, w.szUB);
    EXPECT_GT(vec.size(), 100u) << w.szLB;
    size_t nPsp = 0;
    for (const Survivor& s : vec) {
      const bool b = bByGmp(s.N);
      nPsp += b;
      ASSERT_EQ(quorvel::bSurvivorIsPsp2(s.N, s.nPrimes, s.ullY), b)
          << w.szLB << " " << static_cast<uint64_t>(s.N);
      ASSERT_EQ(quorvel::bFermat2(s.N), b) << static_cast<uint64_t>(s.N);
    }
    EXPECT_GT(nPsp, 0u) << w.szLB;
  }
}

// The count of primes up to Y but 3 the sieve hands over, and that each of
// them admits N, by trial division below 3 * 10^6.
TEST(Psp2Survivors, CountsOfPrimesByTrialDivision) {
  const std::vector<Survivor> vec = survivorsOf("0", "3000000");
  for (const Survivor& s : vec) {
    const uint64_t n = static_cast<uint64_t>(s.N);
    unsigned nPrimes = 0;
    for (uint64_t p = 5; p <= s.ullY; p += 2) {
      if (n % p != 0 || ullOrderOfTwo(p) == 0) continue;
      ++nPrimes;
      const uint64_t L = ullOrderOfTwo(p);
      ASSERT_EQ((n / p - 1) % L, 0u) << n << " " << p;
    }
    ASSERT_EQ(s.nPrimes, nPrimes) << n;
    ASSERT_GT(nPrimes, 0u) << n;
  }
}

}  // namespace
