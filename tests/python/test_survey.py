"""survey(): the program's JSON summary as a dict, against the program
itself (QUORVEL_BIN, set by ctest), the published counts and gmpy2; its
list; and KeyboardInterrupt.  Published counts: tests/data/python_plot_decades.json
(tests/data/gen_python_plot_decades.py: pi(10^k), OEIS A006880; base-2
Fermat and strong pseudoprimes, OEIS A055550 and A055552; the Lucas counts
by gmpy2 and an independent extra strong test)."""
import json
import os
import subprocess
import sys

import gmpy2
import pytest

import quorvel

BIN = os.environ.get("QUORVEL_BIN")
KEYS = ("fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw")


def without(d, *keys):
    return {k: v for k, v in d.items() if k not in keys}


@pytest.fixture(scope="module")
def survey_1e6():
    return quorvel.survey(0, 10**6)


@pytest.mark.skipif(not BIN, reason="QUORVEL_BIN (the program) not set")
def test_equals_the_programs_json(survey_1e6, tmp_path):
    out = subprocess.run([BIN, "--quiet", "--json=-", "0", "1000000"], capture_output=True,
                         text=True, timeout=300)
    assert out.returncode == 0, out.stderr
    program = json.loads(out.stdout)
    assert set(survey_1e6) == set(program)
    # Only the time differs, and the arguments, which name the program's options.
    assert without(survey_1e6, "seconds", "arguments", "provenance") == \
        without(program, "seconds", "arguments", "provenance")
    # The times are the runs' own; the commit too when the module was built
    # apart from the program (a wheel from a source distribution has none).
    volatile = ("started", "ended")
    if survey_1e6["provenance"]["commit"] == "unknown":
        volatile += ("commit", "dirty")
    assert without(survey_1e6["provenance"], *volatile) == without(program["provenance"], *volatile)
    assert survey_1e6["arguments"] == ["0", "1000000"]
    assert survey_1e6["tallies"] == dict(zip(KEYS, (245, 46, 219, 58, 41, 0, 0)))
    assert survey_1e6["pix"] == 78498 and survey_1e6["status"] == "complete"
    assert survey_1e6["counterexample"] is None and survey_1e6["threads"] == 1


@pytest.mark.skipif(not BIN, reason="QUORVEL_BIN (the program) not set")
def test_list_equals_the_programs_list(tmp_path):
    lb, ub = 10**20, 10**20 + 2 * 10**5
    listed = quorvel.survey(lb, ub, list=True)
    path = tmp_path / "list.tsv"
    out = subprocess.run([BIN, "--quiet", "--list=%s" % path, str(lb), str(ub)],
                         capture_output=True, text=True, timeout=300)
    assert out.returncode == 0, out.stderr
    rows = [line.split("\t") for line in path.read_text().splitlines() if not line.startswith("#")]
    assert rows[0] == ["n", *KEYS]
    assert [(int(r[0]), *(v == "1" for v in r[1:])) for r in rows[1:]] == listed["list"]


def test_list_against_gmpy2(data_dir):
    s = quorvel.survey(0, 10**5, list=True)
    rows = s["list"]
    # Every composite below 10^5 that passes a test, with its verdicts; the
    # extra strong test (base 3) by the reference of
    # tests/data/driver_survey_counts.py, written from the definition.
    sys.path.insert(0, str(data_dir))
    try:
        from driver_survey_counts import xsl
    finally:
        sys.path.remove(str(data_dir))
    expected = []
    for n in range(3, 10**5, 2):
        if gmpy2.is_prime(n):
            continue
        square = gmpy2.is_square(n)
        v = (bool(gmpy2.is_fermat_prp(n, 2)), bool(gmpy2.is_strong_prp(n, 2)),
             not square and bool(gmpy2.is_selfridge_prp(n)),
             not square and bool(gmpy2.is_strong_selfridge_prp(n)), bool(xsl(n)), False, False)
        if any(v):
            expected.append((n, *v))
    assert rows == expected
    for i, key in enumerate(KEYS):
        assert sum(r[1 + i] for r in rows) == s["tallies"][key], key


