"""The catalogue of published tests from Python: the fixed lists and
verdicts of tests/data/catalogue_reference.pl (Math::Prime::Util), and
python3-gmpy2 2.1.2 on random numbers: its Fermat, Euler-Jacobi, strong and
extra strong Lucas tests (Baillie's P chosen here, gmpy2 given it), and its
Lucas sequences modulo n for the Lucas-V, strengthened Baillie-PSW and
Frobenius tests (their parameters and conditions written out here).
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


def method_a_star(n):
    """(P, Q) of Method A*, or None for a square or a D with a proper factor."""
    if gmpy2.is_square(n):
        return None
    d = 5
    while True:
        g = gmpy2.gcd(n, abs(d))
        if 1 < g < n:
            return None
        if gmpy2.jacobi(d, n) == -1:
            q = (1 - d) // 4
            return (5, 5) if q == -1 else (1, q)
        d = -d - 2 if d > 0 else -d + 2


def lsv_bfw_reference(n):
    pq = method_a_star(n)
    if pq is None:
        return False, False
    p, q = pq
    d, s = n + 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
    strong = gmpy2.lucasu_mod(p, q, d, n) == 0 or any(
        gmpy2.lucasv_mod(p, q, d << r, n) == 0 for r in range(s))
    lsv = gmpy2.lucasv_mod(p, q, n + 1, n) == (2 * q) % n
    euler = pow(q % n, (n + 1) // 2, n) == (q * gmpy2.jacobi(q, n)) % n
    small = next((f for f in range(3, 1000, 2) if gmpy2.is_prime(f) and n % f == 0), None)
    if small is not None:
        return lsv, small == n
    return lsv, bool(gmpy2.is_strong_prp(n, 2)) and strong and lsv and euler


def frobenius_reference(n):
    """x^n = 1 - x or x in Z_n[x]/(x^2 - x - 1) as U and V of (1, -1)."""
    if n % 5 == 0:
        return n == 5
    e = gmpy2.jacobi(5, n)
    return (gmpy2.lucasu_mod(1, -1, n - e, n) == 0 and
            gmpy2.lucasv_mod(1, -1, n - e, n) == (2 if e == 1 else n - 2))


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
            assert (quorvel.lsv(n), quorvel.bfw(n)) == lsv_bfw_reference(n), where
            assert quorvel.frobenius(n) == frobenius_reference(n), where


def test_lucas_tests_below_5000_as_gmpy2():
    for n in range(3, 5000, 2):
        assert (quorvel.lsv(n), quorvel.bfw(n)) == lsv_bfw_reference(n), n
        assert quorvel.frobenius(n) == frobenius_reference(n), n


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
        assert lsv_bfw_reference(n) == (True, False)
