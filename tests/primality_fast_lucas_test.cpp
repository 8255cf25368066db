// tests/primality_fast_lucas_test.cpp - the Montgomery arithmetic and the
// V ladders of the three Lucas tests against GMP and against the plain
// right-to-left ladders.
//
// The plain ladders compute U_k, V_k and Q^k exactly as the tests define
// them, so they are the oracle: every verdict of a V ladder must equal
// theirs, for every odd N below 10^6 in each of the three arithmetics (small
// N padded with zero limbs to two and three limbs), on pseudoprimes and their
// look-alikes, and on seeded random numbers of 64 to 4096 bits.
#include <gtest/gtest.h>

#include <cstdlib>
#include <numeric>
#include <thread>
#include <string>
#include <vector>

#include "primality.h"
#include "primality/ladder_seam.h"
#include "primality/lucas_reference.h"
#include "primality/montgomery.h"
#include "primality/selfridge.h"
#include "tests/test_mpz.h"

// The seams and internals under test.
using namespace quorvel;

namespace {

// ---------------------------------------------------------- arithmetic --

// N and residues as n-limb vectors, with the reference values from mpz.
struct MontFixture {
  mp_size_t n;
  std::vector<mp_limb_t> vN, vProduct, vTmp, vWork;
  Montgomery m;
  mpz_t mpzN, mpzRinv;

