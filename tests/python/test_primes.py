"""primes(lo, hi): the sieve's primes against published counts of primes,
against gmpy2 on windows with every kind of edge, and stopped by SIGINT."""
import sys
import threading

import gmpy2
import pytest

import quorvel

# Published values of pi(x) (OEIS A006880 for 10^k; pi(2^31) and pi(2^32)
# from OEIS A007053).
PI = {10: 4, 100: 25, 1000: 168, 10**4: 1229, 10**5: 9592, 10**6: 78498,
      10**7: 664579, 10**8: 5761455, 10**9: 50847534,
      2**31: 105097565, 2**32: 203280221}


@pytest.mark.parametrize("x", [10, 100, 1000, 10**4, 10**5, 10**6, 10**7, 10**8])
def test_counts_below_powers_of_ten(x):
    assert len(quorvel.primes(0, x)) == PI[x]


def test_all_primes_below_2_to_the_32():
    np = pytest.importorskip("numpy")
    a = quorvel.primes(0, 2**32 - 1, numpy=True)
    assert a.dtype == np.uint32 and a.shape == (PI[2**32],)
    assert a[0] == 2 and a[-1] == 4294967291
    assert bool(np.all(a[1:] > a[:-1]))
    # The upper half by itself: pi(2^32) - pi(2^31), and the same primes.
    top = quorvel.primes(2**31, 2**32 - 1, numpy=True)
    assert len(top) == PI[2**32] - PI[2**31]
    assert bool(np.array_equal(top, a[PI[2**31]:]))
    assert len(quorvel.primes(0, 10**9, numpy=True)) == PI[10**9]


def gmpy2_primes(lo, hi):
    return [n for n in range(max(lo, 0), hi + 1) if gmpy2.is_prime(n)]


@pytest.mark.parametrize("lo, hi", [
    (0, 0), (0, 1), (0, 2), (2, 2), (2, 3), (3, 3), (-100, 30), (4, 4), (90, 96),
    (89, 97), (24, 29), (25, 28), (9973, 10007),
    (2**32 - 1000, 2**32 - 1), (2**32 - 5, 2**32 - 5), (4294967291, 4294967291),
    (65521, 65537), (65535, 65600),
])
def test_windows_against_gmpy2(lo, hi):
    got = quorvel.primes(lo, hi)
    assert got == gmpy2_primes(lo, hi)
    assert all(type(p) is int for p in got)


def test_segment_edges_against_gmpy2(rng):
    # A call sieves 2^22 odd numbers at a time from its first odd number:
    # every prime next to the segments' edges, and a sample of the rest.
    lo = rng.randrange(2**31, 2**32 - 3 * 2**23) | 1
    hi = lo + 3 * 2**23 + 1000
    got = quorvel.primes(lo, hi)
    for edge in range(lo, hi, 2**23):
        near = [p for p in got if edge - 2000 <= p <= edge + 2000]
        assert near == gmpy2_primes(max(lo, edge - 2000), min(hi, edge + 2000)), (edge, lo)
    for i in range(0, len(got) - 1, 997):
        assert gmpy2.next_prime(got[i]) == got[i + 1], (got[i], lo)
    assert got[0] == gmpy2.next_prime(lo - 1) and gmpy2.next_prime(got[-1]) > hi


def test_list_and_array_agree():
    np = pytest.importorskip("numpy")
    assert quorvel.primes(10**6, 2 * 10**6, numpy=True).tolist() == quorvel.primes(10**6, 2 * 10**6)
    assert quorvel.primes(100, 10, numpy=True).shape == (0,)


@pytest.mark.parametrize("lo, hi", [(0, 2**32), (0, 2**100), (2**40, 2**40)])
def test_hi_beyond_32_bits(lo, hi):
    with pytest.raises(ValueError):
        quorvel.primes(lo, hi)


@pytest.mark.parametrize("lo, hi", [(100, 10), (-10, -1), (2**50, 2**31), (14, 16)])
def test_empty(lo, hi):
    assert quorvel.primes(lo, hi) == []


def test_keyboard_interrupt_stops_a_long_call(interrupted):
    pytest.importorskip("numpy")
    returned = interrupted(lambda: quorvel.primes(0, 2**32 - 1, numpy=True),  # seconds of work
                           after=0.2)
    assert not returned, "the sieve ran to its end before the interrupt"
    assert quorvel.primes(0, 100) == gmpy2_primes(0, 100)   # and works afterwards


def test_other_threads_run_during_a_long_call():
    pytest.importorskip("numpy")
    # While one thread sieves to 2^32 (seconds), the main thread keeps
    # calling into the module.  With the lock held through the sieve it
    # could run only once the sieve is over, for one switch interval (set to
    # 0.1 ms here: about a hundred calls) before the sieving thread ends.
    started, done, result = threading.Event(), threading.Event(), []

    def sieve():
        started.set()
        result.append(len(quorvel.primes(0, 2**32 - 1, numpy=True)))
        done.set()

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1e-4)
    try:
        worker = threading.Thread(target=sieve)
        worker.start()
        started.wait()
        calls = 0
        while not done.is_set():
            assert quorvel.bpsw(2**61 - 1)
            calls += 1
        worker.join()
    finally:
        sys.setswitchinterval(interval)
    assert result == [PI[2**32]]
    assert calls > 10000
