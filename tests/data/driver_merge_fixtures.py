#!/usr/bin/python3
# Part files for the merge tests of scripts/quorvel-merge: the rows of the
# list of [0, 10000] (every odd composite that passes at least one test,
# with its seven verdicts), and the counts of the parts [0, 99],
# [100, 5000], [5001, 10000] and of the whole over [0, 10^k].
#
#   /usr/bin/python3 tests/data/driver_merge_fixtures.py
#
# The verdicts are those of driver_survey_counts.py (python3-gmpy2 for the
# base-2 and Selfridge tests, the extra strong test written from its
# definition); standard Baillie-PSW is Miller-Rabin and Lucas-Selfridge,
# strong Baillie-PSW Miller-Rabin and strong Lucas-Selfridge.
#
# The 64-bit merge uses published prime counts instead: pi(10^11) =
# 4118054813 and pi(2*10^11) = 8007105059 (OEIS A006880 and the tables of
# pi(x)), and 10^11 + 1 = 11 * 9090909091, so pi(10^11 + 1) = pi(10^11).
# With libprimesieve installed, --check recounts them (a few seconds).
# The expression bound nextprime(2^89) of the split tests is
# gmpy2.next_prime(2**89), printed last; --battery prints the counts of a
# chosen battery (see BATTERY_PARTS); --huge lists the odd N in
# [10^5000, 10^5000 + 99] that pass the strong base-2 test (none, so that
# interval holds no prime: Pix=0 in the merge of its parts; half a minute).
import ctypes
import ctypes.util
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gmpy2  # noqa: E402
from gmpy2 import mpz  # noqa: E402
from driver_survey_counts import xsl  # noqa: E402

PARTS = [(0, 99), (100, 5000), (5001, 10000)]
COLUMNS = ["fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw"]


def verdicts(n):
    n = mpz(n)
    f, mr, ls, sls = (gmpy2.is_fermat_prp(n, 2), gmpy2.is_strong_prp(n, 2),
                      gmpy2.is_selfridge_prp(n), gmpy2.is_strong_selfridge_prp(n))
    return [int(v) for v in (f, mr, ls, sls, xsl(n), mr and ls, mr and sls)]


def counts(lb, ub):
    pix = 1 if lb <= 2 <= ub else 0
    t = [0] * 7
    rows = []
    for n in range(max(lb, 3) | 1, ub + 1, 2):
        if gmpy2.is_prime(n, 25):
            pix += 1
            continue
        v = verdicts(n)
        if any(v):
            rows.append((n, v))
        t = [a + b for a, b in zip(t, v)]
    return pix, t, rows


def check_published():
    lib = ctypes.util.find_library("primesieve")
    if not lib:
        sys.exit("libprimesieve is not installed")
    ps = ctypes.CDLL(lib)
    ps.primesieve_count_primes.restype = ctypes.c_uint64
    ps.primesieve_count_primes.argtypes = [ctypes.c_uint64, ctypes.c_uint64]
    print("pi(10^11 + 1) =", ps.primesieve_count_primes(0, 10 ** 11 + 1))
    print("pi(2*10^11) =", ps.primesieve_count_primes(0, 2 * 10 ** 11))


# A chosen battery for the merge of parts of another battery than the
# default: Fermat to base 2, strong to base 3 and Euler-Jacobi to base 2
# (gmpy2's is_fermat_prp, is_strong_prp, is_euler_prp), over [0, 3000] cut
# at 1100, with the counts at every power of two (the binades) and of ten.
BATTERY_PARTS = [(0, 1100), (1101, 3000)]


def battery_counts(lb, ub):
    pix, t = (1 if lb <= 2 <= ub else 0), [0, 0, 0]
    for n in range(max(lb, 3) | 1, ub + 1, 2):
        if gmpy2.is_prime(n, 25):
            pix += 1
        else:
            # A multiple of 3 is no strong pseudoprime to base 3.
            v = (gmpy2.is_fermat_prp(n, 2), n % 3 != 0 and gmpy2.is_strong_prp(n, 3),
                 gmpy2.is_euler_prp(n, 2))
            t = [a + int(b) for a, b in zip(t, v)]
    return pix, t


def print_battery():
    for lb, ub in BATTERY_PARTS:
        print("part", lb, ub, "pix %d tallies %s" % battery_counts(lb, ub))
        for base in (2, 10):
            x = 1
            while x <= ub:
                if x > lb:
                    # Counts over [lb, x]; at x = 1 the interval holds no prime.
                    print("  %s x=%d pix %d tallies %s" % ((
                        "binade" if base == 2 else "decade", x) + battery_counts(lb, x)))
                x *= base


if __name__ == "__main__":
    if sys.argv[1:] == ["--battery"]:
        print_battery()
        sys.exit()
    if sys.argv[1:] == ["--check"]:
        check_published()
        sys.exit()
    if sys.argv[1:] == ["--huge"]:
        low = mpz(10) ** 5000
        print([k for k in range(1, 100, 2) if gmpy2.is_strong_prp(low + k, 2)])
        sys.exit()
    print("rows of [0, 10000]:")
    for n, v in counts(0, 10000)[2]:
        print('    {"%d", "%s"},' % (n, "\\t".join(map(str, v))))
    for lb, ub in PARTS:
        pix, t, _ = counts(lb, ub)
        print("part", lb, ub, "pix", pix, "tallies", *t)
    for x in (10, 100, 1000, 10000):
        pix, t, _ = counts(0, x)
        print("whole [0, %d] pix" % x, pix, "tallies", *t)
    for lb, ub in PARTS:
        for x in (10, 100, 1000, 10000):
            if lb < x <= ub:
                pix, t, _ = counts(lb, x)
                print("part", lb, ub, "decade", x, "pix", pix, "tallies", *t)
    print("nextprime(2^89) =", gmpy2.next_prime(2 ** 89))
