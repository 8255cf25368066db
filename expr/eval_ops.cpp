// expr/eval_ops.cpp - the operations of the evaluator on values: each one
// computes a node's result from its operands' values, or takes the error
// action (the result counts as 1, the flag is set, the message kept).
#include <climits>
#include <cstdint>

#include "expr/expr_internal.h"

namespace quorvel {
namespace {

// A GMP integer holds at most INT_MAX limbs; a result estimated beyond that
// (less a margin for GMP's own rounding of the estimate) cannot be built,
// and GMP would abort the process.
constexpr uint64_t kMaxResultBits = (static_cast<uint64_t>(INT_MAX) - 64) * GMP_NUMB_BITS;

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
    // Deliberately the message of M(n): the two share it, and callers that
    // match the text know only this one.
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

}  // namespace

void vEvalUnary(int iOp, mpz_ptr r) {
  if (bBudgetActive() && bRefusedUnary(iOp, r)) return;
  switch (iOp) {
    case kOpNegate: mpz_neg(r, r); break;
    case kOpComplement: mpz_com(r, r); break;
    case kOpPopCount: vPopCount(r); break;
    case kOpSqrt: vSqrt(r); break;
    case kOpFactorial: vFactorial(r); break;
    case kOpLog2: vLog2(r); break;
    case kOpFermat: vFermat(r); break;
    case kOpMersenne: vMersenne(r); break;
    case kOpFibonacci: vFibonacci(r); break;
    case kOpRandom: vRandom(r); break;
    case kOpNextPrime: mpz_nextprime(r, r); break;
    case kOpPrimorial: vPrimorial(r); break;
  }
}

void vEvalBinary(int iOp, mpz_ptr r, mpz_srcptr b) {
  if (bBudgetActive() && bRefusedBinary(iOp, r, b)) return;
  switch (iOp) {
    case kOpAdd: mpz_add(r, r, b); break;
    case kOpSubtract: mpz_sub(r, r, b); break;
    case kOpMultiply: mpz_mul(r, r, b); break;
    case kOpDivide: vDivide(r, b); break;
    case kOpRemainder: vRemainder(r, b); break;
    case kOpInverse: vInverse(r, b); break;
    case kOpPower: vPower(r, b); break;
    case kOpAnd: mpz_and(r, r, b); break;
    case kOpIor: mpz_ior(r, r, b); break;
    case kOpXor: mpz_xor(r, r, b); break;
    // The distance read as a signed 32-bit value: operands of opposite
    // signs differ in endlessly many bits, which GMP returns as all ones.
    case kOpHamDist: mpz_set_si(r, static_cast<int32_t>(static_cast<uint32_t>(mpz_hamdist(r, b)))); break;
    case kOpGcd: mpz_gcd(r, r, b); break;
    case kOpLcm: mpz_lcm(r, r, b); break;
    case kOpRoot: vRoot(r, b); break;
    case kOpLog: vLog(r, b); break;
  }
}

bool bEvalPowMod(mpz_ptr r, mpz_srcptr e, mpz_srcptr m) {
  if (bBudgetActive() && bRefusedPowMod(r, e, m)) return false;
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

}  // namespace quorvel
