// driver/catalogue.h - the catalogue of the tests a survey can run, and the
// battery a run chooses from it.
//
// Every column of the survey (the summary's lines, the reports' fields, the
// list's columns, the keys of every tallies object in the JSON summary and
// the checkpoint, the Python module's dicts and the plot's series) comes from
// one entry of kCatalogue, in the order of the run's battery.  Adding a test
// is one entry here (CONTRIBUTING.md, "A test of the survey"); nothing else
// keeps a list of the tests.  Used by the driver (driver/*.cpp) and the
// Python module (python/survey.cpp, python/module.cpp).
#ifndef QUORVEL_DRIVER_CATALOGUE_H
#define QUORVEL_DRIVER_CATALOGUE_H

#include <cstdint>
#include <gmp.h>
#include <string>

namespace quorvel {

// Most tests one battery holds: the length of every verdict and tally array.
constexpr int kMaxTests = 32;

// The verdict of a test for odd N >= 3: nonzero when N passes.  ulBase is
// the base of a family's member (fermat3: 3), 0 for a test without one;
// mpzScratch an integer of the run's capacity that the call may overwrite.
// Called from every worker at once: it must be thread-safe.
using TestCall = int (*)(const mpz_t mpzN, uint32_t ulBase, mpz_t mpzScratch);

// A field every catalogue entry must give: it has no default, so an entry
// that leaves it out does not compile (tests/driver_catalogue_test.cpp shows
// it with a static assertion).
template <typename T>
struct Required {
  T value;
  constexpr Required(T v) : value(v) {}  // NOLINT: implicit, for the table's braces
  constexpr operator T() const { return value; }
};

// One test of the catalogue.  A family (bFamily) is a test to any base
// B >= 2: its key, label and field hold the base as "%u" (key "fermat%u":
// fermat2, fermat3, ...).
struct CatalogueEntry {
  Required<const char*> szKey;         // the list column, JSON and checkpoint key
  Required<bool> bFamily;              // the key takes a base B >= 2
  Required<const char*> szLabel;       // the summary's label
  Required<const char*> szField;       // the report's field (Field=verdict)
  Required<TestCall> pfnCall;          // the verdict
  Required<bool> bReportA;             // a reference prime it rejects ends the run
  Required<bool> bReportB;             // a composite it passes ends the run
  Required<const char*> szDefinition;  // the published definition it follows
};

extern const CatalogueEntry kCatalogue[];
extern const int kCatalogueSize;

// One test of a battery: its entry, with the base of a family's member and
// the key, label and report field spelt out.
struct BatteryTest {
  const CatalogueEntry* pEntry = nullptr;
  uint32_t ulBase = 0;
  std::string strKey, strLabel, strField;
};

// The tests a run forms its verdicts with, in the order of its columns.
// Verdicts::aiPass and Tallies::aullCount are indexed by the position here.
struct Battery {
  int nTests = 0;
  BatteryTest aTests[kMaxTests];
  // The seven of the default battery, in their order: the reports keep
  // their two-line layout.
  bool bDefault = false;
};

// The battery of a run without --tests: fermat2, mr2, ls, sls, xsl3, bpsw,
// sbpsw, at the positions of TestId.
const Battery& batteryDefault();

// *pBattery, or the default battery when pBattery is null.
inline const Battery& batteryOf(const Battery* pBattery) {
  return pBattery ? *pBattery : batteryDefault();
}

// Reads --tests' comma-separated keys into *pBattery.  Returns 0, or 1 with
// strMessage naming the key refused (unknown, a base below 2 or beyond 32
// bits, given twice, more than kMaxTests) and the valid keys.
int iParseBattery(const std::string& strList, Battery* pBattery, std::string& strMessage);

// The battery's keys joined by commas (bases in plain decimal): the
// normalised value of --tests.
std::string strBatteryKeys(const Battery& battery);

// The whole catalogue as `quorvel --catalogue` prints it: a JSON array of
// {"key", "label", "definition", "report_a", "report_b"} (a family with its
// pattern key, "fermatB", and a "base" note), with a final newline.
std::string strCatalogueJson();

}  // namespace quorvel

#endif
