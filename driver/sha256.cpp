// driver/sha256.cpp - SHA-256 (FIPS 180-4), fed piece by piece, for the
// checksum of a candidate list: the JSON summary records it, and a resumed
// run compares it with the checkpoint's to know the file has not changed.
// Written here rather than taken from a crypto library: the survey needs
// this one digest, and a list of 10^8 lines goes through it at disk speed.
#include "driver/candidates.h"

#include <cstring>

namespace quorvel {

namespace {

const uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

inline uint32_t ulRotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void vCompress(uint32_t* aulH, const unsigned char* pb) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<uint32_t>(pb[4 * i]) << 24 | static_cast<uint32_t>(pb[4 * i + 1]) << 16 |
           static_cast<uint32_t>(pb[4 * i + 2]) << 8 | pb[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    uint32_t s0 = ulRotr(w[i - 15], 7) ^ ulRotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    uint32_t s1 = ulRotr(w[i - 2], 17) ^ ulRotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = aulH[0], b = aulH[1], c = aulH[2], d = aulH[3];
  uint32_t e = aulH[4], f = aulH[5], g = aulH[6], h = aulH[7];
  for (int i = 0; i < 64; ++i) {
    uint32_t t1 = h + (ulRotr(e, 6) ^ ulRotr(e, 11) ^ ulRotr(e, 25)) + ((e & f) ^ (~e & g)) +
                  kRound[i] + w[i];
    uint32_t t2 = (ulRotr(a, 2) ^ ulRotr(a, 13) ^ ulRotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  aulH[0] += a;
  aulH[1] += b;
  aulH[2] += c;
  aulH[3] += d;
  aulH[4] += e;
  aulH[5] += f;
  aulH[6] += g;
  aulH[7] += h;
}

}  // namespace

Sha256::Sha256() {
  static const uint32_t kStart[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                     0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(aulH, kStart, sizeof aulH);
}

void Sha256::vAdd(const void* pv, size_t n) {
  const unsigned char* pb = static_cast<const unsigned char*>(pv);
  ullBytes += n;
  if (nHeld) {
    size_t nTake = n < 64 - nHeld ? n : 64 - nHeld;
    std::memcpy(abHeld + nHeld, pb, nTake);
    nHeld += nTake;
    pb += nTake;
    n -= nTake;
    if (nHeld < 64) return;
    vCompress(aulH, abHeld);
    nHeld = 0;
  }
  for (; n >= 64; pb += 64, n -= 64) vCompress(aulH, pb);
  std::memcpy(abHeld, pb, n);
  nHeld = n;
}

std::string Sha256::strHex() const {
  Sha256 s = *this;  // the padding ends a copy, so the digest can be fed further
  const uint64_t ullBits = s.ullBytes * 8;
  unsigned char abPad[72] = {0x80};
  s.vAdd(abPad, 1 + (119 - s.nHeld) % 64);
  unsigned char abLength[8];
  for (int i = 0; i < 8; ++i) abLength[i] = static_cast<unsigned char>(ullBits >> (56 - 8 * i));
  s.vAdd(abLength, 8);
  static const char kHex[] = "0123456789abcdef";
  std::string str;
  for (uint32_t ul : s.aulH)
    for (int i = 28; i >= 0; i -= 4) str += kHex[(ul >> i) & 15];
  return str;
}

}  // namespace quorvel
