// driver/scan.cpp - the survey's scan: the candidates cut into chunks, tested
// by worker threads or by the main thread alone, merged in order by the main
// thread, which writes everything.
//
// The odd candidates are cut into chunks of consecutive odd integers, handed
// out in increasing order.  Whoever tests a chunk (a worker, or the main
// thread when no worker is asked for) uses its own integers and counters and
// writes nothing; for each candidate whose offset is a multiple of UF it
// keeps the number of primes the chunk had found before it.  Only the main
// thread writes: it merges the chunks in their order, so every progress line
// is drawn for the offset a single pass would draw it for, with the same Pix
// (the primes before the chunk plus those kept for the line), and in the
// same order; the time shown is the real time at which it is drawn.  One
// scan serves every worker count, so each thing the survey writes is written
// in one place, by the merge.
//
// A counterexample stops its chunk at that candidate, and the chunks above it
// are abandoned: their results can never be shown.  The chunks below it run
// to their end, since one of them may hold a smaller counterexample; when the
// merge reaches the lowest chunk with one, every smaller N has been judged,
// and the report is the one a single pass would have written, after the
// progress lines due before it.
//
// The library state the tests share: the small-prime table is built here
// before any worker starts, so the workers only read it; ulDmax is raised
// atomically by the Selfridge search.  Signals are blocked in the workers, so
// the handler always runs on the main thread, which polls its flag while it
// waits (and between candidates when it tests a chunk itself) and then stops
// the workers before the process ends.
#include "driver/driver.h"

#include "sieve.h"
#include "util.h"
#include "util/fatal_api.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <csignal>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

namespace quorvel {

namespace {

// A QUORVEL_THREADS above this is taken as this.
constexpr int kMaxWorkers = 1024;

// How often the waiting main thread looks at the signal flag: a signal ends
// the run at most this much later than between two candidates.
constexpr std::chrono::milliseconds kSignalPoll(20);

// A candidate whose offset is a multiple of UF, and the primes its chunk had
// counted before it.
struct ProgressPoint {
  uint32_t ulAt;
  uint64_t ullPixBefore;
};

// A run of consecutive odd candidates and what was found there.
struct Chunk {
  uint64_t ullSeq;       // position in the order of chunks, from 0
  mpz_t mpzFirst;        // first candidate
  mpz_t mpzOffset;       // its offset, N - LB - 1
  uint32_t ulCount;      // candidates in the chunk
  bool bDone = false;    // its tester has finished with it (under the lock)
  uint64_t ullPix = 0;   // reference primes among the candidates tested
  Tallies tallies = {};
  std::vector<ProgressPoint> progress;
  // The composites that passed a test, for the list: their place in the
  // chunk and their verdicts.
  std::vector<std::pair<uint32_t, Verdicts>> vecRows;
  Judgement iJudged = kJudgedTallied;  // a report stopped the chunk at ulAt
  uint32_t ulAt = 0;
  Verdicts verdicts = {};

  Chunk() {
    mpz_init(mpzFirst);
    mpz_init2(mpzOffset, 64);
  }
  ~Chunk() {
    mpz_clear(mpzFirst);
    mpz_clear(mpzOffset);
  }
  Chunk(const Chunk&) = delete;
  Chunk& operator=(const Chunk&) = delete;
};

// What the main thread and the workers share.  The lock guards the queue,
// the next chunk's start and every chunk's bDone; a chunk's results belong to
// its tester until bDone is set and to the main thread after.
struct Shared {
  const Interval* pInterval;
  std::mutex mtx;
  std::condition_variable cvDone;  // a chunk was finished
  std::condition_variable cvRoom;  // the queue has room again, or stop
  std::deque<std::unique_ptr<Chunk>> queue;  // handed out, not yet merged
  size_t nWindow;                  // most chunks handed out ahead of the merge
  mpz_t mpzNext;                   // first candidate of the next chunk
  mpz_t mpzNextOffset;
  mpz_t mpzLeft;                   // work integer of the hand-out
  uint64_t ullNextSeq = 0;
  uint32_t ulChunk;                // candidates per chunk
  mpz_t mpzCut;                    // the next power of ten a chunk must not cross
  std::atomic<bool> bStop{false};
  // The lowest chunk that stopped at a counterexample (UINT64_MAX: none).
  std::atomic<uint64_t> ullFirstReport{UINT64_MAX};

