#!/usr/bin/python3
"""Checks docs/quorvel-summary.schema.json against real outputs.

    tests/summary_schema_check.py --quorvel PROGRAM

Valid: the examples in tests/data/summary_examples/ (real runs extended by
tests/data/summary_examples.py), the JSON summaries of runs of PROGRAM now
(an interval, the length form above 10^19, a chosen battery and a
candidate file where PROGRAM has them), and the merge of a split run.
Invalid: each example with one fault a reader must not take (a count
written as text, a decade at "1e3", an unknown status or key, a
counterexample missing, a list survey with bounds, decades of an unordered
list).  Prints one line per failure; exit status 1 when there is any.
Needs python3-jsonschema (Debian).
"""

import argparse
import copy
import json
import os
import subprocess
import sys
import tempfile

import jsonschema

HERE = os.path.dirname(os.path.abspath(__file__))
SCHEMA = os.path.join(HERE, "..", "docs", "quorvel-summary.schema.json")
EXAMPLES = os.path.join(HERE, "data", "summary_examples")
SCRIPTS = os.path.join(HERE, "..", "scripts")


def live_outputs(program, scratch):
    """(name, JSON text) of runs of the program as it is built now."""
    found = []
    for args in (["0", "3000"], ["1e20", "100"], ["--tests=fermat2,mr3", "0", "3000"]):
        run = subprocess.run([program, "--quiet", "--json=-"] + args, capture_output=True,
                             text=True)
        if run.returncode == 0:
            found.append((" ".join(args), run.stdout))
        elif not args[0].startswith("--tests"):  # an option this build may not have
            sys.exit("%s %s failed: %s" % (program, " ".join(args), run.stderr))
    listed = os.path.join(scratch, "a001567.txt")
    with open(listed, "w") as f:
        f.write("341\n561\n645\n1105\n1387\n1729\n1905\n2047\n")
    run = subprocess.run([program, "--quiet", "--json=-", "--candidates=" + listed],
                         capture_output=True, text=True)
    if run.returncode == 0:
        found.append(("--candidates", run.stdout))
    plan = subprocess.run([sys.executable, os.path.join(SCRIPTS, "quorvel-split"), "--quorvel",
                           program, "--out", "parts", "3", "0", "30000"], cwd=scratch,
                          check=True, capture_output=True, text=True).stdout
    for line in plan.splitlines():
        subprocess.run(["bash", "-c", line], cwd=scratch, check=True)
    with open(os.path.join(scratch, "plan"), "w") as f:
        f.write(plan)
    merged = subprocess.run([sys.executable, os.path.join(SCRIPTS, "quorvel-merge"), "--json=-",
                             "plan"], cwd=scratch, check=True, capture_output=True, text=True)
    found.append(("a merge", merged.stdout))
    return found


def faults(examples):
    """(what, document) that the schema must refuse."""
    interval = examples["interval"]
    listed = examples["candidates"]

    def changed(doc, change):
        doc = copy.deepcopy(doc)
        change(doc)
        return doc
    return [
        ("a tally written as text", changed(interval, lambda d: d["tallies"].update(mr2="1"))),
        ("a negative count", changed(interval, lambda d: d.update(pix=-1))),
        ("a decade at 1e3", changed(interval, lambda d: d["decades"][2].update(x="1e3"))),
        ("a binade with a key of its own", changed(interval, lambda d: d["binades"][0].update(n=1))),
        ("an unknown status", changed(interval, lambda d: d.update(status="done"))),
        ("an unknown key", changed(interval, lambda d: d.update(extra=1))),
        ("no tallies", changed(interval, lambda d: d.pop("tallies"))),
        ("a bound as a number", changed(interval, lambda d: d.update(lb=0))),
        ("an interval without decades", changed(interval, lambda d: d.pop("decades"))),
        ("a stop without its counterexample",
         changed(interval, lambda d: d.update(status="counterexample"))),
        ("a test without its label", changed(interval, lambda d: d["tests"][0].pop("label"))),
        ("provenance without its commit", changed(interval, lambda d: d["provenance"].pop("commit"))),
        ("a list survey with bounds", changed(listed, lambda d: d.update(lb="0", ub="3000"))),
        ("decades of an unordered list",
         changed(listed, lambda d: d.update(decades=interval["decades"]))),
        ("a SHA-256 that is not one", changed(listed, lambda d: d["input"].update(sha256="f00d"))),
        ("lines that are no range", changed(listed, lambda d: d["input"].update(lines="7"))),
    ]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quorvel", required=True)
    args = parser.parse_args()
    with open(SCHEMA) as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    examples = {}
    for name in sorted(os.listdir(EXAMPLES)):
        with open(os.path.join(EXAMPLES, name)) as f:
            examples[name[:-5]] = json.load(f)
    failures = 0
    with tempfile.TemporaryDirectory(prefix="summary-schema-") as scratch:
        valid = [("example " + n, d) for n, d in examples.items()]
        valid += [("a run of " + n, json.loads(t)) for n, t in
                  live_outputs(os.path.abspath(args.quorvel), scratch)]
    for what, doc in valid:
        for e in validator.iter_errors(doc):
            failures += 1
            print("%s: refused: %s at %s" % (what, e.message, list(e.absolute_path)))
    for what, doc in faults(examples):
        if validator.is_valid(doc):
            failures += 1
            print("%s: accepted" % what)
    print("summary_schema_check: %d valid documents, %d faults checked, %d failures"
          % (len(valid), len(faults(examples)), failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
