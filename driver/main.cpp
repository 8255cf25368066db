// driver/main.cpp - the survey program: start-up, usage, the scan loop.
//
//   quorvel LB UB|dN [UF]
//
// walks every odd integer of [LB, UB], counts the primes by GMP's
// probable-prime test with 13 rounds, and runs the battery of this library's
// tests on each, until the interval is done (summary on standard output), a
// significant disagreement is found (report on standard error), or SIGINT or
// SIGTERM arrives.  Every end writes one newline on standard output last.
#include "driver/driver.h"

#include "util.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

const char signature[] =
    "\n __quorvel__Version 2009.06.08.0500__ A survey of the Baillie-PSW test and"
    "\n the Lucas probable-prime tests it rests on, against GMP's probable-prime"
    "\n test with 13 rounds.  Free software, without any warranty; built on GMP,"
    "\n the GNU Multiple Precision Arithmetic Library.\n";

// The number of the signal that asked the run to end, 0 while none has.  The
// handler only records it: exiting from inside a handler could cut a GMP
// call or a half-written line short.
volatile std::sig_atomic_t g_iSignal = 0;

extern "C" void vOnSignal(int iSignal) { g_iSignal = iSignal; }

void vAtExit() { std::fputc('\n', stdout); }

}  // namespace

int main(int argc, char** argv) {
  vSetGmpAllocators();  // out of memory: the fatal message and status 1, not SIGABRT
  // Every time shown includes these 0.5 ms, so even a run too short to
  // measure shows T=0.001.
  double lfT0 = lfSeconds2() - 0.00050001;
  std::atexit(vAtExit);
  std::signal(SIGINT, vOnSignal);
#ifdef SIGBREAK
  std::signal(SIGBREAK, vOnSignal);
#endif
  std::signal(SIGTERM, vOnSignal);

  if (argc < 2) {
    std::fprintf(stderr, "%s\n SYNTAX: %s LB UB|dN [UF]\n", signature,
                 argc > 0 && argv[0] ? argv[0] : "quorvel");
    std::fputs("\n ...Illustrates the Baillie-PSW and Lucas primality tests.", stderr);
    std::exit(1);
  }

  // The run's integers live until the process ends and are never cleared;
  // being static they stay reachable after main returns, while the exit
  // handlers run.
  static QvInterval interval;
  vReadInterval(&interval, argc - 1, argv + 1);
  static mpz_t mpzN, mpzFermat, mpzDisplay, mpzTwo;
  mpz_init2(mpzN, interval.ulBits);
  mpz_init2(mpzFermat, interval.ulBits);
  mpz_init2(mpzDisplay, 64);
  mpz_init_set_ui(mpzTwo, 2);
  mpz_set(mpzN, interval.mpzFirst);
  uint32_t ulPix = interval.ulPix;
  QvTallies tallies = {};

  std::fputc('\n', stderr);
  // QUORVEL_THREADS asks for worker threads; their output is this loop's.
  const int iWorkers = iWorkerCount(std::getenv("QUORVEL_THREADS"));
  if (iWorkers > 1)
    return iParallelScan(&interval, argv[1], iWorkers, stdout, stderr, lfT0, &g_iSignal);
  while (mpz_cmp(mpzN, interval.mpzUB) <= 0) {
    if (g_iSignal) std::exit(g_iSignal);
    if (mpz_fdiv_ui(interval.mpzOffset, interval.ulUF) == 0)
      vProgressLine(stderr, &interval, interval.mpzOffset, mpzDisplay, ulPix, lfT0);
    int iReference = mpz_probab_prime_p(mpzN, 13) > 0;
    ulPix += iReference;
    vBatteryStep(mpzN, interval.mpzOffset, iReference, argv[1], mpzFermat, mpzTwo, &tallies);
    mpz_add_ui(mpzN, mpzN, 2);
    mpz_add_ui(interval.mpzOffset, interval.mpzOffset, 2);
  }
  vSummary(stdout, stderr, &interval, interval.mpzOffset, ulPix, &tallies, lfT0);
  return 0;
}
