// enumerate/psp2.cpp - the base-2 pseudoprimes of an interval (enumerate.h).
//
// The odd numbers of the interval are cut into segments.  In a segment each
// number N = S + 2i has a byte: every prime p <= sqrt(UB) adds 1 to the
// bytes of its odd multiples p k (k >= 3), and 16 to those in the admitted
// progression k = 1 (mod ord_p(2)), i.e. N = p (mod p ord_p(2)).  A byte
// whose two nibbles agree and are not 0 is a composite that every one of its
// primes up to sqrt(UB) admits; only those get the Fermat test.  (A number
// below 2^68 has at most 15 distinct odd prime factors, so a nibble cannot
// overflow.)
//
// The prime 3 is left out.  It admits every odd multiple 3k (ord_3(2) = 2,
// k odd), so it would add 17 to each, which changes no agreement of the
// nibbles; it only tells the multiples 3^e m whose m has no prime up to Y
// from the primes.  None of those is a pseudoprime: e >= 2 would make 3 a
// Wieferich prime (2^2 != 1 mod 9), and for e = 1, m is 1 or a prime
// P > Y (two such would exceed UB), with 2^(3P-1) = 2^2 (mod P) != 1.  So a
// pseudoprime still gets a nonzero byte from its other primes, and the
// low nibble counts the primes of N up to Y other than 3.
//
// Below sqrt(UB) <= 2^26 each thread sieves a stripe of its own with the
// primes of a table built once.  Beyond, each segment is sieved by all
// threads at once, each taking a share of the primes into a byte array of
// its own, and the arrays are added.  The table keeps every prime below
// min(sqrt(UB), 2^32) with its order (8 bytes a prime) for the whole process;
// the primes above 2^32 (UB at 2^64 or more) are made afresh, with their
// orders, for every segment.
#include "enumerate.h"

#include "enumerate/orders.h"
#include "enumerate/psp2_seam.h"
#include "enumerate/survivors.h"
#include "primality.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using U128 = unsigned __int128;
using quorvel::PrimeOrder;

// The primes kept in the table: below 2^32, so that a prime and its order
// take 8 bytes.  The narrow sieve needs them up to 2^26, the wide one
// beyond.
constexpr uint64_t kTableMax = uint64_t(1) << 32;
constexpr uint64_t kNarrowMax = uint64_t(1) << 26;
// Odd numbers per segment while the table holds every prime, and beyond.
constexpr uint64_t kSegment = uint64_t(1) << 21;
// Odd numbers per block of the primes below it, in a narrow segment.
constexpr uint64_t kSub = uint64_t(1) << 17;
// Odd numbers per thread and round while the table holds every prime.
constexpr uint64_t kStripe = uint64_t(1) << 26;
constexpr uint64_t kWideSegment = uint64_t(1) << 25;
// Primes made at once by a thread of a wide segment, or of the table.
constexpr uint64_t kOrderChunk = uint64_t(1) << 22;

// A prime below 2^32 and the order of 2 modulo it.
struct TablePrime {
  uint32_t ulP, ulL;
};

// The table of primes with their orders up to the largest bound asked for
// yet, shared by every call.
std::mutex s_mtxTable;
std::vector<TablePrime> s_vecTable;
uint64_t s_ullTableTo = 3;  // every prime below this is in the table

quorvel::SurvivorSeamFn s_pfnSurvivorSeam = nullptr;

uint64_t ullIsqrt128(U128 n) {
  uint64_t r = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
  while (U128(r) * r > n) --r;
  while (U128(r + 1) * (r + 1) <= n) ++r;
  return r;
}

U128 u128Of(const mpz_t mpz) {
  U128 u = 0;
  for (size_t i = mpz_size(mpz); i-- > 0;) u = (u << 64) | mpz_getlimbn(mpz, i);
  return u;
}

void vSetU128(mpz_t mpz, U128 u) {
  mpz_set_ui(mpz, static_cast<unsigned long>(u >> 64));
  mpz_mul_2exp(mpz, mpz, 64);
  mpz_add_ui(mpz, mpz, static_cast<unsigned long>(u));
}