  Shared(const Interval* pI, int iWorkers, uint32_t ulChunkSize)
      : pInterval(pI), nWindow(8 * static_cast<size_t>(iWorkers)), ulChunk(ulChunkSize) {
    mpz_init_set(mpzNext, pI->mpzFirst);
    mpz_init_set(mpzNextOffset, pI->mpzOffset);
    mpz_init(mpzLeft);
    mpz_init_set_ui(mpzCut, 1);
  }
  ~Shared() {
    mpz_clear(mpzNext);
    mpz_clear(mpzNextOffset);
    mpz_clear(mpzLeft);
    mpz_clear(mpzCut);
  }
  Shared(const Shared&) = delete;
  Shared& operator=(const Shared&) = delete;
};

// Candidates per chunk by the size class of UB: a chunk costs some
// milliseconds, enough that handing it out is nothing beside testing it,
// little enough that the last chunks of a run leave no worker idle for long.
// A short interval is cut finer, so that every worker gets some chunks.
uint32_t ulChunkSize(const Interval* pI, int iWorkers) {
  static const uint32_t kChunkBySize[kSizeClasses] = {512, 32, 4, 1};
  uint32_t ulChunk = kChunkBySize[iSizeClass(pI->mpzUB)];
  if (mpz_cmp(pI->mpzFirst, pI->mpzUB) <= 0) {
    mpz_t mpzPerWorker;
    mpz_init(mpzPerWorker);
    mpz_sub(mpzPerWorker, pI->mpzUB, pI->mpzFirst);
    mpz_fdiv_q_2exp(mpzPerWorker, mpzPerWorker, 1);
    mpz_add_ui(mpzPerWorker, mpzPerWorker, 1);  // the candidates of the interval
    mpz_cdiv_q_ui(mpzPerWorker, mpzPerWorker, 8 * static_cast<unsigned long>(iWorkers));
    if (mpz_cmp_ui(mpzPerWorker, ulChunk) < 0) ulChunk = static_cast<uint32_t>(mpz_get_ui(mpzPerWorker));
    mpz_clear(mpzPerWorker);
  }
  return ulChunk;
}

// Hands out the next chunk (the lock held), or returns null once the
// interval is covered, a counterexample lies below it, or the run stops.
Chunk* pTakeChunk(Shared* s) {
  const Interval* pI = s->pInterval;
  if (s->bStop.load() || mpz_cmp(s->mpzNext, pI->mpzUB) > 0 ||
      s->ullNextSeq > s->ullFirstReport.load())
    return nullptr;
  // (UB - next)/2 + 1 candidates are left.
  mpz_sub(s->mpzLeft, pI->mpzUB, s->mpzNext);
  mpz_fdiv_q_2exp(s->mpzLeft, s->mpzLeft, 1);
  uint32_t ulCount = mpz_cmp_ui(s->mpzLeft, s->ulChunk - 1) < 0
                         ? static_cast<uint32_t>(mpz_get_ui(s->mpzLeft)) + 1
                         : s->ulChunk;
  // A chunk ends below a power of ten, so that the merge sees the counts
  // over [LB, 10^k] between two chunks; a power of ten above UB cuts nothing.
  while (mpz_cmp(s->mpzCut, s->mpzNext) < 0) mpz_mul_ui(s->mpzCut, s->mpzCut, 10);
  if (mpz_cmp(s->mpzCut, pI->mpzUB) <= 0) {
    // The odd candidates in [next, cut): (cut - next + 1) / 2.
    mpz_sub(s->mpzLeft, s->mpzCut, s->mpzNext);
    mpz_add_ui(s->mpzLeft, s->mpzLeft, 1);
    mpz_fdiv_q_2exp(s->mpzLeft, s->mpzLeft, 1);
    if (mpz_cmp_ui(s->mpzLeft, ulCount) < 0) ulCount = static_cast<uint32_t>(mpz_get_ui(s->mpzLeft));
  }
  std::unique_ptr<Chunk> pChunk(new Chunk);
  pChunk->ullSeq = s->ullNextSeq++;
  pChunk->ulCount = ulCount;
  mpz_set(pChunk->mpzFirst, s->mpzNext);
  mpz_set(pChunk->mpzOffset, s->mpzNextOffset);
  mpz_add_ui(s->mpzNext, s->mpzNext, 2 * static_cast<unsigned long>(ulCount));
  mpz_add_ui(s->mpzNextOffset, s->mpzNextOffset, 2 * static_cast<unsigned long>(ulCount));
  s->queue.push_back(std::move(pChunk));
  return s->queue.back().get();
}

void vLowerFirstReport(Shared* s, uint64_t ullSeq) {
  uint64_t ullSeen = s->ullFirstReport.load();
  while (ullSeq < ullSeen && !s->ullFirstReport.compare_exchange_weak(ullSeen, ullSeq)) {
  }
}

// The integers a tester of chunks works with.
struct Work {
  mpz_t mpzN, mpzFermat;
  explicit Work(uint32_t ulBits) {
    mpz_init2(mpzN, ulBits);
    mpz_init2(mpzFermat, ulBits);
  }
  ~Work() {
    mpz_clear(mpzN);
    mpz_clear(mpzFermat);
  }
};

// The survey's step over one chunk: the verdicts of each candidate, the
// counts kept in the chunk, a report only noted.  piSignal is the signal
// flag when the main thread tests the chunk itself (a worker has none: the
// main thread stops it through bStop).
void vTestChunk(Shared* s, Chunk* c, Work* w, const volatile std::sig_atomic_t* piSignal) {
  const uint32_t ulUF = s->pInterval->ulUF;
  uint64_t ullRem = mpz_fdiv_ui(c->mpzOffset, ulUF);  // offset mod UF, never negative
  mpz_set(w->mpzN, c->mpzFirst);
  for (uint32_t j = 0; j < c->ulCount; ++j) {
    // Stopped, or a smaller counterexample makes this chunk's results moot.
    if (s->bStop.load(std::memory_order_relaxed) || (piSignal && *piSignal) ||
        s->ullFirstReport.load(std::memory_order_relaxed) < c->ullSeq)
      return;
    if (ullRem == 0) c->progress.push_back({j, c->ullPix});
    Verdicts v;
    pfnFormVerdicts(&v, w->mpzN, w->mpzFermat);
    bool bListed = false;
    if (!v.iReference)
      for (int iTest = 0; iTest < kTests; ++iTest) bListed = bListed || v.aiPass[iTest];
    if (bListed) c->vecRows.emplace_back(j, v);
    // The counts of a chunk cover the candidates before its report.
    Judgement iJudged = iClassifyVerdicts(&v);
    if (iJudged != kJudgedTallied) {
      c->iJudged = iJudged;
      c->ulAt = j;
      c->verdicts = v;
      vLowerFirstReport(s, c->ullSeq);
      return;
    }
    c->ullPix += v.iReference != 0;
    vTallyVerdicts(&v, &c->tallies);
    mpz_add_ui(w->mpzN, w->mpzN, 2);
    ullRem = (ullRem + 2) % ulUF;
  }
}

void vWorker(Shared* s) {
  Work w(s->pInterval->ulBits);
  for (;;) {
    Chunk* c;
    {
      std::unique_lock<std::mutex> lock(s->mtx);
      s->cvRoom.wait(lock, [s] { return s->bStop.load() || s->queue.size() < s->nWindow; });
      c = pTakeChunk(s);
    }
    if (!c) break;
    vTestChunk(s, c, &w, nullptr);
    {
      std::lock_guard<std::mutex> lock(s->mtx);
      c->bDone = true;
    }
    s->cvDone.notify_one();
  }
}

// The merged state of the main thread: everything below the next chunk.
struct Merged {
  Counts counts;
  mpz_t mpzOffset;   // offset of the next chunk's first candidate
  mpz_t mpzNext;     // the next chunk's first candidate, LB + offset + 1
  mpz_t mpzDecade;   // the next power of ten whose counts are due
  mpz_t mpzPoint;    // offset of a progress line
  mpz_t mpzDisplay;  // LB + offset, for the progress line
  mpz_t mpzN;        // a reported candidate

