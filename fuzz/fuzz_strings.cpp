// fuzz/fuzz_strings.cpp - arbitrary bytes through the trimming and case
// folding helpers, checking what each promises: the result is the input
// with white space removed at the named end(s) only, a second trim changes
// nothing, and folding keeps the length and the bytes after the terminator.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "util.h"

namespace {

bool bVisible(char ch) { return std::isgraph(static_cast<unsigned char>(ch)) != 0; }

void vCheck(bool bHolds) {
  if (!bHolds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string sIn(reinterpret_cast<const char*>(data), size);
  const std::string sText = sIn.substr(0, sIn.find('\0'));  // as a C string sees it

  std::string sT = sIn + '\0', sL = sIn + '\0', sM = sIn + '\0';
  vCheck(szTrimTWS(sT.data()) == sT.data());
  vCheck(szTrimLWS(sL.data()) == sL.data());
  vCheck(szTrimMWS(sM.data()) == sM.data());
  const std::string sTrail(sT.c_str()), sLead(sL.c_str()), sBoth(sM.c_str());

  vCheck(sText.compare(0, sTrail.size(), sTrail) == 0);
  vCheck(sText.size() >= sLead.size() &&
         sText.compare(sText.size() - sLead.size(), sLead.size(), sLead) == 0);
  vCheck(sTrail.empty() || bVisible(sTrail.back()));
  vCheck(sLead.empty() || bVisible(sLead.front()));
  for (size_t i = sTrail.size(); i < sText.size(); ++i) vCheck(!bVisible(sText[i]));
  for (size_t i = 0; i < sText.size() - sLead.size(); ++i) vCheck(!bVisible(sText[i]));
  std::string sAgain = sBoth + '\0';
  szTrimMWS(sAgain.data());
  vCheck(sAgain.c_str() == sBoth);
  vCheck(sBoth.empty() == sLead.empty());

  std::string sUp = sIn + '\0', sLow = sIn + '\0';
  __strupr(sUp.data());
  __strlwr(sLow.data());
  vCheck(sUp.size() == sIn.size() + 1 && sLow.size() == sIn.size() + 1);
  for (size_t i = 0; i <= sIn.size(); ++i) {
    const unsigned char uch = static_cast<unsigned char>(sIn.c_str()[i]);
    if (i < sText.size()) {
      vCheck(sUp[i] == static_cast<char>(std::toupper(uch)));
      vCheck(sLow[i] == static_cast<char>(std::tolower(uch)));
    } else {
      vCheck(sUp[i] == sIn.c_str()[i] && sLow[i] == sIn.c_str()[i]);
    }
  }
  return 0;
}
