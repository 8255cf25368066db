// driver/checkpoint_identity.cpp - what a checkpoint belongs to, whatever
// the spelling and the order of the command line that wrote it.
//
// `quorvel --checkpoint=c 1e6` and `quorvel 1000000 --checkpoint=c` survey
// the same interval into the same outputs, so the second resumes the
// first.  The identity is therefore made of values: LB and UB as the
// interval holds them after normalisation, UF's value, and every option
// that decides a result ("--name=value" in Options::vecStrIdentity, the
// positional arguments left out), sorted.
#include "driver/driver.h"

#include <algorithm>
#include <cstring>

namespace quorvel {

namespace {

std::string strDecimal(const mpz_t mpz) {
  std::string str(mpz_sizeinbase(mpz, 10) + 2, '\0');
  mpz_get_str(&str[0], 10, mpz);
  str.resize(std::strlen(str.c_str()));
  return str;
}

}  // namespace

std::vector<std::string> vecStrRunIdentity(const Interval* pInterval,
                                           const std::vector<std::string>& vecStrIdentity) {
  std::vector<std::string> vecStrOptions;
  for (const std::string& str : vecStrIdentity)
    if (str.compare(0, 2, "--") == 0 && str.find('=') != std::string::npos)
      vecStrOptions.push_back(str);
  std::sort(vecStrOptions.begin(), vecStrOptions.end());
  std::vector<std::string> vecStr = {"lb=" + strDecimal(pInterval->mpzLB),
                                     "ub=" + strDecimal(pInterval->mpzUB),
                                     "uf=" + std::to_string(pInterval->ulUF)};
  vecStr.insert(vecStr.end(), vecStrOptions.begin(), vecStrOptions.end());
  return vecStr;
}

}  // namespace quorvel