  MontFixture(const mpz_t N, mp_size_t nLimbs)
      : n(nLimbs), vN(nLimbs), vProduct(2 * nLimbs), vTmp(2 * nLimbs + 3),
        vWork(nMontWorkLimbs(nLimbs)) {
    mpz_init_set(mpzN, N);
    vSet(vN.data(), N);
    vMontInit(&m, vN.data(), n, vProduct.data(), vWork.data());
    mpz_init(mpzRinv);
    mpz_setbit(mpzRinv, 64 * n);
    mpz_invert(mpzRinv, mpzRinv, mpzN);
  }
  ~MontFixture() {
    mpz_clear(mpzN);
    mpz_clear(mpzRinv);
  }
  void vSet(mp_limb_t* p, const mpz_t x) const {
    for (mp_size_t i = 0; i < n; ++i) p[i] = mpz_getlimbn(x, i);
  }
  void vGet(mpz_t x, const mp_limb_t* p) const {
    mpz_import(x, n, -1, sizeof(mp_limb_t), 0, 0, p);
  }
};

// Checks every operation of arithmetic kLimbs on residues a, b.
template <int kLimbs>
void vCheckOps(MontFixture& f, const mpz_t a, const mpz_t b, const std::string& strWhere) {
  const mp_size_t n = f.n;
  std::vector<mp_limb_t> vA(n), vB(n), vR(n);
  f.vSet(vA.data(), a);
  f.vSet(vB.data(), b);
  Z want(0L), got(0L);

  vMontMul<kLimbs>(f.m, vR.data(), vA.data(), vB.data());
  mpz_mul(want.z, a, b);
  mpz_mul(want.z, want.z, f.mpzRinv);
  mpz_mod(want.z, want.z, f.mpzN);
  f.vGet(got.z, vR.data());
  ASSERT_EQ(mpz_cmp(got.z, want.z), 0) << "mul " << strWhere;

  vMontSqr<kLimbs>(f.m, vR.data(), vA.data());
  mpz_mul(want.z, a, a);
  mpz_mul(want.z, want.z, f.mpzRinv);
  mpz_mod(want.z, want.z, f.mpzN);
  f.vGet(got.z, vR.data());
  ASSERT_EQ(mpz_cmp(got.z, want.z), 0) << "sqr " << strWhere;

  vModAdd<kLimbs>(f.m, vR.data(), vA.data(), vB.data());
  mpz_add(want.z, a, b);
  mpz_mod(want.z, want.z, f.mpzN);
  f.vGet(got.z, vR.data());
  ASSERT_EQ(mpz_cmp(got.z, want.z), 0) << "add " << strWhere;

  vModSub<kLimbs>(f.m, vR.data(), vA.data(), vB.data());
  mpz_sub(want.z, a, b);
  mpz_mod(want.z, want.z, f.mpzN);
  f.vGet(got.z, vR.data());
  ASSERT_EQ(mpz_cmp(got.z, want.z), 0) << "sub " << strWhere;

  // The REDC loop of GMP's public functions, which runs when the linker
  // does not provide GMP's own.
  if (kLimbs == 0) {
    std::vector<mp_limb_t> vT(2 * n);
    mpn_mul_n(vT.data(), vA.data(), vB.data(), n);
    const mp_limb_t ulCarry = limbRedcNLoop(f.m, vR.data(), vT.data());
    mpz_mul(want.z, a, b);
    mpz_mul(want.z, want.z, f.mpzRinv);
    mpz_mod(want.z, want.z, f.mpzN);
    f.vGet(got.z, vR.data());
    if (ulCarry) mpz_setbit(got.z, 64 * n);
    ASSERT_TRUE(mpz_congruent_p(got.z, want.z, f.mpzN)) << "REDC loop " << strWhere;
    mpz_mul_2exp(want.z, f.mpzN, 1);
    ASSERT_LT(mpz_cmp(got.z, want.z), 0) << "REDC loop below 2N " << strWhere;
  }

  // In place, as the ladders use them.
  vR = vA;
  vMontMul<kLimbs>(f.m, vR.data(), vR.data(), vB.data());
  std::vector<mp_limb_t> vR2(n);
  vMontMul<kLimbs>(f.m, vR2.data(), vA.data(), vB.data());
  ASSERT_EQ(vR, vR2) << "mul in place " << strWhere;
}

// The residues that stress carries: 0, 1, N - 1, N - 2, N/2 and random ones.
void vCheckModulus(const mpz_t N, mp_size_t nLimbs, gmp_randstate_t rs) {
  MontFixture f(N, nLimbs);
  char* szN = mpz_get_str(nullptr, 16, N);
  const std::string strWhere = "N=0x" + std::string(szN) + " limbs " + std::to_string(nLimbs);
  free(szN);

  std::vector<Z*> vVals;
  for (long k : {0L, 1L, 2L}) vVals.push_back(new Z(k));
  for (long k : {1L, 2L}) {
    vVals.push_back(new Z(0L));
    mpz_sub_ui(vVals.back()->z, N, k);
  }
  vVals.push_back(new Z(0L));
  mpz_tdiv_q_2exp(vVals.back()->z, N, 1);
  for (int i = 0; i < 6; ++i) {
    vVals.push_back(new Z(0L));
    mpz_urandomm(vVals.back()->z, rs, N);
  }
  for (Z* a : vVals) {
    mpz_mod(a->z, a->z, N);
    for (Z* b : vVals) {
      vCheckOps<0>(f, a->z, b->z, strWhere);
      if (nLimbs == 1) vCheckOps<1>(f, a->z, b->z, strWhere);
      if (nLimbs == 2) vCheckOps<2>(f, a->z, b->z, strWhere);
    }
  }

  // The form of 1, and multiplication and division by a limb.
  std::vector<mp_limb_t> vR(nLimbs), vA(nLimbs);
  Z want(0L), got(0L);
  vMontOne(f.m, vR.data(), f.vTmp.data());
  mpz_set_ui(want.z, 0);
  mpz_setbit(want.z, 64 * nLimbs);
  mpz_mod(want.z, want.z, N);
  f.vGet(got.z, vR.data());
  EXPECT_EQ(mpz_cmp(got.z, want.z), 0) << "one " << strWhere;
  for (Z* a : vVals) {
    f.vSet(vA.data(), a->z);
    for (mp_limb_t ulK : {mp_limb_t{1}, mp_limb_t{2}, mp_limb_t{3}, mp_limb_t{536870909},
                          mp_limb_t{2147483647}, ~mp_limb_t{0}}) {
      vModMulLimb(f.m, vR.data(), vA.data(), ulK, f.vTmp.data());
      mpz_mul_ui(want.z, a->z, ulK);
      mpz_mod(want.z, want.z, N);
      f.vGet(got.z, vR.data());
      EXPECT_EQ(mpz_cmp(got.z, want.z), 0) << "mul limb " << ulK << " " << strWhere;
      if (ulK >> 63) continue;
      const int iOk = iModDivLimb(f.m, vR.data(), vA.data(), ulK, f.vTmp.data());
      EXPECT_EQ(iOk, mpz_gcd_ui(nullptr, N, ulK) == 1) << "div limb " << ulK << " " << strWhere;
      if (!iOk) continue;
      f.vGet(got.z, vR.data());
      mpz_mul_ui(got.z, got.z, ulK);
      EXPECT_TRUE(mpz_congruent_p(got.z, a->z, N)) << "div limb " << ulK << " " << strWhere;
    }
  }
  for (Z* a : vVals) delete a;
}

TEST(Montgomery, OperationsMatchGmp) {
  const unsigned long ulSeed = ulTestSeed(10);
  SeededRandom rand(ulSeed);
  gmp_randstate_t& rs = rand.rs;
  SCOPED_TRACE("seed " + std::to_string(ulSeed));
  Z N(0L);
  // Moduli at the edges of each width: 3, the largest odd values of n
  // limbs (B^n - 1: every limb full), B^(n-1) + 1 (top limb 1), a multiple
  // of 3 and of 2147483647 (so some limb divisions have no quotient).
  // 52 and 64 limbs run GMP's subquadratic REDC.
  for (mp_size_t n : {1, 2, 3, 4, 5, 8, 16, 33, 52, 64}) {
    std::vector<std::string> vs{"3", "2147483647"};
    for (const std::string& s : vs) {
      mpz_set_str(N.z, s.c_str(), 10);
      vCheckModulus(N.z, n, rs);  // padded with zero limbs
    }
    mpz_set_ui(N.z, 0);
    mpz_setbit(N.z, 64 * n);
    mpz_sub_ui(N.z, N.z, 1);
    vCheckModulus(N.z, n, rs);
    mpz_set_ui(N.z, 0);
    mpz_setbit(N.z, 64 * (n - 1));
    mpz_add_ui(N.z, N.z, 1);
    if (mpz_cmp_ui(N.z, 3) >= 0) vCheckModulus(N.z, n, rs);
    for (int i = 0; i < 4; ++i) {
      mpz_urandomb(N.z, rs, 64 * n);
      mpz_setbit(N.z, 0);
      if (i == 1) mpz_mul_ui(N.z, N.z, 3 * 2147483647ul);
      if (mpz_size(N.z) > static_cast<size_t>(n)) mpz_tdiv_r_2exp(N.z, N.z, 64 * n);
      if (mpz_cmp_ui(N.z, 3) < 0) continue;
      vCheckModulus(N.z, n, rs);
    }
  }
}

// ------------------------------------------------------------- ladders --

// Every ladder on N against the plain ones, in the arithmetic of N's own
// width and, for N of one limb, padded to two and three limbs.  Returns
// false at the first disagreement, with a message.
struct LadderCheck {
  std::string strFail;
  int iSelfridge = 0;  // Ns that reached the Selfridge ladders

