// scripts/bad-inputs-probe.cpp - shows what the library makes of one bad
// input, for scripts/bad-inputs.sh.  One line of text per call:
//
//   probe interval ARG...   the survey's normalised interval for ARG...
//   probe expr FILE         iEvalExprMPZ on FILE's bytes (as a C string)
//   probe gaps FILE         FILE read to its end with iGetGapRec, then with
//                           iGetGapRecExt: the results and the longest line
//
// Long numbers are shown by their first digits and their length.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <gmp.h>

#include "driver/driver.h"
#include "expr.h"
#include "gaps.h"

namespace {

std::string sShort(const mpz_t mpz) {
  // Beyond a million digits only the size is shown: the decimal text of a
  // number of billions of bits would cost more than the number itself.
  if (mpz_sizeinbase(mpz, 10) > 1000000)
    return "(about " + std::to_string(mpz_sizeinbase(mpz, 10)) + " digits)";
  char* sz = mpz_get_str(nullptr, 10, mpz);
  std::string s(sz);
  void (*pfnFree)(void*, size_t) = nullptr;
  mp_get_memory_functions(nullptr, nullptr, &pfnFree);
  pfnFree(sz, s.size() + 1);
  const size_t nDigits = s.size() - (s[0] == '-');
  if (nDigits <= 24) return s;
  if (s.find_first_not_of('0', 1) == std::string::npos && s[0] == '1')
    return "10^" + std::to_string(nDigits - 1);
  return s.substr(0, 8) + "..." + s.substr(s.size() - 4) + " (" + std::to_string(nDigits) +
         " digits)";
}

std::string sReadFile(const char* szPath) {
  std::string s;
  if (FILE* fp = std::fopen(szPath, "rb")) {
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
    std::fclose(fp);
  }
  return s;
}

// The results of one reader over the whole file, at most kMaxReads calls
// (a reader that never reports the end would otherwise loop for ever).
template <typename Reader>
std::string sReadAll(const char* szPath, Reader pfnRead, int iEnd, std::vector<char>& buffer) {
  constexpr int kMaxReads = 100000;
  FILE* fp = std::fopen(szPath, "r");
  if (!fp) return "fopen fails";
  std::map<int, int> counts;
  size_t nLongest = 0;
  int nReads = 0;
  for (; nReads < kMaxReads; ++nReads) {
    buffer[0] = '\0';
    const int iResult = pfnRead(buffer.data(), fp);
    ++counts[iResult];
    nLongest = std::max(nLongest, std::strlen(buffer.data()));
    if (iResult == iEnd && (std::feof(fp) || std::ferror(fp))) break;
  }
  std::string s;
  for (const auto& [iResult, n] : counts)
    s += (s.empty() ? "" : ", ") + std::to_string(n) + "x " + std::to_string(iResult);
  s += "; longest " + std::to_string(nLongest);
  if (nReads == kMaxReads) s += "; NO END after " + std::to_string(kMaxReads) + " reads";
  std::fclose(fp);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string sWhat = argv[1];
  if (sWhat == "interval") {
    quorvel::Interval interval;
    quorvel::vReadInterval(&interval, argc - 2, argv + 2);
    std::printf("LB=%s UB=%s UF=%lu\n", sShort(interval.mpzLB).c_str(),
                sShort(interval.mpzUB).c_str(), static_cast<unsigned long>(interval.ulUF));
    return 0;
  }
  if (sWhat == "expr") {
    const std::string sText = sReadFile(argv[2]);
    mpz_t mpz;
    mpz_init(mpz);
    error = nullptr;
    const int iResult = iEvalExprMPZ(mpz, sText.c_str());
    std::printf("returns %d, iGlobalError %d, value %s%s%s\n", iResult, iGlobalError,
                sShort(mpz).c_str(), error ? ", error: " : "", error ? error : "");
    return 0;
  }
  if (sWhat == "gaps") {
    std::vector<char> buffer(GAP_BUFFER_SIZE);
    std::printf("iGetGapRec: %s | iGetGapRecExt: %s\n",
                sReadAll(argv[2], iGetGapRec, -1, buffer).c_str(),
                sReadAll(argv[2], iGetGapRecExt, 0, buffer).c_str());
    return 0;
  }
  return 2;
}
