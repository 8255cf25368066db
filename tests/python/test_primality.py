"""The primality tests against python3-gmpy2 2.1.2 where it is right
(Fermat, Miller-Rabin, Lucas-Selfridge, strong Lucas-Selfridge, standard
Baillie-PSW), and against the fixed verdicts of tests/data/primality_random.txt
(tests/data/gen_primality.py, an independent reference) for the extra strong
Lucas and the strong Baillie-PSW tests, which gmpy2 2.1.2 gets wrong.
"""
import gmpy2
import pytest

import quorvel
from conftest import SEED

# Random sizes from 3 to 2000 bits: word and limb edges, and a few large.
SIZES = (3, 4, 5, 7, 8, 13, 31, 32, 33, 62, 63, 64, 65, 127, 128, 129,
         191, 256, 521, 1024, 1279, 2000)
FERMAT_BASES = (2, 3, 5, 10, 2**40 + 1)
MR_BASES = (2, 3, 7, 65537, 2**32 - 1)


def random_cases(rng):
    """Random odd numbers, primes and semiprimes of every size in SIZES."""
    cases = []
    for bits in SIZES:
        top = 1 << (bits - 1)
        odd = [rng.getrandbits(bits - 1) | top | 1 for _ in range(12)]
        few = 1 if bits >= 1024 else 4
        primes = [int(gmpy2.next_prime(rng.getrandbits(bits - 1) | top)) for _ in range(few)]
        semi = []
        if bits >= 8:
            for _ in range(few):
                p = int(gmpy2.next_prime(rng.getrandbits(bits // 2)))
                q = int(gmpy2.next_prime(rng.getrandbits(bits - bits // 2)))
                semi.append(p * q)
        cases += odd + primes + semi
    return cases


# Pseudoprimes (OEIS): base-2 Fermat that are not strong (A001567), strong
# base 2 (A001262), Lucas-Selfridge (A217120), strong Lucas-Selfridge
# (A217255), the composites below 60000 that pass the extra strong test with
# base 3 (this library's parameter rule), and strong pseudoprimes to many
# prime bases (3215031751: 2..7; 3825123056546413051: Jiang and Deng;
# 318665857834031151167461 and 3317044064679887385961981: Sorenson and
# Webster).  XSL3 is the extra strong verdict with base 3 from
# tests/data/gen_primality.py's xsl_reference, as in the C++ test
# tests/primality_pseudoprimes_test.cpp.
PSEUDOPRIMES = {
    # n: XSL3
    341: 0, 561: 0, 645: 0, 1105: 0, 1387: 0, 1729: 0, 1905: 0,
    2047: 0, 3277: 0, 4033: 0, 4681: 0, 8321: 0, 15841: 0, 29341: 0,
    42799: 0, 49141: 0, 52633: 0, 65281: 0, 74665: 0, 80581: 0, 85489: 0,
    88357: 0, 90751: 0, 3215031751: 1, 3825123056546413051: 1,
    318665857834031151167461: 0, 3317044064679887385961981: 1,
    323: 0, 377: 0, 1159: 0, 1829: 0, 3827: 0, 9071: 0, 9179: 0,
    5459: 0, 16109: 0, 18971: 0, 22499: 0, 24569: 0, 25199: 0, 40309: 0,
    58519: 0, 5777: 1, 10877: 1,
    4181: 1, 13201: 1, 15251: 1, 51841: 1,
}


def gmpy2_verdicts(n):
    """(Fermat 2, Miller-Rabin 2, Lucas-Selfridge, strong L-S, BPSW)."""
    square = gmpy2.is_square(n)   # gmpy2's Selfridge search has no D for a square
    return (gmpy2.is_fermat_prp(n, 2), gmpy2.is_strong_prp(n, 2),
            False if square else gmpy2.is_selfridge_prp(n),
            False if square else gmpy2.is_strong_selfridge_prp(n),
            False if square else gmpy2.is_bpsw_prp(n))


def quorvel_verdicts(n):
    return (quorvel.fermat(n), quorvel.miller_rabin(n), quorvel.lucas_selfridge(n),
            quorvel.strong_lucas_selfridge(n), quorvel.bpsw(n))


def test_every_n_below_20000_agrees_with_gmpy2():
    for n in range(1, 20000):
        assert quorvel_verdicts(n) == gmpy2_verdicts(n), n


def test_random_numbers_of_3_to_2000_bits_agree_with_gmpy2(rng):
    for n in random_cases(rng):
        where = "n=%d (seed %d)" % (n, SEED)
        assert quorvel_verdicts(n) == gmpy2_verdicts(n), where
        for b in FERMAT_BASES:
            if gmpy2.gcd(n, b) == 1:
                assert quorvel.fermat(n, b) == gmpy2.is_fermat_prp(n, b), (b, where)
        for b in MR_BASES:
            if gmpy2.gcd(n, b) == 1:
                assert quorvel.miller_rabin(n, b) == gmpy2.is_strong_prp(n, b), (b, where)


@pytest.mark.parametrize("n", sorted(PSEUDOPRIMES))
def test_pseudoprimes(n):
    assert quorvel_verdicts(n) == gmpy2_verdicts(n)
    assert quorvel.extra_strong_lucas(n) == bool(PSEUDOPRIMES[n])
    # No composite is known to pass either form of Baillie-PSW.
    assert not quorvel.bpsw(n) and not quorvel.bpsw(n, strong=True)


def read_random_table(data_dir):
    rows = []
    for line in (data_dir / "primality_random.txt").read_text().splitlines():
        if line.startswith("#"):
            continue
        f = line.split()
        rows.append(dict(bits=int(f[0]), kind=f[1], n=int(f[2]), mr_base=int(f[3]),
                         mr2=int(f[4]), mr=int(f[5]), ls=int(f[6]), sls=int(f[7]),
                         xsl_base=int(f[8]), xsl=int(f[9]), bpsw=int(f[10]), sbpsw=int(f[11])))
    return rows


def test_fixed_verdicts_of_64_to_4096_bits(data_dir):
    rows = read_random_table(data_dir)
    assert len(rows) > 90
    for r in rows:
        n, where = r["n"], "%s %d-bit n=%d" % (r["kind"], r["bits"], r["n"])
        assert quorvel.extra_strong_lucas(n, r["xsl_base"]) == bool(r["xsl"]), where
        assert quorvel.bpsw(n, strong=True) == bool(r["sbpsw"]), where
        assert quorvel.bpsw(n) == bool(r["bpsw"]), where
        assert quorvel.miller_rabin(n, r["mr_base"]) == bool(r["mr"]), where
        assert quorvel.miller_rabin(n) == bool(r["mr2"]), where
        assert quorvel.lucas_selfridge(n) == bool(r["ls"]), where
        assert quorvel.strong_lucas_selfridge(n) == bool(r["sls"]), where


@pytest.mark.parametrize("n, base, expected", [
    (2, 2, True),      # 2 is prime for every test, though 2^1 mod 2 = 0
    (4, 5, False),     # even n > 2 fail although 5^3 = 1 (mod 4)
    (1, 2, False), (0, 2, False), (-7, 2, False),
    (3, 3, True),      # a base that n divides is raised to the next integer
    (5, 10, True),
    (9, 3, False),     # a proper factor in the base
    (341, 0, True),    # bases 0 and 1 mean 2
    (341, 1, True),
    (341, 3, False),
    (2**127 - 1, 2**200, True),
])
def test_fermat_conventions(n, base, expected):
    assert quorvel.fermat(n, base) is expected


@pytest.mark.parametrize("test", [quorvel.miller_rabin, quorvel.lucas_selfridge,
                                  quorvel.strong_lucas_selfridge, quorvel.extra_strong_lucas,
                                  quorvel.bpsw])
def test_small_and_negative_n(test):
    assert [test(n) for n in (-(2**100) - 3, -7, -1, 0, 1, 2, 3, 4)] == \
        [False, False, False, False, False, True, True, False]


def test_extra_strong_lucas_bases():
    # From the C++ tests' expectations (tests/data/gen_primality.py): base 3
    # passes 4181, base 5 does not; bases <= 2 mean 3.
    assert quorvel.extra_strong_lucas(4181, 3) and not quorvel.extra_strong_lucas(4181, 5)
    assert quorvel.extra_strong_lucas(4181, 0) and quorvel.extra_strong_lucas(4181, -5)
    assert quorvel.extra_strong_lucas(2**61 - 1, 2**31 - 1)


@pytest.mark.parametrize("n, expected", [
    (0, False), (1, False), (2, True), (4294967291, True), (65521 * 65521, False),
    (3825123056546413051, False), (4294967291**2, False),
    (2**63 - 25, True), (2**63 + 29, True),   # either side of the signed word
    (18446744073709551557, True), (2**64 - 1, False),
])
def test_is_prime64_values(n, expected):
    assert quorvel.is_prime64(n) is expected


def test_is_prime64_random_against_gmpy2(rng):
    for _ in range(300):
        n = rng.getrandbits(rng.choice((16, 32, 48, 64)))
        p = int(gmpy2.next_prime(n)) if n < 2**64 - 59 else n
        for m in (n, p):
            assert quorvel.is_prime64(m) == gmpy2.is_prime(m, 50), (m, SEED)


@pytest.mark.parametrize("n", [-1, 2**64, 2**100])
def test_is_prime64_out_of_range(n):
    with pytest.raises(ValueError):
        quorvel.is_prime64(n)


@pytest.mark.parametrize("call", [
    lambda: quorvel.miller_rabin(7, 2**32),
    lambda: quorvel.miller_rabin(7, -1),
    lambda: quorvel.extra_strong_lucas(7, 2**31),
    lambda: quorvel.fermat(7, -2),
])
def test_bases_out_of_range(call):
    with pytest.raises(ValueError):
        call()


def test_argument_types():
    np = pytest.importorskip("numpy")
    # Objects with __index__ count as ints; floats and texts do not.
    assert quorvel.bpsw(np.uint64(18446744073709551557))
    assert quorvel.bpsw(gmpy2.mpz(2**89 - 1), strong=True)
    assert quorvel.fermat(np.int32(341), np.int64(2))
    for bad in (7.0, "7", None):
        with pytest.raises(TypeError):
            quorvel.bpsw(bad)
    assert quorvel.bpsw(True) is False and quorvel.bpsw(n=7) is True
