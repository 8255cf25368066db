#!/usr/bin/python3
"""Expected verdicts for tests/primality_random_test.cpp.

Writes tests/data/primality_random.txt: seeded random integers of 64 to 4096
bits (random odd numbers, primes, primes k*2^s + 1 and k*2^s - 1 whose N - 1
or N + 1 has a long run of factors 2, semiprimes, prime squares, Chernick
Carmichael numbers) with the verdicts of each primality test.

Sources of the expected values (Debian's python3-gmpy2 2.1.2, GMP 6.2.1):
  Miller-Rabin      gmpy2.is_strong_prp(N, b)
  Lucas-Selfridge   gmpy2.is_selfridge_prp(N)
  strong L-S        gmpy2.is_strong_selfridge_prp(N)
  extra strong      xsl_reference below, written from the definition: the
                    base's P (P = 3 for bases <= 2) raised while N divides
                    D = P^2 - 4, the index N - (D/N), and the powers of x in
                    Z_N[x]/(x^2 - Px + 1), exact integers throughout.
                    (gmpy2's is_extra_strong_lucas_prp chooses P otherwise
                    and is not used.)
  Baillie-PSW       no factor up to 1000, then Miller-Rabin to base 2 and
                    the (strong) Lucas-Selfridge verdict above.
The Lucas-Selfridge columns are also checked against lucas_reference.

Run:  /usr/bin/python3 tests/data/gen_primality.py > tests/data/primality_random.txt
      /usr/bin/python3 tests/data/gen_primality.py --counts   (pseudoprime counts)
"""
import random
import sys

import gmpy2
from gmpy2 import gcd, is_prime, is_square, jacobi, mpz

SEED = 20090608
SIZES = (64, 128, 256, 512, 1024, 2048, 4096)


def polypow(k, p, q, n):
    """x^k in Z_n[x]/(x^2 - p x + q) as (a, b), meaning a + b x."""
    ra, rb = mpz(1) % n, mpz(0)
    ba, bb = mpz(0), mpz(1) % n
    while k:
        if k & 1:
            ra, rb = (ra * ba - q * rb * bb) % n, (ra * bb + rb * ba + p * rb * bb) % n
        ba, bb = (ba * ba - q * bb * bb) % n, (2 * ba * bb + p * bb * bb) % n
        k >>= 1
    return ra, rb


def uv(poly, p, n):
    """U_k and V_k from x^k = U_k x - Q U_{k-1}: the x coefficient and the trace."""
    a, b = poly
    return b % n, (2 * a + p * b) % n


def square(x, p, q, n):
    """x^2 in the same ring."""
    a, b = x
    return (a * a - q * b * b) % n, (2 * a * b + p * b * b) % n


def split2(m):
    s = 0
    while m % 2 == 0:
        m //= 2
        s += 1
    return m, s


def selfridge(n):
    m, sign = 5, 1
    while True:
        g = gcd(n, m)
        if 1 < g < n:
            return None
        if jacobi(sign * m, n) == -1:
            return sign * m
        m, sign = m + 2, -sign


def lucas_reference(n, strong):
    if n < 2 or n % 2 == 0:
        return int(n == 2)
    if is_square(n):
        return 0
    d_ = selfridge(n)
    if d_ is None:
        return 0
    q = (1 - d_) // 4
    if not strong:
        return int(uv(polypow(n + 1, 1, q, n), 1, n)[0] == 0)
    d, s = split2(n + 1)
    x = polypow(d, 1, q, n)
    if uv(x, 1, n)[0] == 0:
        return 1
    for _ in range(s):
        if uv(x, 1, n)[1] == 0:
            return 1
        x = square(x, 1, q, n)
    return 0


def xsl_reference(n, base):
    if n < 2 or n % 2 == 0:
        return int(n == 2)
    p = base if base > 2 else 3
    while gcd(n, p * p - 4) != 1:
        if gcd(n, p * p - 4) < n:
            return 0
        p += 1
    eps = jacobi(p * p - 4, n)
    d, s = split2(n - eps)
    x = polypow(d, p, 1, n)
    u, v = uv(x, p, n)
    if v == 0 or (u == 0 and (v - 2) % n == 0) or (u == 0 and (v + 2) % n == 0):
        return 1
    for _ in range(1, s - 1):
        x = square(x, p, 1, n)
        if uv(x, p, n)[1] == 0:
            return 1
    return 0


