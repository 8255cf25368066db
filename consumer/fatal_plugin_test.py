#!/usr/bin/python3
"""Loads consumer/fatal_plugin.cpp's shared object with ctypes and checks
that the library's fatal errors come back to Python as error returns with
their message, twice in a row, while the interpreter lives on.

Usage: /usr/bin/python3 consumer/fatal_plugin_test.py PATH/TO/libquorvel_fatal_plugin.so
"""
import ctypes
import sys

lib = ctypes.CDLL(sys.argv[1])
lib.plugin_zeta.argtypes = [ctypes.c_double, ctypes.POINTER(ctypes.c_double),
                            ctypes.c_char_p, ctypes.c_size_t]
lib.plugin_eval.argtypes = [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_size_t]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("fatal_plugin_test: FAILED", what)


value = ctypes.c_double(0)
message = ctypes.create_string_buffer(512)
for attempt in (1, 2):
    rc = lib.plugin_zeta(1.0, ctypes.byref(value), message, len(message))
    check(rc == 1, f"zeta(1) attempt {attempt} returned {rc}")
    check(b"ERROR: ldZeta called with illegal argument x=1" in message.value,
          f"zeta(1) attempt {attempt} message {message.value!r}")
# pi^2 / 6 (mpmath: 1.6449340668482264)
check(lib.plugin_zeta(2.0, ctypes.byref(value), message, len(message)) == 0, "zeta(2)")
check(abs(value.value - 1.6449340668482264) < 1e-15, f"zeta(2) = {value.value}")

out = ctypes.create_string_buffer(128)
check(lib.plugin_eval(b"2^64+1", out, len(out)) == 0 and out.value == b"18446744073709551617",
      f"2^64+1 gave {out.value!r}")
check(lib.plugin_eval(b"2*-3", out, len(out)) == 2, "a syntax error")

if failures:
    sys.exit(1)
print("fatal_plugin_test: fatal errors reached Python twice; the interpreter lives")
