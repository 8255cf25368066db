// driver/command_line.cpp - the options, and the bounds that are neither an
// integer GMP reads nor a floating number the decimal reader reads whole.
//
// The positional form LB UB|dN [UF] keeps its every reading: a bound that
// GMP or the decimal reader takes goes to the interval as typed, and an
// argument of the form -<digit>... or -.<digit>... is a number, so
// `100 -50` still means a negative length.  What used to be read as 0 or as
// its numeric prefix ("abc", "1,000,000", "2^64") is an integer expression
// now, evaluated in the strict mode that refuses malformed literals, or it
// is refused: a survey of the wrong interval costs hours and says nothing.
#include "driver/driver.h"

#include "driver/candidates.h"
#include "expr/budget_api.h"
#include "expr/eval_api.h"
#include "numerics.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace quorvel {

namespace {

// The work budget of an expression bound, the record readers' own
// (GAP_EXPR_MAX_BITS, gaps.h): no result above 2^25 bits (10.1 million
// digits), at most 2^28 bits of work in all, a few seconds.  7^7^9 or
// (10^7)! is refused at once instead of computing for minutes.
constexpr uint64_t kBoundMaxBits = 1ull << 25;
constexpr uint64_t kBoundWorkBits = 8 * kBoundMaxBits;

}  // namespace

const char kHelpText[] =
    "Usage: quorvel [OPTION]... LB [UB|dN [UF]]\n"
    "  or:  quorvel [OPTION]... --candidates=FILE|- [--lines=FIRST:LAST]\n"
    "Survey the odd integers of [LB, UB] with the Baillie-PSW test and the Lucas\n"
    "tests it rests on, against GMP's probable-prime test with 13 rounds.\n"
    "\n"
    "  LB          the lower bound; alone, the upper bound (LB is then 0)\n"
    "  UB, dN      the upper bound; a value below LB is a length: UB = LB + dN\n"
    "  UF          redraw the progress line when the offset is a multiple of UF\n"
    "\n"
    "A bound is an integer as GMP reads it (1000, 0x3e8), a floating number\n"
    "(1e20, 1.1e30), or an integer expression (2^64, 10^12+1000,\n"
    "nextprime(2^89), 30#); anything else is refused.\n"
    "\n"
    "A candidate list holds one integer a line, in decimal; blank lines and\n"
    "lines that begin with # pass; \"k a(k)\" (an OEIS b-file) gives a(k); a\n"
    "line with a tab (a --list file) gives its first field.  Any other line,\n"
    "an even number above 2 or a number below 2 ends the run with status 1.\n"
    "\n"
    "Options:\n"
    "  -h, --help       print this help and exit\n"
    "  -v, --version    print the program's and GMP's versions, the commit, the\n"
    "                   license, and exit\n"
    "  -t, --threads=N  N worker threads, 0 for one per core (overrides\n"
    "                   QUORVEL_THREADS); at most the cores available\n"
    "  -q, --quiet      nothing on standard error but reports and errors\n"
    "      --list=FILE  every composite that passes a test, a tab-separated row\n"
    "                   each: n and the seven verdicts\n"
    "      --json=FILE  a JSON summary with the counts by decade (\"-\": standard\n"
    "                   output, in place of the text summary)\n"
    "                   (also by power of two: \"binades\")\n"
    "      --checkpoint=FILE\n"
    "                   keep the run's state in FILE; started again with the\n"
    "                   same arguments, the run resumes from it\n"
    "      --checkpoint-every=SECONDS\n"
    "                   how often the checkpoint is written (default 60; needs\n"
    "                   --checkpoint)\n"
    "      --fast       the same results, with the work the tests share done once\n"
    "      --reference=gmp|independent\n"
    "                   the test that decides what is prime: GMP's test with 13\n"
    "                   rounds (gmp, the default), or that and 13 strong tests\n"
    "                   to random bases (independent)\n"
    "      --tests=LIST the battery: comma-separated keys of the catalogue\n"
    "                   (fermat3,mr2,euler2,es,aes,...) in the order of the\n"
    "                   columns; default fermat2,mr2,ls,sls,xsl3,bpsw,sbpsw\n"
    "      --catalogue  print the catalogue of tests as JSON and exit\n"
    "      --candidates=FILE\n"
    "                   judge the numbers of FILE (\"-\": standard input), in its\n"
    "                   order, in place of an interval\n"
    "      --lines=FIRST:LAST\n"
    "                   judge only those lines of the --candidates file\n"
    "      --           end of the options: what follows is LB, UB|dN, UF\n"
    "\n"
    "Environment: COLUMNS (width of the progress line), QUORVEL_THREADS.\n"
    "Exit status: 0 summary or report; 1 usage, refused argument, write error\n"
    "or fatal error; 2 SIGINT; 15 SIGTERM.\n";

