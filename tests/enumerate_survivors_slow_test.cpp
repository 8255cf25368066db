// tests/enumerate_survivors_slow_test.cpp - the shortened test of the
// sieve's survivors against the definition on every survivor of windows of
// the wide sieve: at 2^62 (the table of primes below 2^31) and across 2^64
// (the whole table, and survivors of both widths).
#include "enumerate.h"
#include "enumerate/psp2_seam.h"
#include "enumerate/survivors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

namespace {

using U128 = unsigned __int128;

// The arguments of one seam call, kept so that the same verdict can be asked for again once the
// enumeration has ended.
struct Survivor {
  U128 N;
  unsigned nPrimes;
  uint64_t ullY;
};

std::mutex s_mtx;
std::vector<Survivor> s_vecSeen;

// The enumeration below runs with 8 threads, so the push needs the lock. The order of the entries
// is left open, and the checks don't rely on it.
void vSeen(U128 N, unsigned nPrimes, uint64_t ullY) {
  std::lock_guard<std::mutex> lock(s_mtx);
  s_vecSeen.push_back({N, nPrimes, ullY});
}

int iIgnore(const mpz_t, int, void*) { return 0; }

bool bByGmp(U128 N) {
  mpz_t n, r, two;
  mpz_inits(n, r, nullptr);
  mpz_init_set_ui(two, 2);
  // GMP's _ui calls take an unsigned long, so N goes in as its high 64 bits, shifted up, plus its
  // low 64 bits; the second cast drops the high half.
  mpz_set_ui(n, static_cast<unsigned long>(N >> 64));
  mpz_mul_2exp(n, n, 64);
  mpz_add_ui(n, n, static_cast<unsigned long>(N));
  mpz_sub_ui(r, n, 1);
  mpz_powm(r, two, r, n);
  const bool b = mpz_cmp_ui(r, 1) == 0;
  mpz_clears(n, r, two, nullptr);
  return b;
}

TEST(Psp2SurvivorsSlow, VerdictOfEverySurvivorOfTheWideSieveIsTheDefinitions) {
  const struct {
    const char* szLB;
    const char* szUB;
  } kWindows[] = {
      {"4611686018427387904", "4611686018427787904"},    // 2^62
      {"18446744073709351616", "18446744073709751616"},  // across 2^64
  };
  for (const auto& w : kWindows) {
    mpz_t mpzLB, mpzUB;
    mpz_init_set_str(mpzLB, w.szLB, 10);
    mpz_init_set_str(mpzUB, w.szUB, 10);
    // The vector is global: without this the second window would also count the first one's
    // survivors.
    s_vecSeen.clear();
    quorvel::vSetSurvivorSeam(vSeen);
    EXPECT_EQ(iEnumeratePsp2(mpzLB, mpzUB, 8, iIgnore, nullptr), 0);
    quorvel::vSetSurvivorSeam(nullptr);
    mpz_clears(mpzLB, mpzUB, nullptr);
    size_t nAbove = 0;
    for (const Survivor& s : s_vecSeen) {
      // Adds 1 for an N of 2^64 or more, as the shift binds before the comparison.
      nAbove += s.N >> 64 != 0;
      ASSERT_EQ(quorvel::bSurvivorIsPsp2(s.N, s.nPrimes, s.ullY), bByGmp(s.N))
          << w.szLB << " " << static_cast<uint64_t>(s.N);
    }
    // Without a minimum, a seam that was never called would let the loop above pass with nothing
    // checked.
    EXPECT_GT(s_vecSeen.size(), 1000u) << w.szLB;
    // Only the window across 2^64 starts with the digit 1; it reaches 200000 to either side, so
    // both widths must turn up.
    if (w.szLB[0] == '1') {
      EXPECT_GT(nAbove, 1000u);
    }
  }
}

}  // namespace
