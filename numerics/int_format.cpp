// numerics/int_format.cpp - machine values as text: the bit pattern of a
// long double in hexadecimal, signed and unsigned 64-bit integers in decimal.
//
// The decimal formatters never pass a 64-bit value to the C runtime's
// formatter.  They cut the value into groups of at most nine decimal digits
// (each below 10^9 < 2^32, so each fits a 32-bit unsigned integer) and format
// the groups, the later ones zero-padded to nine digits.
#include "numerics.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "numerics/ld_fields.h"

namespace {

constexpr uint64_t kE9 = 1000000000ULL;
constexpr uint64_t kE18 = 1000000000000000000ULL;

// v in decimal into szDigits (at least 21 characters).  Below 10^9 one
// group; below 10^18 two; from 10^18 on three, the leading one at most 18
// because 2^64 - 1 < 1.9 * 10^19.
void vFormatGroups(char* szDigits, size_t cbDigits, uint64_t v) {
  if (v < kE9) {
    std::snprintf(szDigits, cbDigits, "%" PRIu32, static_cast<uint32_t>(v));
  } else if (v < kE18) {
    std::snprintf(szDigits, cbDigits, "%" PRIu32 "%09" PRIu32,
                  static_cast<uint32_t>(v / kE9),
                  static_cast<uint32_t>(v % kE9));
  } else {
    std::snprintf(szDigits, cbDigits, "%" PRIu32 "%09" PRIu32 "%09" PRIu32,
                  static_cast<uint32_t>(v / kE18),
                  static_cast<uint32_t>(v % kE18 / kE9),
                  static_cast<uint32_t>(v % kE9));
  }
}

// Appends v in decimal to szBuffer and returns szBuffer: "0" for zero,
// otherwise the digits formatted first into the calling function's own
// scratch text sz2.
char* szAppendDigits(char* szBuffer, char (&sz2)[32], uint64_t v) {
  if (v == 0) {
    std::strcat(szBuffer, "0");
    return szBuffer;
  }
  vFormatGroups(sz2, sizeof sz2, v);
  std::strcat(szBuffer, sz2);
  return szBuffer;
}

}  // namespace

char* szLDtoHex(char* szBuffer, long double x) {
  const quorvel::LdFields f = quorvel::ldfSplit(x);
  const unsigned short usSignExponent = static_cast<unsigned short>(
      (f.iNegative ? 0x8000u : 0u) | f.ulExponent);
  // "0x", 4 + 16 hexadecimal digits and the NUL: 23 characters.
  std::snprintf(szBuffer, 23, "0x%04hX%016" PRIX64, usSignExponent,
                f.ullSignificand);
  return szBuffer;
}

char* __szLL(char* szBuffer, int64_t llN) {
  static char sz2[32];
  szBuffer[0] = '\0';
  // The magnitude in unsigned arithmetic, 0 - n modulo 2^64, so that the
  // most negative value becomes 9223372036854775808 without overflow.
  uint64_t v = static_cast<uint64_t>(llN);
  if (llN < 0) {
    std::strcpy(szBuffer, "-");
    v = 0 - v;
  }
  return szAppendDigits(szBuffer, sz2, v);
}

char* __szULL(char* szBuffer, uint64_t ullN) {
  static char sz2[32];
  szBuffer[0] = '\0';
  return szAppendDigits(szBuffer, sz2, ullN);
}