namespace {

// The value of the option szName when szArg is that option: "--name=value",
// or "--name" with the value in the next argument (*piNext then moves to
// it; *pbMissing is set when there is none).  Null when szArg is another
// argument or the value is missing.
const char* szOptionValue(const char* szArg, const char* szName, int* piNext, int iArgs,
                          const char* const* aszArgs, bool* pbMissing) {
  const size_t nName = std::strlen(szName);
  if (std::strncmp(szArg, szName, nName) != 0) return nullptr;
  if (szArg[nName] == '=') return szArg + nName + 1;
  if (szArg[nName] != '\0') return nullptr;
  if (*piNext + 1 >= iArgs) {
    *pbMissing = true;
    return nullptr;
  }
  return aszArgs[++*piNext];
}

// The value of a short option: "-tVALUE", or "-t" with the value in the
// next argument.
const char* szShortValue(const char* szArg, char chName, int* piNext, int iArgs,
                         const char* const* aszArgs, bool* pbMissing) {
  if (szArg[0] != '-' || szArg[1] != chName) return nullptr;
  if (szArg[2] != '\0') return szArg + 2;
  if (*piNext + 1 >= iArgs) {
    *pbMissing = true;
    return nullptr;
  }
  return aszArgs[++*piNext];
}

bool bOnlyDigits(const char* sz) {
  if (!*sz) return false;
  for (; *sz; ++sz)
    if (*sz < '0' || *sz > '9') return false;
  return true;
}

std::string strDecimal(const mpz_t mpz) {
  std::string str(mpz_sizeinbase(mpz, 10) + 2, '\0');
  mpz_get_str(&str[0], 10, mpz);
  str.resize(std::strlen(str.c_str()));
  return str;
}

}  // namespace

int iResolveBound(const char* szText, std::string* pstrRead, std::string& strMessage) {
  mpz_t mpz;
  mpz_init(mpz);
  int iResult = 0;
  if (mpz_set_str(mpz, szText, 0) == 0 || bReadsWhole(szText)) {
    *pstrRead = szText;
  } else if (ExprBudgetScope budget(kBoundMaxBits, kBoundWorkBits);
             iEvalExprStrict(mpz, szText, strMessage) == 0) {
    *pstrRead = strDecimal(mpz);
  } else {
    iResult = 1;
  }
  mpz_clear(mpz);
  return iResult;
}

