// python/psp2.h - psp2(lb, ub, threads): the base-2 pseudoprimes of an
// interval from the enumerator, as a list of ints.
#ifndef QUORVEL_PYTHON_PSP2_H
#define QUORVEL_PYTHON_PSP2_H

#include <pybind11/pybind11.h>

namespace quorvel {

// Every base-2 pseudoprime in [objLb, objUb], increasing, found by iThreads
// threads (0: one per core).  ValueError for UB >= 2**68.  The enumeration
// runs without the interpreter's lock; Ctrl-C ends it with
// KeyboardInterrupt.
pybind11::list objPsp2(pybind11::handle objLb, pybind11::handle objUb, int iThreads);

}  // namespace quorvel

#endif
