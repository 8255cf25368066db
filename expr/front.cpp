// expr/front.cpp - the evaluator's entry points: cleans the text, sets up
// and seeds the random state, parses, evaluates and releases the tree.
#include <cstdio>
#include <cstring>
#include <string>

#include "expr/eval_api.h"
#include "expr/expr_internal.h"
#include "util.h"

namespace quorvel {
namespace {

// A leftover's first characters are enough to find it in the text.
constexpr size_t kLeftoverShown = 20;

// "**" is another spelling of "^": each one, from the left, becomes " ^".
void vRewritePowers(std::string& s) {
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == '*' && s[i + 1] == '*') {
      s[i] = ' ';
      s[++i] = '^';
    }
  }
}

// iEvalExprMPZ, with literals strict or not; a syntax error leaves its
// reason in g_strSyntaxError.
int iEvaluate(mpz_t mpzResult, const char* szText, bool bStrict) {
  iGlobalError = 0;
  g_strSyntaxError.clear();
  vSetupRandomState();
  // The plain evaluation drops bytes outside ASCII at the ends with the
  // blanks ("−100" would read as 100); a strict one refuses them.
  if (bStrict) {
    for (const char* pch = szText; *pch; ++pch) {
      const unsigned char uch = static_cast<unsigned char>(*pch);
      if (uch < 0x80) continue;
      char szByte[8];
      std::snprintf(szByte, sizeof szByte, "0x%02x", uch);
      g_strSyntaxError = "a character outside ASCII (byte " + std::string(szByte) + " at " +
                         std::to_string(pch - szText + 1) + ")";
      mpz_set_ui(mpzResult, 0);
      iGlobalError = 1;
      return 1;
    }
  }
  // Non-graphic characters (blanks, tabs, line ends, controls) at both ends
  // are dropped.
  std::string sWork(szText);
  szTrimMWS(&sWork[0]);
  sWork.resize(std::strlen(sWork.c_str()));
  vRewritePowers(sWork);
  expr_node* pTree = nullptr;
  g_bStrictLiterals = bStrict;
  const char* pEnd = expr(sWork.c_str(), &pTree);
  g_bStrictLiterals = false;
  int iResult = 0;
  if (pEnd != sWork.c_str() + sWork.size()) {
    // Text left over, or the mark of a syntax error.
    if (g_strSyntaxError.empty()) {
      g_strSyntaxError =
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

int iEvalExprStrict(mpz_t mpzResult, const char* szText, std::string& strMessage) {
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

}  // namespace quorvel

int iEvalExprMPZ(mpz_t mpzResult, const char* szText) {
  return quorvel::iEvaluate(mpzResult, szText, false);
}
