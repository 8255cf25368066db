#!/usr/bin/python3
# gen_strtold_ties.py - exact references for tests/numerics_strtold_test.cpp:
# decimal texts at, just above and just below the midpoints of adjacent long
# doubles, from the midpoint between 0 and the smallest subnormal up to the
# top binade, with the long double each must read as (nearest, ties away
# from zero) computed in exact rational arithmetic (Python's fractions).
#
# Each case is one line:  delta sign M e2 r form expected
#   the midpoint is mid = (2M + 1) * 2^e2 (M in hex), written exactly in
#   decimal as the integer D with k = max(0, -e2) decimals; the text is
#   T = D * 10^r + delta with k + r decimals (delta 0: the tie itself,
#   +1 just above, -1 just below), preceded by "-" when sign is "-", in the
#   form "p" (digits with a point) or "e" (integer digits and "e-<k+r>");
#   expected is the result's bit pattern as szLDtoHex writes it.
# The test builds the same texts with GMP.  Run:
#   /usr/bin/python3 tests/data/gen_strtold_ties.py > tests/data/strtold_ties.txt
from fractions import Fraction
import random
import sys

sys.set_int_max_str_digits(0)


def text(delta, sign, M, e2, r, form):
    mid = 2 * M + 1
    if e2 >= 0:
        D, k = mid << e2, 0
    else:
        D, k = mid * 5 ** (-e2), -e2
    T = D * 10 ** r + delta
    places = k + r
    s = str(T)
    if form == 'e':
        body = s + ('e-%d' % places if places else '')
    elif places:
        s = s.rjust(places + 1, '0')
        body = s[:-places] + '.' + s[-places:]
    else:
        body = s
    return ('-' if sign == '-' else '') + body


def nearest_ties_away(v):
    """Bit pattern (exponent field with sign, significand) of the long
    double nearest the Fraction v, ties away from zero."""
    neg = v < 0
    v = abs(v)
    if v == 0:
        return (0x8000 if neg else 0, 0)
    p = v.numerator.bit_length() - v.denominator.bit_length()
    if Fraction(2) ** p > v:
        p -= 1
    q = max(p, -16382) - 63
    scaled = v / Fraction(2) ** q
    n = scaled.numerator // scaled.denominator
    if scaled - n >= Fraction(1, 2):
        n += 1
    if n == 2 ** 64:
        n, q = 2 ** 63, q + 1
    if n < 2 ** 63:
        field = 0                      # subnormal (or zero)
    else:
        field = q + 63 + 16383
    if field >= 0x7FFF:
        field, n = 0x7FFF, 2 ** 63     # infinity
    return ((0x8000 if neg else 0) | field, n)


def main():
    rng = random.Random(20)
    cases = []
    top = 2 ** 63
    # (M, quantum exponent q): the midpoint above M * 2^q is (2M+1) 2^(q-1)
    points = [
        (0, -16445),                         # between 0 and 2^-16445
        (rng.getrandbits(40), -16445),       # among the subnormals
        (top - 1, -16445),                   # largest subnormal / LDBL_MIN
        (top | rng.getrandbits(63), -16445),  # the lowest normal binade
        (top | rng.getrandbits(63), -10000 - 63),
        (top | rng.getrandbits(63), -1000 - 63),
        (top | rng.getrandbits(63), -400 - 63),
        (top | rng.getrandbits(63), -200 - 63),
        (top | rng.getrandbits(63), -81 - 63),
        (top | rng.getrandbits(63), -63),    # 1 <= x < 2
        (top | rng.getrandbits(63), 1),      # integers near 2^64
        (top | rng.getrandbits(63), 1000 - 63),
        (top | rng.getrandbits(63), 16383 - 63),
        (2 ** 64 - 1, 16383 - 63),           # above LDBL_MAX: a tie to inf
    ]
    for i, (M, q) in enumerate(points):
        e2 = q - 1
        tie = text(0, '+', M, e2, 0, 'p')
        ndig = len(tie.lstrip('0.').replace('.', ''))
        # texts of at least 200 significant digits, some of 10^4
        r = max(200 - ndig, 2) if i % 2 else max(10000 - ndig, 2)
        for delta in (0, 1, -1):
            sign = '-' if (i + delta) % 3 == 0 else '+'
            form = 'e' if (i + delta) % 2 else 'p'
            rr = 0 if delta == 0 else r
            t = text(delta, sign, M, e2, rr, form)
            top_field, sig = nearest_ties_away(Fraction(t))
            cases.append('%d %s %X %d %d %s 0x%04X%016X'
                         % (delta, sign, M, e2, rr, form, top_field, sig))
    print('\n'.join(cases))


main()