  bool bSelfridge(const mpz_t N, const std::vector<mp_size_t>& vnLimbs) {
    if (mpz_perfect_square_p(N)) return true;
    int32_t lD, lQ;
    if (!iSelfridgeSearch(N, kSelfridgeLimit, &lD, &lQ)) return true;
    ++iSelfridge;
    const int iLS = iLucasLadder(N, lD, lQ);
    const int iSLS = iStrongLucasLadder(N, lD, lQ);
    for (mp_size_t n : vnLimbs) {
      if (iLucasVLadder(N, lQ, n) != iLS) return bFail("LS", N, n, iLS);
      if (iStrongLucasVLadder(N, lQ, n) != iSLS) return bFail("SLS", N, n, iSLS);
    }
    return true;
  }

  bool bExtraStrong(const mpz_t N, int32_t lBase, const std::vector<mp_size_t>& vnLimbs) {
    int64_t llP = lBase > 2 ? lBase : 3, llD;
    for (;;) {
      llD = llP * llP - 4;
      const unsigned long ulG = mpz_gcd_ui(nullptr, N, static_cast<unsigned long>(llD));
      if (ulG == 1) break;
      if (mpz_cmp_ui(N, ulG) > 0) return true;
      ++llP;
    }
    Z D(llD);
    const int iEps = mpz_jacobi(D.z, N);
    const int iXSL = iExtraStrongLucasLadder(N, llP, llD, iEps);
    for (mp_size_t n : vnLimbs)
      if (iExtraStrongLucasVLadder(N, llP, iEps, n) != iXSL)
        return bFail("XSL(" + std::to_string(lBase) + ")", N, n, iXSL);
    return true;
  }

