"""Log-log plot of a survey's decade tallies: the count of each test's
pseudoprimes and pi(x) against x = 10^k, from the "decades" of a JSON
summary (the program's --json output, or quorvel.survey()), one series for
each test of the summary's "tests" (the battery it was run with).

    python3 -m quorvel.plot SURVEY.json [-o FILE.png]

or, from Python, quorvel.plot(summary, path) with the summary as a dict (or
the path of its JSON file).  A count of 0 cannot be shown on a logarithmic
axis: a series starts at the first decade where its count is positive (pi(x)
at 10 when the survey starts at 0, whose first decade is 10^0), and a test
without any pseudoprime is named in the legend as "none".
"""
import argparse
import json
import sys
import types

WIDTH, HEIGHT, DPI = 8.0, 5.0, 100   # inches and dots per inch: 800 x 500 pixels


def _summary(summary):
    if isinstance(summary, dict):
        return summary
    with open(summary, encoding="utf-8") as f:
        return json.load(f)


def _tests(summary):
    """The (key, label) of each test of the survey's battery, in its order:
    the summary's "tests", or for a summary written without them the keys of
    its tallies named by the catalogue (quorvel.tests())."""
    if summary.get("tests"):
        return [(t["key"], t["label"]) for t in summary["tests"]]
    from . import _quorvel
    catalogue = _quorvel.tests()
    named = []
    for key in summary.get("tallies", {}):
        label = key
        for entry in catalogue:
            prefix = entry["key"][:-1] if "base" in entry else entry["key"]
            if key == entry["key"]:
                label = entry["label"]
            elif "base" in entry and key.startswith(prefix) and key[len(prefix):].isdigit():
                label = entry["label"].replace("(base B)", "(base %d)" % int(key[len(prefix):]))
        named.append((key, label))
    return named


def plot(summary, path, width=WIDTH, height=HEIGHT, dpi=DPI):
    """Draws the decades of summary (a dict, or the path of a JSON file) into
    path (PNG, or any format matplotlib knows by the extension); the image is
    width x height inches at dpi.  Returns the matplotlib Figure."""
    from matplotlib.figure import Figure

    summary = _summary(summary)
    decades = summary.get("decades") or []
    if not decades:
        raise ValueError("the summary has no decades: the survey passed no power of ten")
    xs = [int(d["x"]) for d in decades]
    fig = Figure(figsize=(width, height), dpi=dpi)
    ax = fig.add_subplot()
    ax.set_xscale("log")
    ax.set_yscale("log")
    primes = [(x, d["pix"]) for x, d in zip(xs, decades) if d["pix"] > 0]   # none below 10^0
    ax.plot(*zip(*primes), "k-o", label="primes, \u03c0(x)")
    for key, name in _tests(summary):
        points = [(x, d["tallies"][key]) for x, d in zip(xs, decades) if d["tallies"][key] > 0]
        if points:
            ax.plot(*zip(*points), "-o", markersize=4, label=name)
        else:
            ax.plot([], [], " ", label=name + ": none")
    lb, ub = summary.get("lb", "?"), summary.get("ub", "?")
    ax.set_title("Pseudoprimes and primes in [%s, x], survey of [%s, %s]" % (lb, lb, ub))
    ax.set_xlabel("x")
    ax.set_ylabel("count in [LB, x]")
    ax.grid(True, which="major", alpha=0.4)
    ax.legend(loc="upper left", fontsize="small")
    fig.tight_layout()
    fig.savefig(path, dpi=dpi)
    return fig


def main(argv=None):
    ap = argparse.ArgumentParser(prog="python3 -m quorvel.plot",
                                 description="Log-log plot of a survey's decade tallies.")
    ap.add_argument("summary", metavar="SURVEY.json", help="the JSON summary of a survey")
    ap.add_argument("-o", "--output", metavar="FILE.png",
                    help="the image to write (default: SURVEY.png beside the summary)")
    args = ap.parse_args(argv)
    out = args.output
    if out is None:
        out = args.summary[:-5] if args.summary.endswith(".json") else args.summary
        out += ".png"
    try:
        plot(args.summary, out)
    except (OSError, ValueError, KeyError) as e:
        print("quorvel.plot: %s: %s" % (args.summary, e), file=sys.stderr)
        return 1
    return 0


class _CallableModule(types.ModuleType):
    """quorvel.plot is this module, and quorvel.plot(summary, path) draws."""

    def __call__(self, summary, path, **kwargs):
        return plot(summary, path, **kwargs)


sys.modules[__name__].__class__ = _CallableModule

if __name__ == "__main__":
    sys.exit(main())
