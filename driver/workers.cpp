// driver/workers.cpp - the survey on several worker threads (QUORVEL_THREADS),
// with exactly the output of the single-threaded scan.
//
// The odd candidates are cut into chunks of consecutive odd integers, handed
// out in increasing order.  A worker tests a chunk with its own integers and
// counters and writes nothing; for each candidate whose offset is a multiple
// of UF it keeps the number of primes the chunk had found before it.  Only the
// main thread writes: it merges the chunks in their order, so every progress
// line is drawn for the offset a single thread would draw it for, with the
// same Pix (the primes before the chunk plus those kept for the line), and in
// the same order; the time shown is the real time at which it is drawn.
//
// A counterexample stops its chunk at that candidate, and the chunks above it
// are abandoned: their results can never be shown.  The chunks below it run
// to their end, since one of them may hold a smaller counterexample; when the
// merge reaches the lowest chunk with one, every smaller N has been judged,
// and the report is the one a single thread would have written, after the
// progress lines due before it.
//
// The library state the tests share: the small-prime table is built here
// before any worker starts, so the workers only read it; ulDmax is raised
// atomically by the Selfridge search.  Signals are blocked in the workers, so
// the handler always runs on the main thread, which polls its flag while it
// waits and then stops the workers before the process ends.
#include "driver/driver.h"

#include "primality/small_primes_api.h"
#include "util/fatal.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A QUORVEL_THREADS above this is taken as this.
constexpr int kMaxWorkers = 1024;

// How often the waiting main thread looks at the signal flag: a signal ends
// the run at most this much later than between two candidates.
constexpr std::chrono::milliseconds kSignalPoll(20);

// A candidate whose offset is a multiple of UF, and the primes its chunk had
// counted before it.
struct QvProgressPoint {
  uint32_t ulAt;
  uint32_t ulPixBefore;
};

// A run of consecutive odd candidates and what its worker found there.
struct QvChunk {
  uint64_t ullSeq;      // position in the order of chunks, from 0
  mpz_t mpzFirst;       // first candidate
  mpz_t mpzOffset;      // its offset, N - LB - 1
  uint32_t ulCount;     // candidates in the chunk
  bool bDone = false;   // the worker has finished with it (under the lock)
  uint32_t ulPix = 0;   // reference primes among the candidates tested
  QvTallies tallies = {};
  std::vector<QvProgressPoint> progress;
  QvJudgement iJudged = kJudgedTallied;  // a report stopped the chunk at ulAt
  uint32_t ulAt = 0;
  QvVerdicts verdicts = {};

  QvChunk() {
    mpz_init(mpzFirst);
    mpz_init2(mpzOffset, 64);
  }
  ~QvChunk() {
    mpz_clear(mpzFirst);
    mpz_clear(mpzOffset);
  }
  QvChunk(const QvChunk&) = delete;
  QvChunk& operator=(const QvChunk&) = delete;
};

// What the main thread and the workers share.  The lock guards the queue,
// the next chunk's start and every chunk's bDone; a chunk's results belong to
// its worker until bDone is set and to the main thread after.
struct QvShared {
  const QvInterval* pInterval;
  std::mutex mtx;
  std::condition_variable cvDone;  // a chunk was finished
  std::condition_variable cvRoom;  // the queue has room again, or stop
  std::deque<std::unique_ptr<QvChunk>> queue;  // handed out, not yet merged
  size_t nWindow;                  // most chunks handed out ahead of the merge
  mpz_t mpzNext;                   // first candidate of the next chunk
  mpz_t mpzNextOffset;
  mpz_t mpzLeft;                   // work integer of the hand-out
  uint64_t ullNextSeq = 0;
  uint32_t ulChunk;                // candidates per chunk
  std::atomic<bool> bStop{false};
  // The lowest chunk that stopped at a counterexample (UINT64_MAX: none).
  std::atomic<uint64_t> ullFirstReport{UINT64_MAX};
};

// Candidates per chunk by the decimal width of UB, the same steps as the
// default update frequency: a chunk costs some milliseconds, enough that
// handing it out is nothing beside testing it, little enough that the last
// chunks of a run leave no worker idle for long.
uint32_t ulChunkFor(const mpz_t mpzUB) {
  size_t w = mpz_sizeinbase(mpzUB, 10);
  if (w < 50) return 512;
  if (w < 200) return 32;
  if (w < 500) return 4;
  return 1;
}

