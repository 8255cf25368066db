#!/usr/bin/python3
"""python-primes-memory.py - the memory that quorvel.primes(0, hi) takes as a
list, per prime, for the figure in docs/python.md.

Each hi is measured in a fresh interpreter: the resident set (VmRSS of
/proc/self/status) after the import, then with the list held, and the peak
(VmHWM, which includes the sieve's vector while the list is built).  The
growth divided by the count is the cost of one prime: a Python int of one
30-bit digit or two (28 or 32 bytes, in a 32-byte block of the small-object
allocator) and its 8-byte slot in the list, plus the allocator's pools.

  PYTHONPATH=build/python /usr/bin/python3 scripts/python-primes-memory.py [LOG2_HI ...]

The default measures 2^26, 2^28 and 2^29 (the last holds about 1.3 GB).
"""
import subprocess
import sys

CHILD = r"""
import sys
def status(key):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1]) * 1024
import quorvel
before = status("VmRSS")
p = quorvel.primes(0, int(sys.argv[1]))
print(len(p), status("VmRSS") - before, status("VmHWM") - before)
"""


def main():
    exponents = [int(a) for a in sys.argv[1:]] or [26, 28, 29]
    print("%-6s %12s %16s %16s" % ("hi", "primes", "held B/prime", "peak B/prime"))
    for k in exponents:
        out = subprocess.run([sys.executable, "-c", CHILD, str(2 ** k - 1)],
                             capture_output=True, text=True, check=True).stdout.split()
        count, held, peak = (int(v) for v in out)
        print("2^%-4d %12d %16.1f %16.1f" % (k, count, held / count, peak / count))
    # The whole range below 2^32 holds 203280221 primes (pi(2^32), OEIS A007053).
    print("below 2^32 at the last figure: %.1f GB held" % (held / count * 203280221 / 1e9))


if __name__ == "__main__":
    main()