  // The state before the interval's first candidate, with the counts the
  // run starts from.
  Merged(const Interval* pI, const Counts& start) : counts(start) {
    mpz_init_set(mpzOffset, pI->mpzOffset);
    mpz_init2(mpzNext, pI->ulBits);
    mpz_set(mpzNext, pI->mpzFirst);
    // The first power of ten above LB (and above the last decade of the
    // counts the run resumes from).
    mpz_init_set_ui(mpzDecade, 1);
    while (mpz_cmp(mpzDecade, pI->mpzLB) <= 0) mpz_mul_ui(mpzDecade, mpzDecade, 10);
    for (size_t i = 0; i < counts.vecDecades.size(); ++i) mpz_mul_ui(mpzDecade, mpzDecade, 10);
    mpz_init2(mpzPoint, 64);
    mpz_init2(mpzDisplay, 64);
    mpz_init2(mpzN, pI->ulBits);
  }
  ~Merged() {
    mpz_clear(mpzOffset);
    mpz_clear(mpzNext);
    mpz_clear(mpzDecade);
    mpz_clear(mpzPoint);
    mpz_clear(mpzDisplay);
    mpz_clear(mpzN);
  }
  Merged(const Merged&) = delete;
  Merged& operator=(const Merged&) = delete;
};

// Records the decades the merge has passed: every power of ten in
// (LB, UB] below the next candidate.  The prime 2 is counted from the start
// but lies above 10^0.
void vPassDecades(const Interval* pI, Merged* m) {
  while (mpz_cmp(m->mpzDecade, pI->mpzUB) <= 0 && mpz_cmp(m->mpzDecade, m->mpzNext) < 0) {
    Decade d;
    d.strX.resize(mpz_sizeinbase(m->mpzDecade, 10) + 1);
    mpz_get_str(&d.strX[0], 10, m->mpzDecade);
    d.strX.resize(std::strlen(d.strX.c_str()));
    d.ullPix = m->counts.ullPix - (pI->ulPix && mpz_cmp_ui(m->mpzDecade, 2) < 0);
    d.tallies = m->counts.tallies;
    m->counts.vecDecades.push_back(d);
    mpz_mul_ui(m->mpzDecade, m->mpzDecade, 10);
  }
}

// Adds the first nCandidates candidates of a chunk to the merged counts and
// its rows to the list (a report's candidate ends the chunk, and its row,
// when it has one, the list).
void vAddChunk(const Scan* pScan, const Chunk* c, uint32_t nCandidates, Merged* m) {
  m->counts.ullPix += c->ullPix;
  for (int iTest = 0; iTest < kTests; ++iTest)
    m->counts.tallies.aullCount[iTest] += c->tallies.aullCount[iTest];
  m->counts.ullCandidates += nCandidates;
  FILE* fpList = pScan->pOutputs ? pScan->pOutputs->fpList : nullptr;
  if (fpList)
    for (const auto& row : c->vecRows) {
      mpz_add_ui(m->mpzN, c->mpzFirst, 2 * static_cast<unsigned long>(row.first));
      vWriteListRow(fpList, m->mpzN, &row.second);
    }
  mpz_add_ui(m->mpzOffset, m->mpzOffset, 2 * static_cast<unsigned long>(nCandidates));
  mpz_add_ui(m->mpzNext, m->mpzNext, 2 * static_cast<unsigned long>(nCandidates));
}

// Merges the next chunk: its progress lines, then its counts, or the
// counts up to the report that stopped it and the report.  Returns 1 after
// a report, -1 after a report that could not be written.
int iMergeChunk(const Scan* pScan, const Chunk* c, Merged* m) {
  const Interval* pI = pScan->pInterval;
  const bool bReport = c->iJudged != kJudgedTallied;
  for (const ProgressPoint& p : c->progress) {
    if (pScan->bQuiet) break;
    if (bReport && p.ulAt > c->ulAt) break;
    mpz_add_ui(m->mpzPoint, c->mpzOffset, 2 * static_cast<unsigned long>(p.ulAt));
    vProgressLine(pScan->fpErr, pI, m->mpzPoint, m->mpzDisplay,
                  m->counts.ullPix + p.ullPixBefore, pScan->lfT0);
  }
  vAddChunk(pScan, c, bReport ? c->ulAt : c->ulCount, m);
  vPassDecades(pI, m);
  if (!bReport) return 0;
  // m->mpzNext and m->mpzOffset are the reported candidate's now.
  Tallies unused = {};
  std::clearerr(pScan->fpErr);
  iJudgeVerdicts(&c->verdicts, &unused, m->mpzNext, m->mpzOffset, pScan->szArg1, pScan->fpErr);
  return iCheckWritten(pScan->fpErr, "standard error") ? -1 : 1;
}

// Starts the workers with the survey's signals blocked, so that none of
// them ever runs the handler; the main thread's mask is restored after.
void vStartWorkers(Shared* s, int iWorkers, std::vector<std::thread>* pThreads) {
  sigset_t setBlock, setOld;
  sigemptyset(&setBlock);
  sigaddset(&setBlock, SIGINT);
  sigaddset(&setBlock, SIGTERM);
#ifdef SIGBREAK
  sigaddset(&setBlock, SIGBREAK);
#endif
  pthread_sigmask(SIG_BLOCK, &setBlock, &setOld);
  for (int i = 0; i < iWorkers; ++i) {
    try {
      pThreads->emplace_back(vWorker, s);
    } catch (const std::system_error&) {
      break;  // the workers already started do the whole run
    }
  }
  pthread_sigmask(SIG_SETMASK, &setOld, nullptr);
}

}  // namespace

int iAvailableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return CPU_COUNT(&set);
  unsigned uCores = std::thread::hardware_concurrency();
  return uCores > 0 ? static_cast<int>(uCores) : 1;
}

