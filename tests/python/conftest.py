"""Shared fixtures of the Python module's tests.

The module is imported from PYTHONPATH (ctest sets it to <build>/python).
Random tests draw from one seed: QUORVEL_TEST_SEED, or a fixed default; the
seed is shown in pytest's header and in every failure message of a random
test.
"""
import os
import pathlib
import random
import signal
import threading

import pytest

DATA = pathlib.Path(__file__).resolve().parents[1] / "data"
SEED = int(os.environ.get("QUORVEL_TEST_SEED", "20090608"))


def pytest_report_header(config):
    return "quorvel random seed: %d (set QUORVEL_TEST_SEED to change it)" % SEED


@pytest.fixture
def rng():
    return random.Random(SEED)


@pytest.fixture(scope="session")
def data_dir():
    return DATA


@pytest.fixture
def interrupted():
    """run(call, after): calls call() while a SIGINT comes after `after`
    seconds, expects the KeyboardInterrupt, and returns whether call() had
    returned before it (the test's failure)."""
    def run(call, after):
        # The handler Python installs at start; a parent that ignores SIGINT
        # (a background job) would leave it ignored.
        previous = signal.signal(signal.SIGINT, signal.default_int_handler)
        timer = threading.Timer(after, os.kill, (os.getpid(), signal.SIGINT))
        returned = False
        try:
            with pytest.raises(KeyboardInterrupt):
                try:
                    timer.start()
                    call()
                    returned = True
                finally:
                    timer.join()
        finally:
            signal.signal(signal.SIGINT, previous)
        return returned
    return run