def test_decades_to_1e7_are_the_published_counts_and_plot(data_dir, tmp_path):
    published = {d["x"]: d for d in json.loads((data_dir / "python_plot_decades.json").read_text())["decades"]}
    s = quorvel.survey(0, 10**7, threads=4)
    got = {d["x"]: d for d in s["decades"]}
    assert set(got) == {"1"} | set(published)
    for x, d in published.items():
        assert got[x]["pix"] == d["pix"] and got[x]["tallies"] == d["tallies"], x
    assert s["threads"] == 4 and s["candidates"] == 10**7 // 2 - 1
    pytest.importorskip("matplotlib")
    out = tmp_path / "survey.png"
    quorvel.plot(s, out)
    with open(out, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n"
    assert (int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")) == (800, 500)


def test_threads_do_not_change_the_result(survey_1e6):
    s = quorvel.survey(0, 10**6, threads=3)
    assert without(s, "seconds", "threads", "provenance") == \
        without(survey_1e6, "seconds", "threads", "provenance")


@pytest.mark.parametrize("lb, ub, threads", [(5, 4, 1), (0, 10, -1), (0, 10, 1025)])
def test_bad_arguments(lb, ub, threads):
    with pytest.raises(ValueError):
        quorvel.survey(lb, ub, threads=threads)


def test_small_intervals():
    s = quorvel.survey(2, 2)
    assert s["pix"] == 1 and s["candidates"] == 0 and s["decades"] == []
    s = quorvel.survey(-10, 10**3)
    assert s["lb"] == "-10" and s["pix"] == 168
    assert [d["x"] for d in s["decades"]] == ["1", "10", "100", "1000"]


@pytest.mark.parametrize("threads", [1, 4])
def test_keyboard_interrupt_stops_a_survey(threads, interrupted):
    # Uninterrupted, these five million candidates above 10^20 take half a
    # minute on one thread.
    returned = interrupted(lambda: quorvel.survey(10**20, 10**20 + 10**7, threads=threads),
                           after=0.3)
    assert not returned, "the survey ran to its end before the interrupt"
    assert quorvel.survey(0, 100)["pix"] == 25   # and surveys again


def test_progress_callback_reports_the_counts_as_they_grow(survey_1e6):
    calls = []
    s = quorvel.survey(0, 10**6, progress=lambda *a: calls.append(a))
    assert len(calls) >= 2   # the survey takes about a second; one call at the end at least
    shares = [c[0] for c in calls]
    seconds = [c[2] for c in calls]
    assert shares == sorted(shares) and 0 <= shares[0] and shares[-1] == 1.0
    assert seconds == sorted(seconds)
    for earlier, later in zip(calls, calls[1:]):
        assert earlier[1]["candidates"] <= later[1]["candidates"]
        assert all(earlier[1]["tallies"][k] <= later[1]["tallies"][k] for k in KEYS)
    # The last call has the summary's counts; the share is candidates over
    # the 499999 odd candidates 3..999999.
    assert calls[-1][1] == {"candidates": s["candidates"], "pix": s["pix"], "tallies": s["tallies"]}
    for share, counts, _ in calls:
        assert share == pytest.approx(counts["candidates"] / 499999)
    assert without(s, "seconds", "provenance") == without(survey_1e6, "seconds", "provenance")


def test_an_exception_of_the_callback_ends_the_survey():
    def stop(share, counts, seconds):
        raise ValueError("enough at %.3f" % share)
    with pytest.raises(ValueError, match="enough at"):
        quorvel.survey(10**20, 10**20 + 10**7, progress=stop)   # half a minute uninterrupted


@pytest.mark.parametrize("threads", [1, 3])
def test_interrupted_survey_carries_its_partial_summary(threads):
    import signal
    import threading
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    lb = 10**20
    try:
        with pytest.raises(quorvel.SurveyInterrupted) as caught:
            timer.start()
            quorvel.survey(lb, lb + 10**7, threads=threads, list=True)
    finally:
        timer.join()
        signal.signal(signal.SIGINT, previous)
    assert isinstance(caught.value, KeyboardInterrupt)
    partial = caught.value.summary
    assert partial["status"] == "interrupted" and 0 < partial["candidates"] < 5 * 10**6
    # The counts are those of the candidates before the stop: a survey of
    # exactly those gives the same tallies and list.
    last = lb + 1 + 2 * (partial["candidates"] - 1)
    whole = quorvel.survey(lb, last, list=True)
    assert whole["status"] == "complete" and whole["candidates"] == partial["candidates"]
    assert partial["tallies"] == whole["tallies"] and partial["pix"] == whole["pix"]
    assert partial["list"] == whole["list"]
