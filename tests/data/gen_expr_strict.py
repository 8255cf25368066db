#!/usr/bin/python3
"""Values of the well-formed texts in tests/expr_strict_test.cpp, by gmpy2.

Usage: /usr/bin/python3 tests/data/gen_expr_strict.py
"""
import gmpy2

VALUES = {
    "2^64": gmpy2.mpz(2) ** 64,
    "10^6": gmpy2.mpz(10) ** 6,
    "0x1F + 017 + 0b101": 0x1F + 0o17 + 0b101,
    "nextprime(2^64)": gmpy2.next_prime(gmpy2.mpz(2) ** 64),
    "(2^89-1) mod 1000003": (gmpy2.mpz(2) ** 89 - 1) % 1000003,
    "7 mod 3 + 30#": 7 % 3 + gmpy2.primorial(30),
    "-2^2": -(gmpy2.mpz(2) ** 2),
}
for text, value in VALUES.items():
    print(f'{{"{text}", "{value}"}},')
