// count_primes.cpp - counts the primes of an interval [LB, UB] below 2^32
// with the segmented sieve: a table of the primes up to sqrt(UB) by trial
// division, then one vSieve call over the odd numbers of the interval.
#include <quorvel.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
  vSetGmpAllocators();
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s LB UB  (0 <= LB <= UB < 2^32)\n", argv[0]);
    return 1;
  }
  unsigned long long ullLB = std::strtoull(argv[1], nullptr, 10);
  unsigned long long ullUB = std::strtoull(argv[2], nullptr, 10);
  if (ullUB > 4294967295ull || ullLB > ullUB) {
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
