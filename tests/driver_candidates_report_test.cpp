// A report in a list survey: a planted disagreement (a stand-in verdict
// function, as the interval's worker tests plant one) stops the list at the
// first listed number that has one, in the list's order, whatever the
// number of workers: the report names N and its line, and the counts are
// those of the lines before it.
#include "driver/candidates.h"
#include "driver/driver.h"
#include "memstream.h"
#include "driver_spawn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace quorvel;

// 10007 is prime: a planted rejection by XSL(3) is report A.  20999 =
// 11*23*83: a planted Baillie-PSW pass is report B (python3-gmpy2 is_prime).
void vPlanted(Verdicts* v, const mpz_t n, mpz_t f) {
  vFormVerdicts(v, n, f);
  if (mpz_cmp_ui(n, 10007) == 0) v->aiPass[kXSL3] = 0;
  if (mpz_cmp_ui(n, 20999) == 0) v->aiPass[kBPSW] = v->aiPass[kSBPSW] = 1;
}

struct ListRun {
  int iStatus;
  std::string out, err;
};

ListRun listScan(const std::string& strText, int iWorkers) {
  const char* aszZero[] = {"0"};
  Interval in;
  vReadInterval(&in, 1, aszZero);
  in.ulUF = kListUpdateFrequency;
  CandidateList list;
  list.strName = "planted.txt";
  list.fp = fmemopen(const_cast<char*>(strText.data()), strText.size(), "r");
  MemStream out, err;
  Scan scan = scanFresh(&in, "", iWorkers, out.fp, err.fp, 0);
  scan.pList = &list;
  scan.bQuiet = true;
  ListRun r;
  r.iStatus = iRunScan(&scan);
  r.out = out.text();
  r.err = qvtest::maskTime(err.text());
  std::fclose(list.fp);
  vClearInterval(&in);
  return r;
}

TEST(DriverCandidatesReport, FirstPlantedLineStopsTheList) {
  // The list out of order: 20999 comes before 10007, so report B is the
  // one written, for line 3000 (after 2999 lines of odd numbers from 3).
  std::string strText;
  for (int n = 3, i = 0; i < 2999; ++i, n += 2)
    if (n != 10007 && n != 20999) strText += std::to_string(n) + "\n";
    else strText += "9\n";
  strText += "20999\n10007\n";
  pfnFormVerdicts = vPlanted;
  ListRun one = listScan(strText, 1);
  EXPECT_EQ(one.iStatus, 0);
  EXPECT_EQ(one.out, "");
  EXPECT_NE(one.err.find("\r 20999 (line 3000 of planted.txt) is a Baillie-PSW pseudoprime!!!\n"),
            std::string::npos)
      << one.err;
  EXPECT_NE(one.err.find("\n *** Also a STRONG Baillie-PSW pseudoprime!!!\n"), std::string::npos);
  for (int iWorkers : {2, 5}) {
    ListRun many = listScan(strText, iWorkers);
    EXPECT_EQ(many.iStatus, 0);
    EXPECT_EQ(many.err, one.err) << iWorkers;
  }
  // Without 20999, report A on 10007 at line 3000.
  strText.replace(strText.find("20999\n"), 6, "21001\n");
  ListRun a = listScan(strText, 3);
  EXPECT_NE(a.err.find("\r 10007 (line 3001 of planted.txt) appears to be an mpz_spsp13 pseudoprime.\n"),
            std::string::npos)
      << a.err;
  pfnFormVerdicts = vFormVerdicts;
}

}  // namespace
