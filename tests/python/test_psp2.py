"""quorvel.psp2, the enumerator of base-2 pseudoprimes, against OEIS A055550
and A001567 and against python3-gmpy2's Fermat test on windows."""
import gmpy2
import pytest

import quorvel


def by_gmpy2(lb, ub):
    """The odd composites of [lb, ub] that pass the base-2 Fermat test."""
    start = max(lb, 3) | 1
    return [n for n in range(start, ub + 1, 2)
            if gmpy2.is_fermat_prp(n, 2) and not gmpy2.is_prime(n)]


def test_counts_and_first_terms():
    found = quorvel.psp2(0, 10**6)
    assert len(found) == 245
    assert found[:8] == [341, 561, 645, 1105, 1387, 1729, 1905, 2047]
    assert all(type(n) is int for n in found)
    assert quorvel.psp2(0, 10**7, threads=0) == quorvel.psp2(0, 10**7, threads=3)
    assert len(quorvel.psp2(10**6, 10**7)) == 750 - 245


@pytest.mark.parametrize("lb, ub", [
    (4294900000, 4295100000),            # across 2^32
    (1000001300000, 1000001700000),      # two pseudoprimes at 10^12
    (10**15 + 191600000, 10**15 + 191800000),  # one at 10^15
])
def test_windows_against_gmpy2(lb, ub):
    assert quorvel.psp2(lb, ub, threads=4) == by_gmpy2(lb, ub)


def test_refused():
    with pytest.raises(ValueError):
        quorvel.psp2(0, 2**68)
    with pytest.raises(TypeError):
        quorvel.psp2(0, 1.5)
    assert quorvel.psp2(100, 10) == []
