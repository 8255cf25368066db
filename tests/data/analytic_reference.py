#!/usr/bin/python3
# analytic_reference.py - reference values for tests/analytic_*_test.cpp.
#
# Two kinds of value, both with Debian's mpmath (/usr/bin/python3):
#  * "true": the mathematical value at 30 significant digits
#    (mpmath.li, mpmath.zeta, mpmath.riemannr with mp.dps = 30);
#  * "emulated": an independent re-implementation of the library's own
#    series, constants, order of operations and stopping rules, in binary
#    arithmetic with a 64-bit significand rounded to nearest after every
#    operation (mp.prec = 64), which is what the x87 unit does in extended
#    precision.  The unit's fused operations - y * log2(x) in one fyl2x and
#    2^f - 1 in one f2xm1 - are computed with 200 bits and rounded once.
#    These are the values the library must give, methodical errors included.
#
# Usage:  /usr/bin/python3 tests/data/analytic_reference.py
import mpmath
from mpmath import mpf

P = 64
mpmath.mp.prec = P


def rnd(v):
    """v rounded to the working 64-bit significand."""
    with mpmath.workprec(P):
        return +v


def fyl2x(y, x):
    with mpmath.workprec(200):
        v = y * mpmath.log(x, 2)
    return rnd(v)


def exp2(t):
    n = mpmath.floor(t)
    f = t - n                       # exact: t and n share the binade
    with mpmath.workprec(200):
        em1 = mpmath.power(2, f) - 1
    p = rnd(em1) + 1
    return mpmath.ldexp(p, int(n))  # exact scaling (no range limits here)


LN2 = rnd(mpmath.mpf(mpmath.log(2)))  # what fldln2 loads


def logl(x):
    return fyl2x(LN2, x)


def powl(x, y):
    return exp2(fyl2x(y, x))


EPS = mpf(2) ** -63


def c(s):
    return mpf(s)                   # nearest 64-bit value of the decimal


def logint(x):
    x = mpf(x)
    if x < 2:
        return (0, 0, 0, 0)
    if x == 2:
        return (c('1.0451637801174927849'), 0, 0, 0)
    L = logl(x)
    L2 = L * L
    L3 = L2 * L
    S = -1 / (3 * L3) + c('1.0009269023856351479')
    S = S - 1 / (L2 + L2)
    S = S + c('1.040684490502803899')
    S = S - 1 / (L + L)
    S = S + c('0.7213475204444817037')
    S = S + logl(L / LN2) / 6
    h = L / 24
    g = c('0.028881132523331054559')
    k = 1
    while True:
        S = S + (h - g)
        m = mpf(k) / ((k + 1) * (k + 4))
        h = h * (L * m)
        if EPS * S > h:
            break
        k += 1
        if g > EPS * S:
            g = g * (m * LN2)
        else:
            g = mpf(0)
    q = c('4.151180863237415757') * S
    I3 = x / L3 + S * 3 - c('6.005561414313810887')
    t3 = c('2.8582485957192204325') * I3
    I2 = x / L2 + I3 * 2 - c('4.162737962011215596')
    t2 = c('1.3203236316937391479') * I2
    li = I2 + x / L - c('2.8853900817779268148') + c('1.0451637801174927849')
    return (li, t2, t3, q)


def zeta_table(k):
    with mpmath.workprec(300):
        z = mpmath.zeta(k)
    return rnd(z)


def zeta(x):
    x = mpf(x)
    if x > 1 and x < 66 and mpmath.floor(x) == x:
        return zeta_table(int(x))
    if x > 65:
        return mpf(1)
    S = mpf(1)
    Sp = S
    s = -1
    for n in range(2, 1000):
        Sp = S
        T = s * powl(mpf(n), -x)
        S = S + T
        if abs(T) < EPS:
            break
        s = -s
    return ((Sp + S) / 2) / (1 - powl(mpf(2), 1 - x))