// The table covering every prime below ullTo, built by iThreads threads
// taking chunks in turn.
const std::vector<TablePrime>& vecTableTo(uint64_t ullTo, int iThreads) {
  std::lock_guard<std::mutex> lock(s_mtxTable);
  if (ullTo > s_ullTableTo) {
    const uint64_t ullFrom = s_ullTableTo;
    const size_t nChunks = static_cast<size_t>((ullTo - ullFrom - 1) / kOrderChunk + 1);
    std::vector<std::vector<TablePrime>> vecParts(nChunks);
    std::atomic<size_t> nNext(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < iThreads; ++t) {
      threads.emplace_back([&] {
        std::vector<PrimeOrder> vecChunk;
        for (size_t c; (c = nNext++) < nChunks;) {
          const uint64_t a = ullFrom + c * kOrderChunk;
          vecChunk.clear();
          quorvel::vPrimeOrders(a, std::min(ullTo, a + kOrderChunk), &vecChunk);
          for (const PrimeOrder& po : vecChunk)
            vecParts[c].push_back({static_cast<uint32_t>(po.ullP), static_cast<uint32_t>(po.ullL)});
        }
      });
    }
    for (auto& t : threads) t.join();
    size_t n = s_vecTable.size();
    for (auto& part : vecParts) n += part.size();
    s_vecTable.reserve(n);
    for (auto& part : vecParts) {
      s_vecTable.insert(s_vecTable.end(), part.begin(), part.end());
      std::vector<TablePrime>().swap(part);
    }
    s_ullTableTo = ullTo;
  }
  return s_vecTable;
}

// The number of the table's primes up to ullY.
size_t nPrimesTo(const std::vector<TablePrime>& vecTable, uint64_t ullY) {
  return std::upper_bound(vecTable.begin(), vecTable.end(), ullY,
                          [](uint64_t y, const TablePrime& tp) { return y < tp.ulP; }) -
         vecTable.begin();
}

// Adds the marks of the prime p (order L) to the segment of the odd numbers
// S + 2i, i < nLen.
inline void vMark(unsigned char* puch, uint64_t nLen, U128 S, uint64_t p, uint64_t L) {
  // The first odd cofactor k >= 3 with p k >= S, by 64-bit division where
  // S is below 2^64.
  U128 k = S <= U128(3) * p ? U128(3)
           : S >> 64 == 0  ? U128((static_cast<uint64_t>(S) - 1) / p + 1)
                           : (S + p - 1) / p;
  k |= 1;
  const U128 first = k * p;
  if (first - S >= U128(2) * nLen) return;
  const uint64_t i0 = static_cast<uint64_t>((first - S) / 2);
  for (uint64_t i = i0; i < nLen; i += p) puch[i] += 1;
  // Admitted: k = 1 (mod L'), L' the even one of L and 2L; the cofactor
  // steps by L', the index by p L' / 2.
  const uint64_t ullLe = (L % 2 == 0) ? L : 2 * L;
  const uint64_t ullKm = k >> 64 == 0 ? static_cast<uint64_t>(k) % ullLe : static_cast<uint64_t>(k % ullLe);
  const uint64_t ullShift = ullKm <= 1 ? 1 - ullKm : ullLe + 1 - ullKm;
  const U128 iGood = U128(i0) + U128(ullShift) * p / 2;
  const U128 step = U128(p) * ullLe / 2;
  for (U128 i = iGood; i < nLen; i += step) puch[static_cast<uint64_t>(i)] += 16;
}

// A segment: the odd numbers S + 2i, i < nLen, and the pseudoprimes in it.
struct Segment {
  U128 S;
  uint64_t nLen;
  std::vector<U128> vecPsp;
  std::vector<unsigned char> vecStrong;
};

// The test of the admitted composites of [iFrom, iTo), in order
// (survivors.h); the low nibble counts the primes up to Y of N but 3.
void vTestSurvivors(const unsigned char* puch, uint64_t iFrom, uint64_t iTo, uint64_t ullY,
                    Segment* pSeg) {
  mpz_t mpzN;
  mpz_init(mpzN);
  auto vTest = [&](uint64_t i) {
    const unsigned nPrimes = puch[i] & 15;
    const U128 N = pSeg->S + U128(2) * i;
    if (s_pfnSurvivorSeam) s_pfnSurvivorSeam(N, nPrimes, ullY);
    if (!quorvel::bSurvivorIsPsp2(N, nPrimes, ullY)) return;
    vSetU128(mpzN, N);
    pSeg->vecPsp.push_back(N);
    pSeg->vecStrong.push_back(iMillerRabin(mpzN, 2) != 0);
  };
  auto bAdmitted = [](unsigned v) { return v != 0 && (v & 15) == (v >> 4); };
  uint64_t i = iFrom;
  for (; i < iTo && i % 8 != 0; ++i)
    if (bAdmitted(puch[i])) vTest(i);
  // Eight bytes at a time: a byte is admitted when its nibbles agree (e is
  // 0) and are not 0 (l is not); each byte of e and l is at most 15, so
  // adding 0x7f sets its top bit exactly when it is not 0.
  const uint64_t k = 0x7f7f7f7f7f7f7f7full, h = 0x8080808080808080ull;
  for (; i + 8 <= iTo; i += 8) {
    uint64_t w;
    std::memcpy(&w, puch + i, 8);
    const uint64_t l = w & 0x0f0f0f0f0f0f0f0full, e = l ^ ((w >> 4) & 0x0f0f0f0f0f0f0f0full);
    for (uint64_t m = ~(e + k) & (l + k) & h; m != 0; m &= m - 1) vTest(i + __builtin_ctzll(m) / 8);
  }
  for (; i < iTo; ++i)
    if (bAdmitted(puch[i])) vTest(i);
  mpz_clear(mpzN);
}

