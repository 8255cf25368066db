#!/usr/bin/python3
"""Fault injection for the survey's research outputs.

Runs short surveys with --list, --json and --checkpoint and, at random
moments, does one of these to a run (1 to 3 in a row, each followed by the
next start of the same command line):

  sigkill    SIGKILL
  sigterm    SIGTERM
  sigint2    SIGINT twice, the second 0 to 5 ms after the first
  stopcont   SIGSTOP, then SIGCONT 0 to 300 ms later
  diskfull   the run's files on a tmpfs (mount, as root) left 1 to 4 pages
             of room, made large again for the next start; where mount is
             refused, a file size limit as below
  fsize      a file size limit (RLIMIT_FSIZE, `ulimit -f`) from 256 bytes to
             the size of the survey's largest output, SIGXFSZ ignored
  pipe       standard output or standard error on a pipe whose reading end
             is closed
  second     a second run of the same command line on the same checkpoint

then starts the command line again, without faults, until it ends with
status 0, and compares the summary (times aside), the list and the JSON
summary ("seconds" aside) with those of one uninterrupted run.  Each run
must end as its fault says: killed by the signal, status 2 or 15, status 1
with an ERROR message (a full disk, a closed pipe), or refused at once with
a message naming the other run's process.  Anything else, a run that hangs
(60 s), or final outputs that differ, is counted as lost.

  scripts/fault-inject.py [--quorvel PROGRAM] [--trials N] [--seed S]
                          [--jobs J] [--work DIR]

The seed (default: from the clock) is printed first; the same seed draws
the same faults and moments (the moments fall where the machine's speed
puts them).  Exit status 0 when nothing was lost, 1 otherwise.
"""

import argparse
import json
import os
import random
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from concurrent.futures import ThreadPoolExecutor

# The surveys: short, so that hundreds of trials take minutes; one without
# and two with worker threads, small and 64-bit-plus candidates.
SURVEYS = [
    ["--threads=1", "0", "600000"],
    ["--threads=3", "1e12", "1000000"],
    ["--threads=2", "2^64", "200000", "1000"],
]
OUTPUTS = ["--list=run.list", "--json=run.json", "--checkpoint=run.checkpoint",
           "--checkpoint-every=0.02"]
KINDS = ["sigkill", "sigterm", "sigint2", "stopcont", "diskfull", "fsize", "pipe", "second"]
HANG_SECONDS = 60


def mask_time(text):
    return re.sub(r"T=\d+\.\d{3} sec", "T=# sec", text)


def command(program, survey):
    return [program] + OUTPUTS + survey


def final_outputs(folder, stdout):
    """The summary, list and JSON of a finished run, times aside (the list
    head's start time and the JSON's seconds and provenance times)."""
    with open(os.path.join(folder, "run.list"), "rb") as f:
        listing = re.sub(rb"(?m)^# started: .*$", b"# started: #", f.read())
    with open(os.path.join(folder, "run.json")) as f:
        summary = json.load(f)
    summary.pop("seconds", None)
    for key in ("started", "ended"):
        summary.get("provenance", {}).pop(key, None)
    return mask_time(stdout), listing, summary


def run_clean(cmd, folder):
    # Bytes, not text: text mode would turn the summary's carriage return
    # into a newline.
    p = subprocess.run(cmd, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                       timeout=HANG_SECONDS)
    return (p.returncode, p.stdout.decode("utf-8", "replace"),
            p.stderr.decode("utf-8", "replace"))


def can_mount():
    folder = tempfile.mkdtemp(prefix="quorvel-fault-mount-")
    try:
        ok = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", folder],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0
        if ok:
            subprocess.run(["umount", folder])
        return ok
    except OSError:
        return False
    finally:
        os.rmdir(folder)


class Trial:
    """One trial: a survey, its faults, and what became of each run."""

    def __init__(self, number, rng, survey, kinds, reference_seconds, largest):
        self.number = number
        self.rng = rng
        self.survey = survey
        self.kinds = kinds
        self.reference_seconds = reference_seconds
        self.largest = largest  # bytes of the survey's largest output file
        self.events = []       # (kind, outcome) for each fault
        self.problems = []     # what went wrong: the trial lost something


def start(cmd, folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE, fsize=None):
    def limit():
        if fsize is not None:
            import resource
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
            resource.setrlimit(resource.RLIMIT_FSIZE, (fsize, fsize))
    return subprocess.Popen(cmd, cwd=folder, stdout=stdout, stderr=stderr,
                            preexec_fn=limit if fsize is not None else None)