// Hands out the next chunk (the lock held), or returns null once the
// interval is covered, a counterexample lies below it, or the run stops.
QvChunk* pTakeChunk(QvShared* s) {
  const QvInterval* pI = s->pInterval;
  if (s->bStop.load() || mpz_cmp(s->mpzNext, pI->mpzUB) > 0 ||
      s->ullNextSeq > s->ullFirstReport.load())
    return nullptr;
  // (UB - next)/2 + 1 candidates are left.
  mpz_sub(s->mpzLeft, pI->mpzUB, s->mpzNext);
  mpz_fdiv_q_2exp(s->mpzLeft, s->mpzLeft, 1);
  uint32_t ulCount = mpz_cmp_ui(s->mpzLeft, s->ulChunk - 1) < 0
                         ? static_cast<uint32_t>(mpz_get_ui(s->mpzLeft)) + 1
                         : s->ulChunk;
  std::unique_ptr<QvChunk> pChunk(new QvChunk);
  pChunk->ullSeq = s->ullNextSeq++;
  pChunk->ulCount = ulCount;
  mpz_set(pChunk->mpzFirst, s->mpzNext);
  mpz_set(pChunk->mpzOffset, s->mpzNextOffset);
  mpz_add_ui(s->mpzNext, s->mpzNext, 2 * static_cast<unsigned long>(ulCount));
  mpz_add_ui(s->mpzNextOffset, s->mpzNextOffset, 2 * static_cast<unsigned long>(ulCount));
  s->queue.push_back(std::move(pChunk));
  return s->queue.back().get();
}

void vLowerFirstReport(QvShared* s, uint64_t ullSeq) {
  uint64_t ullSeen = s->ullFirstReport.load();
  while (ullSeq < ullSeen && !s->ullFirstReport.compare_exchange_weak(ullSeen, ullSeq)) {
  }
}

// The scan loop of one chunk: the reference test and the battery for each
// candidate, as the single-threaded loop runs them, but with the counts kept
// in the chunk and a report only noted.
void vTestChunk(QvShared* s, QvChunk* c, mpz_t mpzN, mpz_t mpzFermat, const mpz_t mpzTwo) {
  const uint32_t ulUF = s->pInterval->ulUF;
  uint64_t ullRem = mpz_fdiv_ui(c->mpzOffset, ulUF);  // offset mod UF, never negative
  mpz_set(mpzN, c->mpzFirst);
  for (uint32_t j = 0; j < c->ulCount; ++j) {
    // Stopped, or a smaller counterexample makes this chunk's results moot.
    if (s->bStop.load(std::memory_order_relaxed) ||
        s->ullFirstReport.load(std::memory_order_relaxed) < c->ullSeq)
      return;
    if (ullRem == 0) c->progress.push_back({j, c->ulPix});
    QvVerdicts v;
    v.iReference = mpz_probab_prime_p(mpzN, 13) > 0;
    c->ulPix += v.iReference;
    pfnFormVerdicts(&v, mpzN, mpzFermat, mpzTwo);
    QvJudgement iJudged = iClassifyVerdicts(&v);
    if (iJudged != kJudgedTallied) {
      c->iJudged = iJudged;
      c->ulAt = j;
      c->verdicts = v;
      vLowerFirstReport(s, c->ullSeq);
      return;
    }
    vTallyVerdicts(&v, &c->tallies);
    mpz_add_ui(mpzN, mpzN, 2);
    ullRem = (ullRem + 2) % ulUF;
  }
}

void vWorker(QvShared* s) {
  mpz_t mpzN, mpzFermat, mpzTwo;
  mpz_init2(mpzN, s->pInterval->ulBits);
  mpz_init2(mpzFermat, s->pInterval->ulBits);
  mpz_init_set_ui(mpzTwo, 2);
  for (;;) {
    QvChunk* c;
    {
      std::unique_lock<std::mutex> lock(s->mtx);
      s->cvRoom.wait(lock, [s] { return s->bStop.load() || s->queue.size() < s->nWindow; });
      c = pTakeChunk(s);
    }
    if (!c) break;
    vTestChunk(s, c, mpzN, mpzFermat, mpzTwo);
    {
      std::lock_guard<std::mutex> lock(s->mtx);
      c->bDone = true;
    }
    s->cvDone.notify_one();
  }
  mpz_clear(mpzN);
  mpz_clear(mpzFermat);
  mpz_clear(mpzTwo);
}

void vAddTallies(QvTallies* pSum, const QvTallies& t) {
  pSum->ulFermat += t.ulFermat;
  pSum->ulMillerRabin += t.ulMillerRabin;
  pSum->ulLucasSelfridge += t.ulLucasSelfridge;
  pSum->ulStrongLucasSelfridge += t.ulStrongLucasSelfridge;
  pSum->ulExtraStrongLucas += t.ulExtraStrongLucas;
  pSum->ulStrongBPSW += t.ulStrongBPSW;
}

// The merged state of the main thread: everything below the next chunk.
struct QvMerged {
  uint32_t ulPix;
  QvTallies tallies = {};
  mpz_t mpzOffset;   // offset of the next chunk's first candidate
  mpz_t mpzPoint;    // offset of a progress line
  mpz_t mpzDisplay;  // LB + offset, for the progress line
  mpz_t mpzN;        // a reported candidate
};

