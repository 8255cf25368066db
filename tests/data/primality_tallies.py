#!/usr/bin/python3
"""The survey's tallies for every odd N below X, in parallel chunks: primes,
and the odd composites passing each test of the battery (python3-gmpy2's
Fermat, strong, Selfridge and strong Selfridge tests, and the extra strong
test with base 3 of driver_survey_counts.py).  Expected values of
tests/primality_tallies_slow_test.cpp:

    /usr/bin/python3 tests/data/primality_tallies.py 100000000 [processes]
    100000000 Pix 5761455 Fermat 2057 MR 488 LS 1911 SLS 505 XSL3 399

(some 4 minutes with 6 processes; below 10^6 it gives the counts of
tests/driver_survey_slow_test.cpp.)
"""
import multiprocessing
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from driver_survey_counts import tally  # noqa: E402


def chunk(bounds):
    return tally(*bounds)


if __name__ == '__main__':
    x = int(sys.argv[1])
    procs = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    step = 1000000
    parts = [(max(lo, 3), min(lo + step, x)) for lo in range(0, x, step)]
    pix, t = 1, [0] * 5  # the prime 2
    with multiprocessing.Pool(procs) as pool:
        for p, c in pool.imap_unordered(chunk, parts):
            pix += p
            t = [a + b for a, b in zip(t, c)]
    print(x, 'Pix', pix, 'Fermat %d MR %d LS %d SLS %d XSL3 %d' % tuple(t))
