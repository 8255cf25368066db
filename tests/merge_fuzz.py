#!/usr/bin/env python3
"""Fuzzing of scripts/quorvel-merge over mutated part files of real runs.

    tests/merge_fuzz.py --quorvel PROGRAM [--seconds S] [--seed N]
                        [--case I] [--findings DIR]

Makes three real split runs with PROGRAM (the survey program): [0, 30000]
in three parts, [10^19, 10^19 + 2000] in two (the length form of the
summary) and [10^4400 + 4, 10^4400 + 5] in two (bounds of more digits than
Python converts by default), each part with its list, JSON and checkpoint.  Then, for S
seconds (default 20), each case copies one of them, mutates one to four of
its files (the plan, plan.json, the parts' outputs, error streams, status
files, lists, JSON and checkpoints: bytes flipped, cut, repeated, tokens
and numbers put in, lines swapped, a file emptied, removed, replaced by a
directory or by another part's, a JSON value replaced by one of another
type) and runs the merge in this process with one of its command lines.

A case passes when the merge either refuses, with a message on standard
error, status 1 (2 for --status with parts not done) and none of the files
it was asked to write, or gives a consistent result: the summary's Pix and
counts are the sums of the parts' own summaries, the merged list's rows
rise within the whole interval and its columns add up to the counts, the
merged JSON holds the same counts; --status has one line per part and a
total.  Any other exception (a traceback), or a case that takes more than
10 seconds, is a fault: its files and command line are kept in
DIR/<case>/ (default: not kept) and the exit status is 1.

Case I is the same on every machine for the same seed (default 1): --case
I runs that case alone.  The last line says how many cases ran, how many
lines of quorvel-merge they reached and how many faults they found.
"""

import argparse
import io
import json
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import traceback
import types

HERE = os.path.dirname(os.path.abspath(__file__))
MERGE = os.path.join(HERE, "..", "scripts", "quorvel-merge")
SPLIT = os.path.join(HERE, "..", "scripts", "quorvel-split")
CASE_SECONDS = 10
if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)

TOKENS = [b"\n", b"\r", b"\t", b" ", b"0", b"1", b"-1", b"-", b"+", b".", b"9" * 30,
          b"9" * 5000, b"\xff\xfe", b"\x00", b"\xc3\xa9", b'"', b"[", b"]", b"{", b"}",
          b"null", b"true", b"1e400", b"NaN", b"Infinity", b"-0", b";", b"'", b">", b"2>",
          b"#", b"$s", b"; echo $s >x", b"Pix=", b"LB=", b"UB=", b"dN=", b"   ", b"\\",
          b"\r 10007 = 0 + 10006 appears to be an mpz_spsp13 pseudoprime.\n",
          b"\r 561 = 0 + 560 is a Baillie-PSW pseudoprime!!!\n", b"[" * 3000, b"%s", b"--"]
NUMBERS = [b"0", b"1", b"2", b"3", b"-1", b"10001", b"10002", b"4294967296",
           b"18446744073709551616", b"10000000000000000000", b"9" * 40, b"9" * 5000, b"00",
           b"1e3", b"0x10", b"1.5"]


def make_runs(program, root):
    """The two split runs, each a folder with its plan."""
    runs = []
    for name, args in (("small", ["3", "0", "30000"]),
                       ("length", ["2", "10000000000000000000", "2000"]),
                       ("digits", ["2", str(10 ** 4400 + 4), "1"])):
        folder = os.path.join(root, name)
        os.makedirs(folder)
        plan = subprocess.run([sys.executable, SPLIT, "--quorvel", program, "--list", "--json",
                               "--checkpoint"] + args, cwd=folder, check=True,
                              capture_output=True).stdout
        with open(os.path.join(folder, "plan"), "wb") as f:
            f.write(plan)
        for line in plan.decode().splitlines():
            subprocess.run(["bash", "-c", line], cwd=folder, capture_output=True)
        runs.append(folder)
    return runs


