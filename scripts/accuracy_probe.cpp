// scripts/accuracy_probe.cpp - the library's values at the points that
// scripts/accuracy.py sends, for the accuracy figures of the docs.
//
// Each line of standard input is a function name and one or two arguments
// as hexadecimal floating texts (exact long doubles); each line of output
// is the result, or the four results of logint, as "%La" texts, so the
// script sees the exact bits.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "analytic.h"
#include "numerics.h"

int main() {
  char szLine[512];
  while (std::fgets(szLine, sizeof szLine, stdin)) {
    char szName[32];
    char szA[128] = "0", szB[128] = "0";
    if (std::sscanf(szLine, "%31s %127s %127s", szName, szA, szB) < 2) continue;
    const long double x = std::strtold(szA, nullptr);
    const long double y = std::strtold(szB, nullptr);
    if (!std::strcmp(szName, "logint")) {
      long double ldTwins, ldTriplets, ldQuadruplets;
      const long double ldLi = ldLogInt(x, &ldTwins, &ldTriplets, &ldQuadruplets);
      std::printf("%La %La %La %La\n", ldLi, ldTwins, ldTriplets, ldQuadruplets);
      continue;
    }
    long double r = 0;
    if (!std::strcmp(szName, "expl")) r = __EXPL(x);
    else if (!std::strcmp(szName, "powl")) r = __POWL(x, y);
    else if (!std::strcmp(szName, "logl")) r = __LOGL(x);
    else if (!std::strcmp(szName, "log10l")) r = __LOG10L(x);
    else if (!std::strcmp(szName, "log2l")) r = __LOG2L(x);
    else if (!std::strcmp(szName, "zeta")) r = ldZeta(x);
    else if (!std::strcmp(szName, "rpcf")) r = ldRPCF(x);
    else {
      std::fprintf(stderr, "accuracy_probe: unknown function %s\n", szName);
      return 2;
    }
    std::printf("%La\n", r);
  }
  return 0;
}
