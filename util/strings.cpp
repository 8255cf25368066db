// util/strings.cpp - in-place trimming and case folding of byte strings, and
// the sign of a long double.
//
// Every byte goes to the <cctype> classifiers as unsigned char: a plain char
// above 0x7F is negative here, and a negative argument other than EOF is
// undefined behaviour for them.  The locale is never changed, so in the
// default locale every byte above 0x7F counts as white space.
#include "util.h"

#include <cctype>
#include <cstring>

namespace {

bool bVisible(char ch) { return std::isgraph(static_cast<unsigned char>(ch)) != 0; }

}  // namespace

char* szTrimTWS(char* szText) {
  std::size_t nLen = std::strlen(szText);
  while (nLen > 0 && !bVisible(szText[nLen - 1])) szText[--nLen] = '\0';
  return szText;
}

char* szTrimLWS(char* szText) {
  char* pch = szText;
  while (*pch && !bVisible(*pch)) ++pch;
  if (pch != szText) std::memmove(szText, pch, std::strlen(pch) + 1);
  return szText;
}

char* szTrimMWS(char* szText) { return szTrimLWS(szTrimTWS(szText)); }

char* __strlwr(char* szText) {
  if (!szText) return szText;
  for (char* pch = szText; *pch; ++pch)
    *pch = static_cast<char>(std::tolower(static_cast<unsigned char>(*pch)));
  return szText;
}

char* __strupr(char* szText) {
  if (!szText) return szText;
  for (char* pch = szText; *pch; ++pch)
    *pch = static_cast<char>(std::toupper(static_cast<unsigned char>(*pch)));
  return szText;
}

int iSignum(long double x) {
  if (x > 0) return 1;
  if (x == 0) return 0;
  return -1;  // negative, or not a number (every comparison with NaN fails)
}
