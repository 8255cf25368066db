// driver/driver.h - the survey program's steps, callable one by one.
//
// The program reads an interval from its command line, walks the odd
// integers in it with GMP's probable-prime test as the reference and a
// battery of seven tests of this library beside it, counts the composites
// each test lets through, and stops with a report on the first significant
// disagreement.  main() (driver/main.cpp) strings the steps below together;
// tests call them on their own: reading the interval without a scan, judging
// chosen verdicts into a memory stream, drawing a line into a chosen stream.
#ifndef QUORVEL_DRIVER_DRIVER_H
#define QUORVEL_DRIVER_DRIVER_H

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <gmp.h>

// ---------------------------------------------------------------- bounds --

// The interval as the command line gives it, normalised, with what the scan
// needs to start.  The four integers are initialised by vReadInterval; the
// program never clears them, tests call vClearInterval.
struct QvInterval {
  mpz_t mpzLB;      // lower bound (0 in the one-argument form)
  mpz_t mpzUB;      // upper bound
  mpz_t mpzFirst;   // smallest odd integer >= max(LB, 3)
  mpz_t mpzOffset;  // first candidate - LB - 1; steps by 2 with N
  uint32_t ulPix;   // 1 when 2 lies in [LB, UB]: the scan never tests it
  uint32_t ulUF;    // progress line when offset is a multiple of this
  uint32_t ulBits;  // capacity of the full-size integers of the run
  int iBoundsMode;  // UB < 10^19: progress and summary show LB and UB
};

// Capacity in bits for the run's integers: log2|x| rounded up to a multiple
// of 32, where x = 2a if a > b, else 1.01 b (a, b the values of the first two
// arguments).  64 when that logarithm is not a usable positive figure (x is
// 0, below 1 in magnitude, not finite, or beyond the double range).
uint32_t ulCapacityBits(long double a, long double b);

// Reads one bound of the two-argument form: GMP's integer reader first, the
// decimal reader where GMP refuses the text, and above 10^19 a rewrite that
// keeps the first 18 characters of the decimal text.  iArgument (1 or 2)
// only names the argument in the fatal message for a value that is not a
// finite number.
void vReadBound(mpz_t mpzBound, const char* szText, int iArgument);

// The update frequency: the size-based default for UB, or the third
// argument when it reads as a number from 1 to 4294967295 (rounded half up),
// or 10000 when it does not.  szText may be null (no third argument).
uint32_t ulUpdateFrequency(const mpz_t mpzUB, const char* szText);

// Reads iArgs (>= 1) argument texts (the command line after the program
// name) into *pInterval.  Fatal, status 1, for a bound that is not finite.
void vReadInterval(QvInterval* pInterval, int iArgs, const char* const* aszArgs);

void vClearInterval(QvInterval* pInterval);

// --------------------------------------------------------------- battery --

// The reference verdict and the seven verdicts of the battery for one N.
struct QvVerdicts {
  int iReference;  // mpz_probab_prime_p(N, 13) > 0   (MPZ13)
  int iBPSW;       // iBPSW(N, 0)                      (BPSW)
  int iSBPSW;      // iBPSW(N, 1)                      (SBPSW)
  int iFermat2;    // 2^N mod N == 2                   (Fermat2)
  int iMR2;        // iMillerRabin(N, 2)               (MR2)
  int iLS;         // iLucasSelfridge(N)               (LS)
  int iSLS;        // iStrongLucasSelfridge(N)         (SLS)
  int iXSL3;       // iExtraStrongLucas(N, 3)          (XSL(3))
};

// Composites that passed each test, over the whole run.  The standard
// Baillie-PSW test has none: its first pseudoprime ends the run.
struct QvTallies {
  uint32_t ulFermat;
  uint32_t ulMillerRabin;
  uint32_t ulLucasSelfridge;
  uint32_t ulStrongLucasSelfridge;
  uint32_t ulExtraStrongLucas;
  uint32_t ulStrongBPSW;
};

// What the judgement made of one candidate.
enum QvJudgement {
  kJudgedTallied = 0,  // no disagreement; a composite was tallied
  kJudgedReportA = 1,  // a reference prime failed a non-Fermat test
  kJudgedReportB = 2   // a composite passed the standard Baillie-PSW test
};

// Forms the seven verdicts for odd N >= 3, each by its own call, in the
// battery's order.  mpzFermat receives 2^N mod N; mpzTwo holds 2.
void vFormVerdicts(QvVerdicts* pVerdicts, const mpz_t mpzN, mpz_t mpzFermat,
                   const mpz_t mpzTwo);

