// The table-lookup screens against the computations they replace: the
// Lucas conditions modulo p by the rank of apparition against the terms
// modulo p (every odd prime p < 1000, every parameter the table holds, odd N
// of 1 to 32 limbs with few and with many trailing zero bits in the index),
// and the power screen to the base 2 by the order of 2 modulo p against
// 2^(N-1) mod p over N = p q with one factor p below 2^16; and the
// Selfridge search's gcd and Jacobi symbol from one remainder against GMP's
// mpz_gcd_ui and mpz_si_kronecker.
#include <gtest/gtest.h>

#include <vector>

#include "primality/lucas_screen.h"
#include "primality/selfridge.h"
#include "primality/small_factors.h"
#include "tests/test_mpz.h"

namespace {

using namespace quorvel;

std::vector<LucasParams> vecTableParams(int iEps) {
  std::vector<LucasParams> v;
  for (int k = 0; k < 24; ++k) {
    const int64_t llAbsD = 5 + 2 * k, llD = k % 2 ? -llAbsD : llAbsD;
    for (LucasCondition e : {kConditionLucas, kConditionStrong}) v.push_back({e, 1, (1 - llD) / 4, 0});
  }
  v.push_back({kConditionExtraStrong, 3, 1, iEps});
  return v;
}

TEST(PrimalityRankScreens, RankAgainstTerms) {
  const unsigned long ulSeed = ulTestSeed(2909);
  SeededRandom rand(ulSeed);
  Z n;
  std::vector<uint32_t> vecPrimes;
  for (uint32_t p = 3; p < 1000; p += 2) {
    bool bPrime = true;
    for (uint32_t q = 3; q * q <= p; q += 2) bPrime = bPrime && p % q;
    if (bPrime) vecPrimes.push_back(p);
  }
  long nCompared = 0, nHeld = 0;
  for (int i = 0; i < 600 * iTestMultiplier(); ++i) {
    const unsigned ulBits = 3 + static_cast<unsigned>(i % 8) * 256 / 8 + static_cast<unsigned>(i % 5) * 61;
    mpz_urandomb(n.z, rand.rs, ulBits);
    // Every third N has 2^t | N + 1 or N - 1 for a t up to 60.
    if (i % 3 == 0) {
      const unsigned t = 1 + static_cast<unsigned>(i % 60);
      mpz_fdiv_q_2exp(n.z, n.z, t);
      mpz_mul_2exp(n.z, n.z, t);
      if (i % 2) mpz_sub_ui(n.z, n.z, 1); else mpz_add_ui(n.z, n.z, 1);
    }
    mpz_setbit(n.z, 0);
    if (mpz_cmp_ui(n.z, 3) < 0) mpz_set_ui(n.z, 1001);
    for (int iEps : {-1, 1})
      for (const LucasParams& params : vecTableParams(iEps))
        for (uint32_t p : vecPrimes) {
          const int iTerms = iLucasConditionByTerms(n.z, params, p);
          const int iRank = iLucasConditionByRank(n.z, params, p);
          ASSERT_NE(iRank, -2);
          if (iTerms == -1 && iRank != -1) continue;  // the terms could not tell
          ASSERT_EQ(iRank, iTerms) << "N=" << n.str() << " p=" << p << " condition "
                                   << params.eCondition << " Q=" << params.llQ;
          ++nCompared;
          nHeld += iRank == 1;
        }
  }
  EXPECT_GT(nCompared, 1000000);
  EXPECT_GT(nHeld, 10000);
  // Outside the table: other P, Q = 1 with Selfridge's P, wider primes.
  mpz_set_ui(n.z, 1000001);
  EXPECT_EQ(iLucasConditionByRank(n.z, {kConditionExtraStrong, 5, 1, 1}, 101), -2);
  EXPECT_EQ(iLucasConditionByRank(n.z, {kConditionLucas, 1, 100, 0}, 101), -2);
  EXPECT_EQ(iLucasConditionByRank(n.z, {kConditionLucas, 1, -1, 0}, 1009), -2);
}

TEST(PrimalityRankScreens, PowerScreenByTheOrderOfTwo) {
  // N = p q with q a prime above 2^16, so that p is the one factor the
  // screen sees; every other N has N = 1 (mod p - 1), so 2^(N-1) = 1 (mod p)
  // and the screen must keep it.
  SeededRandom rand(ulTestSeed(2910));
  Z n, f, q, step;
  int nRejected = 0, nKept = 0;
  for (int i = 0; i < 400; ++i) {
    const unsigned ulBits = 40 + static_cast<unsigned>(i % 4) * 300;
    const int nLimbs = static_cast<int>((ulBits + 16 + 63) / 64);
    const uint32_t ulTop = nLimbs < 2 ? 1000 : nLimbs < 3 ? 2048 : nLimbs < 5 ? 4096 : nLimbs < 9 ? 16384 : 65536;
    uint32_t p;
    do {
      p = 3 + 2 * static_cast<uint32_t>(gmp_urandomm_ui(rand.rs, (ulTop - 3) / 2));
      mpz_set_ui(f.z, p);
    } while (!mpz_probab_prime_p(f.z, 10));
    mpz_urandomb(q.z, rand.rs, ulBits);
    mpz_setbit(q.z, ulBits);
    if (i % 2) {
      // q = 1/p (mod p - 1), then steps of p - 1 to a prime.
      mpz_set_ui(step.z, p - 1);
      mpz_invert(n.z, f.z, step.z);
      mpz_sub(n.z, n.z, q.z);
      mpz_mod(n.z, n.z, step.z);
      mpz_add(q.z, q.z, n.z);
      while (!mpz_probab_prime_p(q.z, 10)) mpz_add_ui(q.z, q.z, p - 1);
    } else {
      mpz_nextprime(q.z, q.z);
    }
    mpz_mul_ui(n.z, q.z, p);
    ASSERT_EQ(static_cast<int>(mpz_size(n.z)), nLimbs) << n.str();
    Z e, r;
    mpz_sub_ui(e.z, n.z, 1);
    mpz_set_ui(r.z, 2);
    mpz_powm(r.z, r.z, e.z, f.z);
    const int iFails = mpz_cmp_ui(r.z, 1) != 0;
    EXPECT_EQ(iPowerScreenRejects(n.z, 2), iFails) << n.str() << " p=" << p;
    (iFails ? nRejected : nKept) += 1;
  }
  EXPECT_GT(nRejected, 100);
  EXPECT_GT(nKept, 150);
}

TEST(PrimalityRankScreens, GcdAndJacobiAgainstGmp) {
  SeededRandom rand(ulTestSeed(2911));
  Z n;
  long nMinusOne = 0, nZero = 0;
  for (int i = 0; i < 4000; ++i) {
    mpz_urandomb(n.z, rand.rs, 2 + static_cast<unsigned>(i % 40) * 53);
    if (i % 7 == 0) mpz_mul_ui(n.z, n.z, 5 + 2 * static_cast<unsigned long>(i % 30));
    mpz_setbit(n.z, 0);
    for (int64_t llAbsD = 3; llAbsD < 200; llAbsD += 2)
      for (int64_t llD : {llAbsD, -llAbsD}) {
        uint64_t ullG;
        const int iJ = iGcdAndJacobi(n.z, llD, &ullG);
        ASSERT_EQ(ullG, mpz_gcd_ui(nullptr, n.z, static_cast<unsigned long>(llAbsD))) << n.str();
        ASSERT_EQ(iJ, mpz_si_kronecker(static_cast<long>(llD), n.z)) << n.str() << " D=" << llD;
        nMinusOne += iJ == -1;
        nZero += iJ == 0;
      }
  }
  EXPECT_GT(nMinusOne, 100000);
  EXPECT_GT(nZero, 10000);
  // A wide |D| too.
  mpz_set_str(n.z, "1000000000000000000000000000057", 10);
  for (int64_t llD : {int64_t{2147483647}, int64_t{-2147483645}, int64_t{4611686018427387903}}) {
    uint64_t ullG;
    EXPECT_EQ(iGcdAndJacobi(n.z, llD, &ullG), mpz_si_kronecker(static_cast<long>(llD), n.z));
  }
}

}  // namespace
