// bench/candidates.cpp - the cost of a list survey (--candidates) per
// candidate, against the same battery and reference called in a loop on the
// same numbers, measured in the same run; the share of it that reading and
// parsing the list takes; and the throughput with every worker.
//
//   build/bench/bench_candidates [COUNT [THREADS [FILE]]]
//
// COUNT primes above 2^63 (default 100000) are written to FILE (default
// /tmp/quorvel-bench-candidates.txt) first, untimed: on a prime every
// verdict runs to its end, as on a base-2 pseudoprime.  Then, over that
// file, one pass each of:
//   loop    the lines already in memory, mpz_set_str and vFormVerdicts,
//           iClassifyVerdicts and vTallyVerdicts for each: the battery and
//           the reference called in a loop;
//   parse   reading the file and parsing every line, nothing judged;
//   list 1  the list survey, one thread (iRunScan, its summary to
//           /dev/null);
//   list N  the list survey with THREADS workers (default: every core).
// Printed: microseconds per candidate, "list 1" and "parse" as multiples of
// "loop", and the candidates per second of "list N".
#include "driver/candidates.h"
#include "driver/driver.h"

#include "sieve.h"
#include "util.h"

#include <gmp.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace quorvel;

double lfListSurvey(const char* szFile, int iWorkers, uint64_t* pullJudged) {
  static Interval interval;
  static bool bRead = false;
  const char* aszZero[] = {"0"};
  if (!bRead) vReadInterval(&interval, 1, aszZero), bRead = true;
  interval.ulUF = kListUpdateFrequency;
  CandidateList list;
  vOpenList(&list, szFile);
  FILE* fpNull = std::fopen("/dev/null", "w");
  const double lfT0 = lfSeconds2();
  Scan scan = scanFresh(&interval, "", iWorkers, fpNull, fpNull, lfT0);
  scan.bQuiet = true;
  scan.pList = &list;
  iRunScan(&scan);
  const double lfT = lfSeconds2() - lfT0;
  *pullJudged = list.ullMergedLine;
  std::fclose(fpNull);
  std::fclose(list.fp);
  return lfT;
}

}  // namespace

int main(int argc, char** argv) {
  const long lCount = argc > 1 ? std::atol(argv[1]) : 100000;
  const int iThreads = argc > 2 ? std::atoi(argv[2]) : iAvailableCores();
  const std::string strFile = argc > 3 ? argv[3] : "/tmp/quorvel-bench-candidates.txt";
  vGenPrimes16();

  // The primes, written once.
  std::vector<std::string> vecLines;
  {
    mpz_t mpz;
    mpz_init_set_ui(mpz, 1);
    mpz_mul_2exp(mpz, mpz, 63);
    FILE* fp = std::fopen(strFile.c_str(), "w");
    if (!fp) return 1;
    for (long i = 0; i < lCount; ++i) {
      mpz_nextprime(mpz, mpz);
      char* sz = mpz_get_str(nullptr, 10, mpz);
      std::fprintf(fp, "%s\n", sz);
      vecLines.push_back(sz);
      free(sz);
    }
    std::fclose(fp);
    mpz_clear(mpz);
  }

  // The battery and the reference in a loop.
  mpz_t mpzN, mpzFermat;
  mpz_init2(mpzN, 128);
  mpz_init2(mpzFermat, 128);
  Tallies tallies = {};
  uint64_t ullPix = 0;
  double lfT0 = lfSeconds2();
  for (const std::string& str : vecLines) {
    mpz_set_str(mpzN, str.c_str(), 10);
    Verdicts v;
    vFormVerdicts(&v, mpzN, mpzFermat);
    if (iClassifyVerdicts(&v) == kJudgedTallied) vTallyVerdicts(&v, &tallies);
    ullPix += v.iReference != 0;
  }
  const double lfLoop = lfSeconds2() - lfT0;

  // Reading and parsing alone.
  CandidateList list;
  vOpenList(&list, strFile);
  size_t nRaw = 0, nAt = 0, nLength = 0;
  std::string strWhy, strDigits;
  uint64_t ullParsed = 0;
  lfT0 = lfSeconds2();
  while (iReadListLine(&list, &nRaw)) {
    if (iClassifyLine(list.strLine.data(), list.strLine.size(), &nAt, &nLength, strWhy) !=
        kLineNumber)
      continue;
    strDigits.assign(list.strLine, nAt, nLength);
    mpz_set_str(mpzN, strDigits.c_str(), 10);
    ++ullParsed;
  }
  const double lfParse = lfSeconds2() - lfT0;
  std::fclose(list.fp);

  uint64_t ullOne = 0, ullAll = 0;
  const double lfList1 = lfListSurvey(strFile.c_str(), 1, &ullOne);
  const double lfListN = lfListSurvey(strFile.c_str(), iThreads, &ullAll);

  const double n = static_cast<double>(lCount);
  std::printf("candidates: %ld primes above 2^63 (%llu judged as primes in the loop)\n", lCount,
              static_cast<unsigned long long>(ullPix));
  std::printf("loop      %8.3f us per candidate\n", 1e6 * lfLoop / n);
  std::printf("parse     %8.3f us per candidate   %.3f x loop\n", 1e6 * lfParse / n, lfParse / lfLoop);
  std::printf("list 1    %8.3f us per candidate   %.3f x loop\n", 1e6 * lfList1 / n, lfList1 / lfLoop);
  std::printf("list %-3d  %8.3f us per candidate   %.0f candidates per second\n", iThreads,
              1e6 * lfListN / n, n / lfListN);
  mpz_clear(mpzN);
  mpz_clear(mpzFermat);
  return ullOne == static_cast<uint64_t>(lCount) && ullAll == ullOne ? 0 : 1;
}
