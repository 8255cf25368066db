"""The catalogue of the survey's tests from Python: quorvel.tests() is what
`quorvel --catalogue` prints, survey(tests=[...]) gives the program's JSON
for that battery, and the plot draws the battery's tests.  Counts below
10^4 from tests/data/driver_catalogue_counts.pl (Math::Prime::Util)."""
import json
import os
import subprocess

import pytest

import quorvel

BIN = os.environ.get("QUORVEL_BIN")


@pytest.mark.skipif(not BIN, reason="QUORVEL_BIN (the program) not set")
def test_tests_is_the_programs_catalogue():
    out = subprocess.run([BIN, "--catalogue"], capture_output=True, text=True, timeout=60)
    assert out.returncode == 0
    assert quorvel.tests() == json.loads(out.stdout)
    keys = [t["key"] for t in quorvel.tests()]
    assert keys[:3] == ["fermatB", "mrB", "eulerB"] and "perrin" in keys


@pytest.mark.skipif(not BIN, reason="QUORVEL_BIN (the program) not set")
def test_chosen_battery_equals_the_programs_json():
    chosen = ["es", "aes", "euler2", "mr3", "frobenius"]
    mine = quorvel.survey(0, 10**4, tests=chosen, threads=2)
    out = subprocess.run([BIN, "--quiet", "--json=-", "--tests=" + ",".join(chosen), "0", "10000"],
                         capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    program = json.loads(out.stdout)
    for key in ("tallies", "decades", "binades", "tests", "pix", "candidates"):
        assert mine[key] == program[key], key
    assert list(mine["tallies"].items()) == [("es", 3), ("aes", 3), ("euler2", 12), ("mr3", 6),
                                             ("frobenius", 3)]
    assert mine["arguments"] == ["--tests=es,aes,euler2,mr3,frobenius", "0", "10000"]


def test_chosen_battery_list_rows_and_refusals():
    rows = quorvel.survey(0, 1000, tests=["lsv", "fermat2"], list=True)["list"]
    assert (913, True, False) in rows and (341, False, True) in rows
    assert all(len(row) == 3 for row in rows)
    with pytest.raises(ValueError, match='"mr"'):
        quorvel.survey(0, 100, tests=["mr"])
    with pytest.raises(TypeError):
        quorvel.survey(0, 100, tests="es")
    with pytest.raises(TypeError):
        quorvel.survey(0, 100, tests=[2])
    with pytest.raises(TypeError):
        quorvel.survey(0, 100, 1, False, ["es"])   # tests is a keyword only


def test_plot_draws_the_chosen_tests(tmp_path):
    pytest.importorskip("matplotlib")
    summary = quorvel.survey(0, 10**5, tests=["fermat3", "perrin"])
    fig = quorvel.plot(summary, str(tmp_path / "p.png"))
    legend = [t.get_text() for t in fig.axes[0].get_legend().get_texts()]
    assert legend == ["primes, \u03c0(x)", "Fermat (base 3)", "Perrin: none"]
