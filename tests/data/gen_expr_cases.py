#!/usr/bin/python3
"""Random integer expressions with their values, for the differential test
of the expression evaluator (tests/expr_differential_test.cpp).

Each expression is generated as a tree, printed as text in one of the
spellings the syntax allows (symbols or words, function forms, blanks,
"**", hexadecimal/octal/binary literals, only the parentheses precedence
needs, plus some spare ones), and evaluated here with Python's integers by
an evaluator of its own.  Output: one case per line,

    <text> TAB <decimal value> TAB <error flag>

The flag is 1 when an operation failed (a zero divisor or modulus, a
missing modular inverse); that operation then counts as 1.

Usage: /usr/bin/python3 tests/data/gen_expr_cases.py [seed] > tests/data/expr_cases.txt
"""
import math
import random
import sys

WORD = 2**32 - 1
MAX_BITS = 512  # values of exact subexpressions stay below this size


class Failed:
    """The error flag of one evaluation."""
    flag = 0


def fail():
    Failed.flag = 1
    return 1


def primorial(n):
    p = 1
    for k in range(2, n + 1):
        if all(k % d for d in range(2, math.isqrt(k) + 1)):
            p *= k
    return p


def power(a, b):
    if b == 0:
        return 1
    if a == 0:
        return 0
    if a == 1:
        return 1
    if a == -1:
        return 1 if b % 2 == 0 else -1
    if b < 0:
        return 0
    return a**b


def powmod(base, e, m):
    """base^e mod m for m > 0; a negative e needs an inverse, which exists
    when base and m are coprime, and always modulo 1."""
    if e < 0 and m != 1 and math.gcd(base, m) != 1:
        return None
    return pow(base, e, m)


# A node is a tuple (op, ...): ("lit", v), ("neg", x), ("com", x),
# (op, a, b) for the two-operand operations, ("fac", x), ("prim", x),
# ("gcd", [args]) and ("lcm", [args]).

def ev(n):
    op = n[0]
    if op == "lit":
        return n[1]
    if op == "neg":
        return -ev(n[1])
    if op == "com":
        return -ev(n[1]) - 1
    if op in ("gcd", "lcm"):
        vals = [ev(x) for x in n[1]]
        r = vals[0]
        for v in vals[1:]:
            if op == "gcd":
                r = math.gcd(r, v)
            else:
                r = 0 if r == 0 or v == 0 else abs(r * v) // math.gcd(r, v)
        return r
    if op == "fac":
        x = ev(n[1])
        return math.factorial(abs(x))
    if op == "prim":
        return primorial(abs(ev(n[1])))
    if op == "mod":
        m = ev(n[2])
        if m == 0:
            return fail()
        return evmod(n[1], abs(m))
    if op == "rem" and n[1][0] == "pow":
        base, e, m = ev(n[1][1]), ev(n[1][2]), ev(n[2])
        if m == 0:
            return fail()
        r = powmod(base, e, abs(m))
        if r is None:
            return fail()
        return -r if m < 0 else r
    a = ev(n[1])
    b = ev(n[2])
    if op == "+":
        return a + b
    if op == "-":
        return a - b
    if op == "*":
        return a * b
    if op == "/":
        return fail() if b == 0 else a // b
    if op == "rem":
        return fail() if b == 0 else a % b
    if op == "pow":
        return power(a, b)
    raise ValueError(op)


def evmod(n, m):
    """The value of n reduced modulo m > 0, sums, differences, products and
    the bases of powers being reduced on the way."""
    op = n[0]
    if op in ("+", "-", "*"):
        a = evmod(n[1], m)
        b = evmod(n[2], m)
        return {"+": a + b, "-": a - b, "*": a * b}[op] % m
    if op == "pow":
        base = evmod(n[1], m)
        e = ev(n[2])
        r = powmod(base, e, m)
        return fail() if r is None else r
    return ev(n) % m


