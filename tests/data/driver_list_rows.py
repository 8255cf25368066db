#!/usr/bin/python3
# Expected rows of the survey's --list: every odd composite N in the range
# that passes at least one of the seven tests, with the seven verdicts
# (fermat2 mr2 ls sls xsl3 bpsw sbpsw), tab-separated.
#
#   /usr/bin/python3 tests/data/driver_list_rows.py 0 1000000 > tests/data/driver_list_1e6.tsv
#   /usr/bin/python3 tests/data/driver_list_rows.py '2**997-101' '2**997+19'
#       (the window around the strong pseudoprime 2^997 - 1 in
#       tests/driver_outputs_test.cpp; bounds are Python integer expressions)
#   /usr/bin/python3 tests/data/driver_list_rows.py --twin 300
#       (prints a product of twin primes of about 600 bits that is a
#       Lucas-Selfridge pseudoprime, found from 2^300 up)
#
# The base-2 tests and the reference primes are python3-gmpy2's (pow,
# is_strong_prp, is_prime).  The Lucas tests are written here from their
# definitions (gmpy2 2.1.2's extra strong test uses another parameter rule;
# its two Selfridge tests are used as a cross-check only): Selfridge's D is
# the first of 5, -7, 9, ... with (D/N) = -1, P = 1, Q = (1 - D)/4; squares
# and N sharing a factor with D are composite.  The extra strong test is
# xsl() of driver_survey_counts.py.  Baillie-PSW is trial division to 1000,
# then Miller-Rabin to base 2 and the (strong) Lucas-Selfridge test.
#
# A product n = p(p + 2) of twin primes is a Lucas pseudoprime whenever
# Selfridge's D for n has (D/p) = -1 and (D/(p + 2)) = +1: then the ranks of
# apparition divide p + 1 and (p + 2) - 1 = p + 1, and n + 1 = (p + 1)^2.
import os
import sys

import gmpy2
from gmpy2 import mpz, jacobi, gcd

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver_survey_counts import lucas_uv, xsl  # noqa: E402


def selfridge(n):
    # (D, P, Q), or None when N is a square or shares a factor with some D.
    if gmpy2.is_square(n):
        return None
    D = 5
    while True:
        j = jacobi(D, n)
        if j == -1:
            return D, 1, (1 - D) // 4
        if j == 0 and abs(D) != n:
            return None
        D = -D - 2 if D > 0 else -D + 2


def ls(n):
    s = selfridge(n)
    if s is None:
        return 0
    D, P, Q = s
    U, _ = lucas_uv(P, Q, int(n + 1), n)
    return int(U == 0)


def sls(n):
    s = selfridge(n)
    if s is None:
        return 0
    D, P, Q = s
    d, r = n + 1, 0
    while d % 2 == 0:
        d //= 2
        r += 1
    U, V = lucas_uv(P, Q, int(d), n)
    if U == 0 or V == 0:
        return 1
    Qk = pow(Q % n, int(d), n)
    for _ in range(1, r):
        V = (V * V - 2 * Qk) % n
        Qk = Qk * Qk % n
        if V == 0:
            return 1
    return 0


SMALL = [p for p in range(2, 1001) if gmpy2.is_prime(p)]


def trial_ok(n):
    return all(n % p for p in SMALL if p < n)


def verdicts(n):
    n = mpz(n)
    f = int(pow(2, int(n), int(n)) == 2)
    m = int(gmpy2.is_strong_prp(n, 2))
    l, s, x = ls(n), sls(n), int(xsl(n))
    # The cross-check: gmpy2's Selfridge tests agree with the ones above.
    assert l == int(gmpy2.is_selfridge_prp(n)) and s == int(gmpy2.is_strong_selfridge_prp(n)), n
    t = trial_ok(n)
    return [f, m, l, s, x, int(t and m and l), int(t and m and s)]


def rows(lb, ub):
    first = max(lb, 3)
    if first % 2 == 0:
        first += 1
    for n in range(first, ub + 1, 2):
        if gmpy2.is_prime(n, 25):
            continue
        v = verdicts(n)
        if any(v):
            yield n, v


def twin(bits):
    p = gmpy2.next_prime(mpz(2) ** bits)
    while True:
        if gmpy2.is_prime(p + 2):
            n = p * (p + 2)
            s = selfridge(n)
            if s and jacobi(s[0], p) == -1 and jacobi(s[0], p + 2) == 1:
                return n
        p = gmpy2.next_prime(p)


if __name__ == '__main__':
    if sys.argv[1] == '--twin':
        n = twin(int(sys.argv[2]))
        print(n, n.bit_length(), verdicts(n))
    else:
        print('n\tfermat2\tmr2\tls\tsls\txsl3\tbpsw\tsbpsw')
        lb, ub = (int(eval(a, {'mpz': mpz})) for a in sys.argv[1:3])
        for n, v in rows(lb, ub):
            print('\t'.join([str(n)] + [str(b) for b in v]))
