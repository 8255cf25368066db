"""survey(candidates=...): lists of published sequences through the Python
module, with the tallies of tests/data/driver_candidate_lists.py
(python3-gmpy2); a path and an iterable alike; the program's JSON for the
same file; a bad line raising QuorvelError."""
import json
import os
import subprocess

import pytest

import quorvel

BIN = os.environ.get("QUORVEL_BIN")
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "candidates")
KEYS = ("fermat2", "mr2", "ls", "sls", "xsl3", "bpsw", "sbpsw")

CASES = [
    ("a001567.txt", 245, (245, 46, 0, 0, 3, 0, 0)),
    ("a001262.b.txt", 162, (162, 162, 0, 0, 3, 0, 0)),
    ("a002997.txt", 255, (255, 19, 0, 0, 8, 0, 0)),
    ("a217120.txt", 57, (0, 0, 57, 12, 3, 0, 0)),
    ("a217255.txt", 12, (0, 0, 12, 12, 3, 0, 0)),
    ("a217719.txt", 12, (0, 0, 6, 3, 3, 0, 0)),
]


def numbers(name):
    with open(os.path.join(DATA, name)) as f:
        return [int(line.split()[-1]) for line in f if line.strip() and line[0] != "#"]


@pytest.mark.parametrize("name,count,tallies", CASES)
def test_published_sequences(name, count, tallies):
    by_path = quorvel.survey(candidates=os.path.join(DATA, name))
    assert by_path["candidates"] == count and by_path["pix"] == 0
    assert by_path["tallies"] == dict(zip(KEYS, tallies))
    by_items = quorvel.survey(candidates=numbers(name), threads=3)
    assert by_items["tallies"] == by_path["tallies"]
    assert by_items["input"]["name"] == "<iterable>" and by_items["input"]["ordered"]


def test_chosen_battery_and_list_rows():
    s = quorvel.survey(candidates=numbers("a217719.txt"), tests=["es"], list=True)
    assert s["tallies"] == {"es": 12}
    assert [row[0] for row in s["list"]] == numbers("a217719.txt")


@pytest.mark.skipif(not BIN, reason="QUORVEL_BIN (the program) not set")
def test_equals_the_programs_json():
    path = os.path.join(DATA, "psp2_below_1e10.txt")
    out = subprocess.run([BIN, "--quiet", "--json=-", "--candidates=" + path],
                         capture_output=True, text=True, timeout=300)
    program = json.loads(out.stdout)
    mine = quorvel.survey(candidates=path)
    # The commit too when the module was built apart from the program (a
    # wheel from a source distribution has none).
    apart = mine["provenance"]["commit"] == "unknown"
    for d in (program, mine):
        del d["seconds"], d["arguments"]
        del d["provenance"]["started"], d["provenance"]["ended"]
        if apart:
            del d["provenance"]["commit"], d["provenance"]["dirty"]
    assert mine == program
    assert mine["tallies"]["fermat2"] == 14884 and mine["tallies"]["mr2"] == 3291


def test_bad_line_and_refused_arguments():
    with pytest.raises(quorvel.QuorvelError, match=r"line 2: an even number above 2"):
        quorvel.survey(candidates=[3, 4, 5])
    with pytest.raises(quorvel.QuorvelError, match=r"line 1: a negative number"):
        quorvel.survey(candidates=["-7"])
    with pytest.raises(ValueError):
        quorvel.survey(0, 100, candidates=[3])
    with pytest.raises(ValueError):
        quorvel.survey()
