// numerics/c_locale.cpp - the C locale object behind every numeric text.
#include "numerics/c_locale.h"

#include "util/fatal_api.h"

namespace quorvel {

locale_t locC() {
  // A function-local static: made once, also when threads race to it.
  static const locale_t s_locC = newlocale(LC_ALL_MASK, "C", nullptr);
  // The C locale is built into the C library: only a failed allocation
  // can refuse it.
  if (!s_locC) vFatal("\n ERROR: Out of memory for the C locale.\n");
  return s_locC;
}

}  // namespace quorvel
