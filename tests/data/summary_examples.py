#!/usr/bin/python3
# Examples of the --json summary for the schema check (tests/summary_schema_check.py):
# real runs of the program, extended by hand with what a run of this
# program version may not write yet (binades, tests, provenance, input),
# each from real counts: the binades of [0, 3000] are runs of quorvel over
# [0, 2^k].
#
#   /usr/bin/python3 tests/data/summary_examples.py build/quorvel
#
# writes tests/data/summary_examples/*.json.
import json
import os
import subprocess
import sys

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "summary_examples")
# The default battery, as the summary labels it.
TESTS = [("fermat2", "Fermat (base 2)", "a^(n-1) = 1 (mod n) with a = 2"),
         ("mr2", "Miller-Rabin (base 2)", "the strong probable-prime test to base 2 (A001262)"),
         ("ls", "Lucas-Selfridge", "the Lucas test with Selfridge's method A (A217120)"),
         ("sls", "Strong Lucas-Selfridge", "the strong Lucas test with method A (A217255)"),
         ("xsl3", "Extra Strong Lucas (base 3)", "the extra strong Lucas test with P = 3"),
         ("bpsw", "Standard Baillie-PSW", "mr2 and ls"),
         ("sbpsw", "Strong Baillie-PSW", "mr2 and sls")]
PROVENANCE = {"commit": "0d6e6db", "dirty": False, "compiler": "GCC 12.2.0",
              "cpu": "Intel(R) Xeon(R) CPU", "started": "2027-01-02T17:00:00Z",
              "ended": "2027-01-02T17:00:01Z"}


def run(program, *args):
    out = subprocess.run([program, "--quiet", "--json=-"] + list(args), check=True,
                         capture_output=True, text=True).stdout
    return json.loads(out)


def extended(doc, binades):
    doc = dict(doc, seconds=0.5)
    doc["binades"] = binades
    doc["tests"] = [{"key": k, "label": l, "definition": d} for k, l, d in TESTS]
    doc["provenance"] = PROVENANCE
    return doc


def main(program):
    interval = run(program, "0", "3000")
    binades, x = [], 1
    while x <= 3000:
        part = run(program, "0", str(x))
        binades.append({"x": str(x), "pix": part["pix"], "tallies": part["tallies"]})
        x *= 2
    examples = {"interval": extended(interval, binades),
                "length_mode": extended(run(program, "1e20", "100"), [])}
    listed = extended(interval, [])
    listed["lb"] = listed["ub"] = None
    listed["arguments"] = ["--json=-", "--candidates=a001567.txt"]
    listed["input"] = {"name": "a001567.txt", "bytes": 120, "sha256": "0" * 64,
                       "lines_read": 23, "lines": None, "ordered": False,
                       "first": "341", "last": "10261"}
    del listed["decades"], listed["binades"]
    examples["candidates"] = listed
    ordered = extended(interval, binades)
    ordered["lb"] = ordered["ub"] = None
    ordered["arguments"] = ["--json=-", "--candidates=a001567.txt", "--lines=2:23"]
    ordered["input"] = dict(listed["input"], lines="2:23", ordered=True, first="561")
    examples["candidates_ordered"] = ordered
    report = extended(run(program, "5001", "5001"), [])
    report["status"] = "counterexample"
    report["counterexample"] = dict({"n": "5003", "report": "A", "mpz13": 1},
                                    **{k: 0 for k, _, _ in TESTS})
    examples["counterexample"] = report
    for name, doc in examples.items():
        with open(os.path.join(HERE, name + ".json"), "w") as f:
            json.dump(doc, f, indent=2)
            f.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])