def load_merge():
    # The script has no .py name, so it is compiled and run as a module by
    # hand; its main() stays behind its __name__ guard.
    module = types.ModuleType("quorvel_merge")
    module.__file__ = MERGE
    with open(MERGE, encoding="utf-8") as f:
        exec(compile(f.read(), MERGE, "exec"), module.__dict__)
    return module


def code_lines(code):
    lines = {line for _, _, line in code.co_lines() if line is not None}
    for const in code.co_consts:
        if hasattr(const, "co_lines"):
            lines |= code_lines(const)
    return lines


# --- mutations ------------------------------------------------------------

def mutate_json_value(rng, doc, runs_texts):
    """Replaces one value somewhere inside doc with one of another kind."""
    values = [None, True, 0, -1, 2 ** 64, 10 ** 30, 1.5,
              float("nan"), "", "x", "-1", "1e3", "9" * 5000, [], {}, [[[[1]]]], {"x": 1}]
    path, node = [], doc
    while isinstance(node, (dict, list)) and node and rng.random() < 0.7:
        key = rng.choice(list(node)) if isinstance(node, dict) else rng.randrange(len(node))
        path.append((node, key))
        node = node[key]
    if not path:
        return rng.choice(values)
    parent, key = path[-1]
    choice = rng.random()
    if choice < 0.15 and isinstance(parent, dict):
        del parent[key]
    elif choice < 0.3 and isinstance(node, str) and node.isdigit():
        parent[key] = str(int(node) + rng.choice([-2, -1, 1, 2, 10 ** 20]))
    elif choice < 0.4 and isinstance(node, int) and not isinstance(node, bool):
        parent[key] = node + rng.choice([-1, 1, 2 ** 32, -(2 ** 64)])
    else:
        parent[key] = rng.choice(values)
    return doc


def mutate_bytes(rng, data, others):
    kind = rng.randrange(12)
    n = len(data)
    at = rng.randrange(n + 1)
    if kind == 0 and n:
        i = rng.randrange(n)
        return data[:i] + bytes([data[i] ^ (1 << rng.randrange(8))]) + data[i + 1:]
    if kind == 1 and n:
        return data[:at] + data[at + rng.randrange(1, 64):]
    if kind == 2 and n:
        j = min(n, at + rng.randrange(1, 200))
        return data[:j] + data[at:j] * rng.randrange(1, 4) + data[j:]
    if kind == 3:
        return data[:at] + rng.choice(TOKENS) + data[at:]
    if kind == 4:
        numbers = list(re.finditer(rb"\d+", data))
        if numbers:
            m = rng.choice(numbers)
            return data[:m.start()] + rng.choice(NUMBERS) + data[m.end():]
    if kind == 5:
        return data[:at]
    if kind == 6:
        lines = data.split(b"\n")
        if len(lines) > 2:
            i, j = rng.randrange(len(lines)), rng.randrange(len(lines))
            lines[i], lines[j] = lines[j], lines[i]
            return b"\n".join(lines)
    if kind == 7:
        lines = data.split(b"\n")
        if lines:
            del lines[rng.randrange(len(lines))]
            return b"\n".join(lines)
    if kind == 8 and others:
        return rng.choice(others)
    if kind in (9, 10):
        try:
            doc = json.loads(data)
        except ValueError:
            doc = None
        if doc is not None:
            return json.dumps(mutate_json_value(rng, doc, others)).encode()
    if kind == 11:
        return b""
    return data + rng.choice(TOKENS)


