// expr/front.cpp - the evaluator's entry point: cleans the text, sets up and
// seeds the random state, parses, evaluates and releases the tree.
#include <cstring>
#include <string>

#include "expr/eval_api.h"
#include "expr/expr_internal.h"
#include "util.h"

namespace {

const ExprClockSources kSystemClock = {std::time, std::clock};
ExprClockSources s_clock = kSystemClock;

// "**" is another spelling of "^": each one, from the left, becomes " ^".
void vRewritePowers(std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == '*' && s[i + 1] == '*') {
      s[i] = ' ';
      s[++i] = '^';
    }
  }
}

}  // namespace

uint32_t ulRandomSeed(uint32_t ulTime, uint32_t ulTicks) {
  return ulTime * (ulTicks + 314159311u) + 1u;
}

void vSetExprClockSources(const ExprClockSources* pSources) {
  s_clock = pSources ? *pSources : kSystemClock;
}

void vSetupRandomState() {
  if (iRandomStateSet) gmp_randclear(rstate);
  // GMP's default generator: linear congruential with a 128-bit size.
  gmp_randinit_lc_2exp_size(rstate, 128);
  iRandomStateSet = 1;
  const uint32_t ulTime = static_cast<uint32_t>(s_clock.pfnTime(nullptr));
  const uint32_t ulTicks = static_cast<uint32_t>(s_clock.pfnClock());
  gmp_randseed_ui(rstate, ulRandomSeed(ulTime, ulTicks));
}

namespace {

// A leftover's first characters are enough to find it in the text.
constexpr size_t kLeftoverShown = 20;

// iEvalExprMPZ, with literals strict or not; a syntax error leaves its
// reason in g_strSyntaxError.
int iEvaluate(mpz_t mpzResult, const char* szText, bool bStrict) {
  iGlobalError = 0;
  quorvel::g_strSyntaxError.clear();
  vSetupRandomState();
  // Non-graphic characters (blanks, tabs, line ends, controls) at both ends
  // are dropped.
  std::string sWork(szText);
  szTrimMWS(&sWork[0]);
  sWork.resize(std::strlen(sWork.c_str()));
  vRewritePowers(sWork);
  expr_node* pTree = nullptr;
  quorvel::g_bStrictLiterals = bStrict;
  const char* pEnd = expr(sWork.c_str(), &pTree);
  quorvel::g_bStrictLiterals = false;
  int iResult = 0;
  if (pEnd != sWork.c_str() + sWork.size()) {
    // Text left over, or the mark of a syntax error.
    if (quorvel::g_strSyntaxError.empty()) {
      quorvel::g_strSyntaxError =
          "unexpected `" + std::string(pEnd).substr(0, kLeftoverShown) + "' after the expression";
    }
    mpz_set_ui(mpzResult, 0);
    iGlobalError = 1;
    iResult = 1;
  } else {
    mpz_eval_expr(mpzResult, pTree);
  }
  free_expr(pTree);
  return iResult;
}

}  // namespace

int iEvalExprMPZ(mpz_t mpzResult, const char* szText) {
  return iEvaluate(mpzResult, szText, false);
}

int quorvel::iEvalExprStrict(mpz_t mpzResult, const char* szText, std::string& strMessage) {
  if (iEvaluate(mpzResult, szText, true) != 0) {
    strMessage = g_strSyntaxError;
    return 1;
  }
  // A parsed text sets the flag only through a failed operation, which
  // also sets the message.
  if (iGlobalError) {
    strMessage = error;
    return 1;
  }
  strMessage.clear();
  return 0;
}
