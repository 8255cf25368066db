// count_primes.cpp - counts the primes of an interval [LB, UB] below 2^32
// with the segmented sieve: a table of the primes up to sqrt(UB) by trial
// division, then one vSieve call over the odd numbers of the interval.
//
// A bound is read as the survey program reads its integers: GMP's notation
// (1000000, 0x3e8, 0b101) or decimal floating notation of an integer
// (1e6), the whole text; anything else is refused rather than read as its
// prefix (strtoull made "1e6" 1 and "abc" 0).
#include <quorvel.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Reads szText whole into *pull; false when it is no integer from 0 to
// 2^32 - 1 in either notation.
bool bReadBound(const char* szText, unsigned long long* pull) {
  mpz_t mpz;
  mpz_init(mpz);
  bool bRead = mpz_set_str(mpz, szText, 0) == 0;
  if (!bRead) {
    char* pchEnd = nullptr;
    const long double v = ___strtold(szText, &pchEnd);
    while (pchEnd && (*pchEnd == ' ' || *pchEnd == '\t')) ++pchEnd;
    bRead = pchEnd && pchEnd != szText && *pchEnd == '\0' && std::isfinite(v) &&
            v == std::floor(v) && v >= 0 && v <= 4294967295.0L;
    if (bRead) mpz_set_ui(mpz, static_cast<unsigned long>(v));
  }
  bRead = bRead && mpz_sgn(mpz) >= 0 && mpz_cmp_ui(mpz, 4294967295ul) <= 0;
  if (bRead) *pull = mpz_get_ui(mpz);
  mpz_clear(mpz);
  return bRead;
}

}  // namespace

int main(int argc, char** argv) {
  vSetGmpAllocators();
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LB UB  (0 <= LB <= UB < 2^32)\n", argv[0]);
    return 1;
  }
  unsigned long long ullLB = 0, ullUB = 0;
  for (int i = 1; i <= 2; ++i)
    if (!bReadBound(argv[i], i == 1 ? &ullLB : &ullUB)) {
      std::fprintf(stderr,
                   "%s: %s \"%s\" is not an integer from 0 to 2^32 - 1 (1000000, 0x3e8, 1e6)\n",
                   argv[0], i == 1 ? "LB" : "UB", argv[i]);
      return 1;
    }
  if (ullLB > ullUB) {
    std::fprintf(stderr, "%s: need 0 <= LB <= UB < 2^32\n", argv[0]);
    return 1;
  }
  // The sieve needs every odd prime up to sqrt(UB) and one beyond it; by
  // Bertrand's postulate there is one below 2 sqrt(UB) + 2.
  uint32_t ulMax = 2 * ulSqrt(ullUB) + 2, ulN = 7;
  std::vector<uint32_t> ulPrime(ulMax / 2 + 16);
  vGenPrimesDiv(ulPrime.data(), &ulN, &ulMax);

  uint32_t ulLB = static_cast<uint32_t>(ullLB), ulUB = static_cast<uint32_t>(ullUB);
  unsigned long ulCount = (ulLB <= 2 && ulUB >= 2) ? 1 : 0;  // the sieve skips 2
  std::vector<unsigned char> uchSieve(ulUB / 2 - ulLB / 2 + 2);
  uint32_t ulFrom = ulLB, ulTo = ulUB;
  vSieve(uchSieve.data(), &ulFrom, &ulTo, ulPrime.data());
  if (ulFrom <= ulTo)
    for (uint32_t i = 0; i <= (ulTo - ulFrom) / 2; ++i) ulCount += uchSieve[i];
  std::printf("%lu primes in [%llu, %llu]\n", ulCount, ullLB, ullUB);
  return 0;
}
