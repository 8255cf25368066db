// tests/primality_screens_test.cpp - the small-factor screens and the
// Montgomery exponentiations leave every verdict as the plain reference
// gives it (kLadderPlain of ladder_seam.h: GMP's divisibility test, mpz_powm
// and the right-to-left Lucas ladders), on the cases that reach each
// branch: random windows of consecutive odd N, composites whose only small
// factor is the largest prime below a screen's bound, products p q whose
// factor p satisfies the congruence (ord_p(2) divides N - 1, so the screen
// cannot decide), and Carmichael numbers (OEIS A002997), which pass the
// Fermat test by definition (checked by Korselt's criterion in
// tests/data/carmichael_check.py).  And GMP's REDC against the plain loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "primality.h"
#include "primality/fermat_api.h"
#include "primality/ladder_seam.h"
#include "primality/montgomery.h"
#include "tests/test_mpz.h"

using namespace quorvel;

namespace {

// Every verdict of the library against the reference; an empty text when
// all agree.
std::string strDisagreement(const mpz_t N) {
  Z fermat, want;
  mpz_set_ui(want.z, 2);
  mpz_powm(want.z, want.z, N, N);
  const int iFermat = mpz_cmp_ui(want.z, 2) == 0;
  const struct {
    const char* szTest;
    int iGot, iWant;
  } aChecks[] = {
      {"PrmDiv", static_cast<int>(ulPrmDiv(N, 1000)), static_cast<int>(ulPrmDivReference(N, 1000))},
      {"PrmDiv 70000", static_cast<int>(ulPrmDiv(N, 70000)),
       static_cast<int>(ulPrmDivReference(N, 70000))},
      {"Fermat", iFermat2(N, fermat.z), iFermat},
      {"MR2", iMillerRabin(N, 2), iMillerRabinReference(N, 2)},
      {"MR3", iMillerRabin(N, 3), iMillerRabinReference(N, 3)},
      {"MR31", iMillerRabin(N, 31), iMillerRabinReference(N, 31)},
      {"LS", iLucasSelfridge(N), iLucasSelfridgeBy(N, kLadderPlain)},
      {"SLS", iStrongLucasSelfridge(N), iStrongLucasSelfridgeBy(N, kLadderPlain)},
      {"XSL3", iExtraStrongLucas(N, 3), iExtraStrongLucasBy(N, 3, kLadderPlain)},
      {"BPSW", iBPSW(N, 0), iBPSWBy(N, 0, kLadderPlain)},
      {"SBPSW", iBPSW(N, 1), iBPSWBy(N, 1, kLadderPlain)},
  };
  for (const auto& c : aChecks)
    if (c.iGot != c.iWant)
      return std::string(c.szTest) + " gives " + std::to_string(c.iGot) + ", reference " +
             std::to_string(c.iWant) + " for N=" + strDecimal(N);
  return "";
}

TEST(Screens, RandomWindowsOf64To4096Bits) {
  const unsigned long ulSeed = ulTestSeed(2026);
  SeededRandom rand(ulSeed);
  Z N;
  for (unsigned nBits : {64u, 65u, 96u, 128u, 129u, 200u, 256u, 320u, 512u, 1024u, 2048u, 4096u}) {
    const int iWindow = nBits <= 320 ? 400 : nBits <= 1024 ? 60 : 12;
    mpz_urandomb(N.z, rand.rs, nBits);
    mpz_setbit(N.z, nBits - 1);
    mpz_setbit(N.z, 0);
    for (int i = 0; i < iWindow; ++i, mpz_add_ui(N.z, N.z, 2))
      ASSERT_EQ(strDisagreement(N.z), "") << "bits " << nBits << " seed " << ulSeed;
  }
}

// N = p q with q a prime of the size given: p is N's only factor below
// the screens' bounds.  p = 997 is the last prime of the first screen, 2039,
// 4093 and 65521 the last below the wider screens' bounds at two, three or
// four, and five or more limbs.
TEST(Screens, OnlySmallFactorIsTheLargestBelowABound) {
  Z N, q;
  for (unsigned long p : {997ul, 2039ul, 4093ul, 65521ul})
    for (unsigned nBits : {40u, 70u, 130u, 200u, 300u, 700u}) {
      mpz_set_ui(q.z, 1);
      mpz_mul_2exp(q.z, q.z, nBits);
      for (int k = 0; k < 6; ++k) {
        mpz_nextprime(q.z, q.z);
        mpz_mul_ui(N.z, q.z, p);
        ASSERT_EQ(strDisagreement(N.z), "") << "p " << p;
      }
    }
}

// N = p q with q = p^-1 (mod ord_p(2)): then 2^(N-1) = 1 (mod p), so no
// screen decides by p and the exponentiation modulo N must.
TEST(Screens, FactorWhoseOrderOfTwoDividesNMinus1) {
  Z N, q, o, inv, pz;
  int iCases = 0;
  for (unsigned long p : {7ul, 31ul, 73ul, 127ul, 337ul, 601ul, 683ul, 1103ul, 2089ul, 8191ul, 43691ul})
    for (unsigned nBits : {60u, 100u, 160u, 400u, 1000u}) {
      unsigned long ulOrd = 1;
      for (unsigned long x = 2 % p; x != 1; x = x * 2 % p) ++ulOrd;
      mpz_set_ui(o.z, ulOrd);
      mpz_set_ui(pz.z, p);
      if (ulOrd == 1 || !mpz_invert(inv.z, pz.z, o.z)) continue;
      // q = inv + k ord for the first prime q above 2^nBits.
      mpz_set_ui(q.z, 1);
      mpz_mul_2exp(q.z, q.z, nBits);
      mpz_sub(q.z, q.z, inv.z);
      mpz_cdiv_q_ui(q.z, q.z, ulOrd);
      mpz_mul_ui(q.z, q.z, ulOrd);
      mpz_add(q.z, q.z, inv.z);
      while (!mpz_probab_prime_p(q.z, 25) || mpz_cmp_ui(q.z, p) == 0) mpz_add_ui(q.z, q.z, ulOrd);
      mpz_mul_ui(N.z, q.z, p);
      mpz_sub_ui(o.z, N.z, 1);
      mpz_set_ui(inv.z, 2);
      mpz_powm(inv.z, inv.z, o.z, pz.z);
      ASSERT_EQ(mpz_cmp_ui(inv.z, 1), 0) << "p " << p;  // the construction holds
      ASSERT_EQ(strDisagreement(N.z), "") << "p " << p << " bits " << nBits;
      ++iCases;
    }
  EXPECT_GT(iCases, 40);
}

// Carmichael numbers (A002997) pass the Fermat test to every base prime to
// them; the other verdicts as the reference gives them.
TEST(Screens, CarmichaelNumbers) {
  for (const char* sz : {"561", "1105", "1729", "2465", "2821", "6601", "8911", "10585", "15841",
                         "29341", "41041", "46657", "52633", "62745", "63973", "75361",
                         "101101", "115921", "126217", "162401", "172081", "188461", "252601",
                         "278545", "294409", "314821", "334153", "340561", "399001", "410041",
                         "449065", "488881", "512461", "9999109081", "6553130926752006031481761"}) {
    Z N(sz), scratch;
    EXPECT_EQ(iFermat2(N.z, scratch.z), 1) << sz;
    EXPECT_EQ(strDisagreement(N.z), "");
  }
}

// The Fermat verdict off the odd path is GMP's own: 2^N mod N = 2 for the
// even 161038 = 2 * 73 * 1103 (the smallest even base-2 pseudoprime,
// A006935), not for N = 1, 2, 4 or the even 161040.
TEST(Screens, FermatVerdictOfSmallAndEvenN) {
  const struct {
    long lN;
    int iWant;
  } aCases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 0}, {161038, 1}, {161040, 0}, {341, 1}, {999, 0}};
  for (const auto& c : aCases) {
    Z N(c.lN), scratch;
    EXPECT_EQ(iFermat2(N.z, scratch.z), c.iWant) << c.lN;
  }
}