def build_case(rng, runs, folder):
    """Copies one run into folder and mutates it; returns the files it
    touched and what was done, for the record of a fault."""
    shutil.copytree(rng.choice(runs), folder)
    files = []
    for parent, _, names in os.walk(folder):
        files += [os.path.join(parent, n) for n in names]
    files.sort()
    done = []
    for _ in range(1 + min(3, int(rng.expovariate(1.0)))):
        path = rng.choice(files)
        if not os.path.isfile(path):
            continue
        choice = rng.random()
        rel = os.path.relpath(path, folder)
        if choice < 0.04:
            os.remove(path)
            done.append("removed " + rel)
        elif choice < 0.06:
            os.remove(path)
            os.mkdir(path)
            done.append("made a directory of " + rel)
        else:
            with open(path, "rb") as f:
                data = f.read()
            suffix = os.path.splitext(path)[1]
            others = []
            for p in files:
                if p != path and os.path.splitext(p)[1] == suffix and os.path.isfile(p):
                    with open(p, "rb") as f:
                        others.append(f.read())
            with open(path, "wb") as f:
                f.write(mutate_bytes(rng, data, others))
            done.append("mutated " + rel)
    return done


def command_line(rng):
    return rng.choice([
        ["plan"], ["plan"], ["--list=out.list", "plan"], ["--json=out.json", "plan"],
        ["--list=out.list", "--json=out.json", "plan"], ["--json=-", "plan"],
        ["--list=out.list", "--json=-", "plan"], ["--status", "plan"], ["--status", "plan"],
        ["--bogus", "plan"], ["--status", "--list=x", "plan"], [], ["plan", "plan"],
        ["missing-plan"], ["--list=", "plan"]])


# --- checks ---------------------------------------------------------------

SUMMARY = re.compile(r"\r (?:LB=(-?\d+)   UB=(-?\d+)|dN=(-?\d+))   Pix=(\d+)   T=\d+\.\d{3} sec\n"
                     r"\n \.\.\.Pseudoprimes detected:\n\n((?:[ -~]+: \d+\n)+)\Z")


def counts_of(text):
    """Pix and the counts of a summary, one per test, read on their own."""
    m = SUMMARY.search(text)
    if not m:
        return None
    return [int(m.group(4))] + [int(v) for v in re.findall(r": (\d+)\n", m.group(5))]


def json_counts(doc):
    """Pix and the tallies of a JSON summary, in its tests' order."""
    return [int(doc["pix"])] + [int(v) for v in doc["tallies"].values()]


def check_result(module, argv, code, out, err, folder):
    """The reasons a finished merge is inconsistent (empty when it is not)."""
    problems = []
    outputs = [a.split("=", 1)[1] for a in argv if a.startswith(("--list=", "--json="))]
    if "--status" in argv and code in (0, 2) and not outputs:
        lines = out.splitlines()
        if not lines or not lines[-1].startswith("total: "):
            problems.append("--status without its total line")
        return problems
    if code != 0:
        if code != 1:
            problems.append("refused with status %r" % (code,))
        if not err.strip():
            problems.append("refused without a message")
        for path in outputs:
            if path not in ("", "-") and os.path.lexists(os.path.join(folder, path)):
                problems.append("refused, yet wrote %s" % path)
        return problems

    parts = []
    with open(os.path.join(folder, "plan"), errors="replace") as f:
        for line in f:
            part = module.read_part(line) if line.strip() else None
            if part:
                parts.append(part)
    parts.sort(key=lambda p: p["lb"])
    lb, ub = parts[0]["lb"], parts[-1]["ub"]
    sums, reported = None, False
    for part in parts:
        try:
            with open(os.path.join(folder, part["out"]), newline="") as f:
                counts = counts_of(f.read())
        except (OSError, UnicodeDecodeError):
            counts = None
        if counts is None:
            reported = True  # the run ended by a report: runs above it are not merged
            break
        sums = counts if sums is None else [a + b for a, b in zip(sums, counts)]
    if "--json=-" in argv:
        try:
            doc = json.loads(out)
            merged = json_counts(doc)
        except (ValueError, KeyError, TypeError, AttributeError):
            return ["--json=- wrote no JSON summary"]
    elif reported:
        if out != "\n" or not err:
            problems.append("a report without the lone newline and the report")
        merged = None
    else:
        merged = counts_of(out)
        if merged is None:
            return ["merged, without a summary on standard output"]
    if merged is not None and not reported and merged != sums[:len(merged)]:
        problems.append("merged counts %s, the parts' summaries add up to %s" % (merged, sums))
    for path in outputs:
        if path == "-":
            continue
        try:
            with open(os.path.join(folder, path), newline="") as f:
                text = f.read()
        except OSError:
            problems.append("merged, without writing %s" % path)
            continue
        if path.endswith(".list"):
            rows = [r.split("\t") for r in text.split("\n")[:-1] if r and not r.startswith("#")][1:]
            ns = [int(r[0]) for r in rows]
            if ns != sorted(set(ns)) or (ns and not lb <= ns[0] <= ns[-1] <= ub):
                problems.append("merged list rows out of order or outside the interval")
            columns = [sum(int(r[i]) for r in rows) for i in range(1, len(merged or [0]))]
            if merged is not None and not reported and columns != merged[1:]:
                problems.append("merged list columns %s, counts %s" % (columns, merged[1:]))
        else:
            try:
                doc = json.loads(text)
                counts = json_counts(doc)
            except (ValueError, KeyError, TypeError, AttributeError):
                problems.append("merged JSON %s does not read back" % path)
                continue
            if merged is not None and not reported and counts != merged:
                problems.append("merged JSON counts %s, summary %s" % (counts, merged))
    return problems


