"""li, logint, zeta and riemann_r, rounded from the library's 80-bit
results to floats, against the values tests/data/analytic_reference.py
prints: its emulation of the library's own series in 64-bit arithmetic
("emulated", methodical errors included, e.g. zeta(0.5)) and mpmath's true
values at 30 digits.  Both differ from the float result by rounding only."""
import math

import pytest

import quorvel

REL = 4e-16   # two units in the last place of a float


def close(got, expected):
    return math.isclose(got, expected, rel_tol=REL, abs_tol=0.0) or got == expected


@pytest.mark.parametrize("x, expected", [
    (1.5, (0.0, 0.0, 0.0, 0.0)),
    (2.5, (1.66729466750632395096, 1.02870282604184063368, 2.80711284155607913079, 5.17236352732937003547)),
    (3.0, (2.16358859466719197174, 1.68090034031864361786, 4.21624370432381978535, 7.22053552766524397305)),
    (1e6, (78627.5491594621819118, 8248.0296898308070368, 1446.16612965010332237, 183.677236234573654422)),
    (1e9, (50849234.9570017980004, 3425308.15574308509053, 379802.725723852615687, 28396.8390413622317041)),
])
def test_logint(x, expected):
    got = quorvel.logint(x)
    assert isinstance(got, tuple) and len(got) == 4
    assert all(close(g, e) for g, e in zip(got, expected)), got
    assert quorvel.li(x) == got[0]


# li(10^k) and R(10^k), mpmath at 30 digits.
@pytest.mark.parametrize("k, li, r", [
    (3, 177.609657990152226687640623949, 168.359446281167348064913310987),
    (6, 78627.5491594621819198629107479, 78527.399429127704858870292141),
    (10, 455055614.586623075609529456584, 455050683.306846924463153241582),
])
def test_li_and_riemann_r_at_powers_of_ten(k, li, r):
    assert close(quorvel.li(10.0**k), li)
    assert close(quorvel.riemann_r(10.0**k), r)


@pytest.mark.parametrize("x, expected", [
    (0.5, -1.46034495146312091765),   # the 999-term series; true -1.4603545...
    (1.5, 2.61237530809652933697),
    (2.0, math.pi**2 / 6),
    (3.5, 1.1267338673170228826),
    (10.5, 1.00070084264173615512),
    (0.0, -0.5),
    (-2.0, 0.0),
])
def test_zeta(x, expected):
    assert close(quorvel.zeta(x), expected)


def test_small_arguments():
    assert quorvel.li(1.0) == 0.0 and quorvel.riemann_r(1.0) == 0.0
    assert quorvel.riemann_r(2.5) == pytest.approx(1.7794337761603630729, rel=REL)


# -inf and nan too (before, 0 and nan came back as values).
@pytest.mark.parametrize("x", [1.0, -1.0, -2.5, -math.inf, math.nan])
def test_zeta_outside_its_domain_raises(x):
    # The library's fatal error (which ends a program) arrives as an exception.
    with pytest.raises(quorvel.QuorvelError, match=r"^ERROR.*ldZeta"):
        quorvel.zeta(x)
    assert quorvel.zeta(2.0) == pytest.approx(math.pi**2 / 6)   # still usable


def test_fatal_error_keeps_the_interpreter(tmp_path):
    # In a fresh interpreter too: the error is caught and the process goes on.
    import subprocess
    import sys
    code = ("import quorvel\n"
            "try:\n    quorvel.zeta(1.0)\nexcept quorvel.QuorvelError as e:\n    print('caught', e)\n"
            "print('alive')\n")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    assert out.stdout == "caught ERROR: ldZeta called with illegal argument x=1 (singularity)\nalive\n"
    assert out.stderr == ""
