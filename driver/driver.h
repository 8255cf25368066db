// driver/driver.h - the survey program's steps, callable one by one.
//
// The program reads an interval from its command line, walks the odd
// integers in it with GMP's probable-prime test as the reference and a
// battery of this library's tests beside it (seven by default, any of the
// catalogue's with --tests: driver/catalogue.h), counts the composites
// each test lets through, and stops with a report on the first significant
// disagreement.  main() (driver/main.cpp) strings the steps below together;
// tests call them on their own: reading the interval without a scan, judging
// chosen verdicts into a memory stream, drawing a line into a chosen stream,
// running the scan into memory streams.
#ifndef QUORVEL_DRIVER_DRIVER_H
#define QUORVEL_DRIVER_DRIVER_H

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <gmp.h>
#include <string>
#include <vector>

#include "driver/catalogue.h"

namespace quorvel {

struct CandidateList;  // driver/candidates.h: a survey of given numbers

// ---------------------------------------------------------------- bounds --

// The interval as the command line gives it, normalised, with what the scan
// needs to start.  The four integers are initialised by vReadInterval; the
// program never clears them, tests call vClearInterval.
struct Interval {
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

// Whether the decimal reader (___strtold) takes the whole text, blanks at
// either end aside.
bool bReadsWhole(const char* szText);

// The size class of a run by the decimal width of UB: 0 below 50 digits, 1
// below 200, 2 below 500, 3 beyond.  The candidates grow dearer from class
// to class, so the steps that depend on their cost (how often the progress
// line is drawn, how many candidates a worker takes at once) follow it.
int iSizeClass(const mpz_t mpzUB);
constexpr int kSizeClasses = 4;

// The update frequency: the size-based default for UB, or the third
// argument when it reads as a number from 1 to 4294967295 (rounded half up),
// or 10000 when it does not.  szText may be null (no third argument).
uint32_t ulUpdateFrequency(const mpz_t mpzUB, const char* szText);

// Reads iArgs (>= 1) argument texts (the command line after the program
// name) into *pInterval.  A single argument is the upper bound: the long
// double the decimal reader makes of it when that reader takes the whole
// text, else the integer GMP reads.  Fatal, status 1, for a bound that is
// not finite, or a single one that neither reader takes whole.
void vReadInterval(Interval* pInterval, int iArgs, const char* const* aszArgs);

// The interval of two bounds a and b, as the two-argument form normalises
// them (b below a is a length, UB = a + b; still below, the two swap), its
// integers initialised with ulBits of room, UF from szUF as the third
// argument (null: the default).  vReadInterval and the Python module's
// survey() both build their intervals here.
void vMakeInterval(Interval* pInterval, const mpz_t mpzA, const mpz_t mpzB, uint32_t ulBits,
                   const char* szUF);

void vClearInterval(Interval* pInterval);

// The smallest power of ten 10^k >= x (k >= 0, so 1 for x <= 1) into
// mpzPower, in one power and one comparison whatever the size of x; returns
// k.
unsigned long ulPowerOfTenAtLeast(mpz_t mpzPower, const mpz_t mpzX);

// ---------------------------------------------------------- command line --

// What the command line asks for, options apart from the positional
// arguments LB, UB|dN and UF.
struct Options {
  bool bHelp = false;     // --help, -h
  bool bVersion = false;  // --version
  bool bQuiet = false;    // --quiet: no progress line
  int iThreads = -1;      // --threads=N as iWorkerCount reads N; -1: not given
  std::string strList;        // --list=FILE
  std::string strJson;        // --json=FILE, "-" for standard output
  std::string strCheckpoint;  // --checkpoint=FILE
  double lfCheckpointEvery = 60;  // --checkpoint-every=SECONDS
  bool bFast = false;  // --fast: the fused battery, the same results (driver/fast.h)
  bool bIndependentReference = false;  // --reference=independent (else gmp)
  std::string strCandidates;  // --candidates=FILE, "-" standard input
  bool bLines = false;        // --lines=FIRST:LAST
  uint64_t ullFirstLine = 1, ullLastLine = UINT64_MAX;
  bool bCatalogue = false;  // --catalogue: print the catalogue of tests and exit
  Battery battery;          // --tests=LIST; nTests 0: not given, the default battery
  // The arguments that decide the run's results, each option in the form
  // --name=value: the positional ones as typed and --list, --json and
  // --checkpoint, in their order.  A checkpoint belongs to these; the list
  // and the JSON summary name them.  (--threads, --quiet and
  // --checkpoint-every change no result.)
  std::vector<std::string> vecStrIdentity;
  // The positional arguments as typed, and the texts the interval is read
  // from: the same, except a bound given as an expression, which becomes
  // its value in decimal.
  std::vector<std::string> vecStrTyped;
  std::vector<std::string> vecStrRead;
};

// Reads the arguments after the program name.  Options may stand before,
// among or after the positional arguments; "--" ends them.  An argument
// that begins with '-' and then a digit or '.' is a number.  Returns 0, or
// 1 with strMessage saying what was refused (an unknown option, an option
// without its value or with a value it cannot take, a bound that is neither
// a number nor an integer expression with a value).
int iParseCommandLine(int iArgs, const char* const* aszArgs, Options* pOptions,
                      std::string& strMessage);

// The text the interval reads a bound from: szText itself when GMP's
// integer reader takes it or the decimal reader reads it whole (blanks
// aside), else the decimal value of szText as an integer expression in the
// evaluator's strict mode.  Returns 0, or 1 with the evaluator's message
// when the text is none of these.
int iResolveBound(const char* szText, std::string* pstrRead, std::string& strMessage);

// An argument as the error messages quote it: "TEXT" when it has at most 80
// bytes, else "FIRST..." [N bytes, cut] with its first 64 bytes (fewer
// when a UTF-8 sequence would be split).
std::string strEchoed(const std::string& strArg);

// The usage with every option, as --help prints it.
extern const char kHelpText[];

// --------------------------------------------------------------- battery --

// The seven tests of the default battery (batteryDefault()), in the order
// the summary lists them.  Every count and verdict of the survey is an array
// indexed by the position of a test in the run's battery; in the default
// battery these are the positions.
enum TestId : int {
  kFermat2 = 0,     // 2^N mod N == 2                   (Fermat2)
  kMR2,             // iMillerRabin(N, 2)               (MR2)
  kLS,              // iLucasSelfridge(N)               (LS)
  kSLS,             // iStrongLucasSelfridge(N)         (SLS)
  kXSL3,            // iExtraStrongLucas(N, 3)          (XSL(3))
  kBPSW,            // iBPSW(N, 0)                      (BPSW)
  kSBPSW,           // iBPSW(N, 1)                      (SBPSW)
  kTests
};

// The reference verdict and the verdicts of the battery for one N.
struct Verdicts {
  int iReference;         // mpz_probab_prime_p(N, 13) > 0   (MPZ13)
  int aiPass[kMaxTests];  // nonzero: N passed that test (positions of the battery)
  const Battery* pBattery = nullptr;  // the battery; null: the default one
};

// Composites that passed each test.  The standard Baillie-PSW test's count
// stays 0 in a run that reaches its summary: its first pseudoprime ends the
// run.  64-bit: a survey to 10^12 passes 2^32 primes and may pass 2^32
// Fermat pseudoprimes on long runs.
struct Tallies {
  uint64_t aullCount[kMaxTests];  // positions of the battery; the rest stay 0
};

// What the judgement made of one candidate.
enum Judgement {
  kJudgedTallied = 0,  // no disagreement; a composite was tallied
  kJudgedReportA = 1,  // a reference prime failed a non-Fermat test
  kJudgedReportB = 2   // a composite passed the standard Baillie-PSW test
};

// Forms the reference verdict and the verdicts of pVerdicts->pBattery for
// odd N >= 3, each by its own call.  mpzFermat is scratch space for the
// calls.
void vFormVerdicts(Verdicts* pVerdicts, const mpz_t mpzN, mpz_t mpzFermat);

// The function the survey forms its verdicts with: vFormVerdicts, unless a
// test installs a stand-in that injects a disagreement at chosen N.  With
// several workers it is called from all of them at once, so a stand-in must
// be safe for that; it is installed before the scan and not changed during.
using FormVerdictsFn = void (*)(Verdicts* pVerdicts, const mpz_t mpzN, mpz_t mpzFermat);
extern FormVerdictsFn pfnFormVerdicts;

// What the judgement below makes of the verdicts, without writing anything
// or counting: report A (a reference prime that a test of report A's role
// rejects), report B (a composite that a test of report B's role passes),
// or a candidate to tally.
Judgement iClassifyVerdicts(const Verdicts* pVerdicts);

// Adds a composite (reference verdict 0) to the tally of each test that
// passed it; a reference prime adds nothing.
void vTallyVerdicts(const Verdicts* pVerdicts, Tallies* pTallies);

// Judges the verdicts: writes report A or B to fp (nothing else happens
// then), or adds the composite to the tallies.  szArg1 is the first
// argument's text as typed, offset is N - LB - 1.
Judgement iJudgeVerdicts(const Verdicts* pVerdicts, Tallies* pTallies, const mpz_t mpzN,
                         const mpz_t mpzOffset, const char* szArg1, FILE* fp);

// ---------------------------------------------------------------- report --

// Widest line the line clear blanks; a wider COLUMNS is taken as this.
constexpr int kMaxConsoleWidth = 1024;

// The console width: COLUMNS read afresh through strtod (its leading number)
// and truncated toward zero; when unset, the width of the terminal that
// standard error is, or 80 when it is none; 80 too when its value holds no
// number or one that is not finite within the range of an int; at most
// kMaxConsoleWidth.
int iConsoleWidth();

// Flush, carriage return, width - 1 blanks (when width > 1), carriage return,
// flush: overwrites the progress line.
void vClearLine(FILE* fp);

// Flushes fp and looks at its error flag: 0 when everything written to it
// went out, else 1 after a message on standard error naming szStream and
// the system's error.
int iCheckWritten(FILE* fp, const char* szStream);

// The progress line on fp: the line clear, then "\r LB=... UB=..." (LB and
// LB + offset) in bounds mode or "\r dN=..." otherwise, Pix and the time
// lfSeconds2() - lfT0; on a terminal also the share of the interval done
// and an estimate of the time left; then every stream is flushed.
// mpzDisplay is the work integer for LB + offset.
void vProgressLine(FILE* fp, const Interval* pInterval, const mpz_t mpzOffset,
                   mpz_t mpzDisplay, uint64_t ullPix, double lfT0);

// The summary: the line clear on fpErr (none when fpErr is null: a quiet
// run), then on fpOut the interval (or its length), Pix, the time and the
// tallies of the battery (null: the default one), a line each, with no final
// newline.
void vSummary(FILE* fpOut, FILE* fpErr, const Interval* pInterval, const mpz_t mpzOffset,
              uint64_t ullPix, const Tallies* pTallies, double lfT0,
              const Battery* pBattery = nullptr);

// Report A or B (chKind 'A' or 'B') on fp for N, whole, with its line clear.
void vReport(FILE* fp, char chKind, const Verdicts* pVerdicts, const mpz_t mpzN,
             const mpz_t mpzOffset, const char* szArg1);

// The seven lines of counts that end a summary, after its blank line and
// heading.
void vTallyLines(FILE* fpOut, const Tallies* pTallies, const Battery* pBattery = nullptr);

// What a report says after its first line (N and where it lies): the
// verdicts, and for report B whether N is also a strong pseudoprime.
void vReportVerdicts(FILE* fp, char chKind, const Verdicts* pVerdicts);

// ------------------------------------------------------------------ scan --

// The cores this process may run on (its CPU affinity; the hardware's count
// where that is not known; at least 1).
int iAvailableCores();

// The number of worker threads asked for by the text of QUORVEL_THREADS:
// null, empty or "1" gives 1 (the main thread alone); "0" one worker per
// available core; any other text of decimal digits only that many workers,
// at most 1024.  Any other text (a sign, blanks, a fraction, letters) counts
// as 1.
int iWorkerCount(const char* szThreads);

// The counts over [LB, 10^k], taken when the scan has passed 10^k; a binade
// the same for 2^k.
struct Decade {
  std::string strX;  // 10^k (2^k) in decimal
  uint64_t ullPix;
  Tallies tallies;
};

// What a run has established below the next candidate it has to judge.
struct Counts {
  uint64_t ullPix = 0;
  Tallies tallies = {};
  uint64_t ullCandidates = 0;  // odd candidates judged
  std::vector<Decade> vecDecades;
  bool bOrdered = true;  // a list: no candidate so far below the one before
  std::string strLast;   // a list: the last candidate judged, in decimal
  std::string strFirst;  // a list: the first candidate judged, in decimal
  std::vector<Decade> vecBinades;  // the powers of two passed
};

// The survey's research outputs and what identifies the run.  Every one is
// optional.
struct Outputs {
  FILE* fpList = nullptr;     // the list of pseudoprimes, its head written
  std::string strList;        // its name, for messages
  bool bListFailed = false;   // a write or sync of the list failed (reported)
  std::string strJson;        // "" none, "-" standard output (no text summary)
  std::string strCheckpoint;  // "" none
  double lfCheckpointEvery = 60;
  std::vector<std::string> vecStrIdentity;  // Options::vecStrIdentity
  double lfSecondsBefore = 0;  // the time of the runs this one resumes
  std::string strStarted;      // when the survey started (UTC), for the provenance
};

// One survey: the interval, where its output goes and what may stop it.
struct Scan {
  const Interval* pInterval;
  const char* szArg1;  // the first argument's text, for a report
  int iWorkers;        // 1: the main thread tests the candidates itself
  FILE* fpOut;         // the summary
  FILE* fpErr;         // the progress lines, the reports, the line clears
  double lfT0;         // the times shown are lfSeconds2() - lfT0
  // The signal flag, set only by the handler on the calling thread (worker
  // threads block the survey's signals); nonzero ends the run.
  const volatile std::sig_atomic_t* piSignal;
  // The counts the scan starts from, before the interval's first candidate:
  // the interval's ulPix and nothing else for a fresh run; a resumed run's
  // from its checkpoint.
  Counts start;
  bool bQuiet;         // no progress lines
  Outputs* pOutputs;   // the research outputs, or null
  // Called on the thread of iRunScan after each chunk it merges, with the
  // counts below the next candidate (survey()'s progress for Python); null:
  // none.
  void (*pfnMerged)(void* pContext, const Counts& counts) = nullptr;
  void* pMergedContext = nullptr;
  // The list the candidates come from (--candidates), or null: the
  // interval's odd integers.  The interval then only sizes the integers.
  CandidateList* pList;
  const Battery* pBattery = nullptr;  // the tests; null: the default battery
};

// Runs the survey from the interval's first candidate: the progress lines,
// then the summary or the report on the smallest counterexample.  The
// output is the same for every worker count but for the times shown.
// Returns the exit status: 0 after the summary or a report, 1 when the
// summary or the report could not be written (with a message naming the
// stream), or the signal's number.  Does not change the interval.  Fatal, status 1, when worker
// threads are asked for and none can be started.
int iRunScan(const Scan* pScan);

// A Scan for the interval with the counts of a fresh run, no signal flag
// (the caller sets piSignal where one applies) and no research outputs.
Scan scanFresh(const Interval* pInterval, const char* szArg1, int iWorkers, FILE* fpOut,
               FILE* fpErr, double lfT0);

// --------------------------------------------------------------- outputs --

// How a run ended, as the JSON summary and the checkpoint name it.
enum Ending { kEndComplete, kEndCounterexample, kEndInterrupted, kEndRunning, kEndBadInput };

// A report's candidate, for the JSON summary.
struct Counterexample {
  std::string strN;
  char chReport;  // 'A' or 'B'
  Verdicts verdicts;
};

// The list file's comment lines (program and GMP versions, the arguments,
// LB and UB, or the list a list survey reads) and its header line: n and
// the battery's keys (null: the default battery).
void vWriteListHead(FILE* fp, const Interval* pInterval,
                    const std::vector<std::string>& vecStrIdentity,
                    const Battery* pBattery = nullptr, const CandidateList* pList = nullptr);

// One row of the list: N and the verdicts of its battery as 0 or 1.
void vWriteListRow(FILE* fp, const mpz_t mpzN, const Verdicts* pVerdicts);

// The JSON summary of the run to its file or to standard output.  Returns 0,
// or 1 after a message when it cannot be written.
int iWriteJson(const Scan* pScan, const Counts& counts, Ending iEnding,
               const Counterexample* pCounterexample, double lfSeconds);

// The checkpoint, written atomically: a temporary file beside it, fsync,
// rename.  mpzNext is the next odd candidate not yet judged; nListLength the
// list file's length, every row below mpzNext in it.  Returns 0, or 1 after
// a message when it cannot be written.
int iWriteCheckpoint(const Scan* pScan, const Counts& counts, const mpz_t mpzNext,
                     Ending iEnding, uint64_t ullListLength, double lfSeconds);

// The check value of a checkpoint: the CRC-32 of its JSON object without the
// "check" key, compactly dumped (strBody), as eight hexadecimal digits.
std::string strCheckpointCheck(const std::string& strBody);

// A checkpoint read back: where the run resumes and what it had.
struct Resume {
  std::string strNext;
  Counts counts;
  uint64_t ullListLength = 0;
  double lfSeconds = 0;
  bool bFinished = false;
  std::string strStarted;  // when the survey first started
  // A list survey's position: the line and byte it resumes at, the list's
  // size and the SHA-256 of the bytes before the position.
  bool bList = false;
  uint64_t ullLine = 0, ullByte = 0, ullSize = 0;
  std::string strSha256;
};

// The identity of a run that a checkpoint records and a resumed run must
// have: "lb=" and "ub=" the interval's bounds in decimal, "uf=" its UF,
// then the options of vecStrIdentity ("--name=value"; the positional
// arguments are left out) in sorted order.  So neither the spelling of the
// bounds (1e6, 1000000) nor the order of the options changes it.
std::vector<std::string> vecStrRunIdentity(const Interval* pInterval,
                                           const std::vector<std::string>& vecStrIdentity);

// Reads the checkpoint szPath for a run with these arguments.  Returns 0
// when there is no such file (a fresh run), 1 with *pResume filled, or -1
// with strMessage when the file is damaged or belongs to other arguments
// (the message shows the checkpoint's identity and this run's).  With
// pInterval, a checkpoint that records an identity is compared by
// vecStrRunIdentity; one written before identities were recorded, or a
// call without pInterval, compares the arguments as typed.  The tallies are
// read by the keys of pBattery (null: the default battery).
int iReadCheckpoint(const char* szPath, const std::vector<std::string>& vecStrIdentity,
                    Resume* pResume, std::string& strMessage,
                    const Interval* pInterval = nullptr, const Battery* pBattery = nullptr);

// Whether a checkpoint read back is one a run of this interval could have
// written: its next candidate an odd integer in decimal from the first
// candidate to the one after the last (that one when finished), the
// candidates judged those below it, Pix and each tally within what they can
// count, no pseudoprime counted of a test whose pseudoprime ends the run
// with report B (the standard Baillie-PSW test by default), the decades
// (binades) every power of ten (two) in (LB, UB] below the next candidate,
// in order and none missing, with counts that never decrease, a finite
// time.  The tests are those of pBattery (null: the default battery).  The
// check value guards against a damaged disk, not against an edited file.
// Returns 0, or 1 with strMessage saying what the file holds.
int iCheckResume(const Resume& resume, const Interval* pInterval, std::string& strMessage,
                 const Battery* pBattery = nullptr);

// ---------------------------------------------------------- output files --

// The largest checkpoint file read: one is a few kilobytes (about 200 bytes
// a decade); anything larger is no checkpoint of this program.
constexpr uint64_t kMaxCheckpointBytes = 1 << 20;

// Refuses two outputs that name one file (compared by what the paths open:
// device and inode of an existing file, resolved directory and name of a
// new one; character devices such as /dev/null aside): --list, --json
// (not "-"), --checkpoint and the checkpoint's FILE.tmp and FILE.lock.
// Returns 0, or 1 with strMessage.
int iCheckOutputPaths(const Options& options, std::string& strMessage);

// Takes an exclusive lock (fcntl) on FILE.lock beside the checkpoint, held
// until the process ends; the file holds the holder's process number.
// Returns 0, or 1 with strMessage naming the process that holds it.
int iLockCheckpoint(const std::string& strCheckpoint, std::string& strMessage);

// Whether the JSON file can be written, tested before the scan: an existing
// regular file is opened for writing (not cut), a new one created and
// removed again; "-", FIFOs and devices are not tested.  Returns 0, or 1
// with strMessage.
int iProbeJsonFile(const std::string& strJson, std::string& strMessage);

// Reads the checkpoint file's text without blocking: 0 when there is no such
// file, 1 with *pstrText, or -1 with strMessage when it is no regular file
// (a link, FIFO or device is refused, never replaced), cannot be read, or is
// larger than kMaxCheckpointBytes.
int iReadCheckpointText(const char* szPath, std::string* pstrText, std::string& strMessage);

// Whether the first ullLength bytes of the list file end with a row's end
// (a newline), as a checkpoint's list length always does.
bool bEndsARow(const char* szList, uint64_t ullLength);

// After a chunk's rows: 1 (with a message, once) when a write to the list
// has failed, else 0.
int iCheckListRows(Outputs* pOutputs);

// Flushes the list and, when bSync, syncs it to disk, each checked; sets
// *pullLength to its length.  Returns 0 (also without a list), or 1 after a
// message (once) when the list has failed: no checkpoint may then record a
// length.
int iSyncList(Outputs* pOutputs, bool bSync, uint64_t* pullLength);

// Flushes and closes the list, checked.  Returns 0, or 1 when it failed
// (now or before).
int iCloseList(Outputs* pOutputs);

}  // namespace quorvel

#endif
