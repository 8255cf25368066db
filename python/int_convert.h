// python/int_convert.h - Python ints to and from GMP integers through their
// binary digits, never through decimal text.
//
// Python objects carry the prefix obj (a pybind11 handle or object); the
// house prefixes have none for them.
#ifndef QUORVEL_PYTHON_INT_CONVERT_H
#define QUORVEL_PYTHON_INT_CONVERT_H

#include <gmp.h>
#include <pybind11/pybind11.h>

namespace quorvel {

// mpz = the value of objInt, an int or any object with __index__ (TypeError
// otherwise).  mpz keeps its limbs from call to call, so a caller that
// reuses one integer allocates only when a wider value comes.
void vMpzFromInt(mpz_t mpz, pybind11::handle objInt);

// The Python int of mpz's value.
pybind11::int_ objIntFromMpz(const mpz_t mpz);

}  // namespace quorvel

#endif
