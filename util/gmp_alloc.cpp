// util/gmp_alloc.cpp - GMP memory functions that end in the library's fatal
// error when memory runs out.
//
// GMP's own functions print a line of their own and abort (SIGABRT) when an
// allocation fails; a program on this library ends instead through the
// fatal handler, with a message that says how much was asked for and the
// exit status 1 of every other fatal error, or, in a host with a handler
// of its own, with an error it can catch.  The blocks are malloc's, as
// GMP's defaults are, so the switch is safe while GMP numbers already exist.
#include "util.h"

#include <cstdlib>
#include <gmp.h>

#include "util/fatal_api.h"

namespace {

void* pvGmpAlloc(std::size_t nBytes) {
  void* pv = std::malloc(nBytes);
  if (pv == nullptr && nBytes != 0)
    quorvel::vFatal("\n ERROR: Cannot allocate %zu bytes for a GMP number (out of memory).\n",
                    nBytes);
  return pv;
}

void* pvGmpRealloc(void* pv, std::size_t nOld, std::size_t nNew) {
  void* pvNew = std::realloc(pv, nNew);
  if (pvNew == nullptr && nNew != 0)
    quorvel::vFatal(
        "\n ERROR: Cannot enlarge a GMP number from %zu to %zu bytes (out of memory).\n", nOld,
        nNew);
  return pvNew;
}

void vGmpFree(void* pv, std::size_t) { std::free(pv); }

}  // namespace

void vSetGmpAllocators() { mp_set_memory_functions(pvGmpAlloc, pvGmpRealloc, vGmpFree); }