// A stripe sieved by one thread with the table's primes up to ullY, in
// segments of kSegment, and within those the primes below kSub in blocks
// of kSub that stay in the second-level cache.  Each prime keeps the index
// of its next multiple and of its next admitted one from segment to
// segment, so its first multiple is found by division once per stripe.
void vNarrowStripe(Segment* pSeg, const std::vector<TablePrime>& vecTable, uint64_t ullY) {
  const size_t nPrimes = nPrimesTo(vecTable, ullY);
  // The next indices, relative to the block about to be sieved: the next
  // multiple is less than 2p (p < 2^26), the next admitted one less than
  // p + p L' / 2.
  std::vector<uint32_t> vecNext(nPrimes);
  std::vector<uint64_t> vecNextGood(nPrimes);
  const U128 S = pSeg->S;
  const size_t jFrom = nPrimesTo(vecTable, 3);  // past 3 (see above)
  for (size_t j = jFrom; j < nPrimes; ++j) {
    const uint64_t p = vecTable[j].ulP, L = vecTable[j].ulL;
    U128 k = S <= U128(3) * p ? U128(3) : (S + p - 1) / p;  // as in vMark
    k |= 1;
    const uint64_t i0 = static_cast<uint64_t>((k * p - S) / 2);
    const uint64_t ullLe = (L % 2 == 0) ? L : 2 * L;
    const uint64_t ullShift = static_cast<uint64_t>((U128(ullLe) + 1 - k % ullLe) % ullLe);
    vecNext[j] = static_cast<uint32_t>(i0);
    vecNextGood[j] = i0 + ullShift * p / 2;
  }
  auto vRun = [&](unsigned char* puch, uint64_t nLen, size_t jFrom, size_t jTo) {
    for (size_t j = jFrom; j < jTo; ++j) {
      const uint64_t p = vecTable[j].ulP, L = vecTable[j].ulL;
      uint64_t i = vecNext[j];
      for (; i < nLen; i += p) puch[i] += 1;
      vecNext[j] = static_cast<uint32_t>(i - nLen);
      uint64_t g = vecNextGood[j];
      for (const uint64_t ullStep = p * (L % 2 == 0 ? L : 2 * L) / 2; g < nLen; g += ullStep)
        puch[g] += 16;
      vecNextGood[j] = g - nLen;
    }
  };
  const size_t nSmall = std::max(jFrom, std::min(nPrimes, nPrimesTo(vecTable, kSub)));
  std::vector<unsigned char> vecMarks(std::min(pSeg->nLen, kSegment));
  Segment seg;
  for (uint64_t ullOff = 0; ullOff < pSeg->nLen; ullOff += kSegment) {
    const uint64_t nLen = std::min(kSegment, pSeg->nLen - ullOff);
    std::fill(vecMarks.begin(), vecMarks.end(), 0);
    for (uint64_t b = 0; b < nLen; b += kSub) vRun(vecMarks.data() + b, std::min(kSub, nLen - b), jFrom, nSmall);
    vRun(vecMarks.data(), nLen, nSmall, nPrimes);
    seg.S = S + U128(2) * ullOff;
    vTestSurvivors(vecMarks.data(), 0, nLen, ullY, &seg);
  }
  pSeg->vecPsp = std::move(seg.vecPsp);
  pSeg->vecStrong = std::move(seg.vecStrong);
}