class Slow(Exception):
    pass


def on_alarm(signum, frame):
    raise Slow()


def run_merge(module, folder, argv, tracer, expect=None):
    """Runs the merge with argv in folder; returns the text of its fault
    or None.  expect, when given, is the status the case must end with."""
    out, err = io.StringIO(), io.StringIO()
    saved = sys.stdout, sys.stderr, os.getcwd()
    code, failure = None, None
    os.chdir(folder)
    sys.stdout, sys.stderr = out, err
    signal.setitimer(signal.ITIMER_REAL, CASE_SECONDS)
    sys.settrace(tracer)
    try:
        code = module.main(argv)
    except SystemExit as e:
        code = e.code if isinstance(e.code, int) else (1 if e.code else 0)
        if not isinstance(e.code, int) and e.code:
            err.write(str(e.code))
    except Slow:
        failure = "took more than %d s" % CASE_SECONDS
    except BaseException:  # noqa: B036 - every other exception is the fault looked for
        failure = traceback.format_exc()
    finally:
        sys.settrace(None)
        signal.setitimer(signal.ITIMER_REAL, 0)
        sys.stdout, sys.stderr = saved[0], saved[1]
        os.chdir(saved[2])
    if failure is None:
        problems = check_result(module, argv, code, out.getvalue(), err.getvalue(), folder)
        if expect is not None and code != expect:
            problems.append("status %r, expected %d: %s" % (code, expect, err.getvalue()[-300:]))
        if problems:
            failure = "; ".join(problems)
    return failure, code, err.getvalue()


def run_case(module, runs, seed, index, scratch, tracer):
    """Runs one random case; returns None, or the description of its fault."""
    rng = random.Random(seed * 1000003 + index)
    folder = os.path.join(scratch, "case")
    shutil.rmtree(folder, ignore_errors=True)
    done = build_case(rng, runs, folder)
    argv = command_line(rng)
    failure, code, err = run_merge(module, folder, argv, tracer)
    if failure is None:
        return None
    return {"case": index, "argv": argv, "mutations": done, "status": code,
            "stderr": err[-2000:], "fault": failure}


# --- regressions ----------------------------------------------------------

def edit(path, change):
    def apply(folder):
        full = os.path.join(folder, path)
        with open(full, "rb") as f:
            data = f.read()
        with open(full, "wb") as f:
            f.write(change(data))
    return apply


def edit_json(path, change):
    def changed(data):
        doc = json.loads(data)
        change(doc)
        return json.dumps(doc).encode()
    return edit(path, changed)


def big_time(data):
    return re.sub(rb"T=\d+\.", b"T=" + b"9" * 40 + b".", data)