def wait_all(proc, timeout=HANG_SECONDS):
    """Returns (status, stdout, stderr) as text; status None when it hung."""
    try:
        out, err = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        proc.kill()
        out, err = proc.communicate()
        return None, "", ""
    dec = lambda b: b.decode("utf-8", "replace") if isinstance(b, bytes) else (b or "")
    return proc.returncode, dec(out), dec(err)


def one_fault(trial, kind, cmd, folder, mounted):
    """Runs cmd once with the fault; returns the outcome's name."""
    rng = trial.rng
    delay = rng.uniform(0.0, trial.reference_seconds)
    if kind in ("sigkill", "sigterm", "sigint2", "stopcont"):
        proc = start(cmd, folder)
        # The streams are read while waiting, so that no run blocks on a
        # full pipe.
        reader = ThreadPoolExecutor(1).submit(wait_all, proc)
        time.sleep(delay)
        alive = proc.poll() is None
        if alive:
            if kind == "sigkill":
                proc.send_signal(signal.SIGKILL)
            elif kind == "sigterm":
                proc.send_signal(signal.SIGTERM)
            elif kind == "sigint2":
                proc.send_signal(signal.SIGINT)
                time.sleep(rng.uniform(0.0, 0.005))
                if proc.poll() is None:
                    proc.send_signal(signal.SIGINT)
            else:
                proc.send_signal(signal.SIGSTOP)
                time.sleep(rng.uniform(0.0, 0.3))
                proc.send_signal(signal.SIGCONT)
        status, out, err = reader.result()
        if status is None:
            return "hung"
        if status == 0:
            return "finished first" if not alive or kind != "stopcont" else "went on"
        # A signal that comes before the handler is installed kills.
        expected = {"sigkill": [-signal.SIGKILL], "sigterm": [signal.SIGTERM, -signal.SIGTERM],
                    "sigint2": [signal.SIGINT, -signal.SIGINT], "stopcont": []}[kind]
        return "ended by the signal" if status in expected else "status %s: %s" % (status, err[-200:])
    if kind in ("diskfull", "fsize"):
        if kind == "diskfull" and mounted:
            st = os.statvfs(folder)
            used = (st.f_blocks - st.f_bfree) * st.f_frsize
            size = used + rng.randint(1, 4) * 4096
            subprocess.run(["mount", "-o", "remount,size=%d" % size, folder], check=True)
            proc = start(cmd, folder)
        else:
            proc = start(cmd, folder, fsize=rng.randint(256, trial.largest + 256))
        status, out, err = wait_all(proc)
        if kind == "diskfull" and mounted:
            subprocess.run(["mount", "-o", "remount,size=16m", folder], check=True)
        if status is None:
            return "hung"
        if status == 0:
            return "finished first"
        if status == 1 and "ERROR: Cannot write to" in err:
            return "ended with a message"
        return "status %s: %s" % (status, err[-200:])
    if kind == "pipe":
        which = rng.choice(["stdout", "stderr"])
        r, w = os.pipe()
        other = subprocess.PIPE
        if which == "stdout":
            proc = start(cmd, folder, stdout=w, stderr=other)
        else:
            proc = start(cmd, folder, stdout=other, stderr=w)
        os.close(w)

        # One thread reads the pipe and closes its reading end: closed by
        # another thread, the number could be reused by a pipe of another
        # trial while this one still reads it.
        def drain_then_close():
            end = time.monotonic() + delay
            while True:
                left = end - time.monotonic()
                if left <= 0:
                    break
                if select.select([r], [], [], left)[0] and not os.read(r, 65536):
                    break
            os.close(r)  # the next write meets EPIPE
        t = threading.Thread(target=drain_then_close)
        t.start()
        status, out, err = wait_all(proc)
        t.join()
        if status is None:
            return "hung"
        if status == 0:
            return "finished first"
        if status == 1 and (which == "stderr" or "ERROR: Cannot write to standard output" in err):
            return "ended with a message"
        return "status %s (%s closed): %s" % (status, which, err[-200:])
    if kind == "second":
        first = start(cmd, folder)
        reader = ThreadPoolExecutor(1).submit(wait_all, first)
        time.sleep(delay)
        second = start(cmd, folder)
        s2, out2, err2 = wait_all(second)
        s1, out1, err1 = reader.result()
        if s1 is None or s2 is None:
            return "hung"
        refused = [(s, e, p.pid) for s, e, p in ((s1, err1, second), (s2, err2, first))
                   if s == 1]
        if not refused:
            return "finished first" if s1 == 0 and s2 == 0 else "status %s/%s" % (s1, s2)
        s, e, holder = refused[0]
        if "is in use by another run (process %d)" % holder in e and len(refused) == 1:
            return "refused with a message"
        return "status %s/%s: %s" % (s1, s2, (err1 + err2)[-200:])
    raise ValueError(kind)


