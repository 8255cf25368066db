// expr/eval_ops.cpp - the operations of the evaluator on values: each one
// computes a node's result from its operands' values, or takes the error
// action (the result counts as 1, the flag is set, the message kept).
#include <climits>
#include <cmath>
#include <cstdint>

#include "expr/budget.h"
#include "expr/expr_internal.h"

namespace {

constexpr unsigned long kWordMax = 4294967295UL;  // 2^32 - 1

// A GMP integer holds at most INT_MAX limbs; a result estimated beyond that
// (less a margin for GMP's own rounding of the estimate) cannot be built,
// and GMP would abort the process.
constexpr uint64_t kMaxResultBits = (static_cast<uint64_t>(INT_MAX) - 64) * GMP_NUMB_BITS;

// The word value: the low 32 bits of the magnitude, the sign ignored.
uint32_t ulWord(mpz_srcptr x) { return static_cast<uint32_t>(mpz_get_ui(x)); }

// Floor of log_b(a) for a > 0 and 2 <= b <= 255.  GMP's size in base b is
// exact for a power of two and otherwise exact or one too large (its table
// of bases reaches 256, beyond the 62 its manual names), so one comparison
// with b^k settles it.
unsigned long ulFloorLog(mpz_srcptr a, unsigned long b) {
  unsigned long k = mpz_sizeinbase(a, static_cast<int>(b)) - 1;
  if (k > 0 && (b & (b - 1)) != 0) {
    mpz_t t;
    mpz_init(t);
    mpz_ui_pow_ui(t, b, k);
    if (mpz_cmp(t, a) > 0) --k;
    mpz_clear(t);
  }
  return k;
}

// a^b by the power rules; a is in r.
void vPower(mpz_ptr r, mpz_srcptr b) {
  if (mpz_sgn(b) == 0) {
    mpz_set_ui(r, 1);  // also 0^0
  } else if (mpz_sgn(r) == 0) {
    // 0^b is 0, for negative b too
  } else if (mpz_cmp_ui(r, 1) == 0) {
    // 1^b is 1
  } else if (mpz_cmp_si(r, -1) == 0) {
    if (mpz_even_p(b)) mpz_set_ui(r, 1);
  } else if (mpz_sgn(b) < 0) {
    mpz_set_ui(r, 0);  // |a| >= 2: a^b with b < 0 truncates to 0
  } else if (mpz_cmp_ui(b, kWordMax) > 0) {
    vEvalFail(r, "result of `pow' operator too large");
  } else {
    // a = odd * 2^s, so a^e = odd^e * 2^(e*s): only the odd part is raised
    // and the power of two is a shift.
    uint64_t e = ulWord(b);
    uint64_t s = mpz_scan1(r, 0);
    // e >= 1, so s above 32 bits already makes e * s too large (and the
    // product of two 32-bit factors cannot wrap 64 bits).
    if (s > kWordMax || e * s > kWordMax) {
      vEvalFail(r, "result of `pow' operator too large");
      return;
    }
    uint64_t ullShift = e * s;
    mpz_tdiv_q_2exp(r, r, s);
    uint64_t ullOddBits = mpz_sizeinbase(r, 2);
    if (ullOddBits > (kMaxResultBits - ullShift) / e) {
      vEvalFail(r, "result of `pow' operator too large");
      return;
    }
    mpz_pow_ui(r, r, e);
    mpz_mul_2exp(r, r, ullShift);
  }
}

// The product of the primes up to n.
void vPrimorial(mpz_ptr r) {
  if (mpz_cmpabs_ui(r, kWordMax) > 0) {
    vEvalFail(r, "result of `#' operator too large");
    return;
  }
  mpz_primorial_ui(r, ulWord(r));
}

void vFactorial(mpz_ptr r) {
  if (mpz_cmpabs_ui(r, kWordMax) > 0) {
    vEvalFail(r, "result of `!' operator too large");
    return;
  }
  mpz_fac_ui(r, ulWord(r));
}

// popc: the one bits of x > 0, 0 for 0, -1 for the endless ones of x < 0.
void vPopCount(mpz_ptr r) {
  int iSign = mpz_sgn(r);
  if (iSign > 0) {
    mpz_set_ui(r, mpz_popcount(r));
  } else if (iSign < 0) {
    mpz_set_si(r, -1);
  }
}

void vSqrt(mpz_ptr r) {
  if (mpz_sgn(r) < 0) {
    vEvalFail(r, "cannot take square root of negative numbers");
    return;
  }
  mpz_sqrt(r, r);
}

void vLog2(mpz_ptr r) {
  if (mpz_sgn(r) <= 0) {
    vEvalFail(r, "logarithm of non-positive number");
    return;
  }
  mpz_set_ui(r, mpz_sizeinbase(r, 2) - 1);
}

// F(n) = 2^(2^k) + 1.
void vFermat(mpz_ptr r) {
  if (mpz_cmp_ui(r, kWordMax) > 0 || ulWord(r) > 31) {
    vEvalFail(r, "too large Mersenne number index");
    return;
  }
  unsigned long k = ulWord(r);
  mpz_set_ui(r, 1);
  mpz_mul_2exp(r, r, 1UL << k);
  mpz_add_ui(r, r, 1);
}

// M(n) = 2^k - 1.
void vMersenne(mpz_ptr r) {
  if (mpz_cmp_ui(r, kWordMax) > 0) {
    vEvalFail(r, "too large Mersenne number index");
    return;
  }
  unsigned long k = ulWord(r);
  mpz_set_ui(r, 1);
  mpz_mul_2exp(r, r, k);
  mpz_sub_ui(r, r, 1);
}

void vFibonacci(mpz_ptr r) {
  if (mpz_sgn(r) <= 0 || mpz_cmp_ui(r, 1000000000UL) > 0) {
    vEvalFail(r, "Fibonacci index out of range");
    return;
  }
  mpz_fib_ui(r, mpz_get_ui(r));
}

void vRandom(mpz_ptr r) {
  if (mpz_sgn(r) <= 0 || mpz_cmp_ui(r, 1000000000UL) > 0) {
    vEvalFail(r, "random number size out of range");
    return;
  }
  if (!iRandomStateSet) vSetupRandomState();  // a tree evaluated without the front end
  mpz_urandomb(r, rstate, mpz_get_ui(r));
}

// root(a, n): the n-th root truncated toward zero.
void vRoot(mpz_ptr r, mpz_srcptr n) {
  if (mpz_sgn(n) <= 0) {
    vEvalFail(r, "cannot take non-positive root orders");
  } else if (mpz_sgn(r) < 0 && mpz_even_p(n)) {
    vEvalFail(r, "cannot take even root orders of negative numbers");
  } else {
    mpz_root(r, r, mpz_cmp_ui(n, kWordMax) > 0 ? kWordMax : ulWord(n));
  }
}

// log(a, b): the floor of the logarithm of a to the base |b|.
void vLog(mpz_ptr r, mpz_srcptr b) {
  if (mpz_sgn(r) <= 0) {
    vEvalFail(r, "logarithm of non-positive number");
  } else if (mpz_cmp_ui(b, 256) >= 0) {
    vEvalFail(r, "logarithm base too large");
  } else if (mpz_cmpabs_ui(b, 256) >= 0 || ulWord(b) < 2) {
    vEvalFail(r, "invalid logarithm base");
  } else {
    mpz_set_ui(r, ulFloorLog(r, ulWord(b)));
  }
}

// a / b, rounded toward minus infinity.
void vDivide(mpz_ptr r, mpz_srcptr b) {
  if (mpz_sgn(b) == 0) {
    vEvalFail(r, "division by zero");
    return;
  }
  mpz_fdiv_q(r, r, b);
}

// a - b * floor(a / b): the remainder with the sign of b.
void vRemainder(mpz_ptr r, mpz_srcptr b) {
  if (mpz_sgn(b) == 0) {
    vEvalFail(r, "division by zero");
    return;
  }
  mpz_fdiv_r(r, r, b);
}

void vInverse(mpz_ptr r, mpz_srcptr b) {
  if (mpz_sgn(b) == 0) {
    vEvalFail(r, "division by zero");
  } else if (!mpz_invert(r, r, b)) {
    vEvalFail(r, "no modular inverse");
  }
}

// Estimates for a bounded evaluation: the size of an operation's result
// in bits, over-estimated, and its cost in bits of work.  Linear operations
// cost the size of their operands; GMP's division and square root about
// twice a product of that size, its gcd and inverse some sixteen times
// (measured at 2^25 bits: a product 0.23 s, a gcd 7.7 s).  Operands that
// the operation itself refuses (a factorial of 2^32) are left to its own
// error, so the estimate is then 0.
double lfBits(mpz_srcptr x) { return static_cast<double>(mpz_sizeinbase(x, 2)); }

// log2 |x| for x != 0.
double lfLog2Abs(mpz_srcptr x) {
  long lExp = 0;
  const double lfMantissa = std::fabs(mpz_get_d_2exp(&lExp, x));  // in [0.5, 1)
  return static_cast<double>(lExp) + std::log2(lfMantissa);
}

// log2(n!) from above by Stirling's series cut after its first term:
// ln n! <= n ln n - n + ln(2 pi n) / 2 + 1 / (12 n).
double lfFactorialBits(double n) {
  if (n < 2) return 1;
  const double lfNats = n * std::log(n) - n + 0.5 * std::log(2 * M_PI * n) + 1 / (12 * n);
  return lfNats / M_LN2 + 2;
}

bool bRefusedUnary(int iOp, mpz_ptr r) {
  const double n = lfBits(r);
  const bool bWord = mpz_cmpabs_ui(r, kWordMax) <= 0;
  const double w = static_cast<double>(ulWord(r));
  const bool bIndex = mpz_sgn(r) > 0 && mpz_cmp_ui(r, 1000000000UL) <= 0;
  switch (iOp) {
    case 21: return bBudgetRefuses(r, n, 2 * n);
    case 23: {
      const double lfOut = bWord ? lfFactorialBits(w) : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    // n# < e^(1.01624 n) (Rosser and Schoenfeld's bound on theta(n)), so it
    // has at most 1.01624 n / ln 2 < 1.4662 n bits.
    case 31: {
      const double lfOut = bWord ? 1.4662 * w + 64 : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    case 26: {
      const double lfOut =
          mpz_cmp_ui(r, kWordMax) <= 0 && w <= 31 ? std::ldexp(1.0, static_cast<int>(w)) + 1 : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    case 27: {
      const double lfOut = mpz_cmp_ui(r, kWordMax) <= 0 ? w : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    // fib(n) < phi^n, log2 phi = 0.69424...
    case 28: {
      const double lfOut = bIndex ? 0.6943 * w + 64 : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    case 29: {
      const double lfOut = bIndex ? w : 0;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
    // The next prime above x has at most one bit more; the search costs
    // about the cube of the size.
    case 30:
      if (n > static_cast<double>(kBoundedNextprimeBits)) {
        vEvalFail(r, szBoundedRefusal);
        return true;
      }
      return bBudgetRefuses(r, n + 1, n * n * n / 256 + n);
  }
  return bBudgetRefuses(r, n + 1, n);  // -, ~, popc, log2
}

bool bRefusedBinary(int iOp, mpz_ptr r, mpz_srcptr b) {
  const double na = lfBits(r);
  const double nb = lfBits(b);
  const double lfMax = na > nb ? na : nb;
  switch (iOp) {
    case 6: return bBudgetRefuses(r, na + nb, na + nb);
    case 7: case 9: case 22: case 24: return bBudgetRefuses(r, na, 2 * (na + nb));
    case 10: case 19: return bBudgetRefuses(r, lfMax, 16 * (na + nb));
    case 20: return bBudgetRefuses(r, na + nb, 17 * (na + nb));
    case 11: {
      // |a|^e has e log2 |a| + 1 bits or fewer; other cases (0, 1, -1,
      // negative or oversized exponents) are settled by the power rules.
      double lfOut = 0;
      if (mpz_cmpabs_ui(r, 1) > 0 && mpz_sgn(b) > 0 && mpz_cmp_ui(b, kWordMax) <= 0)
        lfOut = static_cast<double>(ulWord(b)) * lfLog2Abs(r) + 1;
      return bBudgetRefuses(r, lfOut, lfOut);
    }
  }
  return bBudgetRefuses(r, lfMax + 1, lfMax);  // +, -, and, ior, xor, hamdist
}

}  // namespace

void vEvalFail(mpz_ptr r, const char* szMessage) {
  error = szMessage;
  iGlobalError = 1;
  mpz_set_ui(r, 1);
}

void vEvalUnary(int iOp, mpz_ptr r) {
  if (bBudgetActive() && bRefusedUnary(iOp, r)) return;
  switch (iOp) {
    case 2: mpz_neg(r, r); break;
    case 3: mpz_com(r, r); break;
    case 17: vPopCount(r); break;
    case 21: vSqrt(r); break;
    case 23: vFactorial(r); break;
    case 25: vLog2(r); break;
    case 26: vFermat(r); break;
    case 27: vMersenne(r); break;
    case 28: vFibonacci(r); break;
    case 29: vRandom(r); break;
    case 30: mpz_nextprime(r, r); break;
    case 31: vPrimorial(r); break;
  }
}

void vEvalBinary(int iOp, mpz_ptr r, mpz_srcptr b) {
  if (bBudgetActive() && bRefusedBinary(iOp, r, b)) return;
  switch (iOp) {
    case 4: mpz_add(r, r, b); break;
    case 5: mpz_sub(r, r, b); break;
    case 6: mpz_mul(r, r, b); break;
    case 7: vDivide(r, b); break;
    case 9: vRemainder(r, b); break;
    case 10: vInverse(r, b); break;
    case 11: vPower(r, b); break;
    case 12: mpz_and(r, r, b); break;
    case 13: mpz_ior(r, r, b); break;
    case 14: mpz_xor(r, r, b); break;
    // The distance read as a signed 32-bit value: operands of opposite
    // signs differ in endlessly many bits, which GMP returns as all ones.
    case 18: mpz_set_si(r, static_cast<int32_t>(static_cast<uint32_t>(mpz_hamdist(r, b)))); break;
    case 19: mpz_gcd(r, r, b); break;
    case 20: mpz_lcm(r, r, b); break;
    case 22: vRoot(r, b); break;
    case 24: vLog(r, b); break;
  }
}

bool bEvalPowMod(mpz_ptr r, mpz_srcptr e, mpz_srcptr m) {
  // A modular power squares once per exponent bit, and GMP's squaring and
  // reduction grow like the modulus size to the power 1.5 here (1.2 us per
  // exponent bit at 2048 bits, 10 ms at 2^20): the cost is weighted so.
  if (bBudgetActive()) {
    const double nm = lfBits(m);
    const double lfCost = lfBits(e) * (nm + nm * std::sqrt(nm) / 512) + lfBits(r) + nm;
    if (bBudgetRefuses(r, nm, lfCost)) return false;
  }
  // A negative exponent raises the inverse, which must exist.
  if (mpz_sgn(e) < 0) {
    mpz_t inv;
    mpz_init(inv);
    int iHasInverse = mpz_invert(inv, r, m);
    mpz_clear(inv);
    if (!iHasInverse) {
      vEvalFail(r, "no modular inverse");
      return false;
    }
  }
  mpz_powm(r, r, e, m);
  return true;
}