int iWorkerCount(const char* szThreads) {
  if (!szThreads || !*szThreads) return 1;
  long lValue = 0;
  for (const char* p = szThreads; *p; ++p) {
    if (*p < '0' || *p > '9') return 1;  // not a plain decimal count
    if (lValue <= kMaxWorkers) lValue = 10 * lValue + (*p - '0');
  }
  if (lValue == 0) return iAvailableCores();
  return lValue > kMaxWorkers ? kMaxWorkers : static_cast<int>(lValue);
}

Scan scanFresh(const Interval* pInterval, const char* szArg1, int iWorkers, FILE* fpOut,
               FILE* fpErr, double lfT0) {
  static const volatile std::sig_atomic_t kNoSignal = 0;
  Scan scan;
  scan.pInterval = pInterval;
  scan.szArg1 = szArg1;
  scan.iWorkers = iWorkers;
  scan.fpOut = fpOut;
  scan.fpErr = fpErr;
  scan.lfT0 = lfT0;
  scan.piSignal = &kNoSignal;
  scan.start.ullPix = pInterval->ulPix;
  scan.bQuiet = false;
  scan.pOutputs = nullptr;
  return scan;
}

namespace {

// The outputs of the run's end: the checkpoint (finished unless
// interrupted) and the JSON summary.  Returns 1 when one of them could not
// be written.
int iRecordEnd(const Scan* pScan, const Merged* m, Ending iEnding,
               const Counterexample* pCounterexample) {
  Outputs* pR = pScan->pOutputs;
  const double lfSeconds = lfSeconds2() - pScan->lfT0;
  // Every row is on disk before a checkpoint says so; after a failed write
  // of the list no checkpoint is written: the last one matches the list's
  // first rows, and a resume cuts the list back to them.
  uint64_t ullListLength = 0;
  int iFailed = iSyncList(pR, !pR->strCheckpoint.empty(), &ullListLength);
  if (!pR->strCheckpoint.empty() && !iFailed) {
    // A finished run's checkpoint says so; the next start prints the same
    // end again (the report's candidate is judged once more).
    iFailed |= iWriteCheckpoint(pScan, m->counts, m->mpzNext, iEnding, ullListLength, lfSeconds);
  }
  if (!pR->strJson.empty()) {
    Counts counts = m->counts;
    if (pCounterexample) {
      // The JSON counts include the reported candidate: its row is the
      // list's last.
      ++counts.ullCandidates;
      counts.ullPix += pCounterexample->verdicts.iReference != 0;
      vTallyVerdicts(&pCounterexample->verdicts, &counts.tallies);
    }
    iFailed |= iWriteJson(pScan, counts, iEnding, pCounterexample, lfSeconds);
  }
  return iFailed;
}

// Writes a checkpoint of the merged position while the run goes on.
int iRecordProgress(const Scan* pScan, const Merged* m) {
  // Every row below the position is on disk before the checkpoint says so.
  uint64_t ullListLength = 0;
  if (iSyncList(pScan->pOutputs, true, &ullListLength)) return 1;
  return iWriteCheckpoint(pScan, m->counts, m->mpzNext, kEndRunning, ullListLength,
                          lfSeconds2() - pScan->lfT0);
}

}  // namespace