  bool bFail(const std::string& strTest, const mpz_t N, mp_size_t n, int iWant) {
    char* sz = mpz_get_str(nullptr, 10, N);
    strFail = strTest + " N=" + sz + " limbs " + std::to_string(n) + ": plain ladder " +
             std::to_string(iWant);
    free(sz);
    return false;
  }
};

// Every public test against its reference form for every N below 10^6, and
// below 10^5 the ladders in the two- and three-limb arithmetics as well.
TEST(VLadders, EveryNBelowAMillion) {
  LadderCheck c;
  Z N(0L);
  const std::vector<mp_size_t> vnPadded{2, 3};
  for (long n = -8; n < 1000000; ++n) {
    mpz_set_si(N.z, n);
    ASSERT_EQ(iLucasSelfridge(N.z), iLucasSelfridgeBy(N.z, kLadderPlain)) << "LS N=" << n;
    ASSERT_EQ(iStrongLucasSelfridge(N.z), iStrongLucasSelfridgeBy(N.z, kLadderPlain))
        << "SLS N=" << n;
    ASSERT_EQ(iExtraStrongLucas(N.z, 3), iExtraStrongLucasBy(N.z, 3, kLadderPlain))
        << "XSL(3) N=" << n;
    // The V ladders without the small-factor screen, which settles most
    // composites before them.
    ASSERT_EQ(iLucasSelfridgeBy(N.z, kLadderVAlone), iLucasSelfridgeBy(N.z, kLadderPlain))
        << "LS alone N=" << n;
    ASSERT_EQ(iStrongLucasSelfridgeBy(N.z, kLadderVAlone),
              iStrongLucasSelfridgeBy(N.z, kLadderPlain))
        << "SLS alone N=" << n;
    ASSERT_EQ(iExtraStrongLucasBy(N.z, 3, kLadderVAlone), iExtraStrongLucasBy(N.z, 3, kLadderPlain))
        << "XSL(3) alone N=" << n;
    ASSERT_EQ(iBPSW(N.z, 0), iBPSWBy(N.z, 0, kLadderPlain)) << "BPSW N=" << n;
    ASSERT_EQ(iBPSW(N.z, 1), iBPSWBy(N.z, 1, kLadderPlain)) << "SBPSW N=" << n;
    if (n % 16 == 1) {
      for (int32_t lBase : {5, 7, 46340})
        ASSERT_EQ(iExtraStrongLucas(N.z, lBase), iExtraStrongLucasBy(N.z, lBase, kLadderPlain))
            << "XSL(" << lBase << ") N=" << n;
    }
    if (n >= 3 && n < 100000 && n % 2) {
      ASSERT_TRUE(c.bSelfridge(N.z, vnPadded)) << c.strFail;
      ASSERT_TRUE(c.bExtraStrong(N.z, 3, vnPadded)) << c.strFail;
    }
  }
  EXPECT_GT(c.iSelfridge, 30000);
}

// A Q sharing a factor with N makes every term 1 modulo that factor, so
// the V ladders give 0 without a ladder; the plain ladders must agree.
// (Selfridge's search never yields such a Q, so only a direct call reaches
// this case.)
TEST(VLadders, QSharingAFactorWithN) {
  Z N(0L), D(0L);
  int iCases = 0;
  for (long n = 15; n < 3000; n += 2) {
    mpz_set_si(N.z, n);
    for (int32_t lQ = -60; lQ <= 60; ++lQ) {
      const int32_t lD = 1 - 4 * lQ;
      mpz_set_si(D.z, lD);
      if (lQ == 0 || std::gcd<long>(n, lQ) == 1 || mpz_jacobi(D.z, N.z) != -1) continue;
      ++iCases;
      ASSERT_EQ(iLucasVLadder(N.z, lQ, 0), iLucasLadder(N.z, lD, lQ)) << n << " Q=" << lQ;
      ASSERT_EQ(iStrongLucasVLadder(N.z, lQ, 0), iStrongLucasLadder(N.z, lD, lQ))
          << n << " Q=" << lQ;
      ASSERT_EQ(iLucasVLadder(N.z, lQ, 0), 0) << n << " Q=" << lQ;
    }
  }
  EXPECT_GT(iCases, 1000);
}

// N = p q with prime q = 1 (mod p + 1), so that N + 1 = 0 (mod p + 1) and p
// divides U_{N+1} whenever (D/p) = -1: N is half a Lucas pseudoprime, and
// the residues the ladders compare are 0 modulo p without being 0 modulo N.
// With (5/p) = -1 and (5/q) = +1 the same holds for the extra strong test's
// P = 3, D = 5 and M = N + 1.
void vLookAlike(mpz_t N, gmp_randstate_t rs, unsigned ulBits, bool bForBase3) {
  Z p(0L), q(0L), five(5L);
  for (;;) {
    mpz_urandomb(p.z, rs, ulBits / 2);
    mpz_setbit(p.z, ulBits / 2 - 1);
    mpz_nextprime(p.z, p.z);
    if (bForBase3 && mpz_jacobi(five.z, p.z) != -1) continue;
    Z k(0L);
    mpz_urandomb(k.z, rs, ulBits - ulBits / 2);
    for (int i = 0; i < 100000; ++i) {
      mpz_add_ui(k.z, k.z, 1);
      mpz_add_ui(q.z, p.z, 1);
      mpz_mul(q.z, q.z, k.z);
      mpz_add_ui(q.z, q.z, 1);
      if (bForBase3 && mpz_jacobi(five.z, q.z) != 1) continue;
      if (mpz_probab_prime_p(q.z, 20)) {
        mpz_mul(N, p.z, q.z);
        return;
      }
    }
  }
}

// Largest odd values of n limbs and their neighbours (N + 1 = B^n carries out
// of the top limb), and the largest primes below 2^64 and 2^128.
TEST(VLadders, EdgesOfTheLimbWidths) {
  LadderCheck c;
  Z N(0L);
  std::vector<std::string> vs{"18446744073709551557", "340282366920938463463374607431768211297",
                              "18446744073709551617", "340282366920938463463374607431768211457",
                              // Pseudoprimes of the tests' tables that pass the
                              // extra strong test with base 3, and strong
                              // Lucas-Selfridge ones.
                              "3215031751", "3825123056546413051", "3317044064679887385961981",
                              "318665857834031151167461", "5459", "5777", "10877"};
  for (int n : {1, 2, 3, 5, 16}) {
    for (int k : {1, 3, 5, 7, 9}) {
      mpz_set_ui(N.z, 0);
      mpz_setbit(N.z, 64 * n);
      mpz_sub_ui(N.z, N.z, k);
      char* sz = mpz_get_str(nullptr, 10, N.z);
      vs.push_back(sz);
      free(sz);
    }
  }
  for (const std::string& s : vs) {
    mpz_set_str(N.z, s.c_str(), 10);
    const mp_size_t nOwn = static_cast<mp_size_t>(mpz_size(N.z));
    std::vector<mp_size_t> vnLimbs{0, nOwn + 1, nOwn + 3};
    // Short indices padded to the widths of GMP's subquadratic REDC.
    if (nOwn <= 2) vnLimbs.insert(vnLimbs.end(), {52, 64});
    EXPECT_TRUE(c.bSelfridge(N.z, vnLimbs)) << c.strFail;
    for (int32_t lBase : {3, 4, 10, 2147483647})
      EXPECT_TRUE(c.bExtraStrong(N.z, lBase, vnLimbs)) << c.strFail;
  }
}

// Seeded random N of 64 to 4096 bits: odd numbers, primes, products of two
// primes of half the size, and the look-alikes above.  QUORVEL_TEST_MULTIPLIER
// scales the counts.
TEST(VLadders, RandomNumbersOf64To4096Bits) {
  const unsigned long ulSeed = ulTestSeed(20260101);
  const int iMult = iTestMultiplier();
  SeededRandom rand(ulSeed);
  gmp_randstate_t& rs = rand.rs;
  SCOPED_TRACE("seed " + std::to_string(ulSeed));
  LadderCheck c;
  Z N(0L), p(0L);
  const std::vector<mp_size_t> vnOwn{0};
  for (unsigned ulBits : {64u, 96u, 128u, 160u, 192u, 256u, 320u, 512u, 1024u, 2048u, 4096u}) {
    const int iCount = (ulBits <= 512 ? 12 : ulBits <= 1024 ? 3 : 1) * iMult;
    for (int i = 0; i < iCount; ++i) {
      // The constructed kinds cost most at the top sizes; two plain kinds
      // suffice there.
      for (int iKind = 0; iKind < (ulBits <= 1024 ? 5 : 2); ++iKind) {
        mpz_urandomb(N.z, rs, ulBits);
        mpz_setbit(N.z, ulBits - 1);
        mpz_setbit(N.z, 0);
        if (iKind == 1) mpz_nextprime(N.z, N.z);
        if (iKind == 2) {
          mpz_urandomb(p.z, rs, ulBits / 2);
          mpz_setbit(p.z, ulBits / 2 - 1);
          mpz_nextprime(p.z, p.z);
          mpz_nextprime(N.z, p.z);
          mpz_mul(N.z, N.z, p.z);
        }
        if (iKind >= 3) vLookAlike(N.z, rs, ulBits, iKind == 4);
        ASSERT_TRUE(c.bSelfridge(N.z, vnOwn)) << c.strFail << " bits " << ulBits;
        ASSERT_TRUE(c.bExtraStrong(N.z, 3, vnOwn)) << c.strFail << " bits " << ulBits;
        const int32_t lBase = static_cast<int32_t>(gmp_urandomb_ui(rs, 31));
        ASSERT_TRUE(c.bExtraStrong(N.z, lBase, vnOwn)) << c.strFail << " bits " << ulBits;
        for (int iStrong : {0, 1})
          ASSERT_EQ(iBPSW(N.z, iStrong), iBPSWBy(N.z, iStrong, kLadderPlain))
              << "BPSW strong=" << iStrong << " bits " << ulBits;
      }
    }
  }
}

// The scratch area is per thread: four threads running the ladders on N of
// different widths at once (so that their areas grow differently) give the
// verdicts of the plain ladders.
TEST(VLadders, ThreadsKeepTheirOwnScratch) {
  const unsigned long ulSeed = ulTestSeed(77);
  SeededRandom rand(ulSeed);
  gmp_randstate_t& rs = rand.rs;
  std::vector<std::string> vN;
  std::vector<int> vWant;
  Z N(0L);
  for (int i = 0; i < 64; ++i) {
    const unsigned ulBits = 64u << (i % 5);  // 64 to 1024 bits
    mpz_urandomb(N.z, rs, ulBits);
    mpz_setbit(N.z, ulBits - 1);
    if (i % 2) mpz_nextprime(N.z, N.z);
    mpz_setbit(N.z, 0);
    char* sz = mpz_get_str(nullptr, 10, N.z);
    vN.push_back(sz);
    free(sz);
    vWant.push_back(iLucasSelfridgeBy(N.z, kLadderPlain) +
                    2 * iStrongLucasSelfridgeBy(N.z, kLadderPlain) +
                    4 * iExtraStrongLucasBy(N.z, 3, kLadderPlain));
  }
  std::vector<int> vGot(4 * vN.size());
  std::vector<std::thread> vThreads;
  for (size_t t = 0; t < 4; ++t) {
    vThreads.emplace_back([&vN, &vGot, t] {
      Z n(0L);
      for (int iRound = 0; iRound < 4; ++iRound) {
        for (size_t j = 0; j < vN.size(); ++j) {
          const size_t k = (j * (t + 1) + iRound) % vN.size();  // each thread its own order
          mpz_set_str(n.z, vN[k].c_str(), 10);
          vGot[t * vN.size() + k] = iLucasSelfridge(n.z) + 2 * iStrongLucasSelfridge(n.z) +
                                    4 * iExtraStrongLucas(n.z, 3);
        }
      }
    });
  }
  for (std::thread& th : vThreads) th.join();
  for (size_t t = 0; t < 4; ++t)
    for (size_t k = 0; k < vN.size(); ++k)
      EXPECT_EQ(vGot[t * vN.size() + k], vWant[k])
          << "seed " << ulSeed << " thread " << t << " N=" << vN[k];
}

}  // namespace
