#!/usr/bin/python3
"""Runs the surveys of the published pseudoprime tables and writes their
counts beside the published ones into docs/driver.md ("The published tables
reproduced").

    scripts/published-tables.py [--quorvel BIN] [--threads N] [--work DIR] [X ...]

X are the upper bounds (default 10^9 and 10^10).  Each survey is
`quorvel --tests=fermat2,mr2,ls,sls,aes,es --json=... --checkpoint=... 0 X`,
the tests of the published row: a survey stopped midway resumes from its
checkpoint when the script runs again, and one already complete is read
back, not run again.  The published counts are D. Jacobsen's, "Pseudoprime
Statistics, Tables, and Data" (2020), and the OEIS sequences named in the
table's head.  10^9 takes some minutes on six threads, 10^10 some ten
times as long.
"""
import argparse
import json
import os
import pathlib
import re
import subprocess
import sys

TESTS = ("fermat2", "mr2", "ls", "sls", "aes", "es")
HEAD = ("fermat2 (A055550)", "mr2 (A055552)", "ls (A217120)", "sls (A217255)", "aes",
        "es (A217719)")
PUBLISHED = {
    10**9: (50847534, (5597, 1282, 5485, 1415, 1057, 943)),
    10**10: (455052511, (14884, 3291, 15352, 3622, 2578, 2346)),
    10**11: (4118054813, (38975, 8607, 42505, 9714, 6719, 6235)),
}
BEGIN, END = "<!-- published-tables: begin -->", "<!-- published-tables: end -->"
ROOT = pathlib.Path(__file__).resolve().parent.parent


def power(x):
    k = len(str(x)) - 1
    return "10^%d" % k if x == 10**k else str(x)


def survey(binary, threads, work, x):
    """The JSON summary of the survey to x, run (or resumed) when it is not
    complete yet."""
    stem = work / ("published-%s" % power(x).replace("^", ""))
    summary = stem.with_suffix(".json")
    if summary.exists():
        doc = json.loads(summary.read_text())
        if doc.get("status") == "complete":
            return doc
    args = [binary, "--quiet", "--tests=" + ",".join(TESTS), "--threads=%d" % threads,
            "--json=%s" % summary, "--checkpoint=%s" % stem.with_suffix(".checkpoint"),
            "0", str(x)]
    print("running", " ".join(args), file=sys.stderr, flush=True)
    done = subprocess.run(args, stdout=subprocess.DEVNULL)
    if done.returncode != 0:
        sys.exit("published-tables: the survey to %s ended with status %d"
                 % (power(x), done.returncode))
    return json.loads(summary.read_text())


def table(docs):
    lines = ["| x | | π(x) | " + " | ".join(HEAD) + " |",
             "|---|---|---|" + "---|" * len(TESTS)]
    for x, doc in docs:
        pix, counts = PUBLISHED[x]
        got = [doc["tallies"][t] for t in TESTS]
        lines.append("| %s | published | %d | %s |" % (power(x), pix, " | ".join(map(str, counts))))
        lines.append("| | quorvel | %d | %s |" % (doc["pix"], " | ".join(map(str, got))))
        lines.append("| | equal | %s | %s |" % (
            "yes" if doc["pix"] == pix else "**no**",
            " | ".join("yes" if a == b else "**no**" for a, b in zip(got, counts))))
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quorvel", default=str(ROOT / "build" / "quorvel"))
    ap.add_argument("--threads", type=int, default=6)
    ap.add_argument("--work", default=str(ROOT / "build" / "published-tables"))
    ap.add_argument("--docs", default=str(ROOT / "docs" / "driver.md"))
    ap.add_argument("bounds", nargs="*", default=["1000000000", "10000000000"])
    args = ap.parse_args()
    work = pathlib.Path(args.work)
    work.mkdir(parents=True, exist_ok=True)
    bounds = sorted(int(float(b)) if "e" in b else int(b) for b in args.bounds)
    for x in bounds:
        if x not in PUBLISHED:
            sys.exit("published-tables: no published row for %s" % x)
    docs = [(x, survey(args.quorvel, args.threads, work, x)) for x in bounds]
    page = pathlib.Path(args.docs)
    text = page.read_text()
    block = "%s\n%s\n%s" % (BEGIN, table(docs), END)
    if BEGIN not in text:
        sys.exit("published-tables: %s has no %s" % (page, BEGIN))
    page.write_text(re.sub(re.escape(BEGIN) + ".*?" + re.escape(END), lambda _: block, text,
                           flags=re.S))
    print(table(docs))
    return 0 if all(doc["tallies"][t] == c for x, doc in docs
                    for t, c in zip(TESTS, PUBLISHED[x][1])) else 1


if __name__ == "__main__":
    sys.exit(main())