// A segment sieved by iThreads threads: the table's primes and the primes
// above it up to ullY shared among them.
void vWideSegment(Segment* pSeg, const std::vector<TablePrime>& vecTable, uint64_t ullY,
                  int iThreads) {
  std::vector<std::vector<unsigned char>> vecMarks(iThreads);
  std::vector<std::thread> threads;
  const size_t nPrimes = nPrimesTo(vecTable, ullY), jFrom = nPrimesTo(vecTable, 3);
  const uint64_t ullBeyond = ullY >= kTableMax ? ullY + 1 - kTableMax : 0;
  const uint64_t ullShare = ullBeyond / iThreads + 1;
  for (int t = 0; t < iThreads; ++t) {
    threads.emplace_back([&, t] {
      std::vector<unsigned char>& marks = vecMarks[t];
      marks.assign(pSeg->nLen, 0);
      for (size_t j = jFrom + t; j < nPrimes; j += iThreads)
        vMark(marks.data(), pSeg->nLen, pSeg->S, vecTable[j].ulP, vecTable[j].ulL);
      const uint64_t ullFrom = kTableMax + t * ullShare;
      const uint64_t ullTo = std::min(ullY + 1, ullFrom + ullShare);
      std::vector<PrimeOrder> vecChunk;
      for (uint64_t a = ullFrom; a < ullTo; a += kOrderChunk) {
        vecChunk.clear();
        quorvel::vPrimeOrders(a, std::min(ullTo, a + kOrderChunk), &vecChunk);
        for (const PrimeOrder& po : vecChunk)
          vMark(marks.data(), pSeg->nLen, pSeg->S, po.ullP, po.ullL);
      }
    });
  }
  for (auto& t : threads) t.join();
  threads.clear();
  // Adding the bytes adds each nibble: no sum passes 15.
  std::vector<Segment> vecParts(iThreads);
  const uint64_t nPart = pSeg->nLen / iThreads + 1;
  for (int t = 0; t < iThreads; ++t) {
    threads.emplace_back([&, t] {
      const uint64_t iFrom = std::min(pSeg->nLen, t * nPart);
      const uint64_t iTo = std::min(pSeg->nLen, iFrom + nPart);
      for (int u = 1; u < iThreads; ++u)
        for (uint64_t i = iFrom; i < iTo; ++i) vecMarks[0][i] += vecMarks[u][i];
      vecParts[t].S = pSeg->S;
      vTestSurvivors(vecMarks[0].data(), iFrom, iTo, ullY, &vecParts[t]);
    });
  }
  for (auto& t : threads) t.join();
  for (Segment& part : vecParts) {
    pSeg->vecPsp.insert(pSeg->vecPsp.end(), part.vecPsp.begin(), part.vecPsp.end());
    pSeg->vecStrong.insert(pSeg->vecStrong.end(), part.vecStrong.begin(), part.vecStrong.end());
  }
}

}  // namespace

int iEnumeratePsp2(const mpz_t mpzLB, const mpz_t mpzUB, int iThreads, QvPsp2Fn pfnEach,
                   void* pUser) {
  if (mpz_sgn(mpzUB) < 0 || mpz_sizeinbase(mpzUB, 2) > 68) return -1;
  if (iThreads < 1) iThreads = 1;
  const U128 UB = u128Of(mpzUB);
  U128 S = mpz_cmp_ui(mpzLB, 3) < 0 ? U128(3) : u128Of(mpzLB);
  S |= 1;
  if (S > UB) return 0;
  const uint64_t ullY = ullIsqrt128(UB);
  const std::vector<TablePrime>& vecTable = vecTableTo(std::min(ullY, kTableMax - 1) + 1, iThreads);
  const bool bWide = ullY >= kNarrowMax;
  const int iBatch = bWide ? 1 : iThreads;

  mpz_t mpzN;
  mpz_init(mpzN);
  int iStopped = 0;
  while (S <= UB && !iStopped) {
    // The next segments in order, one a thread.
    std::vector<Segment> vecSeg;
    // A round of narrow stripes shares what is left evenly when that is
    // less than a full round.
    const U128 left = (UB - S) / 2 + 1;
    const uint64_t nPart = bWide ? kWideSegment
                                 : static_cast<uint64_t>(std::min<U128>(kStripe, (left - 1) / iBatch + 1));
    for (int b = 0; b < iBatch && S <= UB; ++b) {
      Segment seg;
      seg.S = S;
      seg.nLen = static_cast<uint64_t>(std::min<U128>((UB - S) / 2 + 1, nPart));
      S += U128(2) * seg.nLen;
      vecSeg.push_back(std::move(seg));
    }
    if (bWide) {
      vWideSegment(&vecSeg[0], vecTable, ullY, iThreads);
    } else {
      std::vector<std::thread> threads;
      for (Segment& seg : vecSeg) threads.emplace_back(vNarrowStripe, &seg, std::cref(vecTable), ullY);
      for (auto& t : threads) t.join();
    }
    for (const Segment& seg : vecSeg) {
      for (size_t j = 0; j < seg.vecPsp.size() && !iStopped; ++j) {
        vSetU128(mpzN, seg.vecPsp[j]);
        iStopped = pfnEach(mpzN, seg.vecStrong[j], pUser) != 0;
      }
      if (iStopped) break;
    }
  }
  mpz_clear(mpzN);
  return iStopped;
}

void quorvel::vSetSurvivorSeam(SurvivorSeamFn pfn) { s_pfnSurvivorSeam = pfn; }

uint64_t ullOrderOfTwo(uint64_t ullP) {
  if (ullP < 3 || ullP % 2 == 0 || ullP > quorvel::kMaxOrderPrime) return 0;
  // One prime: trial division finds the primes of p - 1 and tells whether
  // p itself is one.
  for (uint64_t d = 3; d * d <= ullP; d += 2)
    if (ullP % d == 0) return 0;
  return quorvel::ullOrderOfTwoFrom(ullP);
}