int iParseCommandLine(int iArgs, const char* const* aszArgs, Options* pOptions,
                      std::string& strMessage) {
  bool bOptionsEnded = false;
  bool bCheckpointEvery = false;
  for (int i = 0; i < iArgs; ++i) {
    const char* szArg = aszArgs[i];
    const bool bNumber = szArg[0] == '-' &&
                         (std::isdigit(static_cast<unsigned char>(szArg[1])) || szArg[1] == '.');
    if (bOptionsEnded || szArg[0] != '-' || bNumber) {
      pOptions->vecStrTyped.push_back(szArg);
      pOptions->vecStrIdentity.push_back(szArg);
      continue;
    }
    bool bMissing = false;
    const char* szValue;
    if (std::strcmp(szArg, "--") == 0) {
      bOptionsEnded = true;
    } else if (std::strcmp(szArg, "--help") == 0 || std::strcmp(szArg, "-h") == 0) {
      pOptions->bHelp = true;
    } else if (std::strcmp(szArg, "--version") == 0 || std::strcmp(szArg, "-v") == 0) {
      pOptions->bVersion = true;
    } else if (std::strcmp(szArg, "--quiet") == 0 || std::strcmp(szArg, "-q") == 0) {
      pOptions->bQuiet = true;
    } else if (std::strcmp(szArg, "--fast") == 0) {
      pOptions->bFast = true;
    } else if ((szValue = szOptionValue(szArg, "--reference", &i, iArgs, aszArgs, &bMissing))) {
      if (std::strcmp(szValue, "gmp") != 0 && std::strcmp(szValue, "independent") != 0) {
        strMessage = "The option --reference takes gmp or independent, not " +
                     strEchoed(szValue) + ".";
        return 1;
      }
      pOptions->bIndependentReference = std::strcmp(szValue, "independent") == 0;
    } else if (std::strcmp(szArg, "--catalogue") == 0) {
      pOptions->bCatalogue = true;
    } else if ((szValue = szOptionValue(szArg, "--tests", &i, iArgs, aszArgs, &bMissing))) {
      // The battery decides every count: it belongs to the run's identity,
      // normalised, so that a checkpoint or part of another battery is refused.
      if (iParseBattery(szValue, &pOptions->battery, strMessage) != 0) return 1;
      pOptions->vecStrIdentity.push_back("--tests=" + strBatteryKeys(pOptions->battery));
    } else if ((szValue = szOptionValue(szArg, "--threads", &i, iArgs, aszArgs, &bMissing)) ||
               (szValue = szShortValue(szArg, 't', &i, iArgs, aszArgs, &bMissing))) {
      if (!bOnlyDigits(szValue)) {
        strMessage = "The option --threads takes a number of threads (0: one per core), not " +
                     strEchoed(szValue) + ".";
        return 1;
      }
      pOptions->iThreads = iWorkerCount(szValue);
    } else if ((szValue = szOptionValue(szArg, "--list", &i, iArgs, aszArgs, &bMissing)) ||
               (szValue = szOptionValue(szArg, "--json", &i, iArgs, aszArgs, &bMissing)) ||
               (szValue = szOptionValue(szArg, "--checkpoint", &i, iArgs, aszArgs, &bMissing))) {
      const std::string strName(szArg, std::strcspn(szArg, "="));
      if (!*szValue) {
        strMessage = "The option " + strName + " needs a file name.";
        return 1;
      }
      if (strName == "--list" && std::strcmp(szValue, "-") == 0) {
        // Standard output is the summary's; a file named "-" is a slip.
        strMessage = "The option --list writes a file; \"-\" is refused, since standard output "
                     "carries the summary (--list=./- names a file \"-\").";
        return 1;
      }
      std::string* pstr = strName == "--list"   ? &pOptions->strList
                          : strName == "--json" ? &pOptions->strJson
                                                : &pOptions->strCheckpoint;
      *pstr = szValue;
      pOptions->vecStrIdentity.push_back(strName + "=" + szValue);
    } else if ((szValue = szOptionValue(szArg, "--checkpoint-every", &i, iArgs, aszArgs,
                                        &bMissing))) {
      char* pchEnd = nullptr;
      const double lf = std::strtod(szValue, &pchEnd);
      if (pchEnd == szValue || *pchEnd || !(lf >= 0 && lf <= 1e9)) {
        strMessage = "The option --checkpoint-every takes a number of seconds, not " +
                     strEchoed(szValue) + ".";
        return 1;
      }
      pOptions->lfCheckpointEvery = lf;
      bCheckpointEvery = true;
    } else if ((szValue = szOptionValue(szArg, "--candidates", &i, iArgs, aszArgs, &bMissing))) {
      if (!*szValue) {
        strMessage = "The option --candidates needs a file name (\"-\": standard input).";
        return 1;
      }
      pOptions->strCandidates = szValue;
      pOptions->vecStrIdentity.push_back("--candidates=" + std::string(szValue));
    } else if ((szValue = szOptionValue(szArg, "--lines", &i, iArgs, aszArgs, &bMissing))) {
      if (iReadLineRange(szValue, &pOptions->ullFirstLine, &pOptions->ullLastLine) != 0) {
        strMessage = "The option --lines takes FIRST:LAST, line numbers with 1 <= FIRST <= LAST, "
                     "not " + strEchoed(szValue) + ".";
        return 1;
      }
      pOptions->bLines = true;
      pOptions->vecStrIdentity.push_back("--lines=" + std::string(szValue));
    } else {
      strMessage = bMissing ? "The option " + std::string(szArg) + " needs a value."
                            : "Unknown option " + strEchoed(szArg) +
                                  " (quorvel --help lists the options).";
      return 1;
    }
  }

  // The reference decides results; the default leaves the identity as it was.
  if (pOptions->bIndependentReference)
    pOptions->vecStrIdentity.push_back("--reference=independent");
  // Help and the version need no interval, so nothing of it is refused.
  if (pOptions->bHelp || pOptions->bVersion || pOptions->bCatalogue) return 0;
  if (bCheckpointEvery && pOptions->strCheckpoint.empty()) {
    strMessage = "The option --checkpoint-every needs --checkpoint=FILE, the checkpoint it times.";
    return 1;
  }
  if (!pOptions->strCandidates.empty() && !pOptions->vecStrTyped.empty()) {
    strMessage = "The option --candidates takes no bounds: the list gives the numbers (" +
                 strEchoed(pOptions->vecStrTyped[0]) + " is one argument too many).";
    return 1;
  }
  if (pOptions->bLines && pOptions->strCandidates.empty()) {
    strMessage = "The option --lines chooses lines of a --candidates list.";
    return 1;
  }
  // The bounds are the first two positional arguments; UF keeps its own
  // reading, and arguments after it are ignored as they always were.
  for (size_t i = 0; i < pOptions->vecStrTyped.size(); ++i) {
    const std::string& strTyped = pOptions->vecStrTyped[i];
    std::string strRead = strTyped, strWhy;
    if (i < 2 && iResolveBound(strTyped.c_str(), &strRead, strWhy) != 0) {
      strMessage = "Argument " + std::to_string(i + 1) + " (" + strEchoed(strTyped) +
                   ") is neither a number nor an integer expression: " + strWhy + ".";
      return 1;
    }
    pOptions->vecStrRead.push_back(strRead);
  }
  return 0;
}

}  // namespace quorvel
