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
//    value up to 1024, and 80 beyond the range of an int (such a value says
//    nothing about the console); unset (standard error is no terminal
//    here) gives 80;
//  - the line clear is flush, CR, width - 1 blanks when the width is above
//    1, CR, and nothing else;
//  - the worker count lies in [1, 1024]: a text of decimal digits only gives
//    its value (at most 1024; the value 0 gives the available cores), any
//    other text 1.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "driver/driver.h"

namespace {

// A failed check names its line, so a finding says which property broke.
void vCheck(bool bHolds, int iLine = __builtin_LINE()) {
  if (bHolds) return;
  std::fprintf(stderr, "%s:%d: check failed\n", __FILE__, iLine);
  std::abort();
}

constexpr long long kBeyondInt = 1ll << 40;

char s_szColumnsVariable[1 << 16];

// Sets NAME=value in a buffer of the target's own that the environment
// points to (cut to fit): setenv copies every value and glibc never frees
// the copies, so millions of inputs would grow the process by gigabytes.
void vSetVariable(char* szBuffer, size_t nBuffer, const char* szName, const std::string& sValue) {
  std::snprintf(szBuffer, nBuffer, "%s=%s", szName, sValue.c_str());
  const char* szNow = std::getenv(szName);
  if (szNow != szBuffer + std::strlen(szName) + 1) putenv(szBuffer);
}


// The value of a text of decimal digits only, saturated at kBeyondInt; -1
// for any other text (empty included).
long long llDigitsValue(const std::string& s) {
  if (s.empty()) return -1;
  long long ll = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return -1;
    ll = ll * 10 + (ch - '0');
    if (ll > kBeyondInt) ll = kBeyondInt;
  }
  return ll;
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
    vSetVariable(s_szColumnsVariable, sizeof s_szColumnsVariable, "COLUMNS", sColumns);
  }
  const int iWidth = quorvel::iConsoleWidth();
  vCheck(iWidth <= quorvel::kMaxConsoleWidth);
  const long long llColumns = llDigitsValue(sColumns);
  if (data[0] & 1 || llColumns > INT32_MAX) {
    vCheck(iWidth == 80);
  } else if (llColumns >= 0) {
    vCheck(iWidth == (llColumns > 1024 ? 1024 : llColumns));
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
  const long long llThreads = llDigitsValue(sThreads);
  if (llThreads < 0) {
    vCheck(iWorkers == 1);
  } else if (llThreads == 0) {
    vCheck(iWorkers == quorvel::iAvailableCores());
  } else {
    vCheck(iWorkers == (llThreads > 1024 ? 1024 : llThreads));
  }
  return 0;
}
