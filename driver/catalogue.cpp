// driver/catalogue.cpp - the catalogue of the survey's tests: one entry per
// test (or family of tests to a base), and the reading of --tests.
//
// The seven tests of the default battery keep the calls, labels and report
// fields the survey has always shown; their report roles are those of the
// survey's judgement: a reference prime that any test but Fermat's rejects
// is report A (Fermat's test to base 2 cannot reject a prime, so a failure
// there would be a fault of the exponentiation, not a finding), and a
// composite that passes the standard Baillie-PSW test is report B.
#include "driver/catalogue.h"

#include "primality.h"
#include "primality/fermat_api.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace quorvel {

namespace {

int iCallFermat(const mpz_t mpzN, uint32_t ulBase, mpz_t mpzScratch) {
  // Base 2 keeps the battery's own call (2^N mod N == 2, the same verdict
  // for odd N).
  return ulBase == 2 ? iFermat2(mpzN, mpzScratch) : iFermat(mpzN, ulBase);
}

int iCallStrong(const mpz_t mpzN, uint32_t ulBase, mpz_t) {
  // Base 2 keeps the battery's own call; the two differ only for an N that
  // divides the base, and no odd N does.
  return ulBase == 2 ? iMillerRabin(mpzN, 2) : iStrongFermat(mpzN, ulBase);
}

int iCallEuler(const mpz_t mpzN, uint32_t ulBase, mpz_t) { return iEulerJacobi(mpzN, ulBase); }
int iCallLS(const mpz_t mpzN, uint32_t, mpz_t) { return iLucasSelfridge(mpzN); }
int iCallSLS(const mpz_t mpzN, uint32_t, mpz_t) { return iStrongLucasSelfridge(mpzN); }
int iCallXSL3(const mpz_t mpzN, uint32_t, mpz_t) { return iExtraStrongLucas(mpzN, 3); }
int iCallBPSW(const mpz_t mpzN, uint32_t, mpz_t) { return iBPSW(mpzN, 0); }
int iCallSBPSW(const mpz_t mpzN, uint32_t, mpz_t) { return iBPSW(mpzN, 1); }
int iCallES(const mpz_t mpzN, uint32_t, mpz_t) { return iExtraStrongLucasBaillie(mpzN); }
int iCallAES(const mpz_t mpzN, uint32_t, mpz_t) { return iAlmostExtraStrongLucas(mpzN); }
int iCallLSV(const mpz_t mpzN, uint32_t, mpz_t) { return iLucasV(mpzN); }
int iCallBFW(const mpz_t mpzN, uint32_t, mpz_t) { return iBFW(mpzN); }
int iCallFrobenius(const mpz_t mpzN, uint32_t, mpz_t) { return iFrobenius5(mpzN); }
int iCallPerrin(const mpz_t mpzN, uint32_t, mpz_t) { return iPerrin(mpzN); }

}  // namespace

