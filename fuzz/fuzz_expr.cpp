// fuzz/fuzz_expr.cpp - arbitrary text through the expression evaluator's
// entry points iEvalExprMPZ and quorvel::iEvalExprStrict.
//
// The input, cut at its first NUL, is the text.  Checked for every text:
//  - the process survives (no stack exhaustion from nesting, no zero divisor
//    or missing inverse handed to GMP, no power beyond GMP's integer size);
//  - a syntax error (return 1) leaves the result 0 and the flag set, a
//    parsed text (return 0) leaves the flag 0 or 1;
//  - every evaluation error names a message;
//  - the strict evaluation accepts only what the plain one evaluates
//    without failure, or a text with a decimal floating literal, and gives
//    a message with every refusal;
//  - nothing leaks (the sanitizer build's leak checker).
// Inputs that ask for honestly huge work (a factorial of 10^9, a Mersenne
// number of 2^32 bits) are slow, not faulty; run with a timeout and an RSS
// limit and fork mode so that they do not end the session (see the README).
#include <cstdint>
#include <cstdlib>
#include <string>

#include <gmp.h>

#include "expr.h"
#include "expr/eval_api.h"

namespace {

void vCheck(bool bHolds) {
  if (!bHolds) std::abort();
}

bool bHasFloatingLiteral(const std::string& sText) {
  if (sText.find('.') != std::string::npos) return true;
  for (size_t i = 1; i < sText.size(); ++i)
    if ((sText[i] == 'e' || sText[i] == 'E') && sText[i - 1] >= '0' && sText[i - 1] <= '9')
      return true;
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string sText(reinterpret_cast<const char*>(data), size);  // c_str() cuts at a NUL
  mpz_t v;
  mpz_init_set_si(v, 99);
  error = nullptr;
  const int iResult = iEvalExprMPZ(v, sText.c_str());
  vCheck(iResult == 0 || iResult == 1);
  if (iResult == 1) {
    vCheck(mpz_sgn(v) == 0 && iGlobalError == 1);
    vCheck(error == nullptr);  // syntax errors set no message
  } else {
    vCheck(iGlobalError == 0 || iGlobalError == 1);
    vCheck((iGlobalError == 1) == (error != nullptr));  // a message with every failure
  }
  const bool bPlainClean = iResult == 0 && iGlobalError == 0;
  std::string strMessage;
  const int iStrict = quorvel::iEvalExprStrict(v, sText.c_str(), strMessage);
  vCheck(iStrict == 0 || iStrict == 1);
  vCheck(iStrict == 1 ? !strMessage.empty() && iGlobalError == 1 : strMessage.empty());
  // Beyond the plain evaluation, the strict one reads decimal floating
  // literals of integer value (1e3, 2.5e6), which have a point or an
  // exponent letter after a digit.
  if (!bPlainClean && iStrict == 0) vCheck(bHasFloatingLiteral(sText));
  mpz_clear(v);
  return 0;
}
