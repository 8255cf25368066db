// numerics/leading_plus.cpp - hiding a leading "+" from GMP's readers.
#include "numerics/leading_plus.h"

#include <cctype>

char* pchHideLeadingPlus(char* szText) {
  if (!szText) return nullptr;
  char* pch = szText;
  while (*pch && !std::isgraph(static_cast<unsigned char>(*pch))) ++pch;
  if (*pch != '+') return nullptr;
  *pch = ' ';
  return pch;
}

void vRestoreLeadingPlus(char* pchBlanked) {
  if (pchBlanked) *pchBlanked = '+';
}
