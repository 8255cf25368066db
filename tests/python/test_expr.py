"""eval_expr: the values and error flags of tests/data/expr_cases.txt
(tests/data/gen_expr_cases.py, Python's integers) in the lenient mode, the
strict mode by default, and the messages."""
import os
import subprocess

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
                quorvel.eval_expr(text, strict=False)
        else:
            assert quorvel.eval_expr(text, strict=False) == int(value), text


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


# The strict mode, the default, reads texts as the program reads its bounds:
# before, eval_expr("1e20") was 0, "12abc" 0 and "2^64+1e3" 2^64.
@pytest.mark.parametrize("text, value", [
    ("1e20", 10**20), ("2^64+1e3", 2**64 + 1000), ("1e3+1", 1001), ("2*1e6", 2 * 10**6),
])
def test_strict_floating_literals(text, value):
    assert quorvel.eval_expr(text) == value
    assert quorvel.eval_expr(text, strict=False) != value   # the lenient reading: 0 for 1e20


@pytest.mark.parametrize("text, message, lenient", [
    ("sqrt(-4)+1", "cannot take square root of negative numbers", None),
    ("1/0", "division by zero", None),
    ("invmod(2, 4)", "no modular inverse", None),
    ("fib(0)", "Fibonacci index out of range", None),
    ("2*-3", "expected a number, `(' or a function, found `-'", "syntax error"),
    ("(1+2", "expected `)', found the end of the text", "syntax error"),
    ("1 2", "unexpected `2' after the expression", "syntax error"),
    ("", "expected a number, `(' or a function, found the end of the text", "syntax error"),
    ("abc", "expected a function call, found `abc'", "syntax error"),
    ("12abc", "malformed number `12abc'", 0),
    ("1.5", "`1.5' is not an integer", "syntax error"),
    ("\u2212100", "a character outside ASCII (byte 0xe2 at 1)", 100),
])
def test_errors(text, message, lenient):
    """The strict message is the program's for the same bound; strict=False
    keeps the library's lenient reading: a value, or "syntax error"."""
    with pytest.raises(quorvel.QuorvelError) as e:
        quorvel.eval_expr(text)
    assert str(e.value) == message
    if lenient is None or isinstance(lenient, str):
        with pytest.raises(quorvel.QuorvelError) as e:
            quorvel.eval_expr(text, strict=False)
        assert str(e.value) == (lenient or message)
    else:
        assert quorvel.eval_expr(text, strict=False) == lenient
    assert quorvel.eval_expr("1+1") == 2   # the error state does not stick


def test_null_character():
    for strict in (True, False):
        with pytest.raises(ValueError):
            quorvel.eval_expr("1\0+2", strict=strict)


@pytest.mark.skipif(not os.environ.get("QUORVEL_BIN"), reason="QUORVEL_BIN (the program) not set")
@pytest.mark.parametrize("text", ["abc", "12abc", "2*-3", "1.5+1", "1/0"])
def test_strict_message_is_the_programs(text):
    """What eval_expr raises is the reason the program gives for the bound."""
    with pytest.raises(quorvel.QuorvelError) as e:
        quorvel.eval_expr(text)
    out = subprocess.run([os.environ["QUORVEL_BIN"], text, "10"], capture_output=True,
                         text=True, timeout=60)
    assert out.returncode == 1
    assert out.stderr == ('\n ERROR: Argument 1 ("%s") is neither a number nor an integer '
                          'expression: %s.\n' % (text, e.value))


def test_out_of_memory_raises():
    """Under a memory limit a value too large for it raises QuorvelError (the
    module installs the library's GMP allocators; GMP's own abort the
    interpreter), and the interpreter goes on."""
    import sys
    code = (
        "import resource, quorvel\n"
        "size = [int(l.split()[1]) * 1024 for l in open('/proc/self/status')"
        " if l.startswith('VmSize:')][0]\n"
        "resource.setrlimit(resource.RLIMIT_AS, (size + 150 * 2**20, resource.RLIM_INFINITY))\n"
        "try:\n    quorvel.eval_expr('2^(2^31)')\n"
        "except quorvel.QuorvelError as e:\n    print('caught', e)\n"
        "print(quorvel.eval_expr('2^10'))\n")
    out = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert out.returncode == 0, out.stderr
    assert out.stdout.startswith("caught ERROR: Cannot ")
    assert out.stdout.endswith("(out of memory).\n1024\n")
