"""Shared fixtures of the process-level tests: the program (QUORVEL_BIN,
set by ctest) and the source tree."""
import os
import pathlib

import pytest

SOURCE = pathlib.Path(__file__).resolve().parents[2]


@pytest.fixture(scope="session")
def quorvel_bin():
    path = os.environ.get("QUORVEL_BIN")
    if not path:
        pytest.skip("QUORVEL_BIN (the program) not set")
    return path


@pytest.fixture(scope="session")
def source():
    return SOURCE
