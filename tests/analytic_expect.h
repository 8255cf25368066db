// tests/analytic_expect.h - relative comparison of long doubles for the
// analytic tests, printing both values to 21 digits (GoogleTest's
// EXPECT_NEAR works in double and would hide the last 11 bits).
#ifndef QUORVEL_TESTS_ANALYTIC_EXPECT_H
#define QUORVEL_TESTS_ANALYTIC_EXPECT_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

// Agreement with an emulation of the library's own arithmetic (64-bit
// significand, rounding after every operation): the x87 unit's fyl2x and
// f2xm1 are accurate to within one unit in the last place but not always
// correctly rounded, and the emulation rounds them correctly, so a few units
// of 2^-63 may separate the two where a result is a difference of larger
// terms.  Sixteen such units, relative.
constexpr long double kldSameArithmetic = 0x1p-59L;

inline ::testing::AssertionResult RelClose(long double ldActual,
                                           long double ldExpected,
                                           long double ldRelTol) {
  const long double ldErr = std::fabs(ldActual - ldExpected);
  if (ldErr <= ldRelTol * std::fabs(ldExpected)) {
    return ::testing::AssertionSuccess();
  }
  char szText[160];
  std::snprintf(szText, sizeof szText,
                "%.21Lg differs from %.21Lg by %.3Lg relative (limit %.3Lg)",
                ldActual, ldExpected, ldErr / std::fabs(ldExpected), ldRelTol);
  return ::testing::AssertionFailure() << szText;
}

#endif
