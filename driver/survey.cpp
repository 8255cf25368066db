// driver/survey.cpp - the survey of two integers that the Python module
// runs (driver/survey_api.h): the interval, the outputs and the scan of
// the program, wired as `quorvel --quiet --json=- LB UB` wires them.
#include "driver/survey_api.h"

#include "driver/driver.h"
#include "util.h"

#include <cstring>
#include <string>

namespace quorvel {

static_assert(kSurveyVerdicts == kTests, "a list row holds one verdict per test");

namespace {

std::string strDecimal(const mpz_t mpz) {
  std::string str(mpz_sizeinbase(mpz, 10) + 2, '\0');
  mpz_get_str(&str[0], 10, mpz);
  str.resize(std::strlen(str.c_str()));
  return str;
}

}  // namespace

int iSurveyIntegers(const mpz_t mpzLB, const mpz_t mpzUB, int iWorkers, FILE* fpJson,
                    FILE* fpList, FILE* fpErr, const volatile std::sig_atomic_t* piSignal) {
  // Room for UB and the Fermat residue, in whole 32-bit words.
  const uint32_t ulBits = static_cast<uint32_t>((mpz_sizeinbase(mpzUB, 2) + 32) / 32 * 32);
  Interval interval;
  vMakeInterval(&interval, mpzLB, mpzUB, ulBits, nullptr);
  struct IntervalOwner {
    Interval* p;
    ~IntervalOwner() { vClearInterval(p); }
  } owner{&interval};

  const std::string strLB = strDecimal(interval.mpzLB);
  Outputs outputs;
  outputs.strJson = "-";
  outputs.vecStrIdentity = {strLB, strDecimal(interval.mpzUB)};
  if (fpList) {
    outputs.fpList = fpList;
    vWriteListHead(fpList, &interval, outputs.vecStrIdentity);
  }
  Scan scan = scanFresh(&interval, strLB.c_str(), iWorkers == 0 ? iAvailableCores() : iWorkers,
                        fpJson, fpErr, lfSeconds2());
  scan.piSignal = piSignal;
  scan.bQuiet = true;
  scan.pOutputs = &outputs;
  return iRunScan(&scan);
}

}  // namespace quorvel
