// consumer.cpp - the smallest program on the installed library: it checks
// a few verdicts of the primality tests and prints one line.
#include <quorvel.h>

#include <cstdio>

int main() {
  mpz_t n;
  mpz_init_set_str(n, "2305843009213693951", 10);  // 2^61 - 1, a Mersenne prime
  int iPrime = iBPSW(n, 1);
  mpz_set_ui(n, 3215031751u);                       // a strong base-2 pseudoprime
  int iMR = iMillerRabin(n, 2), iComposite = iBPSW(n, 1);
  mpz_clear(n);
  std::printf("consumer: BPSW(2^61-1)=%d MR2(3215031751)=%d BPSW(3215031751)=%d\n",
              iPrime, iMR, iComposite);
  return (iPrime == 1 && iMR == 1 && iComposite == 0) ? 0 : 1;
}
