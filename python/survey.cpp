// python/survey.cpp - survey(): the driver's survey of two integers
// (iSurveyIntegers, driver/survey_api.h) on a thread of its own, its JSON
// summary and list read back from memory streams.
//
// The summary is the program's own: the scan writes it with --json=- into a
// memory stream, and json.loads turns it into the dict, so the keys and
// values are those of `quorvel --json=- LB UB`.  The calling thread waits
// without the interpreter's lock and takes it every kSignalPoll to run the
// signal handlers; when one raises (Ctrl-C: KeyboardInterrupt), it sets the
// scan's signal flag, which ends the scan as SIGINT ends the program, and
// the exception goes on to the caller.  The scan runs on its own thread
// because Python runs its signal handlers only on the main thread, which
// must therefore stay free to poll them.
#include "python/survey.h"

#include <gmp.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "driver/survey_api.h"
#include "python/int_convert.h"
#include "python/quorvel_error.h"

namespace py = pybind11;

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds kSignalPoll(20);
constexpr int kMaxThreads = 1024;  // as QUORVEL_THREADS and --threads allow

// A FILE that writes into memory; the text is valid after close.
struct MemoryStream {
  char* pch = nullptr;
  size_t n = 0;
  FILE* fp;
  MemoryStream() : fp(open_memstream(&pch, &n)) {
    if (!fp) throw std::bad_alloc();
  }
  std::string strClose() {
    std::fclose(fp);
    fp = nullptr;
    return std::string(pch, n);
  }
  ~MemoryStream() {
    if (fp) std::fclose(fp);
    std::free(pch);
  }
};

// The list's rows after its comment lines and header: n and seven 0/1.
py::list objListRows(const std::string& strList) {
  py::list objRows;
  size_t nAt = 0;
  bool bHeader = true;
  while (nAt < strList.size()) {
    size_t nEnd = strList.find('\n', nAt);
    if (nEnd == std::string::npos) nEnd = strList.size();
    const std::string strLine = strList.substr(nAt, nEnd - nAt);
    nAt = nEnd + 1;
    if (bHeader) {
      bHeader = strLine.empty() || strLine[0] == '#' || strLine.compare(0, 2, "n\t") == 0;
      if (bHeader) continue;
    }
    const size_t nTab = strLine.find('\t');
    auto objN = py::reinterpret_steal<py::object>(
        PyLong_FromString(strLine.substr(0, nTab).c_str(), nullptr, 10));
    if (!objN) throw py::error_already_set();
    py::tuple objRow(1 + kSurveyVerdicts);
    objRow[0] = objN;
    for (int iTest = 0; iTest < kSurveyVerdicts; ++iTest)
      objRow[1 + iTest] = py::bool_(strLine[nTab + 1 + 2 * iTest] == '1');
    objRows.append(objRow);
  }
  return objRows;
}

}  // namespace

py::dict objSurvey(py::handle objLb, py::handle objUb, int iThreads, bool bList) {
  if (iThreads < 0 || iThreads > kMaxThreads)
    throw py::value_error("survey() needs 0 <= threads <= 1024");
  mpz_t mpzLB, mpzUB;
  mpz_init(mpzLB);
  mpz_init(mpzUB);
  struct MpzOwner {
    mpz_ptr a, b;
    ~MpzOwner() {
      mpz_clear(a);
      mpz_clear(b);
    }
  } owner{mpzLB, mpzUB};
  vMpzFromInt(mpzLB, objLb);
  vMpzFromInt(mpzUB, objUb);
  if (mpz_cmp(mpzLB, mpzUB) > 0) throw py::value_error("survey() needs lb <= ub");

  MemoryStream out, err;
  std::unique_ptr<MemoryStream> pList;
  if (bList) pList.reset(new MemoryStream);
  volatile std::sig_atomic_t iSignal = 0;

  std::mutex mtx;
  std::condition_variable cv;
  bool bDone = false;
  int iStatus = 0;
  std::exception_ptr pFailure;
  std::thread thread([&] {
    try {
      iStatus = iSurveyIntegers(mpzLB, mpzUB, iThreads, out.fp, pList ? pList->fp : nullptr,
                                err.fp, &iSignal);
    } catch (...) {
      pFailure = std::current_exception();  // a fatal error, as QuorvelError
    }
    std::lock_guard<std::mutex> lock(mtx);
    bDone = true;
    cv.notify_one();
  });
  bool bInterrupted = false;
  {
    py::gil_scoped_release release;
    std::unique_lock<std::mutex> lock(mtx);
    while (!cv.wait_for(lock, kSignalPoll, [&] { return bDone; })) {
      if (bInterrupted) continue;
      lock.unlock();
      {
        py::gil_scoped_acquire acquire;
        if (PyErr_CheckSignals() != 0) {
          bInterrupted = true;
          iSignal = SIGINT;
        }
      }
      lock.lock();
    }
  }
  thread.join();
  // The handler's exception (KeyboardInterrupt) is still set.
  if (bInterrupted) throw py::error_already_set();
  if (pFailure) std::rethrow_exception(pFailure);
  const std::string strJson = out.strClose();
  if (iStatus != 0) {
    std::string strWhy = err.strClose();
    throw QuorvelError("survey(): the scan ended with status " + std::to_string(iStatus) +
                       (strWhy.empty() ? "" : ": " + strWhy));
  }
  py::dict objSummary = py::module_::import("json").attr("loads")(strJson);
  if (bList) objSummary["list"] = objListRows(pList->strClose());
  return objSummary;
}

}  // namespace quorvel
