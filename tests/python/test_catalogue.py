"""The catalogue of published tests from Python: the fixed lists and
verdicts of tests/data/catalogue_reference.pl (Math::Prime::Util), and
python3-gmpy2 2.1.2 for the Fermat, Euler-Jacobi, strong and extra strong
Lucas tests on random numbers (Baillie's P chosen here, gmpy2 given it).
"""
import gmpy2
import pytest

import quorvel
from conftest import SEED

KEYS = ("fermat2", "fermat3", "euler2", "euler3", "mr2", "mr3", "es", "aes",
        "frobenius", "perrin", "lsv", "bfw")
CALLS = {
    "fermat2": lambda n: quorvel.fermat_published(n, 2),
    "fermat3": lambda n: quorvel.fermat_published(n, 3),
    "euler2": lambda n: quorvel.euler(n, 2), "euler3": lambda n: quorvel.euler(n, 3),
    "mr2": lambda n: quorvel.strong(n, 2), "mr3": lambda n: quorvel.strong(n, 3),
    "es": quorvel.es, "aes": quorvel.aes, "frobenius": quorvel.frobenius,
    "perrin": quorvel.perrin, "lsv": quorvel.lsv, "bfw": quorvel.bfw,
}


def test_odd_n_below_30000_as_the_lists(data_dir):
    listed = {k: set() for k in KEYS}
    for line in (data_dir / "catalogue_pseudoprimes.txt").read_text().splitlines():
        if not line.startswith("#"):
            key, n = line.split()
            listed[key].add(int(n))
    for n in range(3, 30000, 2):
        prime = gmpy2.is_prime(n)
        for key in KEYS:
            assert CALLS[key](n) == (prime or n in listed[key]), (key, n)


def test_big_n_as_the_reference(data_dir):
    rows = 0
    for line in (data_dir / "catalogue_big.txt").read_text().splitlines():
        if line.startswith("#"):
            continue
        f = line.split()
        n = int(f[2])
        for key, want in zip(KEYS, f[3:]):
            assert CALLS[key](n) == (want == "1"), (key, f[1], f[0], n)
        rows += 1
    assert rows > 50


def baillie_p(n):
    p = 3
    while gmpy2.jacobi(p * p - 4, n) != -1:
        p += 1
    return p


def test_random_n_as_gmpy2(rng):
    for bits in (20, 33, 64, 65, 128, 300, 1024):
        for _ in range(20):
            n = rng.getrandbits(bits) | (1 << (bits - 1)) | 1
            if rng.random() < 0.5:
                n = int(gmpy2.next_prime(n))
            where = "n=%d (seed %d)" % (n, SEED)
            for b in (2, 3, 5, 7, 65537):
                if gmpy2.gcd(n, b) == 1:
                    assert quorvel.fermat_published(n, b) == gmpy2.is_fermat_prp(n, b), (b, where)
                    assert quorvel.euler(n, b) == gmpy2.is_euler_prp(n, b), (b, where)
                    assert quorvel.strong(n, b) == gmpy2.is_strong_prp(n, b), (b, where)
            if not gmpy2.is_square(n) and all(gmpy2.gcd(n, p * p - 4) in (1, n)
                                              for p in range(3, baillie_p(n))):
                want = gmpy2.is_extra_strong_lucas_prp(n, baillie_p(n))
                assert quorvel.es(n) == want, where


@pytest.mark.parametrize("n, base, fermat, published", [
    (9, 9, True, False),     # fermat() raises a base that n divides; as published 9 fails
    (286, 3, False, True),   # even: fermat() says False, the definition (A005935) True
    (5, 5, True, True),      # a prime that divides the base passes both
    (341, 2, True, True),
])
def test_fermat_and_fermat_published(n, base, fermat, published):
    assert quorvel.fermat(n, base) is fermat
    assert quorvel.fermat_published(n, base) is published


@pytest.mark.parametrize("call", [quorvel.fermat_published, quorvel.euler, quorvel.strong])
def test_bases_out_of_range(call):
    for base in (-1, 2**32):
        with pytest.raises(ValueError):
            call(101, base)
    assert call(101, 2**32 - 1)


def test_lucas_v_pseudoprimes():
    for n in (913, 150267335403, 430558874533, 14760229232131, 936916995253453):
        assert quorvel.lsv(n) and not quorvel.bfw(n)