def mr_expected(n, b):
    b = b if b >= 2 else 2
    if gcd(n, b) != 1:
        return 0  # n is far larger than b: a proper factor
    return int(gmpy2.is_strong_prp(n, b))


def verdicts(n, mr_base, xsl_base):
    mr2 = int(gmpy2.is_strong_prp(n, 2))
    ls = int(gmpy2.is_selfridge_prp(n)) if not is_square(n) else 0
    sls = int(gmpy2.is_strong_selfridge_prp(n)) if not is_square(n) else 0
    assert ls == lucas_reference(n, False) and sls == lucas_reference(n, True), n
    small = any(n % p == 0 for p in range(3, 1000, 2) if is_prime(p))
    bpsw = 0 if small else mr2 & ls
    sbpsw = 0 if small else mr2 & sls
    return (mr2, mr_expected(n, mr_base), ls, sls,
            xsl_reference(n, xsl_base), bpsw, sbpsw)


def rand_odd(rng, bits):
    return mpz(rng.getrandbits(bits - 1) | (1 << (bits - 1)) | 1)


def rand_prime(rng, bits):
    while True:
        p = gmpy2.next_prime(rng.getrandbits(bits - 1) | (1 << (bits - 1)))
        if p.bit_length() == bits:
            return p


def rand_power2_prime(rng, bits, sign):
    """A prime k*2^s + sign with s about half the size."""
    s = bits // 2
    while True:
        k = rng.getrandbits(bits - s - 1) | (1 << (bits - s - 2)) | 1
        n = mpz(k) * (mpz(1) << s) + sign
        if is_prime(n):
            return n


def chernick(rng, bits):
    """(6k+1)(12k+1)(18k+1) with three prime factors: a Carmichael number."""
    kb = (bits - 10) // 3
    while True:
        k = mpz(rng.getrandbits(kb) | (1 << (kb - 1)))
        if all(is_prime(f) for f in (6 * k + 1, 12 * k + 1, 18 * k + 1)):
            return (6 * k + 1) * (12 * k + 1) * (18 * k + 1)


MR_BASES = (2, 3, 0, 1, 65537, 4294967295)
XSL_BASES = (3, 3, 3, 5, 7, 10733, 46340, 46341, 65537, 2147483647, 0, -5)


def table():
    rng = random.Random(SEED)
    print("# Generated by tests/data/gen_primality.py, seed %d." % SEED)
    print("# bits kind N mr_base MR2 MR(base) LS SLS xsl_base XSL BPSW SBPSW")
    for bits in SIZES:
        # Fewer of the costly large primes keep the test quick.
        few = bits >= 2048
        cases = [("odd", rand_odd(rng, bits)) for _ in range(3 if few else 6)]
        cases += [("prime", rand_prime(rng, bits)) for _ in range(1 if few else 4)]
        cases += [("k2s+1", rand_power2_prime(rng, bits, 1))]
        cases += [("k2s-1", rand_power2_prime(rng, bits, -1))]
        cases += [("pq", rand_prime(rng, bits // 2) * rand_prime(rng, bits - bits // 2))
                  for _ in range(1 if few else 2)]
        cases += [("p^2", rand_prime(rng, bits // 2) ** 2)]
        if bits <= 128:
            cases += [("carmichael", chernick(rng, bits)) for _ in range(2)]
        for kind, n in cases:
            mr_base = rng.choice(MR_BASES) if rng.random() < 0.5 else rng.getrandbits(32)
            xsl_base = rng.choice(XSL_BASES)
            v = verdicts(n, mr_base, xsl_base)
            print(bits, kind, n, mr_base, *v[:4], xsl_base, *v[4:])


def counts():
    """Composites below 10^6 passing each test (the oracle test's figures)."""
    odd = [n for n in range(3, 10 ** 6, 2) if not is_prime(n)]
    print("strong base-2:", sum(1 for n in odd if gmpy2.is_strong_prp(n, 2)))
    print("Lucas-Selfridge:", sum(1 for n in odd if gmpy2.is_selfridge_prp(n)))
    print("strong Lucas-Selfridge:", sum(1 for n in odd if gmpy2.is_strong_selfridge_prp(n)))
    print("extra strong, base 3:", sum(1 for n in odd if xsl_reference(mpz(n), 3)))


if __name__ == "__main__":
    counts() if sys.argv[1:] == ["--counts"] else table()
