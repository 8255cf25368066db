// numerics/ld_fields.h - the fields of the x87 80-bit extended format.
//
// Bytes 0-7 hold the 64-bit significand with its leading bit explicit at
// bit 63, bytes 8-9 the 15-bit exponent biased by 16383 and the sign at bit
// 15.  A long double occupies 16 bytes in memory; only the first 10 carry
// the value, so the fields are read and written with memcpy of 10 bytes.
#ifndef QUORVEL_NUMERICS_LD_FIELDS_H
#define QUORVEL_NUMERICS_LD_FIELDS_H

#include <cstdint>
#include <cstring>

namespace quorvel {

// The exponent field of the infinities and NaNs.
constexpr uint32_t kExpInfNaN = 32767;

struct LdFields {
  uint64_t ullSignificand;  // leading bit explicit at bit 63
  uint32_t ulExponent;      // biased by 16383; 0 subnormal, 32767 inf/NaN
  int iNegative;            // the sign bit
};

inline LdFields ldfSplit(long double x) {
  unsigned char uchBytes[10];
  std::memcpy(uchBytes, &x, 10);
  LdFields f;
  std::memcpy(&f.ullSignificand, uchBytes, 8);
  uint16_t usTop;
  std::memcpy(&usTop, uchBytes + 8, 2);
  f.ulExponent = usTop & 0x7FFFu;
  f.iNegative = (usTop >> 15) & 1;
  return f;
}

inline long double ldJoin(uint64_t ullSignificand, uint32_t ulExponent,
                          int iNegative) {
  unsigned char uchBytes[10];
  std::memcpy(uchBytes, &ullSignificand, 8);
  uint16_t usTop = static_cast<uint16_t>((ulExponent & 0x7FFFu) |
                                         (iNegative ? 0x8000u : 0u));
  std::memcpy(uchBytes + 8, &usTop, 2);
  long double x = 0.0L;  // the six padding bytes stay zero
  std::memcpy(&x, uchBytes, 10);
  return x;
}

}  // namespace quorvel

#endif
