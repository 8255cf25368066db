// python/survey.cpp - survey(): the driver's scan (iRunScan) on a thread of
// its own, its JSON summary and list read back from memory streams.
//
// The summary is the program's own: the scan writes it with --json=- into a
// memory stream, and json.loads turns it into the dict, so the keys and
// values are those of `quorvel --json=- LB UB`.  The calling thread waits
// without the interpreter's lock and takes it every kSignalPoll to run the
// signal handlers; when one raises (Ctrl-C: KeyboardInterrupt), it sets the
// scan's signal flag, which ends the scan as SIGINT ends the program, and
// a KeyboardInterrupt goes on to the caller as SurveyInterrupted, with the
// summary the scan wrote of the part surveyed.  The same polls call the
// progress callback with the counts the scan hands over after each chunk
// it merges (Scan::pfnMerged).  The scan runs on its own thread because
// Python runs its signal handlers only on the main thread, which must
// therefore stay free to poll them.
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

#include "driver/candidates.h"
#include "driver/driver.h"
#include "driver/provenance.h"
#include "python/int_convert.h"
#include "python/quorvel_error.h"
#include "util.h"

namespace py = pybind11;

namespace quorvel {

namespace {

constexpr std::chrono::milliseconds kSignalPoll(20);
constexpr int kMaxThreads = 1024;  // as QUORVEL_THREADS and --threads allow
// The least time between two calls of the progress callback.
constexpr double kProgressEvery = 0.1;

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

// The counts of the last chunk merged, handed from the scan's thread to the
// calling one for the progress callback.
struct Progress {
  std::mutex mtx;
  bool bNew = false;
  Counts counts;
};

void vOnMerged(void* pContext, const Counts& counts) {
  auto* pProgress = static_cast<Progress*>(pContext);
  std::lock_guard<std::mutex> lock(pProgress->mtx);
  pProgress->counts.ullPix = counts.ullPix;
  pProgress->counts.tallies = counts.tallies;
  pProgress->counts.ullCandidates = counts.ullCandidates;
  pProgress->bNew = true;
}

py::dict objCounts(const Counts& counts, const Battery* pBattery) {
  const Battery& battery = batteryOf(pBattery);
  py::dict objTallies;
  for (int iTest = 0; iTest < battery.nTests; ++iTest)
    objTallies[battery.aTests[iTest].strKey.c_str()] = counts.tallies.aullCount[iTest];
  py::dict objCounts;
  objCounts["candidates"] = counts.ullCandidates;
  objCounts["pix"] = counts.ullPix;
  objCounts["tallies"] = objTallies;
  return objCounts;
}

// The class of survey()'s interruption, made at import.
PyObject* g_pSurveyInterrupted = nullptr;

}  // namespace

void vAddSurveyInterrupted(py::module_& m) {
  g_pSurveyInterrupted = PyErr_NewExceptionWithDoc(
      "quorvel.SurveyInterrupted",
      "survey() ended by KeyboardInterrupt; .summary is the summary of the part surveyed "
      "(status \"interrupted\").",
      PyExc_KeyboardInterrupt, nullptr);
  if (!g_pSurveyInterrupted) throw py::error_already_set();
  m.attr("SurveyInterrupted") = py::handle(g_pSurveyInterrupted);
}

namespace {

// The list of survey(candidates=...): a path names a file, read as the
// program reads --candidates; any other iterable gives its items, ints or
// decimal texts, one a line, in memory.
struct ListSource {
  CandidateList list;
  std::string strText;
  std::string strIdentity;
  ListSource(py::handle objCandidates) {
    py::object objOs = py::module_::import("os");
    if (py::isinstance<py::str>(objCandidates) ||
        py::isinstance(objCandidates, objOs.attr("PathLike"))) {
      const std::string strPath = py::str(objOs.attr("fspath")(objCandidates));
      vOpenList(&list, strPath);
      strIdentity = "--candidates=" + strPath;
      return;
    }
    for (py::handle objItem : objCandidates) {
      strText += py::str(objItem).cast<std::string>();
      strText += '\n';
    }
    list.strName = "<iterable>";
    list.fp = fmemopen(strText.empty() ? nullptr : &strText[0], strText.size(), "r");
    if (!list.fp) list.fp = std::fopen("/dev/null", "r");
    if (!list.fp) throw std::bad_alloc();
    strIdentity = "--candidates=-";
  }
  ~ListSource() {
    if (list.fp && list.fp != stdin) std::fclose(list.fp);
  }
  ListSource(const ListSource&) = delete;
  ListSource& operator=(const ListSource&) = delete;
};

}  // namespace

py::dict objSurvey(py::handle objLb, py::handle objUb, int iThreads, bool bList,
                   py::handle objTests, py::handle objCandidates, py::handle objProgress) {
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
  const bool bCandidates = !objCandidates.is_none();
  if (bCandidates != (objLb.is_none() && objUb.is_none()))
    throw py::value_error(bCandidates ? "survey() takes no bounds with candidates"
                                      : "survey() needs lb and ub, or candidates");
  std::unique_ptr<ListSource> pSource;
  if (bCandidates) pSource.reset(new ListSource(objCandidates));
  mpz_t mpzLB, mpzUB;
  mpz_init(mpzLB);
  mpz_init(mpzUB);
  Interval interval;
  try {
    if (!bCandidates) {
      vMpzFromInt(mpzLB, objLb);
      vMpzFromInt(mpzUB, objUb);
    }
    if (mpz_cmp(mpzLB, mpzUB) > 0) throw py::value_error("survey() needs lb <= ub");
  } catch (...) {
    mpz_clear(mpzLB);
    mpz_clear(mpzUB);
    throw;
  }
  // Room for UB and the Fermat residue, in whole 32-bit words; LB <= UB, so
  // the program's normalisation leaves the bounds as given.
  vMakeInterval(&interval, mpzLB, mpzUB,
                static_cast<uint32_t>((mpz_sizeinbase(mpzUB, 2) + 32) / 32 * 32), nullptr);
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
  if (pSource) {
    interval.ulUF = kListUpdateFrequency;
    outputs.vecStrIdentity = {pSource->strIdentity};
  }
  const Battery* pBattery = battery.nTests ? &battery : nullptr;
  if (pBattery)
    outputs.vecStrIdentity.insert(outputs.vecStrIdentity.begin(),
                                  "--tests=" + strBatteryKeys(battery));
  outputs.strStarted = strUtcNow();
  MemoryStream out, err;
  std::unique_ptr<MemoryStream> pList;
  if (bList) {
    pList.reset(new MemoryStream);
    outputs.fpList = pList->fp;
    vWriteListHead(pList->fp, &interval, outputs.vecStrIdentity, pBattery,
                   pSource ? &pSource->list : nullptr);
  }
  volatile std::sig_atomic_t iSignal = 0;
  Scan scan = scanFresh(&interval, strLB.c_str(), iThreads == 0 ? iAvailableCores() : iThreads,
                        out.fp, err.fp, lfSeconds2());
  scan.piSignal = &iSignal;
  scan.bQuiet = true;
  scan.pOutputs = &outputs;
  if (pSource) scan.pList = &pSource->list;
  scan.pBattery = pBattery;
  const bool bProgress = !objProgress.is_none();
  Progress progress;
  if (bProgress) {
    scan.pfnMerged = vOnMerged;
    scan.pMergedContext = &progress;
  }
  // The odd candidates in [first, UB], for the share done; a list's length
  // is not known before it is read, so its share is nan.
  double lfCandidates = 0;
  if (!pSource && mpz_cmp(interval.mpzFirst, interval.mpzUB) <= 0) {
    mpz_t mpzCount;
    mpz_init(mpzCount);
    mpz_sub(mpzCount, interval.mpzUB, interval.mpzFirst);
    mpz_fdiv_q_2exp(mpzCount, mpzCount, 1);
    lfCandidates = mpz_get_d(mpzCount) + 1;
    mpz_clear(mpzCount);
  }
  const bool bListSource = pSource != nullptr;
  auto lfShare = [lfCandidates, bListSource](double lfDone) {
    if (bListSource) return std::nan("");
    return lfCandidates > 0 ? lfDone / lfCandidates : 1.0;
  };
  // Calls progress(share, counts, seconds); false when it raised.
  auto bCallProgress = [&](const Counts& counts, double lfShareDone) {
    const py::tuple objArgs = py::make_tuple(lfShareDone, objCounts(counts, pBattery),
                                             lfSeconds2() - scan.lfT0);
    PyObject* pResult = PyObject_Call(objProgress.ptr(), objArgs.ptr(), nullptr);
    Py_XDECREF(pResult);
    return pResult != nullptr;
  };
  double lfLastProgress = scan.lfT0;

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
        bool bStop = PyErr_CheckSignals() != 0;
        if (!bStop && bProgress && lfSeconds2() - lfLastProgress >= kProgressEvery) {
          Counts counts;
          bool bNew;
          {
            std::lock_guard<std::mutex> lockProgress(progress.mtx);
            bNew = progress.bNew;
            progress.bNew = false;
            counts = progress.counts;
          }
          if (bNew) {
            bStop = !bCallProgress(counts, lfShare(static_cast<double>(counts.ullCandidates)));
            lfLastProgress = lfSeconds2();
          }
        }
        // A signal handler's or the callback's exception ends the scan as
        // SIGINT does; it stays set for the caller.
        if (bStop) {
          bInterrupted = true;
          iSignal = SIGINT;
        }
      }
      lock.lock();
    }
  }
  thread.join();
  if (bInterrupted) {
    // The handler's or the callback's exception is still set.  A
    // KeyboardInterrupt becomes SurveyInterrupted (a KeyboardInterrupt
    // too), carrying the summary the scan wrote of the part surveyed.
    py::error_already_set error;
    if (!error.matches(PyExc_KeyboardInterrupt) || pFailure) throw error;
    const std::string strJson = out.strClose();
    py::dict objPartial = py::module_::import("json").attr("loads")(strJson);
    if (bList) objPartial["list"] = objListRows(pList->strClose(), batteryOf(pBattery).nTests);
    py::object objInterrupted = py::reinterpret_borrow<py::object>(g_pSurveyInterrupted)(
        "survey() interrupted after " + std::to_string(objPartial["candidates"].cast<uint64_t>()) +
        " candidates; the summary so far is in .summary");
    objInterrupted.attr("summary") = objPartial;
    PyErr_SetObject(g_pSurveyInterrupted, objInterrupted.ptr());
    throw py::error_already_set();
  }
  if (pFailure) std::rethrow_exception(pFailure);
  const std::string strJson = out.strClose();
  if (iStatus != 0) {
    std::string strWhy = err.strClose();
    throw QuorvelError("survey(): the scan ended with status " + std::to_string(iStatus) +
                       (strWhy.empty() ? "" : ": " + strWhy));
  }
  py::dict objSummary = py::module_::import("json").attr("loads")(strJson);
  const int nTests = batteryOf(pBattery).nTests;
  if (bList) objSummary["list"] = objListRows(pList->strClose(), nTests);
  if (bProgress) {
    // The last call: the final counts (share 1 for a completed survey).
    Counts counts;
    counts.ullCandidates = objSummary["candidates"].cast<uint64_t>();
    counts.ullPix = objSummary["pix"].cast<uint64_t>();
    const Battery& battery = batteryOf(pBattery);
    for (int iTest = 0; iTest < nTests; ++iTest)
      counts.tallies.aullCount[iTest] =
          objSummary["tallies"][battery.aTests[iTest].strKey.c_str()].cast<uint64_t>();
    if (!bCallProgress(counts, 1.0)) throw py::error_already_set();
  }
  return objSummary;
}

}  // namespace quorvel
