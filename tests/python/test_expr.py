"""eval_expr: the values and error flags of tests/data/expr_cases.txt
(tests/data/gen_expr_cases.py, Python's integers), and the messages."""
import pytest

import quorvel


def unescape(text):
    return text.replace("\\n", "\n").replace("\\r", "\r")


def test_differential_cases(data_dir):
    cases = [line.split("\t") for line in (data_dir / "expr_cases.txt").read_text().splitlines()
             if line and not line.startswith("#")]
    assert len(cases) > 300
    for text, value, flag in cases:
        text = unescape(text)
        if flag == "1":
            with pytest.raises(quorvel.QuorvelError):
                quorvel.eval_expr(text)
        else:
            assert quorvel.eval_expr(text) == int(value), text


@pytest.mark.parametrize("text, value", [
    ("2^89-1", 2**89 - 1),
    ("-(2^4096+1)", -(2**4096 + 1)),
    ("2^64", 2**64), ("2^64-1", 2**64 - 1), ("-(2^64)", -(2**64)), ("-(2^63)", -(2**63)),
    ("0", 0), ("-1", -1),
    ("nextprime(2^64)", 18446744073709551629),
    ("30#/7 - 1234", 6469693230 // 7 - 1234),   # 30# = 6469693230 (OEIS A002110)
    ("(2^(10^30)+5) mod 1000003", None),
])
def test_values(text, value):
    if value is None:   # a modular power never built: compare with Python's pow
        value = (pow(2, 10**30, 1000003) + 5) % 1000003
    assert quorvel.eval_expr(text) == value


@pytest.mark.parametrize("text, message", [
    ("sqrt(-4)+1", "cannot take square root of negative numbers"),
    ("1/0", "division by zero"),
    ("invmod(2, 4)", "no modular inverse"),
    ("fib(0)", "Fibonacci index out of range"),
    ("2*-3", "syntax error"),
    ("(1+2", "syntax error"),
    ("1 2", "syntax error"),
    ("", "syntax error"),
])
def test_errors(text, message):
    with pytest.raises(quorvel.QuorvelError) as e:
        quorvel.eval_expr(text)
    assert str(e.value) == message
    assert quorvel.eval_expr("1+1") == 2   # the error state does not stick


def test_null_character():
    with pytest.raises(ValueError):
        quorvel.eval_expr("1\0+2")