const CatalogueEntry kCatalogue[] = {
    {"fermatB", true, "Fermat (base %u)", "Fermat%u", iCallFermat, false, false,
     "Fermat probable prime to base B: B^(N-1) = 1 (mod N); base 2: OEIS A001567, "
     "counts A055550"},
    {"mrB", true, "Miller-Rabin (base %u)", "MR%u", iCallStrong, true, false,
     "strong probable prime to base B (Miller 1976, Rabin 1980): N-1 = d 2^s, B^d = 1 or "
     "B^(d 2^r) = -1 (mod N) for some r < s; base 2: OEIS A001262, counts A055552"},
    {"eulerB", true, "Euler-Jacobi (base %u)", "Euler%u", iCallEuler, true, false,
     "Euler-Jacobi probable prime to base B: B^((N-1)/2) = (B/N) (mod N); base 2: OEIS "
     "A047713, counts A055551"},
    {"ls", false, "Lucas-Selfridge", "LS", iCallLS, true, false,
     "Lucas probable prime with Selfridge's method A (Baillie and Wagstaff, Math. Comp. 35, "
     "1980); OEIS A217120"},
    {"sls", false, "Strong Lucas-Selfridge", "SLS", iCallSLS, true, false,
     "strong Lucas probable prime with Selfridge's method A (Baillie and Wagstaff, Math. "
     "Comp. 35, 1980); OEIS A217255"},
    {"xsl3", false, "Extra Strong Lucas (base 3)", "XSL(3)", iCallXSL3, true, false,
     "extra strong Lucas probable prime with the fixed parameters P = 3, Q = 1 (Grantham, "
     "Math. Comp. 70, 2001; the survey's own column)"},
    {"es", false, "Extra Strong Lucas", "ES", iCallES, true, false,
     "extra strong Lucas probable prime with Baillie's parameters Q = 1, P = 3, 4, 5, ... the "
     "first with ((P^2-4)/N) = -1 (Grantham, Math. Comp. 70, 2001); OEIS A217719"},
    {"aes", false, "Almost Extra Strong Lucas", "AES", iCallAES, true, false,
     "almost extra strong Lucas probable prime (V only) with Baillie's parameters (Jacobsen, "
     "Pseudoprime Statistics, Tables, and Data, 2020: the AES column)"},
    {"lsv", false, "Lucas-V (Method A*)", "LSV", iCallLSV, true, false,
     "Lucas-V test: Method A* parameters and V(N+1) = 2Q (mod N) (Baillie, Fiori and "
     "Wagstaff, Math. Comp. 90, 2021)"},
    {"bfw", false, "Strengthened Baillie-PSW", "BFW", iCallBFW, true, true,
     "strengthened Baillie-PSW test: the strong test to base 2, the strong Lucas test with "
     "Method A*, V(N+1) = 2Q and Q^((N+1)/2) = Q (Q/N) (mod N) (Baillie, Fiori and Wagstaff, "
     "Math. Comp. 90, 2021)"},
    {"frobenius", false, "Frobenius (x^2-x-1)", "Frob", iCallFrobenius, true, false,
     "Frobenius probable prime with respect to x^2 - x - 1 (Crandall and Pomerance, Prime "
     "Numbers, 3.6.5); OEIS A212424"},
    {"perrin", false, "Perrin", "Perrin", iCallPerrin, true, false,
     "Perrin probable prime: N divides A(N), A = 3, 0, 2, A(n) = A(n-2) + A(n-3) (Adams and "
     "Shanks, Math. Comp. 39, 1982); OEIS A013998"},
    {"bpsw", false, "Standard Baillie-PSW", "BPSW", iCallBPSW, true, true,
     "Baillie-PSW: trial division, the strong test to base 2 and the Lucas test with "
     "Selfridge's method A (Pomerance, Selfridge and Wagstaff, Math. Comp. 35, 1980)"},
    {"sbpsw", false, "Strong Baillie-PSW", "SBPSW", iCallSBPSW, true, false,
     "strong Baillie-PSW: trial division, the strong test to base 2 and the strong Lucas "
     "test with Selfridge's method A (Baillie and Wagstaff, Math. Comp. 35, 1980)"},
};
const int kCatalogueSize = static_cast<int>(sizeof kCatalogue / sizeof kCatalogue[0]);

