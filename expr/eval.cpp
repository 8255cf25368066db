// expr/eval.cpp - evaluation of a parse tree, exactly or modulo m.
//
// Trees can be chains hundreds of thousands of nodes deep ("1+1+...+1" leans
// left, "0!!!...!" is a line of one-operand nodes), so the walk keeps its
// pending nodes on a heap stack of frames instead of the call stack.  A
// frame asks for its operands one at a time, in the order the operation
// defines, and combines them when the last has arrived.
//
// The reduced walk (under "mod") keeps sums, differences, products and the
// bases of powers below the modulus, so that a^e mod m never builds a^e.
#include <cstdlib>
#include <deque>

#include "expr/expr_internal.h"

namespace quorvel {
namespace {

// One pending evaluation: pNode into pDest, exactly when pMod is null,
// otherwise reduced modulo *pMod (positive).  iStep counts the operands
// asked for so far; b and c hold the operands after the first, which
// itself is evaluated straight into pDest.
struct Frame {
  const expr_node* pNode;
  mpz_ptr pDest;
  mpz_srcptr pMod;
  int iStep;
  mpz_t b, c;
};

using FrameStack = std::deque<Frame>;  // references stay valid as it grows

void vPush(FrameStack& st, const expr_node* pNode, mpz_ptr pDest, mpz_srcptr pMod) {
  st.emplace_back();
  Frame& f = st.back();
  f.pNode = pNode;
  f.pDest = pDest;
  f.pMod = pMod;
  f.iStep = 0;
  mpz_init(f.b);
  mpz_init(f.c);
}

// Number of operands of an operation code; no parser builds an unknown code,
// so meeting one means the tree is corrupt.
int iOperands(int iOp) {
  switch (iOp) {
    case kOpLiteral:
      return 0;
    case kOpNegate: case kOpComplement: case kOpPopCount: case kOpSqrt:
    case kOpFactorial: case kOpLog2: case kOpFermat: case kOpMersenne:
    case kOpFibonacci: case kOpRandom: case kOpNextPrime: case kOpPrimorial:
      return 1;
    case kOpAdd: case kOpSubtract: case kOpMultiply: case kOpDivide: case kOpMod:
    case kOpRemainder: case kOpInverse: case kOpPower: case kOpAnd: case kOpIor:
    case kOpXor: case kOpHamDist: case kOpGcd: case kOpLcm: case kOpRoot: case kOpLog:
      return 2;
  }
  std::abort();
}

// One step of an exact evaluation; true when the value is in f.pDest.
bool bStepExact(FrameStack& st, Frame& f) {
  const expr_node* n = f.pNode;
  if (n->op == kOpMod) {
    // a mod m: m first, then a reduced modulo |m| all the way down.
    if (f.iStep == 0) {
      f.iStep = 1;
      vPush(st, n->opnd.rhs, f.b, nullptr);
      return false;
    }
    if (f.iStep == 1) {
      if (mpz_sgn(f.b) == 0) {
        vEvalFail(f.pDest, "division by zero");
        return true;
      }
      mpz_abs(f.b, f.b);
      f.iStep = 2;
      vPush(st, n->opnd.lhs, f.pDest, f.b);
      return false;
    }
    return true;
  }
  if (n->op == kOpRemainder && n->opnd.lhs->op == kOpPower) {
    // (base^e) rem m is the modular power, negated for negative m; the
    // power itself is never built.
    const expr_node* pPower = n->opnd.lhs;
    switch (f.iStep++) {
      case 0: vPush(st, pPower->opnd.lhs, f.pDest, nullptr); return false;
      case 1: vPush(st, pPower->opnd.rhs, f.b, nullptr); return false;
      case 2: vPush(st, n->opnd.rhs, f.c, nullptr); return false;
    }
    int iSign = mpz_sgn(f.c);
    if (iSign == 0) {
      vEvalFail(f.pDest, "division by zero");
      return true;
    }
    mpz_abs(f.c, f.c);
    if (bEvalPowMod(f.pDest, f.b, f.c) && iSign < 0) mpz_neg(f.pDest, f.pDest);
    return true;
  }
  switch (iOperands(n->op)) {
    case 0:
      mpz_set(f.pDest, n->val);
      return true;
    case 1:
      if (f.iStep++ == 0) {
        vPush(st, n->opnd.lhs, f.pDest, nullptr);
        return false;
      }
      vEvalUnary(n->op, f.pDest);
      return true;
  }
  switch (f.iStep++) {
    case 0: vPush(st, n->opnd.lhs, f.pDest, nullptr); return false;
    case 1: vPush(st, n->opnd.rhs, f.b, nullptr); return false;
  }
  vEvalBinary(n->op, f.pDest, f.b);
  return true;
}

// One step of a reduced evaluation; the value ends in 0 .. m - 1.
bool bStepReduced(FrameStack& st, Frame& f) {
  const expr_node* n = f.pNode;
  mpz_ptr r = f.pDest;
  mpz_srcptr m = f.pMod;
  switch (n->op) {
    case kOpAdd:
    case kOpSubtract:
    case kOpMultiply:
      switch (f.iStep++) {
        case 0: vPush(st, n->opnd.lhs, r, m); return false;
        case 1: vPush(st, n->opnd.rhs, f.b, m); return false;
      }
      if (bBudgetActive() && bRefusedReduced(n->op, r, m)) {
        mpz_mod(r, r, m);  // the 1 of a refusal, in range also for m = 1
        return true;
      }
      // Both operands lie in 0 .. m - 1, so one correction brings a sum or
      // a difference back into range.
      if (n->op == kOpMultiply) {
        mpz_mul(r, r, f.b);
        mpz_mod(r, r, m);
        return true;
      }
      if (n->op == kOpAdd) {
        mpz_add(r, r, f.b);
      } else {
        mpz_sub(r, r, f.b);
      }
      if (mpz_sgn(r) < 0) {
        mpz_add(r, r, m);
      } else if (mpz_cmp(r, m) >= 0) {
        mpz_sub(r, r, m);
      }
      return true;
    case kOpPower:
      // The base reduced, the exponent exact.
      switch (f.iStep++) {
        case 0: vPush(st, n->opnd.lhs, r, m); return false;
        case 1: vPush(st, n->opnd.rhs, f.b, nullptr); return false;
      }
      bEvalPowMod(r, f.b, m);
      return true;
  }
  // Any other operation: its exact value, reduced.
  if (f.iStep++ == 0) {
    vPush(st, n, r, nullptr);
    return false;
  }
  // A refusal leaves the 1 of the error action, which is reduced too.
  if (bBudgetActive()) bRefusedReduced(n->op, r, m);
  mpz_mod(r, r, m);
  return true;
}

void vEvaluate(mpz_ptr r, const expr_node* pNode, mpz_srcptr pMod) {
  FrameStack st;
  vPush(st, pNode, r, pMod);
  while (!st.empty()) {
    Frame& f = st.back();
    if (f.pMod ? bStepReduced(st, f) : bStepExact(st, f)) {
      mpz_clear(f.b);
      mpz_clear(f.c);
      st.pop_back();
    }
  }
}

}  // namespace

void mpz_eval_expr(mpz_t mpzResult, const expr_node* pNode) {
  vEvaluate(mpzResult, pNode, nullptr);
}

void mpz_eval_mod_expr(mpz_t mpzResult, const expr_node* pNode, const mpz_t mpzMod) {
  if (mpz_sgn(mpzMod) == 0) {
    vEvalFail(mpzResult, "division by zero");
    return;
  }
  mpz_t mpzAbs;  // a copy: mpzResult may be the modulus itself
  mpz_init(mpzAbs);
  mpz_abs(mpzAbs, mpzMod);
  vEvaluate(mpzResult, pNode, mpzAbs);
  mpz_clear(mpzAbs);
}

}  // namespace quorvel
