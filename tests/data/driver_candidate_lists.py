#!/usr/bin/python3
# The candidate lists of tests/driver_candidates_test.cpp and
# tests/python/test_candidates.py, from published sequences computed afresh
# here with python3-gmpy2, and the tallies the survey must give for each:
#
#   /usr/bin/python3 tests/data/driver_candidate_lists.py write   # the files
#   /usr/bin/python3 tests/data/driver_candidate_lists.py         # the tallies
#
#   a001567.txt    base-2 Fermat pseudoprimes below 10^6 (OEIS A001567), 245
#   a001262.b.txt  strong base-2 pseudoprimes below 10^7 (A001262), 162, as
#                  an OEIS b-file ("k a(k)")
#   a002997.txt    Carmichael numbers below 10^8 (A002997), 255, by Korselt's
#                  criterion over the base-2 Fermat pseudoprimes below 10^8 of
#                  psp2_below_1e10.txt (gen_fermat2_psp.pl, Math::Prime::Util)
#   a217120.txt    Lucas-Selfridge pseudoprimes below 10^5 (A217120)
#   a217255.txt    strong Lucas-Selfridge pseudoprimes below 10^5 (A217255)
#   a217719.txt    extra strong Lucas pseudoprimes below 10^5 with Baillie's
#                  parameter rule (Q = 1, P = 3, 4, ... the first with
#                  (P^2-4 | N) = -1; A217719)
#
# The tallies: the reference primes, then the composites passing each test
# of the battery (Fermat 2, strong 2, Lucas-Selfridge, strong
# Lucas-Selfridge, extra strong with base 3, standard and strong
# Baillie-PSW), by driver_survey_counts.py's functions.
import os
import sys

import gmpy2
from gmpy2 import mpz, jacobi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver_survey_counts import lucas_uv, xsl  # noqa: E402

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "candidates")


def odd_composites(limit):
    for n in range(9, limit, 2):
        if not gmpy2.is_prime(n, 25):
            yield mpz(n)


def es_baillie(n):
    """The extra strong Lucas test with Baillie's parameters, from its
    definition (gmpy2's is_extra_strong_lucas_prp leaves out the check of
    U): Q = 1, P the first of 3, 4, 5, ... with (P^2-4 | n) = -1; with
    n + 1 = d 2^s, d odd: U_d = 0 and V_d = +-2, or V_(d 2^t) = 0 for some
    0 <= t < s - 1."""
    if gmpy2.is_square(n):
        return False
    P = 3
    while jacobi(P * P - 4, n) != -1:
        if gmpy2.gcd(P * P - 4, n) not in (1, n):
            return False
        P += 1
    s, d = 0, n + 1
    while d % 2 == 0:
        d //= 2
        s += 1
    U, V = lucas_uv(P, 1, int(d), n)
    if U == 0 and V in (2, n - 2):
        return True
    for _ in range(s - 1):
        if V == 0:
            return True
        V = (V * V - 2) % n
    return False


def korselt(n):
    """Korselt's criterion by trial division: n squarefree and composite,
    p - 1 | n - 1 for every prime p | n."""
    m, p, k = n, 3, 0
    while p * p <= m:
        if m % p == 0:
            m //= p
            k += 1
            if m % p == 0 or (n - 1) % (p - 1):
                return False
        p += 2
    if m > 1:
        k += 1
        if (n - 1) % (m - 1):
            return False
    return k >= 2


def lists():
    fermat = [n for n in odd_composites(10**6) if gmpy2.is_fermat_prp(n, 2)]
    strong = [n for n in odd_composites(10**7) if gmpy2.is_strong_prp(n, 2)]
    with open(os.path.join(HERE, "psp2_below_1e10.txt")) as f:
        psp = [mpz(line) for line in f if line.strip() and line[0] != "#"]
    carmichael = [n for n in psp if n < 10**8 and korselt(n)]
    small = list(odd_composites(10**5))
    return {
        "a001567.txt": fermat,
        "a001262.b.txt": strong,
        "a002997.txt": carmichael,
        "a217120.txt": [n for n in small if gmpy2.is_selfridge_prp(n)],
        "a217255.txt": [n for n in small if gmpy2.is_strong_selfridge_prp(n)],
        "a217719.txt": [n for n in small if es_baillie(n)],
        "psp2_below_1e10.txt": psp,
    }


def tallies(numbers):
    pix, t = 0, [0] * 7
    for n in numbers:
        if gmpy2.is_prime(n, 25):
            pix += 1
            continue
        f, s, ls, sls = (gmpy2.is_fermat_prp(n, 2), gmpy2.is_strong_prp(n, 2),
                         gmpy2.is_selfridge_prp(n), gmpy2.is_strong_selfridge_prp(n))
        for i, v in enumerate((f, s, ls, sls, xsl(n), s and ls, s and sls)):
            t[i] += bool(v)
    return pix, t


def main():
    all_lists = lists()
    if sys.argv[1:] == ["write"]:
        for name, numbers in all_lists.items():
            if name == "psp2_below_1e10.txt":
                continue
            with open(os.path.join(HERE, name), "w") as f:
                if name.endswith(".b.txt"):
                    f.write("# A001262 (b-file form): strong base-2 pseudoprimes below 10^7\n")
                    for k, n in enumerate(numbers, 1):
                        f.write("%d %d\n" % (k, n))
                else:
                    f.write("# %s: written by tests/data/driver_candidate_lists.py\n" % name)
                    for n in numbers:
                        f.write("%d\n" % n)
    for name, numbers in all_lists.items():
        pix, t = tallies(numbers)
        print('{"%s", %d, %d, {%s}},' % (name, len(numbers), pix, ", ".join(map(str, t))))


if __name__ == "__main__":
    main()
