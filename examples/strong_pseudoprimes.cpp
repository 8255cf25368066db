// strong_pseudoprimes.cpp - lists the strong base-2 pseudoprimes of an
// interval: odd N that pass the Miller-Rabin test to base 2 but fail the
// strong Baillie-PSW test, which no prime fails.
#include <quorvel.h>

#include <cstdio>

int main(int argc, char** argv) {
  vSetGmpAllocators();
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LB UB\n", argv[0]);
    return 1;
  }
  mpz_t mpzN, mpzUB;
  if (mpz_init_set_str(mpzN, argv[1], 0) != 0 || mpz_init_set_str(mpzUB, argv[2], 0) != 0) {
    std::fprintf(stderr, "%s: bounds must be integers\n", argv[0]);
    return 1;
  }
  if (mpz_even_p(mpzN)) mpz_add_ui(mpzN, mpzN, 1);
  unsigned long ulFound = 0;
  for (; mpz_cmp(mpzN, mpzUB) <= 0; mpz_add_ui(mpzN, mpzN, 2)) {
    if (iMillerRabin(mpzN, 2) && !iBPSW(mpzN, 1)) {
      mpz_out_str(stdout, 10, mpzN);
      std::putchar('\n');
      ++ulFound;
    }
  }
  std::printf("%lu strong base-2 pseudoprimes\n", ulFound);
  mpz_clears(mpzN, mpzUB, nullptr);
  return 0;
}
