// python/prime_range.h - the primes of an interval below 2^32 for Python,
// sieved in segments with the interpreter's lock released.
#ifndef QUORVEL_PYTHON_PRIME_RANGE_H
#define QUORVEL_PYTHON_PRIME_RANGE_H

#include <pybind11/pybind11.h>

namespace quorvel {

// The primes p with objLo <= p <= objHi (ints, objHi < 2^32, else
// ValueError), increasing, as a list of ints or (bNumpy) a numpy uint32
// array.  Between segments the lock is taken back to run the signal
// handlers, so Ctrl-C ends the call with KeyboardInterrupt.
pybind11::object objPrimeRange(pybind11::handle objLo, pybind11::handle objHi, bool bNumpy);

// Builds what the sieve keeps for the process while the caller holds the
// lock, so calls that run without it only read shared state.
void vPreparePrimeRange();

}  // namespace quorvel

#endif
