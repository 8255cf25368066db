// tests/primality_oracle_test.cpp - every test of the primality subsystem
// against independent references over all integers up to 300000 (and some
// negative ones), and the pseudoprime counts below 10^6.
//
// The references share no code with the library: primality comes from a
// plain sieve; the Lucas conditions are evaluated in the ring
// Z_N[x]/(x^2 - Px + Q), where x^k = U_k x - Q U_{k-1}, so that U_k is the
// coefficient of x in x^k and V_k is its trace (2a + Pb for a + bx).  No
// halving, no doubling formulas, no GMP.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "primality.h"

namespace {

using u64 = uint64_t;
using i64 = int64_t;
using u128 = unsigned __int128;

u64 ullMulMod(u64 a, u64 b, u64 n) { return static_cast<u64>(u128(a) * b % n); }

u64 ullPowMod(u64 b, u64 e, u64 n) {
  u64 r = 1 % n;
  for (b %= n; e; e >>= 1, b = ullMulMod(b, b, n))
    if (e & 1) r = ullMulMod(r, b, n);
  return r;
}

// The Jacobi symbol (a/n) for odd n > 0, by quadratic reciprocity.
int iJacobiRef(i64 a, i64 n) {
  a %= n;
  if (a < 0) a += n;
  int t = 1;
  while (a) {
    while (a % 2 == 0) {
      a /= 2;
      if (n % 8 == 3 || n % 8 == 5) t = -t;
    }
    std::swap(a, n);
    if (a % 4 == 3 && n % 4 == 3) t = -t;
    a %= n;
  }
  return n == 1 ? t : 0;
}

// a + b x in Z_N[x]/(x^2 - P x + Q), coefficients reduced into [0, N).
struct Poly {
  u64 a, b;
};

struct Ring {
  u64 n, p, q;  // P and Q reduced mod N
  Poly mul(Poly x, Poly y) const {
    // x^2 = P x - Q
    const u64 bb = ullMulMod(x.b, y.b, n);
    const u64 a = (ullMulMod(x.a, y.a, n) + n - ullMulMod(q, bb, n)) % n;
    const u64 b = (ullMulMod(x.a, y.b, n) + ullMulMod(x.b, y.a, n) + ullMulMod(p, bb, n)) % n;
    return {a, b};
  }
  Poly pow(u64 k) const {
    Poly r{1 % n, 0}, x{0, 1 % n};
    for (; k; k >>= 1, x = mul(x, x))
      if (k & 1) r = mul(r, x);
    return r;
  }
  u64 U(Poly x) const { return x.b; }
  u64 V(Poly x) const { return (2 * x.a + ullMulMod(p, x.b, n)) % n; }
};

u64 ullReduce(i64 v, u64 n) {
  const i64 r = v % static_cast<i64>(n);
  return static_cast<u64>(r < 0 ? r + static_cast<i64>(n) : r);
}

bool bIsSquare(u64 n) {
  u64 r = static_cast<u64>(std::sqrt(static_cast<double>(n)));
  while (r * r > n) --r;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r * r == n;
}

// The common exits of every test: 0 below 2, 1 for 2, 0 for even N.
int iExit(i64 n) { return n < 2 ? 0 : n == 2 ? 1 : n % 2 == 0 ? 0 : -1; }

int iRefMillerRabin(i64 n, u64 b) {
  if (iExit(n) >= 0) return iExit(n);
  if (b < 2) b = 2;
  for (;;) {
    const u64 g = std::gcd(static_cast<u64>(n), b);
    if (g == 1) break;
    if (g < static_cast<u64>(n)) return 0;
    ++b;
  }
  u64 d = n - 1;
  int s = 0;
  while (d % 2 == 0) d /= 2, ++s;
  u64 x = ullPowMod(b, d, n);
  if (x == 1 || x == static_cast<u64>(n - 1)) return 1;
  for (int i = 1; i < s; ++i)
    if ((x = ullMulMod(x, x, n)) == static_cast<u64>(n - 1)) return 1;
  return 0;
}

// Selfridge's D: 0 when a proper factor of N turns up on the way.
bool bRefSelfridge(i64 n, i64* pD) {
  for (i64 m = 5, sign = 1;; m += 2, sign = -sign) {
    const i64 g = std::gcd(n, m);
    if (g > 1 && g < n) return false;
    if (iJacobiRef(sign * m, n) == -1) {
      *pD = sign * m;
      return true;
    }
  }
}

int iRefLucas(i64 n, bool bStrong) {
  if (iExit(n) >= 0) return iExit(n);
  if (bIsSquare(n)) return 0;
  i64 lD;
  if (!bRefSelfridge(n, &lD)) return 0;
  const u64 un = n;
  const Ring r{un, 1 % un, ullReduce((1 - lD) / 4, un)};
  if (!bStrong) return r.U(r.pow(un + 1)) == 0;
  u64 d = un + 1;
  int s = 0;
  while (d % 2 == 0) d /= 2, ++s;
  Poly x = r.pow(d);
  if (r.U(x) == 0) return 1;
  for (int i = 0; i < s; ++i, x = r.mul(x, x))
    if (r.V(x) == 0) return 1;
  return 0;
}

int iRefExtraStrong(i64 n, i64 lBase) {
  if (iExit(n) >= 0) return iExit(n);
  i64 p = lBase > 2 ? lBase : 3;
  while (std::gcd(n, p * p - 4) != 1) {
    if (std::gcd(n, p * p - 4) < n) return 0;
    ++p;
  }
  const int iEps = iJacobiRef(p * p - 4, n);
  const u64 un = n;
  const Ring r{un, ullReduce(p, un), 1 % un};
  u64 d = iEps == 1 ? un - 1 : un + 1;
  int s = 0;
  while (d % 2 == 0) d /= 2, ++s;
  Poly x = r.pow(d);
  const u64 v = r.V(x);
  if (v == 0) return 1;
  if (r.U(x) == 0 && (v == 2 % un || v == un - 2)) return 1;
  for (int i = 1; i <= s - 2; ++i) {
    x = r.mul(x, x);
    if (r.V(x) == 0) return 1;
  }
  return 0;
}

class Exhaustive : public ::testing::Test {
 protected:
  static constexpr i64 llMax = 1000000;
  static void SetUpTestSuite() {
    vbPrime.assign(llMax + 1, true);
    vbPrime[0] = vbPrime[1] = false;
    for (i64 p = 2; p * p <= llMax; ++p)
      if (vbPrime[p])
        for (i64 m = p * p; m <= llMax; m += p) vbPrime[m] = false;
  }
  static bool bPrime(i64 n) { return n >= 2 && vbPrime[n]; }
  static std::vector<bool> vbPrime;
};
std::vector<bool> Exhaustive::vbPrime;

// Every verdict for every N from -64 to 300000, odd and even.
TEST_F(Exhaustive, AllTestsAgainstReferences) {
  mpz_t z;
  mpz_init(z);
  for (i64 n = -64; n <= 300000; ++n) {
    mpz_set_si(z, n);
    ASSERT_EQ(iMillerRabin(z, 2), iRefMillerRabin(n, 2)) << "MR2 N=" << n;
    ASSERT_EQ(iLucasSelfridge(z), iRefLucas(n, false)) << "LS N=" << n;
    ASSERT_EQ(iStrongLucasSelfridge(z), iRefLucas(n, true)) << "SLS N=" << n;
    ASSERT_EQ(iExtraStrongLucas(z, 3), iRefExtraStrong(n, 3)) << "XSL3 N=" << n;
    ASSERT_EQ(iBPSW(z, 0), bPrime(n) ? 1 : 0) << "BPSW N=" << n;
    ASSERT_EQ(iBPSW(z, 1), bPrime(n) ? 1 : 0) << "SBPSW N=" << n;
    // Other bases on a sparser grid: the first 3000 and N = 1 (mod 8).
    if (n < 3000 || n % 8 == 1) {
      for (u64 b : {0ull, 1ull, 3ull, 5ull, 341ull, 65537ull})
        ASSERT_EQ(iMillerRabin(z, static_cast<uint32_t>(b)), iRefMillerRabin(n, b))
            << "MR N=" << n << " base=" << b;
      for (i64 b : {-7ll, 0ll, 4ll, 5ll, 46340ll})
        ASSERT_EQ(iExtraStrongLucas(z, static_cast<int32_t>(b)), iRefExtraStrong(n, b))
            << "XSL N=" << n << " base=" << b;
    }
  }
  mpz_clear(z);
}

// The composites below 10^6 that pass each test, against published lists and
// counts.
TEST_F(Exhaustive, PseudoprimesBelowAMillion) {
  std::vector<i64> vMR2, vLS, vSLS, vXSL3;
  mpz_t z;
  mpz_init(z);
  for (i64 n = 9; n < llMax; n += 2) {
    if (bPrime(n)) continue;
    mpz_set_si(z, n);
    if (iMillerRabin(z, 2)) vMR2.push_back(n);
    if (iLucasSelfridge(z)) vLS.push_back(n);
    if (iStrongLucasSelfridge(z)) vSLS.push_back(n);
    if (iExtraStrongLucas(z, 3)) vXSL3.push_back(n);
  }
  mpz_clear(z);

  // Published: 46 strong base-2 pseudoprimes below 10^6 (OEIS A001262).
  EXPECT_EQ(vMR2.size(), 46u);
  // Composites below 10^6 passing the Lucas-Selfridge and the strong
  // Lucas-Selfridge tests (OEIS A217120, A217255), counted with Debian's
  // python3-gmpy2 2.1.2:
  //   sum(1 for n in range(3, 10**6, 2) if not gmpy2.is_prime(n)
  //       and gmpy2.is_selfridge_prp(n))          -> 219
  //   ... gmpy2.is_strong_selfridge_prp(n)        -> 58
  EXPECT_EQ(vLS.size(), 219u);
  EXPECT_EQ(vSLS.size(), 58u);
  // The first terms of A217120 and A217255.
  const std::vector<i64> vA217120{
      323,   377,   1159,  1829,  3827,  5459,  5777,  9071,  9179,  10877,
      11419, 11663, 13919, 14839, 16109, 16211, 18407, 18971, 19043, 22499,
      23407, 24569, 25199, 25877, 26069, 27323, 32759, 34943, 35207, 39059,
      39203, 39689, 40309, 44099, 46979, 47879, 50183, 51983, 53663, 56279,
      58519, 60377, 63881, 69509, 72389, 73919, 75077, 77219, 79547, 79799,
      82983, 84419, 86063, 90287, 94667, 97019, 97439};
  const std::vector<i64> vA217255{
      5459,   5777,   10877,  16109,  18971,  22499,  24569,  25199,
      40309,  58519,  75077,  97439,  100127, 113573, 115639, 130139,
      155819, 158399, 161027, 162133, 176399, 176471, 189419, 192509,
      197801, 224369, 230691, 231703, 243629, 253259, 268349, 288919,
      313499, 324899, 353219, 366799, 391169, 430127, 436409, 455519};
  EXPECT_EQ(std::vector<i64>(vLS.begin(), vLS.begin() + vA217120.size()), vA217120);
  EXPECT_EQ(std::vector<i64>(vSLS.begin(), vSLS.begin() + vA217255.size()), vA217255);

  // The extra strong test here takes P = 3 without a search, so only where
  // (5/N) = -1 is it Baillie's extra strong test of OEIS A217719 (whose P
  // is the first with (P^2-4 / N) = -1).  There the two must agree.
  const std::vector<i64> vA217719{
      989,    3239,   5777,   10877,  27971,  29681,  30739,  31631,  39059,
      72389,  73919,  75077,  100127, 113573, 125249, 137549, 137801, 153931,
      155819, 161027, 162133, 189419, 218321, 231703, 249331};
  std::vector<i64> vOurs, vTheirs;
  for (i64 n : vXSL3)
    if (n < 250000 && iJacobiRef(5, n) == -1) vOurs.push_back(n);
  for (i64 n : vA217719)
    if (iJacobiRef(5, n) == -1) vTheirs.push_back(n);
  EXPECT_EQ(vOurs, vTheirs);
  // With this test's own choice of P and index there is no published list;
  // the count comes from the Python reference written from the definition,
  // /usr/bin/python3 tests/data/gen_primality.py --counts  -> 41.
  EXPECT_EQ(vXSL3.size(), 41u);
}

}  // namespace
