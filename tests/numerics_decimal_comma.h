// tests/numerics_decimal_comma.h - a decimal-comma locale for the tests that
// check that numeric texts do not depend on the host's locale.
//
// de_DE.UTF-8 is built once per test program with localedef (Debian's
// "locales" package, which scripts/setup.sh installs) into a temporary
// folder named by LOCPATH, so the test needs no locale installed system-wide.
#ifndef QUORVEL_TESTS_NUMERICS_DECIMAL_COMMA_H
#define QUORVEL_TESTS_NUMERICS_DECIMAL_COMMA_H

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

// The fixture's tests run with setlocale(LC_ALL, "de_DE.UTF-8") in force and
// the C locale restored afterwards.
class DecimalComma : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char szDir[] = "/tmp/quorvel-locale-XXXXXX";
    if (!mkdtemp(szDir)) return;
    s_strDir = szDir;
    const std::string strCommand = "localedef -i de_DE -f UTF-8 " + s_strDir +
                                   "/de_DE.UTF-8 >/dev/null 2>&1";
    // localedef warns (status 1) about some of Debian's sources and still
    // writes the locale; whether it can be used is what SetUp checks.
    (void)std::system(strCommand.c_str());
    setenv("LOCPATH", s_strDir.c_str(), 1);
  }
  static void TearDownTestSuite() {
    if (!s_strDir.empty())
      (void)std::system(("rm -rf " + s_strDir).c_str());
  }
  void SetUp() override {
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "no de_DE.UTF-8 (install Debian's locales: scripts/setup.sh)";
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
  }
  void TearDown() override { std::setlocale(LC_ALL, "C"); }

  static std::string s_strDir;
};

inline std::string DecimalComma::s_strDir;

#endif
