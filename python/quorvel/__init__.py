"""quorvel from Python: primality tests, the prime sieve, the analytic
functions, the integer expression evaluator and the survey of the quorvel
library.

Verdicts are bools; integers are Python ints of any size.  A fatal error of
the library, and an expression that does not evaluate, raise QuorvelError.
quorvel.plot(summary, path) draws the decades of a survey's JSON summary
(matplotlib is loaded only then).
"""
from ._quorvel import (
    QuorvelError,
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
    riemann_r,
    strong_lucas_selfridge,
    survey,
    tests,
    zeta,
)

# Shown as quorvel.QuorvelError in tracebacks, as it is imported.
QuorvelError.__module__ = "quorvel"

__all__ = [
    "QuorvelError", "bpsw", "eval_expr", "extra_strong_lucas", "fermat",
    "is_prime64", "li", "logint", "lucas_selfridge", "miller_rabin", "plot",
    "primes", "riemann_r", "strong_lucas_selfridge", "survey", "tests", "zeta",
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
