// own_names.cpp - a program with functions and variables of its own named
// as the library's internal ones once were (platform, expr, term, power,
// factor, fns, rstate, vFatal, a struct expr_node): it must link with
// libquorvel.a and both its own and the library's code must run as
// written, neither calling the other's.
#include <quorvel.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// A toy expression language of the program's own, with the same shapes the
// library's parser used to export.
struct expr_node {
  int iValue;
};
struct expr_function {
  const char* name;
  int op;
  int arity;
};
const expr_function fns[] = {{"twice", 2, 1}, {"", 0, 0}};
gmp_randstate_t rstate;
int iRandomStateSet = 0;

int s_iPlatformCalls = 0;
int s_iOwnFatals = 0;

// The library's clock must not call this: it once did, through a global
// platform() that a program's own silently replaced.
int platform() { return ++s_iPlatformCalls; }

void vFatal(const char*, ...) { ++s_iOwnFatals; }

const char* factor(const char* sz, expr_node** ppNode) {
  static expr_node node;
  node.iValue = sz[0] - '0';
  *ppNode = &node;
  return sz + 1;
}
const char* power(const char* sz, expr_node** ppNode) { return factor(sz, ppNode); }
const char* term(const char* sz, expr_node** ppNode) { return power(sz, ppNode); }
const char* expr(const char* sz, expr_node** ppNode) {
  const char* p = term(sz, ppNode);
  return *p == '!' ? p + 1 : p;
}

[[noreturn]] void vThrow(const char* szMessage) { throw std::runtime_error(szMessage); }

int main() {
  int iFailures = 0;
  auto vCheck = [&](bool bOk, const char* szWhat) {
    if (!bOk) {
      std::printf("own_names: FAILED %s\n", szWhat);
      ++iFailures;
    }
  };

  // The program's own parser and random state.
  expr_node* pNode = nullptr;
  vCheck(*expr("7!", &pNode) == '\0' && pNode->iValue == 7, "own expr()");
  vCheck(std::strcmp(fns[0].name, "twice") == 0, "own fns");
  gmp_randinit_default(rstate);
  gmp_randseed_ui(rstate, 12345);
  mpz_t a, b;
  mpz_inits(a, b, nullptr);
  mpz_urandomb(a, rstate, 64);

  // The library's evaluator (with random numbers of its own state), clock
  // and fatal path.
  vCheck(iEvalExprMPZ(b, "2^64 + random(8) + 0*fib(10)") == 0 && !iGlobalError,
         "iEvalExprMPZ");
  vCheck(mpz_sizeinbase(b, 2) == 65, "iEvalExprMPZ's value");
  const double lfStart = lfSeconds2();
  vCheck(lfSeconds2() >= lfStart, "lfSeconds2");
  vCheck(s_iPlatformCalls == 0, "the library called the program's platform()");
  pfnSetFatalHandler(vThrow);
  bool bCaught = false;
  try {
    ldZeta(1.0L);
  } catch (const std::runtime_error& e) {
    bCaught = std::strstr(e.what(), "ERROR: ldZeta") != nullptr;
  }
  pfnSetFatalHandler(nullptr);
  vCheck(bCaught, "the library's fatal error reached the handler");
  vCheck(s_iOwnFatals == 0, "the library called the program's vFatal()");

  // The program's random state went on undisturbed by the evaluator's.
  gmp_randstate_t again;
  gmp_randinit_default(again);
  gmp_randseed_ui(again, 12345);
  mpz_urandomb(b, again, 64);
  mpz_urandomb(b, again, 64);
  mpz_urandomb(a, rstate, 64);
  vCheck(mpz_cmp(a, b) == 0, "own rstate");
  gmp_randclear(again);
  gmp_randclear(rstate);
  mpz_clears(a, b, nullptr);

  if (iFailures == 0) std::printf("own_names: the program's names and the library's coexist\n");
  return iFailures == 0 ? 0 : 1;
}