namespace {

// Stops the workers and waits for them; the chunks still queued are moot.
void vStopWorkers(Shared* s, std::vector<std::thread>* pThreads) {
  {
    std::lock_guard<std::mutex> lock(s->mtx);
    s->bStop = true;
  }
  s->cvRoom.notify_all();
  for (std::thread& t : *pThreads) t.join();
  s->queue.clear();
}

// How the merge loop ended.
struct LoopEnd {
  int iStatus = -1;                     // 0 summary or report, 1 a write failed, or the signal
  bool bSummary = false;                // the interval was covered
  std::unique_ptr<Chunk> pReportChunk;  // the chunk whose report was written
};

// The main thread's loop: merges the chunks in their order as their testers
// finish them (testing them itself when there is no worker), writes the
// checkpoints due, and ends at the interval's end, a report, a failed write
// or a signal, as *pEnd says.  pOwnWork is the main thread's integers, null
// with workers.
void vMergeLoop(const Scan* pScan, Shared* s, Merged* m, Work* pOwnWork, LoopEnd* pEnd) {
  const Outputs* pOutputs = pScan->pOutputs;
  const bool bCheckpoints = pOutputs && !pOutputs->strCheckpoint.empty();
  double lfLastCheckpoint = lfSeconds2();
  LoopEnd& end = *pEnd;
  std::unique_lock<std::mutex> lock(s->mtx);
  while (end.iStatus < 0) {
    if (*pScan->piSignal) {
      end.iStatus = *pScan->piSignal;
    } else if (!s->queue.empty() && s->queue.front()->bDone) {
      std::unique_ptr<Chunk> pChunk = std::move(s->queue.front());
      s->queue.pop_front();
      lock.unlock();
      s->cvRoom.notify_one();
      const int iMerged = iMergeChunk(pScan, pChunk.get(), m);
      if (iMerged) {
        end.iStatus = iMerged > 0 ? 0 : 1;
        end.pReportChunk = std::move(pChunk);
      } else if (iCheckListRows(pScan->pOutputs)) {
        end.iStatus = 1;  // a row could not be written: the run stops here
      } else if (bCheckpoints &&
                 lfSeconds2() - lfLastCheckpoint >= pOutputs->lfCheckpointEvery) {
        if (iRecordProgress(pScan, m)) end.iStatus = 1;
        lfLastCheckpoint = lfSeconds2();
      }
      pChunk.reset();
      lock.lock();
    } else if (s->queue.empty() && mpz_cmp(s->mpzNext, s->pInterval->mpzUB) > 0) {
      end.bSummary = true;
      end.iStatus = 0;
    } else if (pOwnWork) {
      // No worker: the main thread is the one tester.
      Chunk* c = pTakeChunk(s);
      lock.unlock();
      if (c) vTestChunk(s, c, pOwnWork, pScan->piSignal);
      lock.lock();
      if (c) c->bDone = true;
    } else {
      s->cvDone.wait_for(lock, kSignalPoll);
    }
  }
}

// The text summary of a covered interval, unless the JSON summary on
// standard output stands in for it.  Returns 1 when it could not be written.
int iWriteSummary(const Scan* pScan, const Merged* m) {
  if (pScan->pOutputs && pScan->pOutputs->strJson == "-") {
    vClearLine(pScan->fpErr);
    return 0;
  }
  vSummary(pScan->fpOut, pScan->fpErr, pScan->pInterval, m->mpzOffset, m->counts.ullPix,
           &m->counts.tallies, pScan->lfT0);
  return iCheckWritten(pScan->fpOut, "standard output");
}

// The research outputs of the run's end, with the reported candidate when
// a report ended it.  Returns 1 when one of them could not be written.
int iRecordRunEnd(const Scan* pScan, const Merged* m, const LoopEnd& end) {
  Counterexample ce;
  Ending iEnding = end.bSummary ? kEndComplete : kEndInterrupted;
  const Chunk* pReported = end.pReportChunk.get();
  if (pReported) {
    iEnding = kEndCounterexample;
    ce.strN.resize(mpz_sizeinbase(m->mpzNext, 10) + 2);
    mpz_get_str(&ce.strN[0], 10, m->mpzNext);
    ce.strN.resize(std::strlen(ce.strN.c_str()));
    ce.chReport = pReported->iJudged == kJudgedReportA ? 'A' : 'B';
    ce.verdicts = pReported->verdicts;
  }
  return iRecordEnd(pScan, m, iEnding, pReported ? &ce : nullptr);
}

}  // namespace

