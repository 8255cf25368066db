// python/module.cpp - the extension quorvel._quorvel: the primality tests,
// the sieve, the analytic functions and the expression evaluator for Python.
//
// Every call but primes() and survey() runs with the interpreter's lock held, which is
// what serialises the library's process-wide state (the small-prime table,
// ulDmax, the evaluator's error state) and the argument integers below.
// Library fatal errors reach Python as quorvel.QuorvelError through the
// fatal handler installed at import, never by ending the interpreter.
#include <gmp.h>
#include <pybind11/pybind11.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "analytic.h"
#include "driver/catalogue.h"
#include "expr.h"
#include "primality.h"
#include "python/int_convert.h"
#include "python/prime_range.h"
#include "python/quorvel_error.h"
#include "python/survey.h"
#include "util.h"

namespace py = pybind11;

namespace quorvel {

namespace {

// The message without the blank lines that frame it on standard error.
[[noreturn]] void vThrowFatal(const char* szMessage) {
  std::string str(szMessage);
  const char* szBlank = " \t\r\n";
  const size_t nFirst = str.find_first_not_of(szBlank);
  str = nFirst == std::string::npos ? std::string() : str.substr(nFirst, str.find_last_not_of(szBlank) + 1 - nFirst);
  throw QuorvelError(str);
}

// A GMP integer kept for the process: the tests read their argument into it,
// so a call allocates only for a value wider than every one before.
struct KeptMpz {
  mpz_t mpz;
  KeptMpz() { mpz_init2(mpz, 4096); }
  ~KeptMpz() { mpz_clear(mpz); }
};

KeptMpz g_n, g_base, g_work;

// N from objN, for the tests of one argument.
const mpz_t& mpzN(py::handle objN) {
  vMpzFromInt(g_n.mpz, objN);
  return g_n.mpz;
}

// objArg as an int, running its __index__ (any Python code) before the kept
// integers are filled, so a call from that code cannot overwrite them.
py::object objAsInt(py::handle objArg) {
  auto objInt = py::reinterpret_steal<py::object>(PyNumber_Index(objArg.ptr()));
  if (!objInt) throw py::error_already_set();
  return objInt;
}

bool bFermat(py::handle objN, py::handle objBase) {
  const py::object objBaseInt = objAsInt(objBase);
  const mpz_t& n = mpzN(objN);
  mpz_t& b = g_base.mpz;
  vMpzFromInt(b, objBaseInt);
  if (mpz_sgn(b) < 0) throw py::value_error("fermat() needs base >= 0");
  // The library's conventions: N < 2 and even N > 2 fail, 2 passes; bases 0
  // and 1 mean 2, and a base that N divides is raised to the next integer
  // (as the Miller-Rabin test does), so a prime never fails.
  if (mpz_cmp_ui(n, 2) < 0) return false;
  if (mpz_even_p(n)) return mpz_cmp_ui(n, 2) == 0;
  if (mpz_cmp_ui(b, 2) < 0) mpz_set_ui(b, 2);
  if (mpz_divisible_p(b, n)) mpz_add_ui(b, b, 1);
  mpz_t& e = g_work.mpz;
  mpz_sub_ui(e, n, 1);
  mpz_powm(b, b, e, n);
  return mpz_cmp_ui(b, 1) == 0;
}

bool bMillerRabin(py::handle objN, py::handle objBase) {
  const py::object objBaseInt = objAsInt(objBase);
  const mpz_t& n = mpzN(objN);
  vMpzFromInt(g_base.mpz, objBaseInt);
  if (mpz_sgn(g_base.mpz) < 0 || mpz_cmp_ui(g_base.mpz, UINT32_MAX) > 0)
    throw py::value_error("miller_rabin() needs 0 <= base < 2**32");
  return iMillerRabin(n, static_cast<uint32_t>(mpz_get_ui(g_base.mpz))) != 0;
}

bool bExtraStrongLucas(py::handle objN, py::handle objBase) {
  const py::object objBaseInt = objAsInt(objBase);
  const mpz_t& n = mpzN(objN);
  vMpzFromInt(g_base.mpz, objBaseInt);
  if (!mpz_fits_sint_p(g_base.mpz))
    throw py::value_error("extra_strong_lucas() needs -2**31 <= base < 2**31");
  return iExtraStrongLucas(n, static_cast<int32_t>(mpz_get_si(g_base.mpz))) != 0;
}

bool bIsPrime64(py::handle objN) {
  const mpz_t& n = mpzN(objN);
  if (mpz_sgn(n) < 0 || mpz_sizeinbase(n, 2) > 64)
    throw py::value_error("is_prime64() needs 0 <= n < 2**64");
  return iIsPrime64(mpz_get_ui(n), 0) != 0;
}

py::int_ objEvalExpr(const std::string& strText) {
  if (std::memchr(strText.data(), '\0', strText.size()) != nullptr)
    throw py::value_error("eval_expr() text holds a null character");
  mpz_t& r = g_work.mpz;
  if (iEvalExprMPZ(r, strText.c_str()) != 0) throw QuorvelError("syntax error");
  if (iGlobalError) throw QuorvelError(error != nullptr ? error : "evaluation error");
  return objIntFromMpz(r);
}

// The catalogue's tests to a base: 0 <= base < 2**32 (else ValueError),
// as the library takes it (bases 0 and 1 mean 2).
template <int (*pfnTest)(const mpz_t, uint32_t)>
bool bCatalogueBased(py::handle objN, py::handle objBase, const char* szName) {
  const py::object objBaseInt = objAsInt(objBase);
  const mpz_t& n = mpzN(objN);
  vMpzFromInt(g_base.mpz, objBaseInt);
  if (mpz_sgn(g_base.mpz) < 0 || mpz_cmp_ui(g_base.mpz, UINT32_MAX) > 0)
    throw py::value_error(std::string(szName) + "() needs 0 <= base < 2**32");
  return pfnTest(n, static_cast<uint32_t>(mpz_get_ui(g_base.mpz))) != 0;
}

py::tuple objLogInt(long double x) {
  long double ldTwins, ldTriplets, ldQuadruplets;
  const long double ldLiX = ldLogInt(x, &ldTwins, &ldTriplets, &ldQuadruplets);
  return py::make_tuple(static_cast<double>(ldLiX), static_cast<double>(ldTwins),
                        static_cast<double>(ldTriplets), static_cast<double>(ldQuadruplets));
}

}  // namespace

}  // namespace quorvel

