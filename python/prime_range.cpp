// python/prime_range.cpp - primes(lo, hi): the public segment sieve vSieve
// over the interval, one 4 MiB window of odd numbers per segment.
//
// Each segment runs without the interpreter's lock; between segments the
// lock is taken back for PyErr_CheckSignals, which runs Python's SIGINT
// handler, so a sieve up to 2^32 stops within a few milliseconds of Ctrl-C.
// The result is reserved once from an upper bound of the count, so the
// table of all 203280221 primes below 2^32 is never copied while it grows,
// and the numpy array takes the vector's storage as it is.
#include "python/prime_range.h"

#include <gmp.h>
#include <pybind11/numpy.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "analytic.h"
#include "python/int_convert.h"
#include "sieve.h"

namespace py = pybind11;

namespace quorvel {

namespace {

constexpr uint64_t kPrimeRangeLimit = uint64_t{1} << 32;
// Odd numbers per segment: vSieve's own window, so each segment is sieved
// and read while it is in cache.
constexpr uint64_t kSegmentOdds = uint64_t{1} << 22;
// Ints the list conversion makes between two looks at the signal handlers.
constexpr size_t kListChunk = size_t{1} << 20;
constexpr size_t kBaseCount = 6543;  // the primes up to 65537 > sqrt(2^32)

// Every odd prime up to sqrt(2^32) and one beyond, as vSieve needs them.
const uint32_t* pulBaseTable() {
  static const std::vector<uint32_t> s_vecUlTable = [] {
    std::vector<uint32_t> vecUl(kBaseCount + 2);
    uint32_t ulN = kBaseCount, ulMax = 65537;
    vGenPrimesDiv(vecUl.data(), &ulN, &ulMax);
    return vecUl;
  }();
  return s_vecUlTable.data();
}

// An upper bound of the number of primes in [ullLo, ullHi], hi < 2^32:
// pi(x) < li(x) below 10^19, and pi(x) > x / ln x from x = 17 on.
size_t nCountBound(uint64_t ullLo, uint64_t ullHi) {
  long double ldBound = ldLi(static_cast<long double>(ullHi)) + 2.0L;
  if (ullLo > 18) {
    const auto ldBelow = static_cast<long double>(ullLo - 1);
    ldBound -= ldBelow / std::log(ldBelow);
  }
  const uint64_t ullOdds = (ullHi - ullLo) / 2 + 2;
  return static_cast<size_t>(std::min<long double>(std::max(ldBound, 0.0L), ullOdds));
}

// Appends ulLB + 2i for every uchSieve[i] set, i < nOdds: eight bytes at a
// time, each set byte found by its lowest bit.
void vCollect(const unsigned char* uchSieve, size_t nOdds, uint32_t ulLB,
              std::vector<uint32_t>& vecUl) {
  size_t i = 0;
  for (; i + 8 <= nOdds; i += 8) {
    uint64_t ullWord;
    std::memcpy(&ullWord, uchSieve + i, 8);
    while (ullWord != 0) {
      const unsigned uByte = static_cast<unsigned>(__builtin_ctzll(ullWord)) >> 3;
      vecUl.push_back(ulLB + 2 * static_cast<uint32_t>(i + uByte));
      ullWord &= ~(uint64_t{0xFF} << (8 * uByte));
    }
  }
  for (; i < nOdds; ++i)
    if (uchSieve[i]) vecUl.push_back(ulLB + 2 * static_cast<uint32_t>(i));
}

void vCheckSignals() {
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

py::object objList(const std::vector<uint32_t>& vecUl) {
  auto objResult = py::reinterpret_steal<py::list>(PyList_New(static_cast<Py_ssize_t>(vecUl.size())));
  if (!objResult) throw py::error_already_set();
  for (size_t i = 0; i < vecUl.size(); ++i) {
    if (i % kListChunk == kListChunk - 1) vCheckSignals();
    PyObject* pInt = PyLong_FromUnsignedLong(vecUl[i]);
    if (pInt == nullptr) throw py::error_already_set();
    PyList_SET_ITEM(objResult.ptr(), static_cast<Py_ssize_t>(i), pInt);
  }
  return std::move(objResult);
}

py::object objArray(std::vector<uint32_t>&& vecUl) {
  auto pVec = std::make_unique<std::vector<uint32_t>>(std::move(vecUl));
  const std::vector<uint32_t>* pVecRaw = pVec.get();
  py::capsule objOwner(pVec.get(), [](void* p) { delete static_cast<std::vector<uint32_t>*>(p); });
  pVec.release();
  return py::array_t<uint32_t>(static_cast<py::ssize_t>(pVecRaw->size()), pVecRaw->data(), objOwner);
}

// A bound as an integer in [-1, 2^32]: values beyond either end act alike.
int64_t llClampedBound(py::handle objBound) {
  mpz_t mpz;
  mpz_init(mpz);
  try {
    vMpzFromInt(mpz, objBound);
  } catch (...) {
    mpz_clear(mpz);
    throw;
  }
  int64_t llBound;
  if (mpz_sgn(mpz) < 0)
    llBound = -1;
  else if (mpz_cmp_ui(mpz, kPrimeRangeLimit) >= 0)
    llBound = static_cast<int64_t>(kPrimeRangeLimit);
  else
    llBound = static_cast<int64_t>(mpz_get_ui(mpz));
  mpz_clear(mpz);
  return llBound;
}

}  // namespace

void vPreparePrimeRange() {
  // The table and vSieve's pattern tables, built once with the lock held.
  unsigned char uchSieve[50];
  uint32_t ulLB = 3, ulUB = 99;
  vSieve(uchSieve, &ulLB, &ulUB, pulBaseTable());
}

py::object objPrimeRange(py::handle objLo, py::handle objHi, bool bNumpy) {
  const int64_t llHi = llClampedBound(objHi);
  if (llHi >= static_cast<int64_t>(kPrimeRangeLimit))
    throw py::value_error("primes() needs hi < 2**32");
  const int64_t llLo = std::max<int64_t>(llClampedBound(objLo), 0);
  std::vector<uint32_t> vecUl;
  if (llHi >= 2 && llLo <= llHi) {
    const auto ullLo = static_cast<uint64_t>(llLo), ullHi = static_cast<uint64_t>(llHi);
    vecUl.reserve(nCountBound(ullLo, ullHi));
    if (ullLo <= 2) vecUl.push_back(2);
    const uint64_t ullFirst = std::max<uint64_t>(ullLo, 3) | 1;
    const uint64_t ullLast = (ullHi - 1) | 1;  // the largest odd number <= hi
    if (ullFirst <= ullLast) {
      std::vector<unsigned char> vecUch(kSegmentOdds);
      const uint32_t* pulTable = pulBaseTable();
      for (uint64_t ullStart = ullFirst; ullStart <= ullLast; ullStart += 2 * kSegmentOdds) {
        {
          py::gil_scoped_release release;
          auto ulLB = static_cast<uint32_t>(ullStart);
          auto ulUB = static_cast<uint32_t>(std::min(ullLast, ullStart + 2 * (kSegmentOdds - 1)));
          vSieve(vecUch.data(), &ulLB, &ulUB, pulTable);
          vCollect(vecUch.data(), (ulUB - ulLB) / 2 + 1, ulLB, vecUl);
        }
        vCheckSignals();
      }
    }
  }
  return bNumpy ? objArray(std::move(vecUl)) : objList(vecUl);
}

}  // namespace quorvel
