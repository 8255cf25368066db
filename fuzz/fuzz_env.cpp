// fuzz/fuzz_env.cpp - the two environment variables the survey reads:
// COLUMNS through iConsoleWidth (and the line clear drawn with it) and
// QUORVEL_THREADS through iWorkerCount.
//
// Input: a flag byte (bit 0 COLUMNS unset), then the COLUMNS text and the
// QUORVEL_THREADS text separated by a NUL.
//
// Checked, besides the sanitizers (a width outside the range of an int must
// not reach the conversion):
//  - the width is at most 1024; a COLUMNS of plain decimal digits gives its
//    value up to 1024; unset (standard error is no terminal here) gives 80;
//  - the line clear is flush, CR, width - 1 blanks when the width is above
//    1, CR, and nothing else;
//  - the worker count lies in [1, 1024]: a text of decimal digits only gives
//    its value (at most 1024; the value 0 gives the available cores), any
//    other text 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/driver.h"

namespace {

void vCheck(bool bHolds) {
  if (!bHolds) std::abort();
}

// The value of a text of decimal digits only, saturated at 100000; -1 for
// any other text (empty included).
long lDigitsValue(const std::string& s) {
  if (s.empty()) return -1;
  long l = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return -1;
    l = l * 10 + (ch - '0');
    if (l > 100000) l = 100000;
  }
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::string sRest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t nNul = sRest.find('\0');
  const std::string sColumns = sRest.substr(0, nNul);
  std::string sThreads = nNul == std::string::npos ? "" : sRest.substr(nNul + 1);
  sThreads = sThreads.substr(0, sThreads.find('\0'));

  if (data[0] & 1) {
    unsetenv("COLUMNS");
  } else {
    setenv("COLUMNS", sColumns.c_str(), 1);
  }
  const int iWidth = quorvel::iConsoleWidth();
  vCheck(iWidth <= quorvel::kMaxConsoleWidth);
  const long lColumns = lDigitsValue(sColumns);
  if (data[0] & 1) {
    vCheck(iWidth == 80);
  } else if (lColumns >= 0) {
    vCheck(iWidth == (lColumns > 1024 ? 1024 : lColumns));
  }

  char* pchBuf = nullptr;
  size_t nBuf = 0;
  FILE* fp = open_memstream(&pchBuf, &nBuf);
  quorvel::vClearLine(fp);
  std::fclose(fp);
  const std::string sClear(pchBuf, nBuf);
  std::free(pchBuf);
  vCheck(sClear == "\r" + std::string(iWidth > 1 ? iWidth - 1 : 0, ' ') + "\r");

  const int iWorkers = quorvel::iWorkerCount(sThreads.c_str());
  const long lThreads = lDigitsValue(sThreads);
  if (lThreads < 0) {
    vCheck(iWorkers == 1);
  } else if (lThreads == 0) {
    vCheck(iWorkers == quorvel::iAvailableCores());
  } else {
    vCheck(iWorkers == (lThreads > 1024 ? 1024 : lThreads));
  }
  return 0;
}