#if QUORVEL_HAVE_GMP_REDC
// GMP's REDC, quadratic and subquadratic, against the plain loop, on every
// width from 1 to 80 limbs (the subquadratic one from
// kRedcSubquadraticLimbs on).
TEST(Screens, GmpRedcAgreesWithThePlainLoop) {
  const unsigned long ulSeed = ulTestSeed(52);
  SeededRandom rand(ulSeed);
  Z N, a;
  for (mp_size_t n = 1; n <= 80; ++n) {
    std::vector<mp_limb_t> vecN(n), vecT(2 * n), vecU, vecProduct(2 * n), vecWork(nMontWorkLimbs(n));
    std::vector<mp_limb_t> vecWant(n), vecGot(n);
    mpz_urandomb(N.z, rand.rs, 64 * n);
    mpz_setbit(N.z, 64 * n - 1);
    mpz_setbit(N.z, 0);
    mpz_export(vecN.data(), nullptr, -1, 8, 0, 0, N.z);
    Montgomery m;
    vMontInit(&m, vecN.data(), n, vecProduct.data(), vecWork.data());
    ASSERT_EQ(m.pNinvWide != nullptr, n >= kRedcSubquadraticLimbs) << n;
    for (int k = 0; k < 3; ++k) {
      mpz_urandomm(a.z, rand.rs, N.z);
      std::vector<mp_limb_t> vecA(n, 0);
      mpz_export(vecA.data(), nullptr, -1, 8, 0, 0, a.z);
      mpn_sqr(vecT.data(), vecA.data(), n);
      vecU = vecT;
      const mp_limb_t limbCarry = limbRedcNLoop(m, vecWant.data(), vecU.data());
      if (limbCarry || mpn_cmp(vecWant.data(), vecN.data(), n) >= 0)
        mpn_sub_n(vecWant.data(), vecWant.data(), vecN.data(), n);
      vecU = vecT;
      vRedcN(m, vecGot.data(), vecU.data());
      ASSERT_EQ(vecGot, vecWant) << n << " limbs, seed " << ulSeed;
    }
  }
}
#endif

}  // namespace
