// fatal_plugin.cpp - a shared object on libquorvel.a, as a Python extension
// or a plug-in would be: its calls turn the library's fatal errors into an
// error return with the message, so that a host's process survives them.
// consumer/fatal_plugin_test.py loads it with ctypes.
#include <quorvel.h>

#include <cstddef>
#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

struct FatalError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

[[noreturn]] void vThrowFatal(const char* szMessage) { throw FatalError(szMessage); }

// Runs fn with the throwing handler in force; 0, or 1 with the fatal
// message copied into szMessage (nMessage bytes).
template <class Fn>
int iGuarded(Fn fn, char* szMessage, std::size_t nMessage) {
  const QvFatalHandler pfnOld = pfnSetFatalHandler(vThrowFatal);
  int iResult = 0;
  try {
    fn();
  } catch (const FatalError& e) {
    std::snprintf(szMessage, nMessage, "%s", e.what());
    iResult = 1;
  }
  pfnSetFatalHandler(pfnOld);
  return iResult;
}

}  // namespace

extern "C" {

// zeta(x) into *plfResult; 1 with the message for x = 1 or an odd negative x.
__attribute__((visibility("default"))) int plugin_zeta(double x, double* plfResult,
                                                        char* szMessage, std::size_t nMessage) {
  return iGuarded([&] { *plfResult = static_cast<double>(ldZeta(x)); }, szMessage, nMessage);
}

// The decimal value of an expression into szValue (nValue bytes); 2 on a
// syntax error, 1 with the message when the evaluation ends in a fatal
// error (an allocation that failed, for one).
__attribute__((visibility("default"))) int plugin_eval(const char* szText, char* szValue,
                                                        std::size_t nValue) {
  mpz_t z;
  mpz_init(z);
  int iSyntax = 0;
  int iResult = iGuarded([&] { iSyntax = iEvalExprMPZ(z, szText); }, szValue, nValue);
  if (iResult == 0 && iSyntax != 0) iResult = 2;
  if (iResult == 0) gmp_snprintf(szValue, nValue, "%Zd", z);
  mpz_clear(z);
  return iResult;
}

}  // extern "C"
