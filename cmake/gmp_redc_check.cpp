// cmake/gmp_redc_check.cpp - run once at configure time (GmpRedc.cmake): do
// GMP's internal mpn_redc_1, mpn_redc_n and mpn_binvert exist in the
// installed libgmp, with the contract the Montgomery arithmetic of
// primality/montgomery.h relies on?  Each is checked against the plain
// REDC loop on random moduli of 1 to 80 limbs; exit status 0 when all agree.
#include <gmp.h>

#include <cstdio>
#include <vector>

extern "C" mp_limb_t __gmpn_redc_1(mp_ptr, mp_ptr, mp_srcptr, mp_size_t, mp_limb_t);
extern "C" void __gmpn_redc_n(mp_ptr, mp_ptr, mp_srcptr, mp_size_t, mp_srcptr);
extern "C" void __gmpn_binvert(mp_ptr, mp_srcptr, mp_size_t, mp_ptr);
extern "C" mp_size_t __gmpn_binvert_itch(mp_size_t);

namespace {

mp_limb_t limbInverse(mp_limb_t a) {
  mp_limb_t x = a;
  for (int i = 0; i < 6; ++i) x *= 2 - a * x;
  return x;
}

// T / B^n mod N, fully reduced, by n rounds of mpn_addmul_1.
void vPlainRedc(mp_limb_t* pR, std::vector<mp_limb_t> t, const mp_limb_t* pN, mp_size_t n,
                mp_limb_t limbNinv) {
  for (mp_size_t i = 0; i < n; ++i) t[i] = mpn_addmul_1(&t[i], pN, n, t[i] * limbNinv);
  const mp_limb_t c = mpn_add_n(pR, &t[n], &t[0], n);
  if (c || mpn_cmp(pR, pN, n) >= 0) mpn_sub_n(pR, pR, pN, n);
}

}  // namespace

int main() {
  gmp_randstate_t rs;
  gmp_randinit_default(rs);
  mpz_t z;
  mpz_init(z);
  for (mp_size_t n = 1; n <= 80; ++n) {
    for (int iTrial = 0; iTrial < 4; ++iTrial) {
      std::vector<mp_limb_t> vN(n), vA(n), vB(n), vT(2 * n), vWant(n), vGot(n), vIp(n);
      mpz_urandomb(z, rs, 64 * n);
      mpz_setbit(z, 64 * n - 1);
      mpz_setbit(z, 0);
      mpz_export(vN.data(), nullptr, -1, 8, 0, 0, z);
      for (std::vector<mp_limb_t>* p : {&vA, &vB}) {
        mpz_urandomb(z, rs, 64 * n - 1);  // below 2^(64n - 1) <= N
        for (mp_limb_t& x : *p) x = 0;
        mpz_export(p->data(), nullptr, -1, 8, 0, 0, z);
      }
      mpn_mul_n(vT.data(), vA.data(), vB.data(), n);
      const mp_limb_t limbNinv = 0 - limbInverse(vN[0]);
      vPlainRedc(vWant.data(), vT, vN.data(), n, limbNinv);

      std::vector<mp_limb_t> vU = vT;
      const mp_limb_t c = __gmpn_redc_1(vGot.data(), vU.data(), vN.data(), n, limbNinv);
      if (c || mpn_cmp(vGot.data(), vN.data(), n) >= 0) mpn_sub_n(vGot.data(), vGot.data(), vN.data(), n);
      if (vGot != vWant) {
        std::printf("mpn_redc_1 differs at %ld limbs\n", static_cast<long>(n));
        return 1;
      }
      std::vector<mp_limb_t> vScratch(__gmpn_binvert_itch(n) + 1);
      __gmpn_binvert(vIp.data(), vN.data(), n, vScratch.data());
      vU = vT;
      __gmpn_redc_n(vGot.data(), vU.data(), vN.data(), n, vIp.data());
      if (vGot != vWant) {
        std::printf("mpn_redc_n differs at %ld limbs\n", static_cast<long>(n));
        return 1;
      }
    }
  }
  mpz_clear(z);
  gmp_randclear(rs);
  std::printf("GMP's REDC agrees with the plain loop\n");
  return 0;
}
