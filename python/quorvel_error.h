// python/quorvel_error.h - the C++ side of quorvel.QuorvelError.
#ifndef QUORVEL_PYTHON_QUORVEL_ERROR_H
#define QUORVEL_PYTHON_QUORVEL_ERROR_H

#include <stdexcept>

namespace quorvel {

// A fatal error of the library, a failed evaluation or a survey that could
// not write its summary; the module registers it as quorvel.QuorvelError.
struct QuorvelError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace quorvel

#endif
