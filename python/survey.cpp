// python/survey.cpp - survey(): the driver's scan (iRunScan) on a thread of
// its own, its JSON summary and list read back from memory streams.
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

#include "driver/driver.h"
#include "python/int_convert.h"
#include "python/quorvel_error.h"
#include "util.h"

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

std::string strDecimal(const mpz_t mpz) {
  std::string str(mpz_sizeinbase(mpz, 10) + 2, '\0');
  mpz_get_str(&str[0], 10, mpz);
  str.resize(std::strlen(str.c_str()));
  return str;
}

// The interval [LB, UB] (LB <= UB) as vReadInterval normalises the
// program's bounds, from the integers themselves.
void vSetInterval(Interval* pInterval, const mpz_t mpzLB, const mpz_t mpzUB) {
  // Room for UB and the Fermat residue, in whole 32-bit words.
  pInterval->ulBits = static_cast<uint32_t>((mpz_sizeinbase(mpzUB, 2) + 32) / 32 * 32);
  mpz_init2(pInterval->mpzLB, pInterval->ulBits);
  mpz_init2(pInterval->mpzUB, pInterval->ulBits);
  mpz_init2(pInterval->mpzFirst, pInterval->ulBits);
  mpz_init2(pInterval->mpzOffset, 64);
  mpz_set(pInterval->mpzLB, mpzLB);
  mpz_set(pInterval->mpzUB, mpzUB);
  mpz_set(pInterval->mpzFirst, mpzLB);
  if (mpz_cmp_ui(pInterval->mpzFirst, 3) < 0) mpz_set_ui(pInterval->mpzFirst, 3);
  if (mpz_even_p(pInterval->mpzFirst)) mpz_add_ui(pInterval->mpzFirst, pInterval->mpzFirst, 1);
  mpz_sub(pInterval->mpzOffset, pInterval->mpzFirst, pInterval->mpzLB);
  mpz_sub_ui(pInterval->mpzOffset, pInterval->mpzOffset, 1);
  pInterval->ulPix = mpz_cmp_ui(mpzLB, 2) <= 0 && mpz_cmp_ui(mpzUB, 2) >= 0;
  pInterval->iBoundsMode = mpz_cmp_d(mpzUB, 1e19) < 0;
  pInterval->ulUF = ulUpdateFrequency(mpzUB, nullptr);
}

// The list's rows after its comment lines and header: n and a 0/1 for each
// of the nTests tests.
py::list objListRows(const std::string& strList, int nTests) {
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
    py::tuple objRow(1 + nTests);
    objRow[0] = objN;
    for (int iTest = 0; iTest < nTests; ++iTest)
      objRow[1 + iTest] = py::bool_(strLine[nTab + 1 + 2 * iTest] == '1');
    objRows.append(objRow);
  }
  return objRows;
}

}  // namespace

py::dict objSurvey(py::handle objLb, py::handle objUb, int iThreads, bool bList,
                   py::handle objTests) {
  if (iThreads < 0 || iThreads > kMaxThreads)
    throw py::value_error("survey() needs 0 <= threads <= 1024");
  // The battery, as --tests reads it: a list of the catalogue's keys.
  Battery battery;
  if (!objTests.is_none()) {
    if (py::isinstance<py::str>(objTests))
      throw py::type_error("survey() takes tests as a list of keys, such as ['fermat2', 'es']");
    std::string strList, strMessage;
    for (py::handle objKey : objTests) {
      if (!py::isinstance<py::str>(objKey))
        throw py::type_error("survey() takes tests as a list of keys (strings)");
      strList += (strList.empty() ? "" : ",") + objKey.cast<std::string>();
    }
    if (iParseBattery(strList, &battery, strMessage) != 0)
      throw py::value_error("survey(): " + strMessage);
  }
  mpz_t mpzLB, mpzUB;
  mpz_init(mpzLB);
  mpz_init(mpzUB);
  Interval interval;
  try {
    vMpzFromInt(mpzLB, objLb);
    vMpzFromInt(mpzUB, objUb);
    if (mpz_cmp(mpzLB, mpzUB) > 0) throw py::value_error("survey() needs lb <= ub");
  } catch (...) {
    mpz_clear(mpzLB);
    mpz_clear(mpzUB);
    throw;
  }
  vSetInterval(&interval, mpzLB, mpzUB);
  mpz_clear(mpzLB);
  mpz_clear(mpzUB);
  struct IntervalOwner {
    Interval* p;
    ~IntervalOwner() { vClearInterval(p); }
  } owner{&interval};

  const std::string strLB = strDecimal(interval.mpzLB);
  Outputs outputs;
  outputs.strJson = "-";
  outputs.vecStrIdentity = {strLB, strDecimal(interval.mpzUB)};
  const Battery* pBattery = battery.nTests ? &battery : nullptr;
  if (pBattery)
    outputs.vecStrIdentity.insert(outputs.vecStrIdentity.begin(),
                                  "--tests=" + strBatteryKeys(battery));
  MemoryStream out, err;
  std::unique_ptr<MemoryStream> pList;
  if (bList) {
    pList.reset(new MemoryStream);
    outputs.fpList = pList->fp;
    vWriteListHead(pList->fp, &interval, outputs.vecStrIdentity, pBattery);
  }
  volatile std::sig_atomic_t iSignal = 0;
  Scan scan = scanFresh(&interval, strLB.c_str(), iThreads == 0 ? iAvailableCores() : iThreads,
                        out.fp, err.fp, lfSeconds2());
  scan.piSignal = &iSignal;
  scan.bQuiet = true;
  scan.pOutputs = &outputs;
  scan.pBattery = pBattery;

  std::mutex mtx;
  std::condition_variable cv;
  bool bDone = false;
  int iStatus = 0;
  std::exception_ptr pFailure;
  std::thread thread([&] {
    try {
      iStatus = iRunScan(&scan);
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
  if (bList) objSummary["list"] = objListRows(pList->strClose(), batteryOf(pBattery).nTests);
  return objSummary;
}

}  // namespace quorvel
