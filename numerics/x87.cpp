// numerics/x87.cpp - the guarded long-double elementary functions.
//
// Each function reproduces the x87 unit's own result: roundings use frndint
// under a rounding direction set for that one instruction, exponentials
// and powers form 2^t from f2xm1 and fscale, logarithms are one fyl2x, the
// remainder is fprem, the square root fsqrt.  The next representable value
// steps the 80-bit fields themselves.  A violated domain is fatal and the
// message names the guarded function, whoever called it.
#include "numerics.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "numerics/ld_fields.h"
#include "util/fatal_api.h"

using quorvel::vFatal;

namespace {

// Rounding-control field of the x87 control word (bits 10-11).
constexpr uint16_t kRoundMask = 0x0C00;
constexpr uint16_t kRoundNearest = 0x0000;
constexpr uint16_t kRoundDown = 0x0400;
constexpr uint16_t kRoundUp = 0x0800;

constexpr uint64_t kLeadingBit = 1ull << 63;
// The smallest positive subnormal, 2^-16445.
constexpr long double kTrueMin = 0x1p-16445L;

uint16_t usControlWord() {
  uint16_t usCW;
  asm volatile("fnstcw %0" : "=m"(usCW));
  return usCW;
}

// One frndint under the given rounding direction.  The caller's control word
// is loaded back in the same instruction sequence, so nothing in between can
// see the changed direction; only the rounding field is changed.
long double ldRoundDirected(long double x, uint16_t usDirection) {
  const uint16_t usSaved = usControlWord();
  const uint16_t usRound =
      static_cast<uint16_t>((usSaved & ~kRoundMask) | usDirection);
  asm volatile("fldcw %1\n\t"
               "frndint\n\t"
               "fldcw %2"
               : "+t"(x)
               : "m"(usRound), "m"(usSaved));
  return x;
}

// y * log2(x) in one fyl2x.
long double ldYLog2X(long double y, long double x) {
  long double r;
  asm("fyl2x" : "=t"(r) : "0"(x), "u"(y) : "st(1)");
  return r;
}

// 2^t: n = floor t, f = t - n in [0, 1], 2^f = f2xm1(f) + 1, then the exact
// scaling by 2^n with fscale.  fscale overflows to +inf above the range and
// gives a subnormal or 0 below it.  For an infinite t the fraction is
// undefined; fscale of 1 by +inf or -inf gives the limits +inf and 0.
long double ldExp2(long double t) {
  long double p = 1.0L;
  long double n = t;
  if (!std::isinf(t)) {
    n = ldRoundDirected(t, kRoundDown);
    long double f = t - n;
    asm("f2xm1" : "+t"(f));
    p = f + 1.0L;
  }
  long double r;
  asm("fscale" : "=t"(r) : "0"(p), "u"(n));
  return r;
}

}  // namespace

long double __FABSL(long double x) { return x >= 0 ? x : -x; }

long double __CEILL(long double x) { return ldRoundDirected(x, kRoundUp); }

long double __FLOORL(long double x) { return ldRoundDirected(x, kRoundDown); }

long double __NEARBYINTL(long double x) {
  return ldRoundDirected(x, kRoundNearest);
}

long double __EXPL(long double x) {
  long double ldLog2e;
  asm("fldl2e" : "=t"(ldLog2e));
  return ldExp2(x * ldLog2e);
}

long double __FMODL(long double x, long double y) {
  if (y == 0) vFatal("\n ERROR: Zero modulus passed to __FMODL.\n");
  // fprem reduces the exponent difference by at most 63 per step and sets
  // C2 (status bit 10) while the reduction is incomplete; repeating it until
  // C2 clears gives x - q*y with q = x/y truncated, exactly, with the sign of
  // x (also for a zero remainder) - the value of fmodl.  NaN arguments and
  // an infinite x give NaN, an infinite y leaves x as it is.
  if (std::isnan(x) || std::isnan(y)) return x + y;
  if (std::isinf(x)) return std::numeric_limits<long double>::quiet_NaN();
  if (std::isinf(y)) return x;
  long double r;
  asm("1:\n\t"
      "fprem\n\t"
      "fnstsw %%ax\n\t"
      "testw $0x0400, %%ax\n\t"
      "jnz 1b"
      : "=t"(r)
      : "0"(x), "u"(y)
      : "ax", "cc");
  return r;
}

long double __LOGL(long double x) {
  if (x <= 0) vFatal("\n ERROR: Non-positive argument passed to __LOGL.\n");
  long double ldLn2;
  asm("fldln2" : "=t"(ldLn2));
  return ldYLog2X(ldLn2, x);
}

long double __LOG10L(long double x) {
  if (x <= 0) vFatal("\n ERROR: Non-positive argument passed to __LOG10L.\n");
  long double ldLg2;
  asm("fldlg2" : "=t"(ldLg2));
  return ldYLog2X(ldLg2, x);
}

long double __LOG2L(long double x) {
  if (x <= 0) vFatal("\n ERROR: Non-positive argument passed to __LOG2L.\n");
  return ldYLog2X(1.0L, x);
}

long double __POWL(long double x, long double y) {
  if (x <= 0) vFatal("\n ERROR: Non-positive base passed to __POWL.\n");
  return ldExp2(ldYLog2X(y, x));
}

long double __SQRTL(long double x) {
  if (x < 0) vFatal("\n ERROR: Negative argument passed to __SQRTL.\n");
  asm("fsqrt" : "+t"(x));  // correctly rounded; sqrt(-0) = -0
  return x;
}

long double __NEXTTOWARDL(long double x, long double y) {
  int iDirection;
  if (y > x) {
    iDirection = 1;
  } else if (y < x) {
    iDirection = -1;
  } else {
    return x;  // equal, or a NaN
  }
  // Stepping off an infinity reaches the largest finite value of its sign.
  if (std::isinf(x))
    return std::copysign(std::numeric_limits<long double>::max(), x);
  // From a zero the neighbour is the smallest subnormal of y's side.
  if (x == 0) return iDirection > 0 ? kTrueMin : -kTrueMin;
  // The magnitude steps by one unit of its significand: away from zero when
  // the direction agrees with the sign, toward zero otherwise.  The explicit
  // leading bit makes the binade changes explicit: 2^64 carries into the
  // next exponent (2^16384 is the infinity's pattern), 2^63 - 1 below a
  // power of two borrows from it, and the subnormals (exponent field 0) meet
  // the normals at 2^-16382.
  quorvel::LdFields f = quorvel::ldfSplit(x);
  const bool bAway = (iDirection > 0) != (f.iNegative != 0);
  if (bAway) {
    ++f.ullSignificand;
    if (f.ullSignificand == 0) {
      f.ullSignificand = kLeadingBit;
      ++f.ulExponent;
    } else if (f.ulExponent == 0 && f.ullSignificand == kLeadingBit) {
      f.ulExponent = 1;
    }
  } else if (f.ullSignificand == kLeadingBit && f.ulExponent > 1) {
    f.ullSignificand = ~0ull;
    --f.ulExponent;
  } else {
    --f.ullSignificand;
    if (f.ulExponent == 1 && f.ullSignificand < kLeadingBit) f.ulExponent = 0;
  }
  return quorvel::ldJoin(f.ullSignificand, f.ulExponent, f.iNegative);
}
