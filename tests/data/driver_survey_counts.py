#!/usr/bin/python3
# Expected counts of the survey driver's tests: primes and, for each test of
# the battery, the odd composites in [3, X] that pass it.
#
#   /usr/bin/python3 tests/data/driver_survey_counts.py 1000 100000 1000000
#
# Fermat, Miller-Rabin and the two Selfridge tests are python3-gmpy2's
# (is_fermat_prp, is_strong_prp, is_selfridge_prp, is_strong_selfridge_prp);
# the primes are gmpy2.is_prime.  gmpy2's extra strong test uses another
# parameter rule, so xsl() below is written from the definition: Q = 1,
# P counting up from 3 until N does not divide D = P^2 - 4 (a proper factor
# in gcd(N, D) rejects N), and the Lucas terms taken at N - (D/N).
import sys
import gmpy2
from gmpy2 import mpz, gcd, jacobi


def lucas_uv(P, Q, k, n):
    # Left-to-right binary method on (U_k, V_k, Q^k) modulo n.
    U, V, Qk = mpz(0), mpz(2), mpz(1)
    D = P * P - 4 * Q
    for bit in bin(k)[2:]:
        U, V, Qk = (U * V) % n, (V * V - 2 * Qk) % n, (Qk * Qk) % n
        if bit == '1':
            U2, V2 = P * U + V, D * U + P * V
            if U2 % 2:
                U2 += n
            if V2 % 2:
                V2 += n
            U, V, Qk = (U2 // 2) % n, (V2 // 2) % n, (Qk * Q) % n
    return U, V


def xsl(n, base=3):
    n = mpz(n)
    if n < 2:
        return 0
    if n == 2:
        return 1
    if n % 2 == 0:
        return 0
    P = base if base > 2 else 3
    while True:
        D = P * P - 4
        g = gcd(n, abs(D))
        if g == 1:
            break
        if g < n:
            return 0
        P += 1
    M = n - jacobi(D, n)
    s, d = 0, M
    while d % 2 == 0:
        d //= 2
        s += 1
    U, V = lucas_uv(P, 1, int(d), n)
    if V == 0 or (U == 0 and V in (2, n - 2)):
        return 1
    for _ in range(1, s - 1):
        V = (V * V - 2) % n
        if V == 0:
            return 1
    return 0


def tally(lo, hi):
    """Primes and the counts of composites passing each test, over the odd
    n with 3 <= lo <= n < hi."""
    pix, t = 0, [0] * 5
    for n in range(lo | 1, hi, 2):
        n = mpz(n)
        if gmpy2.is_prime(n, 25):
            pix += 1
            continue
        t[0] += gmpy2.is_fermat_prp(n, 2)
        t[1] += gmpy2.is_strong_prp(n, 2)
        t[2] += gmpy2.is_selfridge_prp(n)
        t[3] += gmpy2.is_strong_selfridge_prp(n)
        t[4] += xsl(n)
    return pix, t


def survey(x):
    pix, t = tally(3, x + 1)
    return pix + (1 if x >= 2 else 0), t


if __name__ == '__main__':
    for arg in sys.argv[1:]:
        pix, t = survey(int(arg))
        print(arg, 'Pix', pix, 'Fermat %d MR %d LS %d SLS %d XSL3 %d' % tuple(t))
