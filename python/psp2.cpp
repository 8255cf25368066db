// python/psp2.cpp - psp2(): the enumerator of base-2 pseudoprimes for
// Python (psp2.h).  The interval is enumerated block by block without the
// interpreter's lock, the numbers kept as copies of their limbs; between
// blocks the lock is taken back to look for Ctrl-C, and at the end the
// numbers become ints.
#include "python/psp2.h"

#include "enumerate.h"
#include "python/int_convert.h"

#include <thread>
#include <vector>

namespace py = pybind11;

namespace quorvel {

namespace {

// Integers per block: some seconds of work at most.
constexpr unsigned long kBlockBits = 30;

using Gathered = std::vector<std::vector<mp_limb_t>>;

int iGather(const mpz_t mpzN, int /*iStrong*/, void* pUser) {
  const mp_limb_t* p = mpz_limbs_read(mpzN);
  static_cast<Gathered*>(pUser)->emplace_back(p, p + mpz_size(mpzN));
  return 0;
}

}  // namespace

py::list objPsp2(py::handle objLb, py::handle objUb, int iThreads) {
  mpz_t mpzLB, mpzUB;
  mpz_inits(mpzLB, mpzUB, nullptr);
  vMpzFromInt(mpzLB, objLb);
  vMpzFromInt(mpzUB, objUb);
  if (iThreads == 0) iThreads = static_cast<int>(std::thread::hardware_concurrency());
  const bool bTooLarge = mpz_sgn(mpzUB) > 0 && mpz_sizeinbase(mpzUB, 2) > 68;
  Gathered g;
  mpz_t mpz, mpzEnd;
  mpz_inits(mpz, mpzEnd, nullptr);
  while (!bTooLarge && mpz_cmp(mpzLB, mpzUB) <= 0) {
    mpz_set_ui(mpzEnd, 1);
    mpz_mul_2exp(mpzEnd, mpzEnd, kBlockBits);
    mpz_add(mpzEnd, mpzEnd, mpzLB);
    if (mpz_cmp(mpzEnd, mpzUB) > 0) mpz_set(mpzEnd, mpzUB);
    {
      py::gil_scoped_release release;
      iEnumeratePsp2(mpzLB, mpzEnd, iThreads, iGather, &g);
    }
    mpz_add_ui(mpzLB, mpzEnd, 1);
    if (PyErr_CheckSignals() != 0) {
      mpz_clears(mpz, mpzEnd, mpzLB, mpzUB, nullptr);
      throw py::error_already_set();
    }
  }
  mpz_clears(mpzEnd, mpzLB, mpzUB, nullptr);
  if (bTooLarge) {
    mpz_clear(mpz);
    throw py::value_error("psp2() needs ub < 2**68");
  }
  py::list list;
  for (const auto& vecL : g) {
    mpz_import(mpz, vecL.size(), -1, sizeof(mp_limb_t), 0, 0, vecL.data());
    list.append(objIntFromMpz(mpz));
  }
  mpz_clear(mpz);
  return list;
}

}  // namespace quorvel
