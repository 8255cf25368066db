// driver/report.cpp - everything the survey writes while it runs and when it
// ends: the line clear, the progress line, the summary and the two reports.
//
// The progress line lives on standard error and is redrawn in place: each
// redraw first overwrites the whole console line with blanks between two
// carriage returns, so a shorter line leaves no debris of a longer one.  The
// summary and the reports overwrite the last progress line the same way.
#include "driver/driver.h"

#include "util.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <unistd.h>

namespace quorvel {

int iConsoleWidth() {
  const char* szColumns = std::getenv("COLUMNS");
  if (!szColumns) {
    // Shells set COLUMNS without exporting it; the terminal itself knows.
    struct winsize ws;
    if (isatty(STDERR_FILENO) && ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0)
      return ws.ws_col > kMaxConsoleWidth ? kMaxConsoleWidth : ws.ws_col;
    return 80;
  }
  char* pchEnd = nullptr;
  double lfWidth = std::strtod(szColumns, &pchEnd);
  // Outside the range of an int the truncation is undefined; such a value
  // (or inf, nan), and a text with no number at all ("abc", ""), say
  // nothing about the console, so they count as 80.
  if (pchEnd == szColumns) return 80;
  if (!(lfWidth > -2147483649.0 && lfWidth < 2147483648.0)) return 80;
  int iWidth = static_cast<int>(lfWidth);
  return iWidth > kMaxConsoleWidth ? kMaxConsoleWidth : iWidth;
}

void vClearLine(FILE* fp) {
  int iWidth = iConsoleWidth();
  std::fflush(fp);
  std::fputc('\r', fp);
  for (int i = 1; i < iWidth; ++i) std::fputc(' ', fp);
  std::fputc('\r', fp);
  std::fflush(fp);
}

int iCheckWritten(FILE* fp, const char* szStream) {
  int iError = 0;
  if (std::fflush(fp) != 0)
    iError = errno ? errno : EIO;
  else if (std::ferror(fp))
    iError = errno ? errno : EIO;  // a write before the flush failed
  if (!iError) return 0;
  std::fprintf(stderr, "\n ERROR: Cannot write to %s: %s.\n", szStream, std::strerror(iError));
  return 1;
}

namespace {

// The line the progress line and the summary share: in bounds mode LB and
// the upper end shown, otherwise the offset dN; then Pix and the time.
void vIntervalLine(FILE* fp, const Interval* pInterval, const mpz_t mpzUBShown,
                   const mpz_t mpzOffset, uint64_t ullPix, double lfT) {
  if (pInterval->iBoundsMode) {
    std::fputs("\r LB=", fp);
    mpz_out_str(fp, 10, pInterval->mpzLB);
    std::fputs("   UB=", fp);
    mpz_out_str(fp, 10, mpzUBShown);
  } else {
    std::fputs("\r dN=", fp);
    mpz_out_str(fp, 10, mpzOffset);
  }
  std::fprintf(fp, "   Pix=%llu   T=%.3lf sec", static_cast<unsigned long long>(ullPix), lfT);
}

}  // namespace

namespace {

// The time left is shown once an estimate means something: after this
// many seconds and this share of the interval.  Before, the first
// candidates' cost and the start-up dominate (a 4-second run once showed
// "0.0%   2:32:51 left").
constexpr double kLeftAfterSeconds = 5;
constexpr double kLeftAfterShare = 1e-4;
constexpr int kMaxShareDecimals = 6;

// The decimals of the share in percent that make it move between two
// lines a second apart: 1, or more while the percent done per second is
// below the last decimal shown.
int iShareDecimals(double lfShare, double lfT) {
  if (!(lfShare > 0) || !(lfT > 0)) return 1;
  const double lfPerSecond = 100 * lfShare / lfT;
  int iDecimals = 1;
  while (iDecimals < kMaxShareDecimals && lfPerSecond < std::pow(10.0, -iDecimals)) ++iDecimals;
  return iDecimals;
}

// The terminal's form of the line: the interval line, the share done and,
// once worth showing, the time left, cut to the console's width so that a
// narrow terminal does not scroll on every redraw.
void vTerminalLine(FILE* fp, const Interval* pInterval, const mpz_t mpzOffset, mpz_t mpzDisplay,
                   uint64_t ullPix, double lfT) {
  char* pch = nullptr;
  size_t n = 0;
  FILE* fpLine = open_memstream(&pch, &n);
  if (!fpLine) return;
  vIntervalLine(fpLine, pInterval, mpzDisplay, mpzOffset, ullPix, lfT);
  // The offset + 1 integers from LB to N - 1 are covered, of UB - LB + 1.
  mpz_add_ui(mpzDisplay, mpzOffset, 1);
  double lfDone = mpz_get_d(mpzDisplay);
  mpz_sub(mpzDisplay, pInterval->mpzUB, pInterval->mpzLB);
  mpz_add_ui(mpzDisplay, mpzDisplay, 1);
  double lfShare = lfDone / mpz_get_d(mpzDisplay);
  if (lfShare > 0 && lfShare <= 1) {
    std::fprintf(fpLine, "   %.*f%%", iShareDecimals(lfShare, lfT), 100 * lfShare);
    double lfLeft = lfT * (1 - lfShare) / lfShare;
    if (lfT >= kLeftAfterSeconds && lfShare >= kLeftAfterShare && lfLeft < 3.6e9) {
      unsigned long ulLeft = static_cast<unsigned long>(lfLeft + 0.5);
      std::fprintf(fpLine, "   %lu:%02lu:%02lu left", ulLeft / 3600, ulLeft / 60 % 60, ulLeft % 60);
    }
  }
  std::fclose(fpLine);
  // The line begins with its carriage return, which takes no column.
  const int iWidth = iConsoleWidth();
  if (iWidth > 1 && n > static_cast<size_t>(iWidth)) n = static_cast<size_t>(iWidth);
  std::fwrite(pch, 1, n, fp);
  std::free(pch);
}

}  // namespace

void vProgressLine(FILE* fp, const Interval* pInterval, const mpz_t mpzOffset,
                   mpz_t mpzDisplay, uint64_t ullPix, double lfT0) {
  double lfT = lfSeconds2() - lfT0;
  vClearLine(fp);
  // LB + offset = N - 1: the last integer already covered.
  if (pInterval->iBoundsMode) mpz_add(mpzDisplay, pInterval->mpzLB, mpzOffset);
  // A person watching a terminal also wants to know how far along the run
  // is; a log or a pipe gets the line as it always was.
  if (isatty(fileno(fp)))
    vTerminalLine(fp, pInterval, mpzOffset, mpzDisplay, ullPix, lfT);
  else
    vIntervalLine(fp, pInterval, mpzDisplay, mpzOffset, ullPix, lfT);
  vFlush();
}

void vTallyLines(FILE* fpOut, const Tallies* pTallies, const Battery* pBattery) {
  // The labels in the order of the tests, right-aligned on the colon: in 28
  // columns, wider only for a label that needs it.
  const Battery& battery = batteryOf(pBattery);
  int iWidth = 28;
  for (int iTest = 0; iTest < battery.nTests; ++iTest) {
    const int iLabel = static_cast<int>(battery.aTests[iTest].strLabel.size()) + 1;
    if (iLabel > iWidth) iWidth = iLabel;
  }
  std::fputs("\n\n ...Pseudoprimes detected:\n", fpOut);
  for (int iTest = 0; iTest < battery.nTests; ++iTest)
    std::fprintf(fpOut, "\n%*s: %llu", iWidth, battery.aTests[iTest].strLabel.c_str(),
                 static_cast<unsigned long long>(pTallies->aullCount[iTest]));
}

void vSummary(FILE* fpOut, FILE* fpErr, const Interval* pInterval, const mpz_t mpzOffset,
              uint64_t ullPix, const Tallies* pTallies, double lfT0, const Battery* pBattery) {
  double lfT = lfSeconds2() - lfT0;
  if (fpErr) vClearLine(fpErr);
  // Shown as dN, the offset has run past UB: (first odd integer above UB)
  // - LB - 1.
  vIntervalLine(fpOut, pInterval, pInterval->mpzUB, mpzOffset, ullPix, lfT);
  vTallyLines(fpOut, pTallies, pBattery);
}

namespace {

// The report of a chosen battery: MPZ13 and each test's field=verdict on one
// line; report B names the strong Baillie-PSW verdict as the default does
// when the battery has that test.
void vReportChosen(FILE* fp, char chKind, const Verdicts* pVerdicts, const Battery& battery) {
  std::fprintf(fp, "  MPZ13=%d", pVerdicts->iReference);
  int iStrong = -1;
  for (int iTest = 0; iTest < battery.nTests; ++iTest) {
    const BatteryTest& t = battery.aTests[iTest];
    std::fprintf(fp, "  %s=%d", t.strField.c_str(), pVerdicts->aiPass[iTest]);
    if (t.strKey == "sbpsw") iStrong = pVerdicts->aiPass[iTest];
  }
  if (chKind == 'A') return;
  std::fputc('\n', fp);
  if (iStrong > 0)
    std::fputs("\n *** Also a STRONG Baillie-PSW pseudoprime!!!\n", fp);
  else if (iStrong == 0)
    std::fputs("\n ...However, N is NOT a STRONG Baillie-PSW pseudoprime.", fp);
}

}  // namespace

void vReport(FILE* fp, char chKind, const Verdicts* pVerdicts, const mpz_t mpzN,
             const mpz_t mpzOffset, const char* szArg1) {
  vClearLine(fp);
  // N - LB, shown after the first argument's text: N = "text" + (N - LB).
  mpz_t mpzFromLB;
  mpz_init(mpzFromLB);
  mpz_add_ui(mpzFromLB, mpzOffset, 1);
  std::fputs("\r ", fp);
  mpz_out_str(fp, 10, mpzN);
  std::fprintf(fp, " = %s + ", szArg1);
  mpz_out_str(fp, 10, mpzFromLB);
  mpz_clear(mpzFromLB);
  vReportVerdicts(fp, chKind, pVerdicts);
}

void vReportVerdicts(FILE* fp, char chKind, const Verdicts* pVerdicts) {
  const Battery& battery = batteryOf(pVerdicts->pBattery);
  const int* aiPass = pVerdicts->aiPass;
  std::fputs(chKind == 'A' ? " appears to be an mpz_spsp13 pseudoprime.\n"
                           : " is a Baillie-PSW pseudoprime!!!\n",
             fp);
  if (!battery.bDefault) {
    vReportChosen(fp, chKind, pVerdicts, battery);
    return;
  }
  // The default battery's two-line layout, its fields from the catalogue.
  const BatteryTest* aT = battery.aTests;
  std::fprintf(fp, "  MPZ13=%d  %s=%d  %s=%d\n", pVerdicts->iReference,
               aT[kBPSW].strField.c_str(), aiPass[kBPSW], aT[kSBPSW].strField.c_str(),
               aiPass[kSBPSW]);
  std::fprintf(fp, " %s=%d  %s=%d  %s=%d  %s=%d  ", aT[kFermat2].strField.c_str(),
               aiPass[kFermat2], aT[kMR2].strField.c_str(), aiPass[kMR2],
               aT[kLS].strField.c_str(), aiPass[kLS], aT[kSLS].strField.c_str(), aiPass[kSLS]);
  if (chKind == 'A') {
    std::fprintf(fp, "  %s=%d", aT[kXSL3].strField.c_str(), aiPass[kXSL3]);
    return;
  }
  std::fprintf(fp, "  %s=%d\n", aT[kXSL3].strField.c_str(), aiPass[kXSL3]);
  if (aiPass[kSBPSW])
    std::fputs("\n *** Also a STRONG Baillie-PSW pseudoprime!!!\n", fp);
  else
    std::fputs("\n ...However, N is NOT a STRONG Baillie-PSW pseudoprime.", fp);
}

}  // namespace quorvel
