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
#include "driver/fast.h"

#include "driver/candidates.h"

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

// On a terminal, the longest time between two progress lines while chunks
// are merged.
constexpr double kTerminalLineEvery = 1.0;

// A candidate whose offset is a multiple of UF, and the primes its chunk had
// counted before it.
struct ProgressPoint {
  uint32_t ulAt;
  uint64_t ullPixBefore;
};

// Where a listed candidate lies in its chunk's text: its digits, its line
// (after the chunk's first line) and the byte that line begins at.
struct ListedAt {
  uint32_t ulAt, ulLength, ulLine, ulLineByte;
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
  // A chunk of a list: consecutive lines, their bytes, and for each
  // candidate where its digits lie and where its line begins.  mpzOffset is
  // then the number of candidates before the chunk's first.
  bool bList = false;
  std::string strText;
  std::vector<ListedAt> vecListed;
  uint64_t ullFirstLine = 0;  // the line before the chunk's first
  uint64_t ullFirstByte = 0;  // the byte the chunk's first line begins at
  uint64_t ullLines = 0;
  bool bUnordered = false;    // a candidate lies below the one before it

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
  const Battery* pBattery;         // the run's tests (null: the default battery)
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
  mpz_t mpzCut2;                   // the next power of two a chunk must not cross
  std::atomic<bool> bStop{false};
  // The lowest chunk that stopped at a counterexample (UINT64_MAX: none).
  std::atomic<uint64_t> ullFirstReport{UINT64_MAX};
  // A list survey: the list, the candidates handed out so far, the last of
  // them in decimal, and whether they came in increasing order.
  CandidateList* pList = nullptr;
  uint64_t ullListed = 0;
  std::string strPrev;
  size_t nPrevBits = 0;  // its binary length, below which 2^k it lies
  mpz_t mpzListed;       // work integer of the hand-out
  bool bOrdered = true;

