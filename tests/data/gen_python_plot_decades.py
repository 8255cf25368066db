#!/usr/bin/python3
"""The survey summary tests/python/test_plot.py draws: the decades of a
survey of [0, 10^7] in the program's JSON summary format, written to
tests/data/python_plot_decades.json.

Counts over [0, 10^k], k = 1..7, computed here and checked against the
published counts where they exist:
  pi(10^k)                          OEIS A006880: 4, 25, 168, 1229, 9592, 78498, 664579
  base-2 Fermat pseudoprimes        OEIS A055550: 0, 0, 3, 22, 78, 245, 750
  strong base-2 pseudoprimes        OEIS A055552: 0, 0, 0, 5, 16, 46, 162
Lucas-Selfridge and strong Lucas-Selfridge pseudoprimes (the terms of OEIS
A217120 and A217255) by python3-gmpy2 (is_selfridge_prp,
is_strong_selfridge_prp); the extra strong Lucas test with base 3 by the
reference xsl() of tests/data/driver_survey_counts.py (gmpy2 2.1.2 chooses
its parameter otherwise).  Standard and strong Baillie-PSW: no pseudoprime
is known, 0.

Run:  /usr/bin/python3 tests/data/gen_python_plot_decades.py   (a few minutes)
"""
import json
import pathlib
import sys

import gmpy2

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from driver_survey_counts import xsl  # noqa: E402

PUBLISHED = {
    "pix": (4, 25, 168, 1229, 9592, 78498, 664579),
    "fermat2": (0, 0, 3, 22, 78, 245, 750),
    "mr2": (0, 0, 0, 5, 16, 46, 162),
}
KEYS = ("fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw")
TOP = 7


def main():
    pix, tallies = 1, dict.fromkeys(KEYS, 0)   # pix counts 2
    decades = []
    bound = 10
    for n in range(3, 10**TOP + 1, 2):
        if n > bound:
            decades.append({"x": str(bound), "pix": pix, "tallies": dict(tallies)})
            bound *= 10
        m = gmpy2.mpz(n)
        if gmpy2.is_prime(m, 25):
            pix += 1
            continue
        tallies["fermat2"] += gmpy2.is_fermat_prp(m, 2)
        tallies["mr2"] += gmpy2.is_strong_prp(m, 2)
        if not gmpy2.is_square(m):
            tallies["ls"] += gmpy2.is_selfridge_prp(m)
            tallies["sls"] += gmpy2.is_strong_selfridge_prp(m)
        tallies["xsl3"] += xsl(m)
    decades.append({"x": str(bound), "pix": pix, "tallies": dict(tallies)})
    for key, counts in PUBLISHED.items():
        got = tuple(d["pix"] if key == "pix" else d["tallies"][key] for d in decades)
        assert got == counts, (key, got)
    summary = {
        "version": "fixture: tests/data/gen_python_plot_decades.py",
        "gmp_version": gmpy2.mp_version(),
        "arguments": ["quorvel", str(10**TOP)],
        "lb": "0", "ub": str(10**TOP),
        "candidates": (10**TOP) // 2,
        "pix": pix, "tallies": tallies,
        "status": "complete", "counterexample": None,
        "seconds": 0.0, "threads": 1,
        "decades": decades,
    }
    (HERE / "python_plot_decades.json").write_text(json.dumps(summary, indent=1) + "\n")


if __name__ == "__main__":
    main()
