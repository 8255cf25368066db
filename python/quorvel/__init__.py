"""quorvel from Python: primality tests, the prime sieve, the analytic
functions, the integer expression evaluator and the survey of the quorvel
library.

Verdicts are bools; integers are Python ints of any size.  A fatal error of
the library, and an expression that does not evaluate, raise QuorvelError.
quorvel.plot(summary, path) draws the decades of a survey's JSON summary
(matplotlib is loaded only then).  quorvel.__version__ is the program's
version.
"""

def _explain_missing_extension():
    # The extension's file name says which interpreter it was built for
    # (_quorvel.cpython-312-x86_64-linux-gnu.so): when the one here is for
    # another, say so and how to build it for this one, in place of "No
    # module named 'quorvel._quorvel'".
    import glob
    import os
    import sys
    import sysconfig
    here = os.path.dirname(os.path.abspath(__file__))
    built = sorted(os.path.basename(f) for f in glob.glob(os.path.join(here, "_quorvel*.so")))
    wanted = "_quorvel" + sysconfig.get_config_var("EXT_SUFFIX")
    what = ("built for another Python (%s)" % ", ".join(built) if built else "missing")
    return ImportError(
        "quorvel's extension in %s is %s; this is Python %d.%d (%s), which loads %s. "
        "Build it for this interpreter: cmake -S SOURCE -B build -DPython_EXECUTABLE=%s "
        "&& cmake --build build, or %s -m pip install SOURCE."
        % (here, what, sys.version_info[0], sys.version_info[1], sys.executable, wanted,
           sys.executable, sys.executable),
        name=__name__ + "._quorvel", path=here)


try:
    from ._quorvel import (
        QuorvelError,
        SurveyInterrupted,
        __version__,
        bpsw,
        eval_expr,
        extra_strong_lucas,
        fermat,
        is_prime64,
        li,
        logint,
        lucas_selfridge,
        miller_rabin,
        primes,
        psp2,
        riemann_r,
        strong_lucas_selfridge,
        survey,
        tests,
        zeta,
    )
except ModuleNotFoundError as e:
    if e.name != __name__ + "._quorvel":
        raise
    raise _explain_missing_extension() from None

# Shown as quorvel.QuorvelError in tracebacks, as it is imported.
QuorvelError.__module__ = "quorvel"

__all__ = [
    "QuorvelError", "SurveyInterrupted", "__version__", "bpsw", "eval_expr", "extra_strong_lucas", "fermat",
    "is_prime64", "li", "logint", "lucas_selfridge", "miller_rabin", "plot",
    "primes", "psp2", "riemann_r", "strong_lucas_selfridge", "survey", "tests", "zeta",
]


# The catalogue of published tests (docs/primality.md).
from ._quorvel import aes, bfw, es, euler, fermat_published, frobenius, lsv, perrin, strong  # noqa: E402

__all__ += ["aes", "bfw", "es", "euler", "fermat_published", "frobenius", "lsv", "perrin",
            "strong"]

def __getattr__(name):
    # The plot module (callable as quorvel.plot(summary, path)) is imported on
    # first use, so "import quorvel" does not load matplotlib and
    # "python3 -m quorvel.plot" does not find it imported already.
    if name == "plot":
        import importlib
        return importlib.import_module(".plot", __name__)
    raise AttributeError(f"module 'quorvel' has no attribute {name!r}")