PART1_JSON = "quorvel-parts/part-0001.json"
# Faults the harness found in quorvel-merge, each the case that showed it
# cut down to the one edit that matters: (what it guards, run, edit, command
# line, status).  They run first, on every invocation.
REGRESSIONS = [
    ("status_of_a_part_with_more_candidates_than_a_float_holds", "digits",
     lambda folder: [edit(name, lambda d: d.replace(b"%d%s" % (10 ** 4400 + 5, end),
                                                    b"%d%s" % (10 ** 4400 + 10 ** 400, end)))(folder)
                     for name, end in (("plan", b" >"), ("quorvel-parts/plan.json", b'"'))],
     ["--status", "plan"], 2),
    ("plan_not_utf8_is_refused", "small", edit("plan", lambda d: d + b"\xff\n"), ["plan"], 1),
    ("nul_in_a_plan_path_is_refused", "small",
     edit("plan", lambda d: d.replace(b"part-0001.out", b"part-0001\x00.out", 1)), ["plan"], 1),
    ("json_without_threads_is_refused", "small", edit_json(PART1_JSON, lambda j: j.pop("threads")),
     ["--json=out.json", "plan"], 1),
    ("json_without_seconds_is_refused", "small", edit_json(PART1_JSON, lambda j: j.pop("seconds")),
     ["--json=-", "plan"], 1),
    ("json_decade_tally_missing_is_refused", "small",
     edit_json(PART1_JSON, lambda j: j["decades"][1]["tallies"].pop("ls")),
     ["--json=out.json", "plan"], 1),
    ("json_decade_tally_not_a_number_is_refused", "small",
     edit_json(PART1_JSON, lambda j: j["decades"][1]["tallies"].update(ls="7")),
     ["--json=out.json", "plan"], 1),
    ("json_decades_not_a_list_is_refused", "small",
     edit_json(PART1_JSON, lambda j: j.update(decades=5)), ["--json=out.json", "plan"], 1),
    ("json_decade_not_an_object_is_refused", "small",
     edit_json(PART1_JSON, lambda j: j["decades"].append("1000")), ["--json=out.json", "plan"], 1),
    ("json_decade_with_a_foreign_key_is_refused", "small",
     edit_json(PART1_JSON, lambda j: j["decades"][0].update(extra=1)), ["--json=out.json", "plan"], 1),
    ("json_nested_past_the_stack_is_refused", "small",
     edit(PART1_JSON, lambda d: d.replace(b'"decades": [', b'"decades": [' + b"[" * 100000, 1)
          .replace(b"]\n}", b"]" * 100000 + b"]\n}")), ["--json=out.json", "plan"], 1),
    ("plan_json_nested_past_the_stack_is_refused", "small",
     edit("quorvel-parts/plan.json", lambda d: b"[" * 100000 + b"]" * 100000),
     ["--list=out.list", "plan"], 1),
    # A merge that trusted the parts' JSON gave a wrong result with status 0.
    ("json_decade_x_not_a_power_of_ten_is_refused", "small",
     edit_json(PART1_JSON, lambda j: j["decades"][2].update(x="12345")),
     ["--json=out.json", "plan"], 1),
    ("json_decades_removed_is_refused", "small",
     edit_json(PART1_JSON, lambda j: j.update(decades=j["decades"][:1])),
     ["--json=out.json", "plan"], 1),
    ("json_candidates_changed_is_refused", "small",
     edit_json(PART1_JSON, lambda j: j.update(candidates=j["candidates"] + 1)),
     ["--json=out.json", "plan"], 1),
    ("json_nan_seconds_is_refused", "small",
     edit(PART1_JSON, lambda d: re.sub(rb'"seconds": [0-9.e+-]+', b'"seconds": NaN', d)),
     ["--json=out.json", "plan"], 1),
    ("plan_without_its_first_line_is_refused", "small",
     edit("plan", lambda d: d.split(b"\n", 1)[1]), ["plan"], 1),
    ("plan_without_its_last_line_is_refused", "small",
     edit("plan", lambda d: b"\n".join(d.split(b"\n")[:-2]) + b"\n"), ["plan"], 1),
    ("checkpoint_nested_past_the_stack_is_passed_over", "small",
     lambda folder: [os.remove(os.path.join(folder, "quorvel-parts/part-0002.out")),
                     edit("quorvel-parts/part-0002.checkpoint",
                          lambda d: b"[" * 100000 + b"]" * 100000)(folder)],
     ["--status", "plan"], 2),
    ("summary_time_beyond_28_digits_merges_exactly", "small",
     edit("quorvel-parts/part-0003.out", big_time), ["plan"], 0),
]


