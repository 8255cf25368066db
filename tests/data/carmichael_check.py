#!/usr/bin/python3
"""Checks by Korselt's criterion (squarefree, p - 1 | N - 1 for every prime
p | N) that the Carmichael numbers of tests/primality_screens_test.cpp are
Carmichael numbers; the factors by trial division (python3-gmpy2).

    /usr/bin/python3 tests/data/carmichael_check.py
"""
import gmpy2
from gmpy2 import mpz

NUMBERS = [561, 1105, 1729, 2465, 2821, 6601, 8911, 10585, 15841, 29341, 41041,
           46657, 52633, 62745, 63973, 75361, 101101, 115921, 126217, 162401,
           172081, 188461, 252601, 278545, 294409, 314821, 334153, 340561,
           399001, 410041, 449065, 488881, 512461, 9999109081,
           6553130926752006031481761]


def factors(n):
    n, out, p = mpz(n), [], mpz(2)
    while n > 1 and p * p <= n and p < 10 ** 7:
        while n % p == 0:
            out.append(p)
            n //= p
        p = gmpy2.next_prime(p)
    if n > 1:
        assert gmpy2.is_prime(n, 50), n
        out.append(n)
    return out


for n in NUMBERS:
    f = factors(n)
    ok = len(set(f)) == len(f) and len(f) >= 3 and all((n - 1) % (p - 1) == 0 for p in f)
    print(n, f, 'Carmichael' if ok else 'NOT CARMICHAEL')
