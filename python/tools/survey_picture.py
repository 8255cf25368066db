#!/usr/bin/python3
"""The picture of the README's Python section: a real survey of [0, 10^9]
by quorvel.survey, its JSON summary kept beside the picture so that
"python3 -m quorvel.plot docs/python_survey.json -o docs/python_survey.png"
draws it again.

    PYTHONPATH=build/python /usr/bin/python3 python/tools/survey_picture.py [--threads N] [--top K]

(about 15 core-minutes for 10^9).
"""
import argparse
import json
import pathlib

import quorvel

DOCS = pathlib.Path(__file__).resolve().parents[2] / "docs"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--threads", type=int, default=8)
    ap.add_argument("--top", type=int, default=9, help="survey [0, 10^TOP]")
    args = ap.parse_args()
    summary = quorvel.survey(0, 10**args.top, threads=args.threads)
    (DOCS / "python_survey.json").write_text(json.dumps(summary, indent=1) + "\n")
    quorvel.plot(summary, DOCS / "python_survey.png")
    print("%s seconds on %d threads" % (summary["seconds"], summary["threads"]))


if __name__ == "__main__":
    main()