def exact_ok(n):
    """Whether the exact value of n is small enough to be a subexpression
    of an exact computation (and its evaluation is cheap)."""
    saved = Failed.flag
    try:
        v = ev(n)
    except (OverflowError, ValueError, MemoryError):
        return False
    finally:
        Failed.flag = saved
    return abs(v).bit_length() <= MAX_BITS


class Gen:
    def __init__(self, rng):
        self.r = rng

    def lit(self):
        r = self.r
        k = r.random()
        if k < 0.7:
            return ("lit", r.randint(0, 20))
        if k < 0.9:
            return ("lit", r.randint(0, 10**6))
        return ("lit", r.randint(0, 10**30))

    def small(self, lo, hi, depth):
        """A subtree whose value lies in lo..hi (a literal if none is found)."""
        for _ in range(20 if depth > 0 else 0):
            t = self.tree(depth)
            if exact_ok(t):
                saved = Failed.flag
                v = ev(t)
                flag = Failed.flag
                Failed.flag = saved
                if lo <= v <= hi and not flag:
                    return t
        v = self.r.randint(max(lo, 0), hi)
        return ("lit", v)

    def signed(self, t):
        return ("neg", t) if self.r.random() < 0.3 else t

    def tree(self, depth):
        """An exact subtree of bounded size."""
        r = self.r
        for _ in range(30):
            t = self.node(depth)
            if exact_ok(t):
                return t
        return self.lit()

    def node(self, depth):
        r = self.r
        if depth <= 0 or r.random() < 0.25:
            return self.signed(self.lit()) if r.random() < 0.2 else self.lit()
        k = r.randrange(12)
        d = depth - 1
        if k <= 2:
            return (r.choice("+-*"), self.tree(d), self.tree(d))
        if k == 3:
            return (r.choice(["/", "rem"]), self.tree(d), self.tree(d))
        if k == 4:
            base = self.signed(self.small(-30, 30, d))
            return ("pow", base, self.signed(self.small(0, 12, d)))
        if k == 5:
            return ("mod", self.modtree(d), self.signed(self.tree(d)))
        if k == 6:
            # (base^e) rem m: a modular power, e may be huge or negative.
            e = self.signed(self.bigexp()) if r.random() < 0.5 else self.bigexp()
            return ("rem", ("pow", self.tree(d), e), self.signed(self.tree(d)))
        if k == 7:
            return (r.choice(["gcd", "lcm"]), [self.tree(d) for _ in range(r.randint(2, 4))])
        if k == 8:
            return ("fac", self.small(-25, 25, d))
        if k == 9:
            return ("prim", self.small(0, 60, d))
        if k == 10:
            return ("neg", self.tree(d))
        return ("com", self.tree(d))

    def bigexp(self):
        r = self.r
        if r.random() < 0.5:
            return ("lit", r.randint(0, 10**25))
        return ("pow", ("lit", r.randint(2, 10)), ("lit", r.randint(10, 30)))

    def modtree(self, depth):
        """The left side of "mod": sums, differences, products and powers are
        reduced, so powers here may have huge exponents."""
        r = self.r
        if depth <= 0 or r.random() < 0.3:
            return self.tree(1)
        k = r.randrange(4)
        if k <= 2:
            return ("+-*"[k], self.modtree(depth - 1), self.modtree(depth - 1))
        e = self.signed(self.bigexp()) if r.random() < 0.3 else self.bigexp()
        return ("pow", self.modtree(depth - 1), e)


# Printing.  Levels: 0 expression, 1 term, 2 power, 3 postfix operand.
def level(n):
    op = n[0]
    if op in ("+", "-", "neg", "com"):
        return 0
    if op in ("*", "/", "rem", "mod"):
        return 1
    if op == "pow":
        return 2
    if op in ("fac", "prim"):
        return 2.5
    return 3