// Merges the next chunk: its progress lines, then its counts, or the report
// that stopped it.  Returns 1 after a report.
int iMergeChunk(const QvShared* s, const QvChunk* c, QvMerged* m, const char* szArg1,
                FILE* fpErr, double lfT0) {
  const bool bReport = c->iJudged != kJudgedTallied;
  for (const QvProgressPoint& p : c->progress) {
    if (bReport && p.ulAt > c->ulAt) break;
    mpz_add_ui(m->mpzPoint, c->mpzOffset, 2 * static_cast<unsigned long>(p.ulAt));
    vProgressLine(fpErr, s->pInterval, m->mpzPoint, m->mpzDisplay, m->ulPix + p.ulPixBefore,
                  lfT0);
  }
  if (bReport) {
    mpz_add_ui(m->mpzN, c->mpzFirst, 2 * static_cast<unsigned long>(c->ulAt));
    mpz_add_ui(m->mpzPoint, c->mpzOffset, 2 * static_cast<unsigned long>(c->ulAt));
    QvTallies unused = {};
    iJudgeVerdicts(&c->verdicts, &unused, m->mpzN, m->mpzPoint, szArg1, fpErr);
    return 1;
  }
  m->ulPix += c->ulPix;
  vAddTallies(&m->tallies, c->tallies);
  mpz_add_ui(m->mpzOffset, m->mpzOffset, 2 * static_cast<unsigned long>(c->ulCount));
  return 0;
}

// Starts the workers with the survey's signals blocked, so that none of
// them ever runs the handler; the main thread's mask is restored after.
void vStartWorkers(QvShared* s, int iWorkers, std::vector<std::thread>* pThreads) {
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

int iParallelScan(const QvInterval* pInterval, const char* szArg1, int iWorkers,
                  FILE* fpOut, FILE* fpErr, double lfT0,
                  const volatile std::sig_atomic_t* piSignal) {
  // Built once here, the table is only read by the workers.
  quorvel::vEnsurePrime16();

  QvShared s;
  s.pInterval = pInterval;
  s.nWindow = 8 * static_cast<size_t>(iWorkers);
  mpz_init_set(s.mpzNext, pInterval->mpzFirst);
  mpz_init_set(s.mpzNextOffset, pInterval->mpzOffset);
  mpz_init(s.mpzLeft);
  // A short interval is cut finer, so that every worker gets some chunks.
  s.ulChunk = ulChunkFor(pInterval->mpzUB);
  if (mpz_cmp(pInterval->mpzFirst, pInterval->mpzUB) <= 0) {
    mpz_sub(s.mpzLeft, pInterval->mpzUB, pInterval->mpzFirst);
    mpz_fdiv_q_2exp(s.mpzLeft, s.mpzLeft, 1);
    mpz_add_ui(s.mpzLeft, s.mpzLeft, 1);  // the candidates of the interval
    mpz_cdiv_q_ui(s.mpzLeft, s.mpzLeft, 8 * static_cast<unsigned long>(iWorkers));
    if (mpz_cmp_ui(s.mpzLeft, s.ulChunk) < 0)
      s.ulChunk = static_cast<uint32_t>(mpz_get_ui(s.mpzLeft));
  }

  QvMerged m;
  m.ulPix = pInterval->ulPix;
  mpz_init_set(m.mpzOffset, pInterval->mpzOffset);
  mpz_init2(m.mpzPoint, 64);
  mpz_init2(m.mpzDisplay, 64);
  mpz_init2(m.mpzN, pInterval->ulBits);

  std::vector<std::thread> threads;
  vStartWorkers(&s, iWorkers, &threads);
  if (threads.empty())
    vFatal("\n ERROR: No worker thread could be started (QUORVEL_THREADS asked for %d).\n",
           iWorkers);

  // -1 while the scan goes on; then 0 (summary or report) or the signal.
  int iStatus = -1;
  bool bSummary = false;
  std::unique_lock<std::mutex> lock(s.mtx);
  while (iStatus < 0) {
    if (*piSignal) {
      iStatus = *piSignal;
    } else if (!s.queue.empty() && s.queue.front()->bDone) {
      std::unique_ptr<QvChunk> pChunk = std::move(s.queue.front());
      s.queue.pop_front();
      lock.unlock();
      s.cvRoom.notify_one();
      if (iMergeChunk(&s, pChunk.get(), &m, szArg1, fpErr, lfT0)) iStatus = 0;
      pChunk.reset();
      lock.lock();
    } else if (s.queue.empty() && mpz_cmp(s.mpzNext, pInterval->mpzUB) > 0) {
      bSummary = true;
      iStatus = 0;
    } else {
      s.cvDone.wait_for(lock, kSignalPoll);
    }
  }
  s.bStop = true;
  lock.unlock();
  s.cvRoom.notify_all();
  for (std::thread& t : threads) t.join();
  s.queue.clear();

  if (bSummary) vSummary(fpOut, fpErr, pInterval, m.mpzOffset, m.ulPix, &m.tallies, lfT0);
  mpz_clear(s.mpzNext);
  mpz_clear(s.mpzNextOffset);
  mpz_clear(s.mpzLeft);
  mpz_clear(m.mpzOffset);
  mpz_clear(m.mpzPoint);
  mpz_clear(m.mpzDisplay);
  mpz_clear(m.mpzN);
  return iStatus;
}