namespace {

// The text of a family's pattern ("Fermat (base %u)") for one base.
std::string strFill(const char* szPattern, uint32_t ulBase) {
  char sz[128];
  std::snprintf(sz, sizeof sz, szPattern, static_cast<unsigned>(ulBase));
  return sz;
}

// A family's pattern with the base shown as B: "Fermat (base B)".
std::string strPattern(const char* szPattern) {
  std::string str = szPattern;
  const size_t nAt = str.find("%u");
  if (nAt != std::string::npos) str.replace(nAt, 2, "B");
  return str;
}

// The key of a family's pattern without its final 'B': "fermat".
std::string strPrefix(const CatalogueEntry& e) {
  const std::string strKey = e.szKey.value;
  return strKey.substr(0, strKey.size() - 1);
}

BatteryTest testOf(const CatalogueEntry& e, uint32_t ulBase) {
  BatteryTest t;
  t.pEntry = &e;
  t.ulBase = e.bFamily ? ulBase : 0;
  if (e.bFamily) {
    t.strKey = strPrefix(e) + std::to_string(ulBase);
    t.strLabel = strFill(e.szLabel, ulBase);
    t.strField = strFill(e.szField, ulBase);
  } else {
    t.strKey = e.szKey.value;
    t.strLabel = e.szLabel.value;
    t.strField = e.szField.value;
  }
  return t;
}

// Finds the entry for one key of --tests: a fixed key, or a family's prefix
// and a base in decimal (leading zeros allowed, 2 <= B < 2^32).
bool bFindTest(const std::string& strKey, BatteryTest* pTest) {
  for (int i = 0; i < kCatalogueSize; ++i) {
    const CatalogueEntry& e = kCatalogue[i];
    if (!e.bFamily) {
      if (strKey == e.szKey.value) {
        *pTest = testOf(e, 0);
        return true;
      }
      continue;
    }
    const std::string strPre = strPrefix(e);
    if (strKey.size() <= strPre.size() || strKey.compare(0, strPre.size(), strPre) != 0) continue;
    uint64_t ullBase = 0;
    bool bDigits = true;
    for (size_t j = strPre.size(); j < strKey.size() && bDigits; ++j) {
      bDigits = strKey[j] >= '0' && strKey[j] <= '9';
      if (bDigits && ullBase <= UINT32_MAX) ullBase = 10 * ullBase + (strKey[j] - '0');
    }
    if (bDigits && ullBase >= 2 && ullBase <= UINT32_MAX) {
      *pTest = testOf(e, static_cast<uint32_t>(ullBase));
      return true;
    }
  }
  return false;
}

std::string strValidKeys() {
  std::string str;
  for (int i = 0; i < kCatalogueSize; ++i)
    str += (i ? ", " : "") + std::string(kCatalogue[i].szKey.value);
  return str + " (B a base >= 2)";
}

Battery batteryBuilt() {
  Battery b;
  for (const char* szKey : {"fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw"})
    bFindTest(szKey, &b.aTests[b.nTests++]);
  b.bDefault = true;
  return b;
}

}  // namespace

const Battery& batteryDefault() {
  static const Battery kDefault = batteryBuilt();
  return kDefault;
}

int iParseBattery(const std::string& strList, Battery* pBattery, std::string& strMessage) {
  Battery b;
  size_t nAt = 0;
  for (;;) {
    const size_t nComma = strList.find(',', nAt);
    const std::string strKey =
        strList.substr(nAt, nComma == std::string::npos ? std::string::npos : nComma - nAt);
    BatteryTest t;
    if (!bFindTest(strKey, &t)) {
      strMessage = "The option --tests does not know the test \"" + strKey +
                   "\"; the tests are " + strValidKeys() + ".";
      return 1;
    }
    for (int i = 0; i < b.nTests; ++i)
      if (b.aTests[i].strKey == t.strKey) {
        strMessage = "The option --tests names the test " + t.strKey + " twice.";
        return 1;
      }
    if (b.nTests == kMaxTests) {
      strMessage = "The option --tests takes at most " + std::to_string(kMaxTests) + " tests.";
      return 1;
    }
    b.aTests[b.nTests++] = t;
    if (nComma == std::string::npos) break;
    nAt = nComma + 1;
  }
  b.bDefault = strBatteryKeys(b) == strBatteryKeys(batteryDefault());
  *pBattery = b;
  return 0;
}

std::string strBatteryKeys(const Battery& battery) {
  std::string str;
  for (int i = 0; i < battery.nTests; ++i) str += (i ? "," : "") + battery.aTests[i].strKey;
  return str;
}

std::string strCatalogueJson() {
  nlohmann::ordered_json j = nlohmann::ordered_json::array();
  for (int i = 0; i < kCatalogueSize; ++i) {
    const CatalogueEntry& e = kCatalogue[i];
    nlohmann::ordered_json jEntry = {{"key", e.szKey.value},
                                     {"label", strPattern(e.szLabel)},
                                     {"definition", e.szDefinition.value},
                                     {"report_a", e.bReportA.value},
                                     {"report_b", e.bReportB.value}};
    if (e.bFamily)
      jEntry["base"] = "B is any base from 2 to 4294967295: " + strPrefix(e) + "2, " +
                       strPrefix(e) + "3, ...";
    j.push_back(jEntry);
  }
  return j.dump(2) + "\n";
}

}  // namespace quorvel
