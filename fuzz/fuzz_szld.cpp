// fuzz/fuzz_szld.cpp - __szLD and its sized form iSzLDn with caller formats
// taken from the input.
//
// The first 10 bytes are the 80-bit long double (significand, then sign and
// exponent); the rest, cut at its first NUL, is the caller's format.  An
// input of 10 bytes or fewer passes a null format.  Infinities, NaNs and
// the unnormals of the format (exponent field non-zero, leading bit clear:
// the x87 takes them for invalid operands, so no computation yields one)
// are skipped: converting them is fatal by design or meaningless.
//
// The output buffer is sized for the worst the accepted formats can write:
// the format's own text, every digit run in it taken as a width or a
// precision, and the longest number a long double gives (4933 integer
// digits in fixed notation), with room to spare.  It is a heap block of
// exactly that size, so a write past it is an AddressSanitizer report.
// Formats with a digit run above kMaxField are skipped: a width of that
// size is the caller's own request for that much output.
//
// Checked: the buffer is returned, the text ends inside it, and a format
// that can hold no conversion (no "%" in it) writes what the default format
// writes.  iSzLDn, given heap blocks of exactly 0, 1, half the text's
// length, the length and the length + 1 bytes, returns the whole length
// every time and leaves the longest prefix that fits, NUL-terminated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "numerics.h"

namespace {

constexpr size_t kMaxField = 20000;
constexpr size_t kNumberRoom = 8192;

void vCheck(bool bHolds) {
  if (!bHolds) std::abort();
}

// Room for the output of szFormat, or 0 when a digit run is too long.
size_t nRoomFor(const std::string& sFormat) {
  size_t nRoom = sFormat.size() + kNumberRoom;
  size_t nRun = 0;
  for (size_t i = 0; i <= sFormat.size(); ++i) {
    const char ch = i < sFormat.size() ? sFormat[i] : '\0';
    if (ch >= '0' && ch <= '9') {
      if (nRun > kMaxField / 10) return 0;
      nRun = nRun * 10 + static_cast<size_t>(ch - '0');
      if (nRun > kMaxField) return 0;
    } else {
      nRoom += nRun;
      nRun = 0;
    }
  }
  return nRoom;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 10) return 0;
  uint64_t ullSignificand;
  uint16_t usTop;
  std::memcpy(&ullSignificand, data, 8);
  std::memcpy(&usTop, data + 8, 2);
  const unsigned uExponent = usTop & 0x7FFFu;
  if (uExponent == 0x7FFF) return 0;
  if (uExponent != 0 && !(ullSignificand >> 63)) return 0;
  long double x = 0.0L;
  std::memcpy(&x, data, 10);

  const char* pchFormat = reinterpret_cast<const char*>(data + 10);
  const std::string sFormat(pchFormat, strnlen(pchFormat, size - 10));
  const char* szFormat = size == 10 ? nullptr : sFormat.c_str();
  const size_t nRoom = nRoomFor(sFormat);
  if (nRoom == 0) return 0;

  std::vector<char> buffer(nRoom);
  char* pchOut = __szLD(buffer.data(), x, szFormat);
  vCheck(pchOut == buffer.data());
  vCheck(std::memchr(buffer.data(), '\0', nRoom) != nullptr);

  const size_t nLength = std::strlen(buffer.data());
  for (size_t nSize : {size_t{0}, size_t{1}, nLength / 2, nLength, nLength + 1}) {
    std::vector<char> cut(nSize);
    const int iLength = iSzLDn(cut.data(), nSize, x, szFormat);
    vCheck(iLength == static_cast<int>(nLength));
    if (nSize == 0) continue;
    const size_t nKept = nSize - 1 < nLength ? nSize - 1 : nLength;
    vCheck(std::memcmp(cut.data(), buffer.data(), nKept) == 0);
    vCheck(cut[nKept] == '\0');
  }

  if (sFormat.find('%') == std::string::npos) {
    std::vector<char> expected(nRoom);
    __szLD(expected.data(), x, nullptr);
    vCheck(std::strcmp(buffer.data(), expected.data()) == 0);
  }
  return 0;
}
