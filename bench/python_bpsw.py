#!/usr/bin/python3
"""Speed of quorvel.bpsw and quorvel.strong_lucas_selfridge against gmpy2's
is_bpsw_prp and is_strong_selfridge_prp, called from Python on the same
numbers in one run.

    PYTHONPATH=build/python /usr/bin/python3 bench/python_bpsw.py [--seed S] [--repeat R]

For 64-bit and 1024-bit numbers, on primes (every stage of the tests runs)
and on random odd numbers (mostly composites), it prints the time per call
of each and the ratio gmpy2 time / quorvel time: above 1 means quorvel is
faster.  Each figure is the best of R rounds; the rounds alternate between
the two libraries so that both see the same load.
"""
import argparse
import random
import time

import gmpy2

import quorvel

COUNTS = {64: 2000, 1024: 200}


def numbers(rng, bits, count, prime):
    out = []
    while len(out) < count:
        n = rng.getrandbits(bits) | (1 << (bits - 1)) | 1
        if prime:
            n = int(gmpy2.next_prime(n))
            if n.bit_length() != bits:
                continue
        out.append(n)
    return out


def per_call(fn, ns, rounds):
    best = float("inf")
    for _ in range(rounds):
        t = time.perf_counter()
        for n in ns:
            fn(n)
        best = min(best, time.perf_counter() - t)
    return best / len(ns)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--seed", type=int, default=20090608)
    ap.add_argument("--repeat", type=int, default=7)
    args = ap.parse_args()
    rng = random.Random(args.seed)
    pairs = (
        ("bpsw", quorvel.bpsw, "is_bpsw_prp", gmpy2.is_bpsw_prp),
        ("strong_lucas_selfridge", quorvel.strong_lucas_selfridge,
         "is_strong_selfridge_prp", gmpy2.is_strong_selfridge_prp),
    )
    print("seed %d, best of %d rounds; ratio = gmpy2 time / quorvel time" % (args.seed, args.repeat))
    print("%-5s %-6s %-48s %11s %11s %6s %14s %6s" % (
        "bits", "input", "quorvel / gmpy2", "quorvel us", "gmpy2 us", "ratio", "gmpy2 mpz us", "ratio"))
    for bits in (64, 1024):
        for kind in ("prime", "odd"):
            ns = numbers(rng, bits, COUNTS[bits], kind == "prime")
            gs = [gmpy2.mpz(n) for n in ns]
            for qname, qfn, gname, gfn in pairs:
                # Both receive Python ints; gmpy2 also with its own mpz, which
                # spares it the conversion.
                assert all(qfn(n) == bool(gfn(n)) for n in ns), qname
                tq = tg = tgm = float("inf")
                for _ in range(args.repeat):
                    tq = min(tq, per_call(qfn, ns, 1))
                    tg = min(tg, per_call(gfn, ns, 1))
                    tgm = min(tgm, per_call(gfn, gs, 1))
                print("%-5d %-6s %-48s %11.3f %11.3f %6.2f %14.3f %6.2f" % (
                    bits, kind, qname + " / " + gname, tq * 1e6, tg * 1e6, tg / tq, tgm * 1e6, tgm / tq))


if __name__ == "__main__":
    main()