  Shared(const Interval* pI, const Battery* pB, int iWorkers, uint32_t ulChunkSize)
      : pInterval(pI), pBattery(pB), nWindow(8 * static_cast<size_t>(iWorkers)), ulChunk(ulChunkSize) {
    mpz_init(mpzListed);
    mpz_init_set(mpzNext, pI->mpzFirst);
    mpz_init_set(mpzNextOffset, pI->mpzOffset);
    mpz_init(mpzLeft);
    mpz_init_set_ui(mpzCut, 1);
    mpz_init_set_ui(mpzCut2, 1);
  }
  ~Shared() {
    mpz_clear(mpzListed);
    mpz_clear(mpzNext);
    mpz_clear(mpzNextOffset);
    mpz_clear(mpzLeft);
    mpz_clear(mpzCut);
    mpz_clear(mpzCut2);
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
  uint32_t ulChunk = (pfnBeginWindow ? kFastChunkBySize : kChunkBySize)[iSizeClass(pI->mpzUB)];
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
Chunk* pTakeListChunk(Shared* s);

Chunk* pTakeChunk(Shared* s) {
  if (s->pList) return pTakeListChunk(s);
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
  // A chunk ends below a power of ten and below a power of two, so that the
  // merge sees the counts over [LB, 10^k] and [LB, 2^k] between two chunks;
  // a power above UB cuts nothing.
  if (mpz_cmp(s->mpzCut, s->mpzNext) < 0) ulPowerOfTenAtLeast(s->mpzCut, s->mpzNext);
  if (mpz_cmp(s->mpzCut2, s->mpzNext) < 0) {
    // The least power of two at or above next (>= 3): 2^bits(next - 1).
    mpz_sub_ui(s->mpzCut2, s->mpzNext, 1);
    const size_t nBits = mpz_sizeinbase(s->mpzCut2, 2);
    mpz_set_ui(s->mpzCut2, 0);
    mpz_setbit(s->mpzCut2, nBits);
  }
  for (const mpz_srcptr mpzCut : {s->mpzCut, s->mpzCut2}) {
    if (mpz_cmp(mpzCut, pI->mpzUB) > 0) continue;
    // The odd candidates in [next, cut): (cut - next + 1) / 2.
    mpz_sub(s->mpzLeft, mpzCut, s->mpzNext);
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

// The smallest k with N <= 2^k for the listed candidate N >= 2 (its
// decimal digits): N's binary length, 1 for N = 2.
size_t nPowerOfTwoAbove(const std::string& strDigits, mpz_t mpzWork) {
  mpz_set_str(mpzWork, strDigits.c_str(), 10);
  return mpz_cmp_ui(mpzWork, 2) == 0 ? 1 : mpz_sizeinbase(mpzWork, 2);
}

// Whether the decimal digits a come before b as integers (no leading zeros).
bool bDigitsBelow(const std::string& a, const std::string& b) {
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Hands out the next lines of the list (the lock held), or null once the
// list is read, a counterexample lies below, or the run stops.  A chunk
// holds the candidates of one decimal length while the list is increasing,
// so that the merge sees the counts at each power of ten between chunks;
// its lines may hold no candidate (comments, lines before --lines' FIRST).
Chunk* pTakeListChunk(Shared* s) {
  CandidateList* pL = s->pList;
  if (s->bStop.load() || pL->bEnded || pL->bBad || s->ullNextSeq > s->ullFirstReport.load())
    return nullptr;
  // A candidate costs one unit below 50 digits, more above (as the
  // interval's chunk sizes go by the size class).
  static const uint32_t kUnits[kSizeClasses] = {1, 16, 128, 512};
  constexpr uint32_t kChunkUnits = 512, kChunkLines = 8192;
  constexpr size_t kChunkText = 1 << 16;
  std::unique_ptr<Chunk> pChunk(new Chunk);
  Chunk* c = pChunk.get();
  c->bList = true;
  c->ullFirstLine = pL->ullLine;
  c->ullFirstByte = pL->ullByte;
  mpz_set_ui(c->mpzOffset, s->ullListed);
  uint32_t ulUnits = 0;
  std::string strWhy, strDigits;
  size_t nRaw = 0;
  while (ulUnits < kChunkUnits && c->ullLines < kChunkLines && c->strText.size() < kChunkText) {
    if (pL->ullLine >= pL->ullLastLine || !iReadListLine(pL, &nRaw)) {
      pL->bEnded = !pL->bBad;
      break;
    }
    const uint64_t ullLine = pL->ullLine;
    if (ullLine >= pL->ullFirstLine) {
      const std::string& strLine = pL->strLine;
      size_t n = strLine.size(), nAt = 0, nLength = 0;
      if (n > 0 && strLine[n - 1] == '\r') --n;  // a CRLF line end
      LineKind iKind = iClassifyLine(strLine.data(), n, &nAt, &nLength, strWhy);
      if (iKind == kLineBad) {
        pL->bBad = true;
        pL->strBad = strBadLine(*pL, ullLine, strWhy, strLine);
        pL->ullLine -= 1;
        pL->ullByte -= nRaw;
        break;
      }
      if (iKind == kLineNumber) {
        while (nLength > 1 && strLine[nAt] == '0') ++nAt, --nLength;
        strDigits.assign(strLine, nAt, nLength);
        if (s->bOrdered && !s->strPrev.empty()) {
          if (bDigitsBelow(strDigits, s->strPrev)) {
            s->bOrdered = false;
            c->bUnordered = true;
          }
        }
        const size_t nBits = nPowerOfTwoAbove(strDigits, s->mpzListed);
        if (s->bOrdered && !c->vecListed.empty() &&
            (strDigits.size() != s->strPrev.size() || nBits != s->nPrevBits)) {
          vUnreadListLine(pL, nRaw);  // the next power of ten or two lies between
          break;
        }
        s->nPrevBits = nBits;
        const int iClass = nLength < 50 ? 0 : nLength < 200 ? 1 : nLength < 500 ? 2 : 3;
        ulUnits += kUnits[iClass];
        c->vecListed.push_back({static_cast<uint32_t>(c->strText.size() + nAt),
                                static_cast<uint32_t>(nLength),
                                static_cast<uint32_t>(c->ullLines),
                                static_cast<uint32_t>(c->strText.size())});
        s->strPrev.swap(strDigits);
      }
    }
    c->strText.append(pL->strLine);
    if (nRaw > pL->strLine.size()) c->strText += '\n';
    ++c->ullLines;
  }
  if (c->ullLines == 0) return nullptr;
  c->ullSeq = s->ullNextSeq++;
  c->ulCount = static_cast<uint32_t>(c->vecListed.size());
  s->ullListed += c->ulCount;
  s->queue.push_back(std::move(pChunk));
  return c;
}

void vLowerFirstReport(Shared* s, uint64_t ullSeq) {
  uint64_t ullSeen = s->ullFirstReport.load();
  while (ullSeq < ullSeen && !s->ullFirstReport.compare_exchange_weak(ullSeen, ullSeq)) {
  }
}

// The integers a tester of chunks works with.
struct Work {
  mpz_t mpzN, mpzFermat;
  std::string strDigits;  // a listed candidate's digits, for mpz_set_str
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
  const int nTests = batteryOf(s->pBattery).nTests;
  uint64_t ullRem = mpz_fdiv_ui(c->mpzOffset, ulUF);  // offset mod UF, never negative
  if (pfnBeginWindow && !c->bList) pfnBeginWindow(c->mpzFirst, c->ulCount);
  // The offset steps by 2 with N; a list's index of candidates by 1.
  const uint32_t ulStep = c->bList ? 1 : 2;
  mpz_set(w->mpzN, c->mpzFirst);
  for (uint32_t j = 0; j < c->ulCount; ++j) {
    if (c->bList) {
      w->strDigits.assign(c->strText, c->vecListed[j].ulAt, c->vecListed[j].ulLength);
      mpz_set_str(w->mpzN, w->strDigits.c_str(), 10);
    }
    // Stopped, or a smaller counterexample makes this chunk's results moot.
    if (s->bStop.load(std::memory_order_relaxed) || (piSignal && *piSignal) ||
        s->ullFirstReport.load(std::memory_order_relaxed) < c->ullSeq)
      return;
    if (ullRem == 0) c->progress.push_back({j, c->ullPix});
    if (c->bList && mpz_cmp_ui(w->mpzN, 2) == 0) {
      // 2 counts as a prime, as the interval counts it, untested: the
      // battery's tests are defined for odd N.
      ++c->ullPix;
      ullRem = (ullRem + ulStep) % ulUF;
      continue;
    }
    Verdicts v;
    v.pBattery = s->pBattery;
    pfnFormVerdicts(&v, w->mpzN, w->mpzFermat);
    bool bListed = false;
    if (!v.iReference)
      for (int iTest = 0; iTest < nTests; ++iTest) bListed = bListed || v.aiPass[iTest];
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
    ullRem = (ullRem + ulStep) % ulUF;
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
  mpz_t mpzBinade;   // the next power of two whose counts are due
  mpz_t mpzPoint;    // offset of a progress line
  mpz_t mpzDisplay;  // LB + offset, for the progress line
  mpz_t mpzN;        // a reported candidate
  // A terminal watches the progress line: it is drawn at least every
  // kTerminalLineEvery seconds, whatever UF says.  lfLastLine: when the
  // last one was drawn.
  bool bTerminal = false;
  double lfLastLine = 0;

  // The state before the interval's first candidate, with the counts the
  // run starts from.
  Merged(const Interval* pI, const Counts& start) : counts(start) {
    mpz_init_set(mpzOffset, pI->mpzOffset);
    mpz_init2(mpzNext, pI->ulBits);
    mpz_set(mpzNext, pI->mpzFirst);
    // The first power of ten above LB (and above the last decade of the
    // counts the run resumes from).
    mpz_init_set(mpzDecade, pI->mpzLB);
    mpz_add_ui(mpzDecade, mpzDecade, 1);
    const unsigned long ulExponent = ulPowerOfTenAtLeast(mpzDecade, mpzDecade);
    if (!counts.vecDecades.empty())
      mpz_ui_pow_ui(mpzDecade, 10, ulExponent + counts.vecDecades.size());
    // The first power of two above LB: 2^bits(LB), 1 for LB <= 0.
    mpz_init_set_ui(mpzBinade, 1);
    if (mpz_sgn(pI->mpzLB) > 0) mpz_mul_2exp(mpzBinade, mpzBinade, mpz_sizeinbase(pI->mpzLB, 2));
    mpz_mul_2exp(mpzBinade, mpzBinade, counts.vecBinades.size());
    mpz_init2(mpzPoint, 64);
    mpz_init2(mpzDisplay, 64);
    mpz_init2(mpzN, pI->ulBits);
  }
  ~Merged() {
    mpz_clear(mpzOffset);
    mpz_clear(mpzNext);
    mpz_clear(mpzDecade);
    mpz_clear(mpzBinade);
    mpz_clear(mpzPoint);
    mpz_clear(mpzDisplay);
    mpz_clear(mpzN);
  }
  Merged(const Merged&) = delete;
  Merged& operator=(const Merged&) = delete;
};

// Records the decades and binades the merge has passed: every power of ten
// and of two in (LB, UB] below the next candidate.  The prime 2 is counted
// from the start but lies above 10^0 = 2^0.
void vPassPowers(const Interval* pI, Merged* m, mpz_t mpzPower, unsigned long ulBase,
                 std::vector<Decade>* pvec) {
  while (mpz_cmp(mpzPower, pI->mpzUB) <= 0 && mpz_cmp(mpzPower, m->mpzNext) < 0) {
    Decade d;
    d.strX.resize(mpz_sizeinbase(mpzPower, 10) + 1);
    mpz_get_str(&d.strX[0], 10, mpzPower);
    d.strX.resize(std::strlen(d.strX.c_str()));
    d.ullPix = m->counts.ullPix - (pI->ulPix && mpz_cmp_ui(mpzPower, 2) < 0);
    d.tallies = m->counts.tallies;
    pvec->push_back(d);
    mpz_mul_ui(mpzPower, mpzPower, ulBase);
  }
}

void vPassDecades(const Interval* pI, Merged* m) {
  vPassPowers(pI, m, m->mpzDecade, 10, &m->counts.vecDecades);
  vPassPowers(pI, m, m->mpzBinade, 2, &m->counts.vecBinades);
}

// Adds the first nCandidates candidates of a chunk to the merged counts and
// its rows to the list (a report's candidate ends the chunk, and its row,
// when it has one, the list).
void vAddChunk(const Scan* pScan, const Chunk* c, uint32_t nCandidates, Merged* m) {
  m->counts.ullPix += c->ullPix;
  for (int iTest = 0; iTest < kMaxTests; ++iTest)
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

// Records the counts at the powers of ten and of two an increasing list
// has passed: 10^k and 2^k for every k from the last candidate's level (the
// smallest k with N <= 10^k, or 2^k) to below the next candidate's
// (pstrNext; null at the list's end: the one power above the last
// candidate, which bounds the whole list).
void vPassListPowers(Merged* m, const std::string* pstrNext) {
  Counts& counts = m->counts;
  if (!counts.bOrdered || counts.strLast.empty()) return;
  const size_t nTenLast = counts.strLast.size();
  const size_t nTwoLast = nPowerOfTwoAbove(counts.strLast, m->mpzN);
  const size_t nTenEnd = pstrNext ? pstrNext->size() : nTenLast + 1;
  const size_t nTwoEnd = pstrNext ? nPowerOfTwoAbove(*pstrNext, m->mpzN) : nTwoLast + 1;
  auto record = [&](std::vector<Decade>* pvec, unsigned long ulBase, size_t k) {
    mpz_ui_pow_ui(m->mpzN, ulBase, k);
    Decade d;
    d.strX.resize(mpz_sizeinbase(m->mpzN, 10) + 2);
    mpz_get_str(&d.strX[0], 10, m->mpzN);
    d.strX.resize(std::strlen(d.strX.c_str()));
    // Recorded before a checkpoint, at the end of a finished run.
    if (!pvec->empty() && !bDigitsBelow(pvec->back().strX, d.strX)) return;
    d.ullPix = counts.ullPix;
    d.tallies = counts.tallies;
    pvec->push_back(d);
  };
  for (size_t k = nTenLast; k < nTenEnd; ++k) record(&counts.vecDecades, 10, k);
  for (size_t k = nTwoLast; k < nTwoEnd; ++k) record(&counts.vecBinades, 2, k);
}

// Merges a chunk of a list: its first nCandidates candidates, its lines up
// to the next one's (all of them when nCandidates is the chunk's count)
// into the merged position and checksum, its rows into the list file.
void vAddListChunk(const Scan* pScan, const Chunk* c, uint32_t nCandidates, Merged* m) {
  CandidateList* pL = pScan->pList;
  Counts& counts = m->counts;
  if (c->bUnordered) {
    counts.bOrdered = false;  // no decades: a count at 10^k would miss later ones below
    counts.vecDecades.clear();
    counts.vecBinades.clear();
  }
  if (nCandidates > 0 && counts.bOrdered) {
    const std::string strFirst(c->strText, c->vecListed[0].ulAt, c->vecListed[0].ulLength);
    vPassListPowers(m, &strFirst);
  }
  counts.ullPix += c->ullPix;
  for (int iTest = 0; iTest < kMaxTests; ++iTest)
    counts.tallies.aullCount[iTest] += c->tallies.aullCount[iTest];
  counts.ullCandidates += nCandidates;
  FILE* fpList = pScan->pOutputs ? pScan->pOutputs->fpList : nullptr;
  std::string strDigits;
  if (fpList)
    for (const auto& row : c->vecRows) {
      if (row.first >= nCandidates) break;
      const ListedAt& at = c->vecListed[row.first];
      strDigits.assign(c->strText, at.ulAt, at.ulLength);
      mpz_set_str(m->mpzN, strDigits.c_str(), 10);
      vWriteListRow(fpList, m->mpzN, &row.second);
    }
  if (nCandidates > 0) {
    const ListedAt& at = c->vecListed[nCandidates - 1];
    counts.strLast.assign(c->strText, at.ulAt, at.ulLength);
    // Not on resuming a checkpoint that did not keep it: unknown, it stays empty.
    if (counts.ullCandidates == nCandidates)
      counts.strFirst.assign(c->strText, c->vecListed[0].ulAt, c->vecListed[0].ulLength);
  }
  mpz_add_ui(m->mpzOffset, m->mpzOffset, nCandidates);
  const bool bWhole = nCandidates == c->ulCount;
  const uint64_t ullBytes = bWhole ? c->strText.size() : c->vecListed[nCandidates].ulLineByte;
  pL->shaMerged.vAdd(c->strText.data(), static_cast<size_t>(ullBytes));
  pL->ullMergedByte = c->ullFirstByte + ullBytes;
  pL->ullMergedLine = c->ullFirstLine + (bWhole ? c->ullLines : c->vecListed[nCandidates].ulLine);
}

// Merges the next chunk of a list, as iMergeChunk does.
int iMergeListChunk(const Scan* pScan, const Chunk* c, Merged* m) {
  const bool bReport = c->iJudged != kJudgedTallied;
  for (const ProgressPoint& p : c->progress) {
    if (pScan->bQuiet) break;
    if (bReport && p.ulAt > c->ulAt) break;
    const ListedAt& at = c->vecListed[p.ulAt];
    vListProgressLine(pScan->fpErr, pScan->pList, c->ullFirstLine + at.ulLine + 1,
                      c->ullFirstByte + at.ulLineByte, m->counts.ullPix + p.ullPixBefore,
                      pScan->lfT0);
  }
  vAddListChunk(pScan, c, bReport ? c->ulAt : c->ulCount, m);
  if (!bReport) return 0;
  const ListedAt& at = c->vecListed[c->ulAt];
  mpz_set_str(m->mpzNext, c->strText.substr(at.ulAt, at.ulLength).c_str(), 10);
  std::clearerr(pScan->fpErr);
  vReportListed(pScan->fpErr, c->iJudged == kJudgedReportA ? 'A' : 'B', &c->verdicts, m->mpzNext,
                pScan->pList, c->ullFirstLine + at.ulLine + 1);
  return iCheckWritten(pScan->fpErr, "standard error") ? -1 : 1;
}

// Merges the next chunk: its progress lines, then its counts, or the
// counts up to the report that stopped it and the report.  Returns 1 after
// a report, -1 after a report that could not be written.
int iMergeChunk(const Scan* pScan, const Chunk* c, Merged* m) {
  if (c->bList) return iMergeListChunk(pScan, c, m);
  const Interval* pI = pScan->pInterval;
  const bool bReport = c->iJudged != kJudgedTallied;
  for (const ProgressPoint& p : c->progress) {
    if (pScan->bQuiet) break;
    if (bReport && p.ulAt > c->ulAt) break;
    mpz_add_ui(m->mpzPoint, c->mpzOffset, 2 * static_cast<unsigned long>(p.ulAt));
    vProgressLine(pScan->fpErr, pI, m->mpzPoint, m->mpzDisplay,
                  m->counts.ullPix + p.ullPixBefore, pScan->lfT0);
    if (m->bTerminal) m->lfLastLine = lfSeconds2();
  }
  vAddChunk(pScan, c, bReport ? c->ulAt : c->ulCount, m);
  vPassDecades(pI, m);
  // On a terminal, a line for the merged position when UF drew none for a
  // while (an odd LB with an even UF draws none at all).
  if (!bReport && m->bTerminal && lfSeconds2() - m->lfLastLine >= kTerminalLineEvery) {
    vProgressLine(pScan->fpErr, pI, m->mpzOffset, m->mpzDisplay, m->counts.ullPix, pScan->lfT0);
    m->lfLastLine = lfSeconds2();
  }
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
  scan.pfnMerged = nullptr;
  scan.pMergedContext = nullptr;
  scan.pList = nullptr;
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
  bool bBadInput = false;               // a list's bad line ended the run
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
      if (!iMerged && pScan->pfnMerged) pScan->pfnMerged(pScan->pMergedContext, m->counts);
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
    } else if (s->queue.empty() && s->pList && s->pList->bBad) {
      end.iStatus = 1;  // everything before the bad line is merged
      end.bBadInput = true;
    } else if (s->queue.empty() &&
               (s->pList ? s->pList->bEnded : mpz_cmp(s->mpzNext, s->pInterval->mpzUB) > 0)) {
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
  // A quiet run drew no line, so it has none to clear.
  FILE* fpClear = pScan->bQuiet ? nullptr : pScan->fpErr;
  if (pScan->pOutputs && pScan->pOutputs->strJson == "-") {
    if (fpClear) vClearLine(fpClear);
    return 0;
  }
  if (pScan->pList)
    vListSummary(pScan->fpOut, fpClear, pScan->pList, m->counts.ullCandidates,
                 m->counts.ullPix, &m->counts.tallies, pScan->lfT0, pScan->pBattery);
  else
    vSummary(pScan->fpOut, fpClear, pScan->pInterval, m->mpzOffset, m->counts.ullPix,
             &m->counts.tallies, pScan->lfT0, pScan->pBattery);
  return iCheckWritten(pScan->fpOut, "standard output");
}

// The research outputs of the run's end, with the reported candidate when
// a report ended it.  Returns 1 when one of them could not be written.
int iRecordRunEnd(const Scan* pScan, const Merged* m, const LoopEnd& end) {
  Counterexample ce;
  Ending iEnding = end.bSummary ? kEndComplete : end.bBadInput ? kEndBadInput : kEndInterrupted;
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

  Shared s(pInterval, pScan->pBattery, pScan->iWorkers, ulChunkSize(pInterval, pScan->iWorkers));
  Merged m(pInterval, pScan->start);
  if (pScan->pList) {
    s.pList = pScan->pList;
    s.ullListed = m.counts.ullCandidates;
    s.strPrev = m.counts.strLast;
    if (!s.strPrev.empty()) s.nPrevBits = nPowerOfTwoAbove(s.strPrev, s.mpzListed);
    s.bOrdered = m.counts.bOrdered;
    mpz_set_ui(m.mpzOffset, m.counts.ullCandidates);
  } else {
    vPassDecades(pInterval, &m);
  }
  m.bTerminal = !pScan->bQuiet && isatty(fileno(pScan->fpErr));
  m.lfLastLine = lfSeconds2();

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
  if (end.bSummary && pScan->pList) vPassListPowers(&m, nullptr);
  if (end.bSummary && iWriteSummary(pScan, &m)) iStatus = 1;
  if (end.bBadInput) {
    vClearLine(pScan->fpErr);
    std::fprintf(pScan->fpErr,
                 "\r ERROR: %s\n The run ends here, with the %llu candidates before it judged"
                 " and no summary.\n",
                 pScan->pList->strBad.c_str(),
                 static_cast<unsigned long long>(m.counts.ullCandidates));
  }
  if (pScan->pOutputs && iRecordRunEnd(pScan, &m, end)) iStatus = 1;
  return iStatus;
}

}  // namespace quorvel
