// Helpers shared by the tests of the record-line families: a caller buffer
// of the documented size, texts served as streams, the sample files, and
// the decimal first primes of the continued sample records computed with
// GMP directly (not through the expression evaluator).
#ifndef QUORVEL_TESTS_GAPS_TEST_SUPPORT_H
#define QUORVEL_TESTS_GAPS_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include "gaps.h"
#include "tests/test_mpz.h"

#include <cstdio>
#include <gmp.h>
#include <string>
#include <vector>

// A caller's buffer of GAP_BUFFER_SIZE bytes with a guard area after it
// that must stay untouched.
struct GapBuffer {
  static constexpr std::size_t ulGuard = 4096;
  std::vector<char> v = std::vector<char>(GAP_BUFFER_SIZE + ulGuard, '\x5A');
  char* sz() { return v.data(); }
  std::string s() const { return std::string(v.data()); }
  bool bGuardIntact() const {
    for (std::size_t i = GAP_BUFFER_SIZE; i < v.size(); ++i)
      if (v[i] != '\x5A') return false;
    return true;
  }
};

// A stream reading sText (a temporary file, so that any size works).
inline FILE* fpText(const std::string& sText) {
  FILE* fp = std::tmpfile();
  EXPECT_NE(fp, nullptr);
  if (!fp) return nullptr;
  std::fwrite(sText.data(), 1, sText.size(), fp);
  std::rewind(fp);
  return fp;
}

inline std::string sReadFile(const std::string& sPath) {
  FILE* fp = std::fopen(sPath.c_str(), "rb");
  EXPECT_NE(fp, nullptr) << sPath;
  std::string s;
  if (!fp) return s;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, fp)) > 0) s.append(buf, n);
  std::fclose(fp);
  return s;
}

inline std::string sDataPath(const char* szName) {
  return std::string(QUORVEL_TEST_DATA) + "/" + szName;
}

// ulFactor * ulPrimorial# / (ulDivPrimorial# * ulDivisor) - ulMinus in
// decimal, n# being the product of the primes up to n.
inline std::string sDecimal(unsigned long ulFactor, unsigned long ulPrimorial,
                            unsigned long ulDivPrimorial, unsigned long ulDivisor,
                            unsigned long ulMinus) {
  Z z, d;
  mpz_primorial_ui(z.z, ulPrimorial);
  mpz_mul_ui(z.z, z.z, ulFactor);
  mpz_primorial_ui(d.z, ulDivPrimorial);
  mpz_mul_ui(d.z, d.z, ulDivisor);
  mpz_tdiv_q(z.z, z.z, d.z);
  mpz_sub_ui(z.z, z.z, ulMinus);
  return z.str();
}

// The first primes of the gaps 24596, 24606 and 24818 of the sample,
// written out in tests/data/gap-records-continued.txt:
// 60377*977#/90930-18558, 144226399*937#/7#-16404, 1861217329*709#/30-14510.
inline std::string sPrime24596() { return sDecimal(60377, 977, 1, 90930, 18558); }
inline std::string sPrime24606() { return sDecimal(144226399, 937, 7, 1, 16404); }
inline std::string sPrime24818() { return sDecimal(1861217329, 709, 1, 30, 14510); }

// A record text of ulLen characters: the fixed columns sHead and then
// digits that contain no marker and no blank at any piece boundary.
inline std::string sLongRecord(const std::string& sHead, std::size_t ulLen) {
  std::string s = sHead;
  for (std::size_t i = s.size(); i < ulLen; ++i) s += static_cast<char>('0' + (i * 7 + 3) % 10);
  return s;
}

#endif
