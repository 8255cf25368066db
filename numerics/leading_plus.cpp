// numerics/leading_plus.cpp - GMP's text readers under the leading-plus rule,
// in the C locale.
//
// GMP's mpz_set_str and mpf_set_str refuse a leading plus sign.  Before a
// text goes to one of them, its first graphic character, if it is "+", is
// blanked for the duration of the call and put back afterwards.  GMP takes
// the decimal point and the blanks it skips from the current locale, so the
// calling thread is in the C locale while GMP reads.
#include "numerics.h"

#include "numerics/c_locale.h"

namespace {

// Blanks the text's first graphic character when it is "+"; returns where
// it was blanked, or null when nothing was changed.
char* pchHideLeadingPlus(char* szText) {
  if (!szText) return nullptr;
  char* pch = szText;
  while (*pch && !quorvel::bGraphicC(*pch)) ++pch;
  if (*pch != '+') return nullptr;
  *pch = ' ';
  return pch;
}

void vRestoreLeadingPlus(char* pchBlanked) {
  if (pchBlanked) *pchBlanked = '+';
}

}  // namespace

int __mpz_set_str(mpz_t mpzResult, char* szText, int iBase) {
  char* pchPlus = pchHideLeadingPlus(szText);
  const locale_t locSaved = uselocale(quorvel::locC());
  const int iStatus = mpz_set_str(mpzResult, szText, iBase);
  uselocale(locSaved);
  vRestoreLeadingPlus(pchPlus);
  return iStatus;
}

int __mpf_set_str(mpf_t mpfResult, char* szText, int iBase) {
  char* pchPlus = pchHideLeadingPlus(szText);
  const locale_t locSaved = uselocale(quorvel::locC());
  const int iStatus = mpf_set_str(mpfResult, szText, iBase);
  uselocale(locSaved);
  vRestoreLeadingPlus(pchPlus);
  return iStatus;
}
