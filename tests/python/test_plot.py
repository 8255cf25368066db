"""quorvel.plot and python3 -m quorvel.plot on a summary whose decades hold
published counts: tests/data/python_plot_decades.json, written by
tests/data/gen_python_plot_decades.py (pi(10^k), OEIS A006880; base-2 Fermat
and strong pseudoprimes below 10^k, OEIS A055550 and A055552; the Lucas
counts by gmpy2 and an independent extra strong test)."""
import json
import os
import shutil
import struct
import subprocess
import sys

import pytest

import quorvel

pytest.importorskip("matplotlib")

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == PNG_SIGNATURE and head[12:16] == b"IHDR", path
    return struct.unpack(">II", head[16:24])


@pytest.fixture(scope="module")
def fixture_path(data_dir):
    return data_dir / "python_plot_decades.json"


@pytest.fixture(scope="module")
def summary(fixture_path):
    return json.loads(fixture_path.read_text())


def test_fixture_holds_the_published_counts(summary):
    d = {int(x["x"]): x for x in summary["decades"]}
    assert sorted(d) == [10**k for k in range(1, 8)]
    assert [d[10**k]["pix"] for k in range(1, 8)] == [4, 25, 168, 1229, 9592, 78498, 664579]
    assert [d[10**k]["tallies"]["fermat2"] for k in range(1, 8)] == [0, 0, 3, 22, 78, 245, 750]
    assert [d[10**k]["tallies"]["mr2"] for k in range(1, 8)] == [0, 0, 0, 5, 16, 46, 162]


def test_plot_draws_every_series_on_log_axes(summary, tmp_path):
    out = tmp_path / "decades.png"
    # A survey from 0 has the decade 10^0, where every count is 0.
    summary = dict(summary, decades=[{"x": "1", "pix": 0, "tallies": dict.fromkeys(
        summary["decades"][0]["tallies"], 0)}] + summary["decades"])
    fig = quorvel.plot(summary, out)
    assert png_size(out) == (800, 500)
    (ax,) = fig.axes
    assert ax.get_xscale() == "log" and ax.get_yscale() == "log"
    assert ax.get_xlabel() and ax.get_ylabel()
    lines = {line.get_label(): line for line in ax.get_lines()}
    xs = [int(d["x"]) for d in summary["decades"]]
    pix = lines["primes, \u03c0(x)"]
    assert list(pix.get_xdata()) == xs[1:]
    assert list(pix.get_ydata()) == [d["pix"] for d in summary["decades"][1:]]
    for key, name in (("fermat2", "Fermat (base 2)"), ("mr2", "Miller-Rabin (base 2)"),
                      ("ls", "Lucas-Selfridge"), ("sls", "Strong Lucas-Selfridge"),
                      ("xsl3", "Extra Strong Lucas (base 3)")):
        # Zero counts have no place on a log axis: the series starts at the
        # first decade with a pseudoprime.
        points = [(x, d["tallies"][key]) for x, d in zip(xs, summary["decades"]) if d["tallies"][key]]
        assert list(zip(lines[name].get_xdata(), lines[name].get_ydata())) == points, name
    assert "Standard Baillie-PSW: none" in lines and "Strong Baillie-PSW: none" in lines
    legend = [t.get_text() for t in ax.get_legend().get_texts()]
    assert len(legend) == 8


def test_plot_size_and_a_path_as_summary(fixture_path, tmp_path):
    out = tmp_path / "small.png"
    quorvel.plot(str(fixture_path), out, width=6, height=4, dpi=50)
    assert png_size(out) == (300, 200)


def run_plot(args, cwd):
    env = dict(os.environ, PYTHONPATH=os.pathsep.join(p for p in sys.path if p))
    return subprocess.run([sys.executable, "-m", "quorvel.plot", *args], cwd=cwd, env=env,
                          capture_output=True, text=True, timeout=120)


def test_command_line(fixture_path, tmp_path):
    out = tmp_path / "cli.png"
    r = run_plot([str(fixture_path), "-o", str(out)], tmp_path)
    assert r.returncode == 0, r.stderr
    assert png_size(out) == (800, 500)
    # Without -o the image goes beside the summary, named after it.
    copy = tmp_path / "survey.json"
    shutil.copy(fixture_path, copy)
    r = run_plot([str(copy)], tmp_path)
    assert r.returncode == 0, r.stderr
    assert png_size(tmp_path / "survey.png") == (800, 500)
    assert "RuntimeWarning" not in r.stderr   # quorvel.plot not imported before it runs


def test_summary_without_decades(tmp_path):
    empty = {"lb": "0", "ub": "5", "decades": []}
    with pytest.raises(ValueError, match="no decades"):
        quorvel.plot(empty, tmp_path / "none.png")
    path = tmp_path / "empty.json"
    path.write_text(json.dumps(empty))
    r = run_plot([str(path)], tmp_path)
    assert r.returncode == 1 and "no decades" in r.stderr
    assert not (tmp_path / "empty.png").exists()
    r = run_plot([str(tmp_path / "missing.json")], tmp_path)
    assert r.returncode == 1 and "missing.json" in r.stderr