def run_regressions(module, runs, scratch, tracer):
    faults = 0
    by_name = {os.path.basename(r): r for r in runs}
    # Bounds of more than 4300 digits, merged by a fresh interpreter: this
    # process has lifted Python's limit on integer conversions for itself.
    folder = os.path.join(scratch, "case")
    shutil.rmtree(folder, ignore_errors=True)
    shutil.copytree(by_name["digits"], folder)
    done = subprocess.run([sys.executable, MERGE, "--list=out.list", "--json=out.json", "plan"],
                          cwd=folder, capture_output=True)
    out, err = done.stdout.decode(), done.stderr.decode()
    problems = check_result(module, ["--list=out.list", "--json=out.json", "plan"],
                            done.returncode, out, err, folder)
    if done.returncode != 0 or problems:
        faults += 1
        print("regression bounds_of_more_than_4300_digits_merge: status %d: %s %s"
              % (done.returncode, "; ".join(problems), err[-300:]))
    for name, run, change, argv, status in REGRESSIONS:
        folder = os.path.join(scratch, "case")
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(by_name[run], folder)
        change(folder)
        failure, _, _ = run_merge(module, folder, argv, tracer, status)
        if failure is not None:
            faults += 1
            print("regression %s: %s" % (name, failure.strip()))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--quorvel", required=True)
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--case", type=int)
    parser.add_argument("--findings")
    args = parser.parse_args()
    program = os.path.abspath(args.quorvel)
    signal.signal(signal.SIGALRM, on_alarm)
    module = load_merge()
    code_file = module.main.__code__.co_filename
    all_lines = code_lines(compile(open(MERGE).read(), code_file, "exec"))
    reached = set()

    def tracer(frame, event, arg):
        if frame.f_code.co_filename != code_file:
            return None
        reached.add(frame.f_lineno)
        return local

    def local(frame, event, arg):
        if event == "line":
            reached.add(frame.f_lineno)
        return local

    faults = 0
    with tempfile.TemporaryDirectory(prefix="merge-fuzz-") as scratch:
        runs = make_runs(program, os.path.join(scratch, "runs"))
        faults += run_regressions(module, runs, scratch, tracer)
        cases = [args.case] if args.case is not None else None
        end = time.monotonic() + args.seconds
        index = 0
        while (index < len(cases)) if cases else time.monotonic() < end:
            number = cases[index] if cases else index
            found = run_case(module, runs, args.seed, number, scratch, tracer)
            index += 1
            if found is None:
                continue
            faults += 1
            print("case %d: %s\n  argv %s; %s" % (number, found["fault"].strip(), found["argv"],
                                                  ", ".join(found["mutations"])))
            if args.findings:
                kept = os.path.join(args.findings, "case-%d" % number)
                shutil.rmtree(kept, ignore_errors=True)
                shutil.copytree(os.path.join(scratch, "case"), kept, symlinks=True)
                with open(os.path.join(kept, "FAULT.json"), "w") as f:
                    json.dump(found, f, indent=1)
    print("merge_fuzz: seed %d, %d cases, %d/%d lines of quorvel-merge reached, %d faults"
          % (args.seed, index, len(reached & all_lines), len(all_lines), faults))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
