// tests/primality_lucas_screen_test.cpp - the Lucas conditions modulo a
// small prime factor of N, and the tests' verdicts with the screen in front
// of the ladder.
//
// The screen reduces every index modulo p^2 - 1 before it computes terms, so
// it is checked against terms computed without any reduction: by running
// the recurrence X_{j+1} = P X_j - Q X_{j-1} term by term for small N, and
// by a ladder over the full index for wide N.  The verdicts of the screened
// tests are checked against the plain ladders, on N the screen settles and
// on N built so that the condition holds modulo p and the ladder modulo N
// must decide.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "primality.h"
#include "primality/ladder_seam.h"
#include "primality/lucas_screen.h"
#include "primality/selfridge.h"
#include "tests/test_mpz.h"

// The seams and internals under test.
using namespace quorvel;

namespace {

uint64_t ullMod(int64_t x, uint64_t p) {
  const int64_t r = x % static_cast<int64_t>(p);
  return static_cast<uint64_t>(r < 0 ? r + static_cast<int64_t>(p) : r);
}

// The condition from its definition, given U_j and V_j modulo p for every
// index the condition reads (pfU(j), pfV(j)), the index N + 1 or N - eps as
// d 2^s, and whether U_{N+1} is wanted (the standard test).
template <typename FnU, typename FnV>
int iConditionFromTerms(const LucasParams& params, uint64_t p, const mpz_t mpzIndex,
                        FnU pfU, FnV pfV) {
  Z d(0L), k(0L);
  if (params.eCondition == kConditionLucas) return pfU(mpzIndex) == 0;
  const mp_bitcnt_t s = mpz_scan1(mpzIndex, 0);
  mpz_tdiv_q_2exp(d.z, mpzIndex, s);
  if (params.eCondition == kConditionStrong) {
    if (pfU(d.z) == 0) return 1;
    for (mp_bitcnt_t i = 0; i < s; ++i) {
      mpz_mul_2exp(k.z, d.z, i);
      if (pfV(k.z) == 0) return 1;
    }
    return 0;
  }
  const uint64_t v = pfV(d.z);
  if (v == 0) return 1;
  if (pfU(d.z) == 0 && (v == 2 % p || v == p - 2)) return 1;
  for (mp_bitcnt_t i = 1; i + 1 < s; ++i) {
    mpz_mul_2exp(k.z, d.z, i);
    if (pfV(k.z) == 0) return 1;
  }
  return 0;
}

void vIndexOf(mpz_t mpzIndex, const mpz_t N, const LucasParams& params) {
  if (params.eCondition == kConditionExtraStrong)
    params.iEps > 0 ? mpz_sub_ui(mpzIndex, N, 1) : mpz_add_ui(mpzIndex, N, 1);
  else
    mpz_add_ui(mpzIndex, N, 1);
}

// U_j, V_j modulo p for j = 0 .. jMax by the recurrence itself.
struct Recurrence {
  std::vector<uint64_t> vU, vV;
  Recurrence(const LucasParams& params, uint64_t p, size_t jMax) : vU(jMax + 1), vV(jMax + 1) {
    const uint64_t P = ullMod(params.llP, p), Q = ullMod(params.llQ, p);
    vU[0] = 0;
    vV[0] = 2 % p;
    if (jMax == 0) return;
    vU[1] = 1 % p;
    vV[1] = P;
    for (size_t j = 1; j < jMax; ++j) {
      vU[j + 1] = (P * vU[j] + (p - Q) * vU[j - 1]) % p;
      vV[j + 1] = (P * vV[j] + (p - Q) * vV[j - 1]) % p;
    }
  }
};

// U_k, V_k modulo p over the whole index k, left to right by the doubling
// formulas of the plain ladder, with Q^k carried.
void vTermsOverFullIndex(const mpz_t k, const LucasParams& params, uint64_t p,
                         uint64_t* pU, uint64_t* pV) {
  const uint64_t P = ullMod(params.llP, p), Q = ullMod(params.llQ, p);
  const uint64_t D = (P * P + 4 * (p - Q)) % p;
  const uint64_t ullInv2 = (p + 1) / 2;
  uint64_t u = 0, v = 2 % p, q = 1 % p;
  for (long i = static_cast<long>(mpz_sizeinbase(k, 2)) - 1; i >= 0 && mpz_sgn(k); --i) {
    const uint64_t u2 = u * v % p, v2 = (v * v + 2 * (p - q)) % p;
    u = u2;
    v = v2;
    q = q * q % p;
    if (mpz_tstbit(k, static_cast<mp_bitcnt_t>(i))) {
      const uint64_t u3 = (P * u + v) % p * ullInv2 % p;
      const uint64_t v3 = (D * u + P * v) % p * ullInv2 % p;
      u = u3;
      v = v3;
      q = q * Q % p;
    }
  }
  *pU = u;
  *pV = v;
}

bool bScreenCannotTell(const LucasParams& params, uint64_t p) {
  const uint64_t P = ullMod(params.llP, p), Q = ullMod(params.llQ, p);
  return Q == 0 || (P * P + 4 * (p - Q)) % p == 0;
}

std::vector<LucasParams> vParams() {
  std::vector<LucasParams> v;
  for (int64_t llQ : {-1, 2, -2, 3, -3, -5, 7, 11, -13})
    for (LucasCondition e : {kConditionLucas, kConditionStrong})
      v.push_back({e, 1, llQ, 0});
  for (int64_t llP : {3, 4, 5, 6, 10, 46340})
    for (int iEps : {-1, 1}) v.push_back({kConditionExtraStrong, llP, 1, iEps});
  return v;
}

// Every odd N below 6000 with a prime factor p < 1000, p < N, against the
// recurrence run to the index (the terms modulo p depend only on p and the
// parameters, so each run serves every multiple of p).
TEST(LucasScreen, ConditionModPrimeMatchesTheRecurrence) {
  const long lLimit = 6000;
  Z N(0L), idx(0L);
  int iChecked = 0, iHeld = 0;
  for (const LucasParams& params : vParams()) {
    for (uint64_t p = 3; p < 1000; p += 2) {
      if (!mpz_probab_prime_p(Z(static_cast<long>(p)).z, 5)) continue;
      const bool bUntold = bScreenCannotTell(params, p);
      const Recurrence r(params, p, lLimit + 1);
      auto pfU = [&r](const mpz_t j) { return r.vU[mpz_get_ui(j)]; };
      auto pfV = [&r](const mpz_t j) { return r.vV[mpz_get_ui(j)]; };
      for (long n = 3 * static_cast<long>(p); n < lLimit; n += 2 * static_cast<long>(p)) {
        mpz_set_si(N.z, n);
        const int iGot = iLucasConditionModPrime(N.z, params, static_cast<uint32_t>(p));
        if (bUntold) {
          ASSERT_EQ(iGot, -1) << "N=" << n << " p=" << p;
          continue;
        }
        vIndexOf(idx.z, N.z, params);
        const int iWant = iConditionFromTerms(params, p, idx.z, pfU, pfV);
        ASSERT_EQ(iGot, iWant) << "N=" << n << " p=" << p << " condition "
                               << params.eCondition << " P=" << params.llP
                               << " Q=" << params.llQ << " eps=" << params.iEps;
        ++iChecked;
        iHeld += iWant;
      }
    }
  }
  EXPECT_GT(iChecked, 20000);
  EXPECT_GT(iHeld, 500);  // both outcomes are exercised
}

// Wide N = p m, their indices with few and with many trailing zero bits
// (N + 1 = 2^t m' for t up to 70), against the ladder over the full index.
TEST(LucasScreen, ConditionModPrimeOnWideN) {
  const unsigned long ulSeed = ulTestSeed(4242);
  SeededRandom rand(ulSeed);
  gmp_randstate_t& rs = rand.rs;
  SCOPED_TRACE("seed " + std::to_string(ulSeed));
  Z N(0L), idx(0L), m(0L);
  int iUntold = 0;
  for (unsigned ulBits : {96u, 192u, 512u, 2048u}) {
    for (int i = 0; i < 60; ++i) {
      const unsigned long p = std::vector<unsigned long>{3, 5, 7, 11, 13, 101, 997, 65537, 786433, 1048573, 17}[i % 11];
      const unsigned t = std::vector<unsigned>{0, 0, 20, 40, 42, 43, 44, 61, 64, 70}[i % 10];
      // N = 2^t m' - 1 (or a random odd N when t = 0), then moved to the
      // nearest multiple of p that keeps N + 1 = 0 (mod 2^t).
      mpz_urandomb(m.z, rs, ulBits - t);
      mpz_setbit(m.z, 0);
      mpz_mul_2exp(N.z, m.z, t);
      if (t) mpz_sub_ui(N.z, N.z, 1);
      while (!mpz_divisible_ui_p(N.z, p)) {
        if (t) {
          mpz_set_ui(idx.z, 0);
          mpz_setbit(idx.z, t + 1);
          mpz_add(N.z, N.z, idx.z);
        } else {
          mpz_add_ui(N.z, N.z, 2);
        }
      }
      for (const LucasParams& params : vParams()) {
        const int iGot = iLucasConditionModPrime(N.z, params, static_cast<uint32_t>(p));
        if (iGot == -1) {
          ++iUntold;
          continue;
        }
        ASSERT_FALSE(bScreenCannotTell(params, p));
        vIndexOf(idx.z, N.z, params);
        auto pfU = [&](const mpz_t j) {
          uint64_t u, v;
          vTermsOverFullIndex(j, params, p, &u, &v);
          return u;
        };
        auto pfV = [&](const mpz_t j) {
          uint64_t u, v;
          vTermsOverFullIndex(j, params, p, &u, &v);
          return v;
        };
        ASSERT_EQ(iGot, iConditionFromTerms(params, p, idx.z, pfU, pfV))
            << "bits " << ulBits << " p=" << p << " t=" << t << " condition "
            << params.eCondition << " P=" << params.llP << " Q=" << params.llQ;
      }
    }
  }
  EXPECT_GT(iUntold, 0);  // the indices with too many trailing zero bits
}

// The screen on every odd N below 2*10^5 with the parameters each test
// fixes: a rejection must be a 0 of the plain ladder.
TEST(LucasScreen, RejectsOnlyWhatThePlainLadderRejects) {
  Z N(0L), D(0L);
  int iRejected = 0;
  for (long n = 15; n < 200000; n += 2) {
    mpz_set_si(N.z, n);
    if (mpz_perfect_square_p(N.z)) continue;
    int32_t lD, lQ;
    if (iSelfridgeSearch(N.z, kSelfridgeLimit, &lD, &lQ)) {
      for (LucasCondition e : {kConditionLucas, kConditionStrong}) {
        if (!iLucasScreenRejects(N.z, {e, 1, lQ, 0})) continue;
        ++iRejected;
        const int iPlain = e == kConditionLucas ? iLucasSelfridgeBy(N.z, kLadderPlain)
                                                : iStrongLucasSelfridgeBy(N.z, kLadderPlain);
        ASSERT_EQ(iPlain, 0) << "N=" << n << " condition " << e;
      }
    }
    mpz_set_si(D.z, 5);  // the extra strong test's P = 3
    if (mpz_gcd_ui(nullptr, N.z, 5) != 1) continue;
    if (iLucasScreenRejects(N.z, {kConditionExtraStrong, 3, 1, mpz_jacobi(D.z, N.z)})) {
      ++iRejected;
      ASSERT_EQ(iExtraStrongLucasBy(N.z, 3, kLadderPlain), 0) << "XSL(3) N=" << n;
    }
  }
  EXPECT_GT(iRejected, 100000);
}

// N = p q with a small prime p and a prime q = 1 (mod p + 1): N + 1 is a
// multiple of p + 1, so whenever (D/p) = -1 the condition holds modulo p and
// the ladder modulo N has to decide.
void vSmallFactorLookAlike(mpz_t N, gmp_randstate_t rs, unsigned ulBits, unsigned long p) {
  Z q(0L), k(0L);
  for (;;) {
    mpz_urandomb(k.z, rs, ulBits - 12);
    mpz_mul_ui(q.z, k.z, p + 1);
    mpz_add_ui(q.z, q.z, 1);
    if (mpz_probab_prime_p(q.z, 20)) break;
  }
  mpz_mul_ui(N, q.z, p);
}

// The public tests, which screen first, against the V ladder alone and the
// plain ladder, on random odd N (mostly settled by the screen) and on the
// look-alikes (mostly not).
TEST(LucasScreen, ScreenedTestsAgreeWithThePlainLadders) {
  const unsigned long ulSeed = ulTestSeed(31337);
  const int iMult = iTestMultiplier();
  SeededRandom rand(ulSeed);
  gmp_randstate_t& rs = rand.rs;
  SCOPED_TRACE("seed " + std::to_string(ulSeed));
  Z N(0L);
  int iSettled = 0, iLeftOpen = 0;
  const unsigned long aulSmall[] = {3, 5, 7, 11, 13, 17, 19, 23, 97, 101, 997};
  for (unsigned ulBits : {160u, 192u, 256u, 512u, 1024u}) {
    const int iCount = (ulBits <= 256 ? 40 : 8) * iMult;
    for (int i = 0; i < iCount; ++i) {
      if (i % 2) {
        vSmallFactorLookAlike(N.z, rs, ulBits, aulSmall[i % 11]);
      } else {
        mpz_urandomb(N.z, rs, ulBits);
        mpz_setbit(N.z, ulBits - 1);
        mpz_setbit(N.z, 0);
      }
      const int iLS = iLucasSelfridgeBy(N.z, kLadderPlain);
      const int iSLS = iStrongLucasSelfridgeBy(N.z, kLadderPlain);
      const int iXSL = iExtraStrongLucasBy(N.z, 3, kLadderPlain);
      ASSERT_EQ(iLucasSelfridge(N.z), iLS) << "LS bits " << ulBits << " i " << i;
      ASSERT_EQ(iStrongLucasSelfridge(N.z), iSLS) << "SLS bits " << ulBits << " i " << i;
      ASSERT_EQ(iExtraStrongLucas(N.z, 3), iXSL) << "XSL(3) bits " << ulBits << " i " << i;
      ASSERT_EQ(iLucasSelfridgeBy(N.z, kLadderVAlone), iLS);
      ASSERT_EQ(iStrongLucasSelfridgeBy(N.z, kLadderVAlone), iSLS);
      ASSERT_EQ(iExtraStrongLucasBy(N.z, 3, kLadderVAlone), iXSL);
      int32_t lD, lQ;
      if (mpz_perfect_square_p(N.z) || !iSelfridgeSearch(N.z, kSelfridgeLimit, &lD, &lQ))
        continue;
      if (iLucasScreenRejects(N.z, {kConditionStrong, 1, lQ, 0}))
        ++iSettled;
      else
        ++iLeftOpen;
    }
  }
  EXPECT_GT(iSettled, 20);
  EXPECT_GT(iLeftOpen, 10);
}

}  // namespace
