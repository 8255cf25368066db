#!/usr/bin/python3
"""Values of the well-formed texts in tests/expr_strict_test.cpp, and the
value tests/expr_out_of_memory_test.cpp evaluates after its fatal errors,
by gmpy2.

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
    # Decimal floating literals of integer value, read exactly.
    "1e3+1": gmpy2.mpz(10) ** 3 + 1,
    "2*1e6": 2 * gmpy2.mpz(10) ** 6,
    "1e20": gmpy2.mpz(10) ** 20,
    "2^64 + 1e6": gmpy2.mpz(2) ** 64 + gmpy2.mpz(10) ** 6,
    "1.5e3 - 250e-1": gmpy2.mpz(gmpy2.mpq(15, 10) * 10**3 - gmpy2.mpq(250, 10)),
    "10.0 + 0.0 + 0e-7 + 1.e2": gmpy2.mpz(10 + 0 + 0 + 100),
    "-1.25E2": -gmpy2.mpz(gmpy2.mpq(125, 100) * 10**2),
    "0x1e3": 0x1e3,
}
for text, value in VALUES.items():
    print(f'{{"{text}", "{value}"}},')
print("2^100 mod 1000003 =", gmpy2.powmod(2, 100, 1000003))