class Printer:
    def __init__(self, rng):
        self.r = rng

    def sp(self):
        return " " * self.r.choice([0, 0, 0, 1, 1, 2])

    def lit(self, v):
        r = self.r
        k = r.random()
        if v > 0 and k < 0.1:
            return "0x%x" % v if r.random() < 0.5 else "0X%X" % v
        if v > 0 and k < 0.15:
            return "0b{:b}".format(v)
        if v > 0 and k < 0.2:
            return "0%o" % v
        return str(v)

    def at(self, n, need, start):
        """n printed where the grammar needs at least level `need`; `start`
        tells whether the text begins an expression (where a sign may go)."""
        lv = level(n)
        signed = n[0] in ("neg", "com")
        if lv < need or (signed and not start) or self.r.random() < 0.05:
            return "(" + self.sp() + self.expr(n) + self.sp() + ")"
        return self.expr(n) if lv == 0 else self.plain(n)

    def expr(self, n):
        op = n[0]
        if op in ("neg", "com"):
            return ("-" if op == "neg" else "~") + self.sp() + self.at(n[1], 1, False)
        if op in ("+", "-"):
            word = {"+": ["+", " plus "], "-": ["-", " minus "]}[op]
            if self.r.random() < 0.1:
                name = "plus" if op == "+" else "minus"
                return name + self.sp() + "(" + self.expr(n[1]) + "," + self.sp() + self.expr(n[2]) + ")"
            return (self.at(n[1], 0, True) + self.sp() + self.r.choice(word) + self.sp()
                    + self.at(n[2], 1, False))
        return self.plain(n)

    def plain(self, n):
        r = self.r
        op = n[0]
        sp = self.sp
        if op == "lit":
            return self.lit(n[1])
        if op in ("*", "/", "rem", "mod"):
            words = {"*": ["*", " times ", " mul "], "/": ["/", " div ", " thru ", " through "],
                     "rem": [" rem ", " invmod "], "mod": ["%", " mod "]}[op]
            fname = {"*": "mul", "/": "div", "rem": "rem", "mod": "mod"}[op]
            if r.random() < 0.1:
                return fname + sp() + "(" + self.expr(n[1]) + sp() + "," + sp() + self.expr(n[2]) + ")"
            # The left side of "rem" must stay a power node to be a modular
            # power, which "at" keeps (a power needs no parentheses here).
            return self.at(n[1], 1, False) + sp() + r.choice(words) + sp() + self.at(n[2], 2, False)
        if op == "pow":
            if r.random() < 0.1:
                return "pow" + sp() + "(" + self.expr(n[1]) + "," + sp() + self.expr(n[2]) + ")"
            sym = "**" if r.random() < 0.3 else "^"
            return self.at(n[1], 2.5, False) + sp() + sym + sp() + self.at(n[2], 2, False)
        if op in ("fac", "prim"):
            x = n[1]
            ch = "!" if op == "fac" else "#"
            # "!" may not follow "#": (x#)! needs the parentheses.
            if op == "fac" and x[0] == "prim":
                return "(" + self.expr(x) + ")" + ch
            return self.at(x, 2.5 if op == "prim" or x[0] == "fac" else 3, False) + ch
        if op in ("gcd", "lcm"):
            return op + sp() + "(" + ("," + sp()).join(self.expr(a) + sp() for a in n[1]) + ")"
        raise ValueError(op)


def main():
    seed = int(sys.argv[1]) if len(sys.argv) > 1 else 20090608
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 400
    rng = random.Random(seed)
    gen = Gen(rng)
    pr = Printer(rng)
    print("# generated by tests/data/gen_expr_cases.py %d %d" % (seed, count))
    made = 0
    while made < count:
        t = gen.node(4)
        Failed.flag = 0
        if t[0] == "lit":
            continue
        if t[0] != "mod" and t[0] != "rem" and not exact_ok(t):
            continue
        Failed.flag = 0
        v = ev(t)
        text = pr.expr(t) if level(t) == 0 else pr.at(t, 0, True)
        if rng.random() < 0.1:
            text = " " * rng.randint(1, 3) + text + rng.choice(["\\n", " ", "\\r\\n"])
        print("%s\t%d\t%d" % (text, v, Failed.flag))
        made += 1


if __name__ == "__main__":
    main()
