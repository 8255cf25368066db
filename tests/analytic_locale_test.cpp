// The analytic functions' one text, the domain message of ldZeta, is the
// same under a host's decimal-comma locale as in the C locale.
#include <gtest/gtest.h>

#include "analytic.h"
#include "numerics_decimal_comma.h"

namespace {

using DecimalCommaDeathTest = DecimalComma;

TEST_F(DecimalCommaDeathTest, ZetaDomainMessageKeepsThePoint) {
  EXPECT_EXIT(ldZeta(-1.5L), ::testing::ExitedWithCode(1),
              "^\n ERROR: x=-1\\.500000000000000e\\+00 passed to ldZeta; "
              "domain is x >= 0\n$");
}

}  // namespace