// The function the survey forms its verdicts with: vFormVerdicts, unless a
// test installs a stand-in that injects a disagreement at chosen N.  With
// several workers it is called from all of them at once, so a stand-in must
// be safe for that; it is installed before the scan and not changed during.
using QvFormVerdictsFn = void (*)(QvVerdicts* pVerdicts, const mpz_t mpzN,
                                  mpz_t mpzFermat, const mpz_t mpzTwo);
extern QvFormVerdictsFn pfnFormVerdicts;

// What the judgement below makes of the verdicts, without writing anything
// or counting: report A, report B, or a candidate to tally.
QvJudgement iClassifyVerdicts(const QvVerdicts* pVerdicts);

// Adds a composite (reference verdict 0) to the tally of each test that
// passed it; a reference prime adds nothing.
void vTallyVerdicts(const QvVerdicts* pVerdicts, QvTallies* pTallies);

// Judges the verdicts: writes report A or B to fp (nothing else happens
// then), or adds the composite to the tallies.  szArg1 is the first
// argument's text as typed, offset is N - LB - 1.
QvJudgement iJudgeVerdicts(const QvVerdicts* pVerdicts, QvTallies* pTallies,
                           const mpz_t mpzN, const mpz_t mpzOffset,
                           const char* szArg1, FILE* fp);

// The battery step of the single-threaded scan: forms the verdicts (through
// pfnFormVerdicts), judges them with the reports on standard error, and
// ends the process with status 0 after a report.
void vBatteryStep(const mpz_t mpzN, const mpz_t mpzOffset, int iReference,
                  const char* szArg1, mpz_t mpzFermat, const mpz_t mpzTwo,
                  QvTallies* pTallies);

// ---------------------------------------------------------------- report --

// Widest line the line clear blanks; a wider COLUMNS is taken as this.
constexpr int kMaxConsoleWidth = 1024;

// The console width: COLUMNS read afresh through atof and truncated toward
// zero; 80 when unset or when its value is not a finite number within the
// range of an int; at most kMaxConsoleWidth.
int iConsoleWidth();

// Flush, carriage return, width - 1 blanks (when width > 1), carriage return,
// flush: overwrites the progress line.
void vClearLine(FILE* fp);

// The progress line on fp: the line clear, then "\r LB=... UB=..." (LB and
// LB + offset) in bounds mode or "\r dN=..." otherwise, Pix and the time
// lfSeconds2() - lfT0; then every stream is flushed.  mpzDisplay is the
// work integer for LB + offset.
void vProgressLine(FILE* fp, const QvInterval* pInterval, const mpz_t mpzOffset,
                   mpz_t mpzDisplay, uint32_t ulPix, double lfT0);

// The summary: the line clear on fpErr, then on fpOut the interval (or its
// length), Pix, the time and the seven tallies, with no final newline.
void vSummary(FILE* fpOut, FILE* fpErr, const QvInterval* pInterval,
              const mpz_t mpzOffset, uint32_t ulPix, const QvTallies* pTallies,
              double lfT0);

// Report A or B (chKind 'A' or 'B') on fp for N, whole, with its line clear.
void vReport(FILE* fp, char chKind, const QvVerdicts* pVerdicts, const mpz_t mpzN,
             const mpz_t mpzOffset, const char* szArg1);

// --------------------------------------------------------------- workers --

// The cores this process may run on (its CPU affinity; the hardware's count
// where that is not known; at least 1).
int iAvailableCores();

// The number of worker threads asked for by the text of QUORVEL_THREADS:
// null, empty or "1" gives 1 (the single-threaded scan); "0" one worker per
// available core; any other text of decimal digits only that many workers,
// at most 1024.  Any other text (a sign, blanks, a fraction, letters) counts
// as 1.
int iWorkerCount(const char* szThreads);

// The scan with iWorkers (>= 2) worker threads, from the interval's first
// candidate: the same progress lines on fpErr, and the same summary on fpOut
// or the same report on fpErr, as the single-threaded scan writes, except
// for the times.  Does not change *pInterval; szArg1 is the first argument's
// text for a report.  *piSignal is the signal flag, set only by the handler
// on the calling thread (the workers block the survey's signals).  Returns
// the exit status: 0 after the summary or a report, or the signal's number.
// Fatal, status 1, when no worker thread can be started.
int iParallelScan(const QvInterval* pInterval, const char* szArg1, int iWorkers,
                  FILE* fpOut, FILE* fpErr, double lfT0,
                  const volatile std::sig_atomic_t* piSignal);

#endif
