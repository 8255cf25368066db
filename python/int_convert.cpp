// python/int_convert.cpp - Python ints to and from GMP integers.
//
// A GMP integer's limbs are the little-endian bytes of its magnitude on this
// platform, so CPython's byte-array conversions read and write them in
// place: no decimal text, no intermediate buffer.  Values that fit a signed
// 64-bit word (every 63-bit candidate of a benchmark) take one call.
#include "python/int_convert.h"

namespace py = pybind11;

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "GMP limbs are read as the little-endian bytes of the magnitude");
static_assert(GMP_NAIL_BITS == 0, "GMP limbs must have no nail bits");

namespace quorvel {

namespace {

// |objLong| into mpz's limbs, with the sign given.
void vMagnitudeToMpz(mpz_t mpz, PyObject* pLong, bool bNegative) {
  const size_t nBits = _PyLong_NumBits(pLong);
  if (nBits == static_cast<size_t>(-1) && PyErr_Occurred()) throw py::error_already_set();
  const size_t nLimbs = (nBits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;
  mp_limb_t* pLimb = mpz_limbs_write(mpz, static_cast<mp_size_t>(nLimbs));
  auto* pch = reinterpret_cast<unsigned char*>(pLimb);
#if PY_VERSION_HEX >= 0x030D0000
  const int iFailed = _PyLong_AsByteArray(reinterpret_cast<PyLongObject*>(pLong), pch,
                                          nLimbs * sizeof(mp_limb_t), 1, 0, 1);
#else
  const int iFailed = _PyLong_AsByteArray(reinterpret_cast<PyLongObject*>(pLong), pch,
                                          nLimbs * sizeof(mp_limb_t), 1, 0);
#endif
  if (iFailed) throw py::error_already_set();
  const auto nSize = static_cast<mp_size_t>(nLimbs);
  mpz_limbs_finish(mpz, bNegative ? -nSize : nSize);
}

}  // namespace

void vMpzFromInt(mpz_t mpz, py::handle objInt) {
  PyObject* pLong = objInt.ptr();
  py::object objIndex;
  if (!PyLong_Check(pLong)) {
    objIndex = py::reinterpret_steal<py::object>(PyNumber_Index(pLong));
    if (!objIndex) throw py::error_already_set();
    pLong = objIndex.ptr();
  }
  int iOverflow = 0;
  const long long ll = PyLong_AsLongLongAndOverflow(pLong, &iOverflow);
  if (iOverflow == 0) {
    if (ll == -1 && PyErr_Occurred()) throw py::error_already_set();
    mpz_set_si(mpz, static_cast<long>(ll));
    return;
  }
  if (iOverflow > 0) {
    vMagnitudeToMpz(mpz, pLong, false);
    return;
  }
  const auto objMagnitude = py::reinterpret_steal<py::object>(PyNumber_Negative(pLong));
  if (!objMagnitude) throw py::error_already_set();
  vMagnitudeToMpz(mpz, objMagnitude.ptr(), true);
}

py::int_ objIntFromMpz(const mpz_t mpz) {
  const size_t nLimbs = mpz_size(mpz);
  PyObject* pLong =
      nLimbs <= 1 ? PyLong_FromUnsignedLong(mpz_getlimbn(mpz, 0))
                  : _PyLong_FromByteArray(reinterpret_cast<const unsigned char*>(mpz_limbs_read(mpz)),
                                          nLimbs * sizeof(mp_limb_t), 1, 0);
  auto objInt = py::reinterpret_steal<py::int_>(pLong);
  if (!objInt) throw py::error_already_set();
  if (mpz_sgn(mpz) >= 0) return objInt;
  auto objNegative = py::reinterpret_steal<py::int_>(PyNumber_Negative(objInt.ptr()));
  if (!objNegative) throw py::error_already_set();
  return objNegative;
}

}  // namespace quorvel