def two_sum_add(acc, term):
    """Neumaier's compensated addition, each operation rounded to 64 bits."""
    s, c = acc
    t = s + term
    if abs(s) >= abs(term):
        c = c + ((s - t) + term)
    else:
        c = c + ((term - t) + s)
    return (t, c)


LN2_HI = mpf(0xb17217f7d1cf) / 2 ** 48
LN2_LO = mpf(0xF35793C7673007E6) / 2 ** 113


def rpcf(x):
    """Gram's series in L = Lhi + Llo, summed in Lhi with Neumaier's sums,
    Llo through the derivative; ends when a term is below 2^-67 of the sum."""
    x = mpf(x)
    if x < 2:
        return mpf(0)
    if x == 2:
        return c('1.5410090161871318833')
    m, e = mpmath.frexp(x)
    if m < c('0.70710678118654752440'):
        m = m * 2
        e -= 1
    a = e * LN2_HI
    b = logl(m)
    Lhi = a + b
    Llo = ((a - Lhi) + b) + e * LN2_LO
    t = Lhi
    acc = two_sum_add((mpf(0), mpf(0)), t / zeta(2))
    accw = two_sum_add((mpf(0), mpf(0)), t / zeta(2))
    for k in range(2, 20000):
        t = t * ((k - 1) * ((Lhi / k) / k))
        u = t / zeta(k + 1) if k <= 64 else t
        acc = two_sum_add(acc, u)
        accw = two_sum_add(accw, k * u)
        if u < EPS / 16 * acc[0]:
            break
    total = acc[0] + acc[1]
    slope = (accw[0] + accw[1]) / Lhi
    return 1 + (total + Llo * slope)


def show(v):
    return mpmath.nstr(v, 21, min_fixed=-30, max_fixed=30)


def true_li(x):
    with mpmath.workdps(30):
        return mpmath.li(x)


def true_hl(x, k):
    """integral from 2 to x of dt / (ln t)^k."""
    with mpmath.workdps(40):
        x = mpmath.mpf(x)
        return mpmath.quad(lambda u: mpmath.exp(u) / u ** k,
                           [mpmath.log(2), mpmath.log(x)])


if __name__ == '__main__':
    print('# emulated ldLogInt: li, twins, triplets, quadruplets')
    for x in ['1.5', '3', '2.5', '1e6', '1e9']:
        print(x, *[show(v) for v in logint(x)])
    print('# emulated ldZeta')
    for x in ['0.5', '1.5', '2.5', '3.5', '10.5', '64.5']:
        print(x, show(zeta(x)))
    print('# emulated ldRPCF')
    for x in ['2.5', '1000', '1e6', '1e9']:
        print(x, show(rpcf(x)))
    print('# true values, mp.dps = 30')
    with mpmath.workdps(30):
        for x in ['3', '1e6', '1e9']:
            print('li', x, mpmath.li(mpmath.mpf(x)))
        for x in ['0.5', '1.5', '2.5', '3.5', '10.5']:
            print('zeta', x, mpmath.zeta(mpmath.mpf(x)))
        for x in ['1000', '1e6', '1e9']:
            print('R', x, mpmath.riemannr(mpmath.mpf(x)))
    # R at long doubles far up, x the long double nearest the decimal
    for x in ['1e330', '1e401', '1e1000', '1e4000',
              '1.18973149535723176502e4932']:
        with mpmath.workdps(30):
            print('R', x, mpmath.riemannr(rnd(mpmath.mpf(x, prec=200))))
    print('# table: k, li(10^k), R(10^k) (mp.dps = 30), then the relative')
    print('# errors of the emulated library values against them')
    for k in range(3, 19):
        x = mpf(10) ** k
        with mpmath.workdps(30):
            tl = mpmath.li(mpmath.mpf(10) ** k)
            tr = mpmath.riemannr(mpmath.mpf(10) ** k)
        el = logint(x)[0]
        er = rpcf(x)
        with mpmath.workdps(30):
            print(k, tl, tr, mpmath.nstr((el - tl) / tl, 3),
                  mpmath.nstr((er - tr) / tr, 3))