int iRunScan(const Scan* pScan) {
  const Interval* pInterval = pScan->pInterval;
  const bool bThreads = pScan->iWorkers > 1;
  // Built once here, the table is only read by the workers.
  if (bThreads) vGenPrimes16();

  Shared s(pInterval, pScan->iWorkers, ulChunkSize(pInterval, pScan->iWorkers));
  Merged m(pInterval, pScan->start);
  vPassDecades(pInterval, &m);

  std::vector<std::thread> threads;
  std::unique_ptr<Work> pOwnWork;  // the main thread's integers when it tests chunks
  if (bThreads) {
    vStartWorkers(&s, pScan->iWorkers, &threads);
    if (threads.empty())
      vFatal("\n ERROR: No worker thread could be started (QUORVEL_THREADS asked for %d).\n",
             pScan->iWorkers);
  } else {
    pOwnWork.reset(new Work(pInterval->ulBits));
  }
  LoopEnd end;
  vMergeLoop(pScan, &s, &m, pOwnWork.get(), &end);
  vStopWorkers(&s, &threads);

  int iStatus = end.iStatus;
  if (end.bSummary && iWriteSummary(pScan, &m)) iStatus = 1;
  if (pScan->pOutputs && iRecordRunEnd(pScan, &m, end)) iStatus = 1;
  return iStatus;
}

}  // namespace quorvel
