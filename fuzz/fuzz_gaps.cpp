// fuzz/fuzz_gaps.cpp - arbitrary bytes through the record-line validators,
// the readers of both families (the bytes served as a stream by fmemopen)
// and the splitters.  The caller buffers have exactly GAP_BUFFER_SIZE bytes
// on the heap, so AddressSanitizer sees any write past them; the checks
// below are what the functions promise: layout codes from their sets,
// returned lines within GAP_LINE_MAX, a validated line given back unchanged,
// and every reader coming to an end.
//
// The free layout hands any text that is not an integer to the expression
// evaluator, which may honestly spend minutes and gigabytes on "9999999!" or
// "2^4000000000".  Such inputs measure GMP, not this subsystem (the evaluator
// has its own target), so the input is tamed first: "!", "#" and "^" become
// "+", a "*" after a "*" (the spelling "**" of a power) becomes "+", and every
// letter outside "CABDEacdefinpx" becomes "x".  The letters kept spell the
// flag "C", hexadecimal digits and prefixes, exponents, "nan" and "inf", and
// of the evaluator's names only the cheap "and".
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gaps.h"

namespace {

void vCheck(bool bHolds) {
  if (!bHolds) std::abort();
}

char* szBuffer(int i) {
  static char* asz[2] = {new char[GAP_BUFFER_SIZE], new char[GAP_BUFFER_SIZE]};
  return asz[i];
}

void vReadAll(const std::string& sData, bool bExtended) {
  FILE* fp = fmemopen(const_cast<char*>(sData.data()), sData.size(), "r");
  if (!fp) return;
  char* szLine = szBuffer(0);
  char* szSplit = szBuffer(1);
  // Every call consumes at least one byte until the end is reported.
  for (std::size_t nCalls = 0;; ++nCalls) {
    vCheck(nCalls <= sData.size() + 1);
    if (bExtended) {
      const int iCode = iGetGapRecExt(szLine, fp);
      vCheck(iCode == 0 || iCode == 1 || iCode == 6 || iCode == 9);
      vCheck(std::strlen(szLine) <= GAP_LINE_MAX);
      if (iCode == 0 && !*szLine && (std::feof(fp) || std::ferror(fp))) break;
      if (iCode != 0) vGapContExt(szSplit, szLine);
    } else {
      const int iResult = iGetGapRec(szLine, fp);
      vCheck(iResult >= -1 && iResult <= 1);
      if (iResult == -1) break;
      vCheck(std::strlen(szLine) <= GAP_LINE_MAX);
      if (iResult == 1) vGapCont(szSplit, szLine);
    }
  }
  std::fclose(fp);
}

std::string sTamed(const uint8_t* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  for (std::size_t i = 0; i < s.size(); ++i) {
    char& ch = s[i];
    if (ch == '!' || ch == '#' || ch == '^' || (ch == '*' && i > 0 && s[i - 1] == '*'))
      ch = '+';
    else if (std::isalpha(static_cast<unsigned char>(ch)) && !std::strchr("CABDEacdefinpx", ch))
      ch = 'x';
  }
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string sData = sTamed(data, size);
  const std::string sLine = sData.substr(0, sData.find('\0'));

  const int iValid = iRecordValid(sLine.c_str());
  vCheck(iValid == 0 || iValid == 1);
  std::string sCopy = sLine;
  const int iCode = iRecordValidExt(sCopy.data());
  vCheck(iCode == 0 || iCode == 1 || iCode == 6 || iCode == 9);
  vCheck(sCopy == sLine);  // a hidden "+" is put back

  if (sLine.size() <= GAP_LINE_MAX) {
    std::string sRecord = sLine;
    vGapCont(szBuffer(1), sRecord.data());
    sRecord = sLine;
    vGapContExt(szBuffer(1), sRecord.data());
    vCheck(std::strlen(szBuffer(1)) < GAP_BUFFER_SIZE);
  }

  if (!sData.empty()) {
    vReadAll(sData, false);
    vReadAll(sData, true);
  }
  return 0;
}