PYBIND11_MODULE(_quorvel, m) {
  using namespace quorvel;
  m.doc() = "Primality tests, prime sieve, analytic functions and expression evaluator of quorvel.";
  py::register_exception<QuorvelError>(m, "QuorvelError", PyExc_Exception);
  pfnSetFatalHandler(vThrowFatal);
  vPreparePrimeRange();

  m.def("fermat", &bFermat, py::arg("n"), py::arg("base") = 2,
        "Fermat test: base^(n-1) == 1 (mod n).");
  m.def("miller_rabin", &bMillerRabin, py::arg("n"), py::arg("base") = 2,
        "Strong probable-prime (Miller-Rabin) test to one base.");
  m.def("lucas_selfridge", [](py::handle objN) { return iLucasSelfridge(mpzN(objN)) != 0; },
        py::arg("n"), "Lucas probable-prime test with Selfridge's parameters.");
  m.def("strong_lucas_selfridge", [](py::handle objN) { return iStrongLucasSelfridge(mpzN(objN)) != 0; },
        py::arg("n"), "Strong Lucas probable-prime test with Selfridge's parameters.");
  m.def("extra_strong_lucas", &bExtraStrongLucas, py::arg("n"), py::arg("base") = 3,
        "Extra strong Lucas test, Q = 1 and P = base (raised while n divides P^2 - 4).");
  m.def("bpsw", [](py::handle objN, bool bStrong) { return iBPSW(mpzN(objN), bStrong ? 1 : 0) != 0; },
        py::arg("n"), py::arg("strong") = false,
        "Baillie-PSW: trial division to 1000, Miller-Rabin to base 2, (strong) Lucas-Selfridge.");
  // The catalogue of published tests (docs/primality.md).
  m.def("fermat_published",
        [](py::handle objN, py::handle objBase) { return bCatalogueBased<iFermat>(objN, objBase, "fermat_published"); },
        py::arg("n"), py::arg("base") = 2, "Fermat test as published: base^(n-1) == 1 (mod n), even n too.");
  m.def("euler", [](py::handle objN, py::handle objBase) { return bCatalogueBased<iEulerJacobi>(objN, objBase, "euler"); },
        py::arg("n"), py::arg("base") = 2, "Euler-Jacobi test: base^((n-1)/2) == (base/n) (mod n).");
  m.def("strong", [](py::handle objN, py::handle objBase) { return bCatalogueBased<iStrongFermat>(objN, objBase, "strong"); },
        py::arg("n"), py::arg("base") = 2, "Strong probable-prime test as published (a base n divides is not raised).");
  m.def("es", [](py::handle objN) { return iExtraStrongLucasBaillie(mpzN(objN)) != 0; }, py::arg("n"),
        "Extra strong Lucas test with Baillie's parameters (OEIS A217719).");
  m.def("aes", [](py::handle objN) { return iAlmostExtraStrongLucas(mpzN(objN)) != 0; }, py::arg("n"),
        "Almost extra strong Lucas test with Baillie's parameters.");
  m.def("lsv", [](py::handle objN) { return iLucasV(mpzN(objN)) != 0; }, py::arg("n"),
        "Lucas-V test of Baillie, Fiori and Wagstaff: Method A*, V(n+1) == 2Q (mod n).");
  m.def("bfw", [](py::handle objN) { return iBFW(mpzN(objN)) != 0; }, py::arg("n"),
        "The strengthened Baillie-PSW test of Baillie, Fiori and Wagstaff.");
  m.def("frobenius", [](py::handle objN) { return iFrobenius5(mpzN(objN)) != 0; }, py::arg("n"),
        "Frobenius test for x^2 - x - 1 (OEIS A212424).");
  m.def("perrin", [](py::handle objN) { return iPerrin(mpzN(objN)) != 0; }, py::arg("n"),
        "Perrin test: A(n) == 0 (mod n), unrestricted (OEIS A013998).");
  m.def("is_prime64", &bIsPrime64, py::arg("n"), "Exact primality of 0 <= n < 2**64.");
  m.def("primes", &objPrimeRange, py::arg("lo"), py::arg("hi"), py::arg("numpy") = false,
        "The primes in [lo, hi], hi < 2**32: a list, or a numpy uint32 array.");
  m.def("li", [](long double x) { return static_cast<double>(ldLi(x)); }, py::arg("x"),
        "The logarithmic integral li(x).");
  m.def("logint", &objLogInt, py::arg("x"),
        "(li(x), twin-prime, triplet and quadruplet estimates up to x).");
  m.def("zeta", [](long double x) { return static_cast<double>(ldZeta(x)); }, py::arg("x"),
        "The Riemann zeta function for x >= 0, x != 1, and the negative even integers.");
  m.def("riemann_r", [](long double x) { return static_cast<double>(ldRPCF(x)); }, py::arg("x"),
        "Riemann's prime-counting function R(x).");
  m.def("survey", &objSurvey, py::arg("lb"), py::arg("ub"), py::arg("threads") = 1,
        py::arg("list") = false, py::kw_only(), py::arg("tests") = py::none(),
        "Surveys [lb, ub] as the program does: its JSON summary as a dict (with the list's rows);\n"
        "tests, a list of the catalogue's keys, chooses the battery as --tests does.");
  m.def("tests", [] { return py::module_::import("json").attr("loads")(strCatalogueJson()); },
        "The catalogue of the survey's tests, as quorvel --catalogue prints it: a list of dicts\n"
        "with key, label, definition, report_a and report_b.");
  m.def("eval_expr", &objEvalExpr, py::arg("text"),
        "The integer value of an expression such as '2^89-1' or 'nextprime(10^20)'.");
}
