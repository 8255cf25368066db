#!/usr/bin/python3
"""Counts of the odd composites below a bound that pass catalogue tests, by
Math::Prime::Util (catalogue_reference.pl range) on several processes: the
cross-check of the surveys' tallies to 10^9 and 10^10 against a reference.

    /usr/bin/python3 tests/data/catalogue_counts.py 1000000000 --jobs 6 es aes

prints "key bound count" per key.  Without keys, every key but lsv and bfw
(whose reference is written in Perl and runs some twenty times slower; give
them by name).  Some 10^7 odd N per process-minute for a key of the module.
"""
import argparse
import concurrent.futures
import pathlib
import subprocess

SCRIPT = pathlib.Path(__file__).resolve().parent / "catalogue_reference.pl"
FAST_KEYS = ("fermat2", "fermat3", "euler2", "euler3", "mr2", "mr3", "es", "aes",
             "frobenius", "perrin")


def count_range(lo, hi, key):
    out = subprocess.run(["perl", str(SCRIPT), "range", str(lo), str(hi), key],
                         check=True, capture_output=True, text=True).stdout
    return int(out.split()[-1])


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("bound", type=int)
    ap.add_argument("keys", nargs="*", default=list(FAST_KEYS))
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--chunks", type=int, default=0, help="pieces per key (default 4 * jobs)")
    args = ap.parse_intermixed_args()
    pieces = args.chunks or 4 * args.jobs
    step = -(-args.bound // pieces)
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = {key: [pool.submit(count_range, lo, min(lo + step, args.bound), key)
                         for lo in range(0, args.bound, step)] for key in args.keys}
        for key in args.keys:
            print(key, args.bound, sum(f.result() for f in futures[key]), flush=True)


if __name__ == "__main__":
    main()