def run_trial(trial, program, references, work, mounted):
    folder = tempfile.mkdtemp(prefix="trial-%04d-" % trial.number, dir=work)
    survey_index = SURVEYS.index(trial.survey)
    uses_mount = mounted and "diskfull" in trial.kinds
    try:
        if uses_mount:
            subprocess.run(["mount", "-t", "tmpfs", "-o", "size=16m", "tmpfs", folder], check=True)
        cmd = command(program, trial.survey)
        for kind in trial.kinds:
            outcome = one_fault(trial, kind, cmd, folder, uses_mount)
            trial.events.append((kind, outcome))
            if outcome == "hung" or outcome.startswith("status"):
                trial.problems.append("%s: %s" % (kind, outcome))
        status = None
        for _ in range(3):
            status, out, err = run_clean(cmd, folder)
            if status == 0:
                break
        if status != 0:
            trial.problems.append("resumed run: status %s: %s" % (status, err[-300:]))
            return trial
        got = final_outputs(folder, out)
        want = references[survey_index]
        for name, a, b in zip(("summary", "list", "JSON"), got, want):
            if a != b:
                shown = "" if name != "summary" else ": %r, not %r" % (a, b)
                trial.problems.append("the %s differs from the uninterrupted run's%s" % (name, shown))
    except Exception as e:  # a failure of the harness itself counts as lost
        trial.problems.append("harness: %r" % (e,))
    finally:
        if uses_mount:
            subprocess.run(["umount", folder])
        shutil.rmtree(folder, ignore_errors=True)
    return trial


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--quorvel", default=os.path.join(os.path.dirname(__file__), "..", "build",
                                                      "quorvel"))
    ap.add_argument("--trials", type=int, default=500)
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--work", default=None)
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else int(time.time())
    print("fault-inject: seed %d, %d trials, %d at once" % (seed, args.trials, args.jobs),
          flush=True)
    program = os.path.abspath(args.quorvel)
    work = tempfile.mkdtemp(prefix="quorvel-fault-", dir=args.work)
    mounted = os.geteuid() == 0 and can_mount()
    print("disk full: %s" % ("a tmpfs left 1 to 4 pages of room" if mounted else
                             "file size limit (mount refused)"), flush=True)

    # The uninterrupted runs, and how long each takes.
    references, seconds, largest = [], [], []
    for survey in SURVEYS:
        folder = tempfile.mkdtemp(prefix="reference-", dir=work)
        t0 = time.monotonic()
        status, out, err = run_clean(command(program, survey), folder)
        seconds.append(time.monotonic() - t0)
        if status != 0:
            print("the uninterrupted run failed: status %s\n%s" % (status, err), file=sys.stderr)
            return 1
        references.append(final_outputs(folder, out))
        largest.append(max(os.path.getsize(os.path.join(folder, f)) for f in os.listdir(folder)))
        shutil.rmtree(folder)

    rng = random.Random(seed)
    trials = []
    for n in range(args.trials):
        survey = rng.choice(SURVEYS)
        kinds = [rng.choice(KINDS) for _ in range(rng.randint(1, 3))]
        i = SURVEYS.index(survey)
        trials.append(Trial(n, random.Random(rng.getrandbits(64)), survey, kinds, seconds[i],
                            largest[i]))
    with ThreadPoolExecutor(args.jobs) as pool:
        done = list(pool.map(lambda t: run_trial(t, program, references, work, mounted), trials))
    shutil.rmtree(work, ignore_errors=True)

    outcomes = {}
    for t in done:
        for kind, outcome in t.events:
            key = outcome if not (outcome == "hung" or outcome.startswith("status")) else "unexpected"
            outcomes.setdefault(kind, {}).setdefault(key, 0)
            outcomes[kind][key] += 1
    faults = sum(len(t.events) for t in done)
    interruptions = sum(1 for t in done for _, o in t.events
                        if o not in ("finished first", "went on"))
    refused = sum(1 for t in done for _, o in t.events
                  if o in ("refused with a message", "ended with a message"))
    lost = [t for t in done if t.problems]
    print("%-10s %s" % ("fault", "outcomes"))
    for kind in KINDS:
        if kind in outcomes:
            print("%-10s %s" % (kind, ", ".join("%s %d" % kv for kv in sorted(outcomes[kind].items()))))
    print("trials %d, faults %d, interruptions %d, identical %d, ended or refused with a "
          "message %d, lost %d" % (len(done), faults, interruptions, len(done) - len(lost),
                                   refused, len(lost)))
    for t in lost:
        print("lost: trial %d (%s; %s): %s" % (t.number, " ".join(t.survey), " ".join(t.kinds),
                                               "; ".join(t.problems)))
    return 1 if lost else 0


if __name__ == "__main__":
    sys.exit(main())
