// The steps before the scan: the first power of ten of the decades, found
// in one step whatever the size of LB; expression bounds under a work
// budget; and the first signal ending the run at once while it has not
// reached the scan.
#include "driver_spawn.h"

#include "driver/driver.h"

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace {

using qvtest::runQuorvel;

// The smallest 10^k >= x, by its digits: x - 1 has k of them (x > 1).
std::string strExpectedPower(const std::string& strX) {
  mpz_t x;
  mpz_init_set_str(x, strX.c_str(), 10);
  std::string str = "1";
  if (mpz_cmp_ui(x, 1) > 0) {
    mpz_sub_ui(x, x, 1);
    char* sz = mpz_get_str(nullptr, 10, x);
    str += std::string(std::strlen(sz), '0');
    void (*pfnFree)(void*, size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &pfnFree);
    pfnFree(sz, std::strlen(sz) + 1);
  }
  mpz_clear(x);
  return str;
}

// Before, the decades' first power of ten was climbed to by one
// multiplication by ten per digit of LB: 15 s for a bound of a million
// digits.  Around every power of ten up to 10^80 and at 10^1000, where
// GMP's decimal size is one too large for some of them.
TEST(DriverStart, PowerOfTenAtLeast) {
  std::vector<std::string> vecStrX = {"-5", "0", "1", "2", "9"};
  for (int k = 1; k <= 80; ++k)
    for (const char* szEnd : {"-1", "0", "1"}) {
      const std::string strTen = "1" + std::string(static_cast<size_t>(k), '0');
      mpz_t z;
      mpz_init_set_str(z, strTen.c_str(), 10);
      mpz_add_ui(z, z, 1);
      mpz_sub_ui(z, z, static_cast<unsigned long>(1 - std::atoi(szEnd)));
      char* sz = mpz_get_str(nullptr, 10, z);
      vecStrX.push_back(sz);
      void (*pfnFree)(void*, size_t) = nullptr;
      mp_get_memory_functions(nullptr, nullptr, &pfnFree);
      pfnFree(sz, std::strlen(sz) + 1);
      mpz_clear(z);
    }
  vecStrX.push_back(std::string(1000, '9'));
  vecStrX.push_back("1" + std::string(1000, '0'));
  vecStrX.push_back("1" + std::string(999, '0') + "1");
  mpz_t x, p;
  mpz_init(x);
  mpz_init(p);
  for (const std::string& strX : vecStrX) {
    mpz_set_str(x, strX.c_str(), 10);
    const unsigned long ulK = quorvel::ulPowerOfTenAtLeast(p, x);
    const std::string strWant = strExpectedPower(strX);
    char* sz = mpz_get_str(nullptr, 10, p);
    EXPECT_EQ(sz, strWant) << strX;
    EXPECT_EQ(ulK, strWant.size() - 1) << strX;
    void (*pfnFree)(void*, size_t) = nullptr;
    mp_get_memory_functions(nullptr, nullptr, &pfnFree);
    pfnFree(sz, std::strlen(sz) + 1);
    mpz_set(p, x);  // in place, as the scan calls it
    quorvel::ulPowerOfTenAtLeast(p, p);
    EXPECT_EQ(mpz_cmp(p, x) >= 0, true) << strX;
  }
  mpz_clear(x);
  mpz_clear(p);
}

// A bound of a million digits starts and ends (one even integer: nothing
// to test) with its JSON summary.
TEST(DriverStart, BoundOfAMillionDigits) {
  auto r = runQuorvel({"--quiet", "--json=-", "2*10^(10^6)", "2*10^(10^6)"});
  EXPECT_EQ(r.iExit, 0) << r.err;
  EXPECT_NE(r.out.find("\"lb\": \"2" + std::string(1000000, '0') + "\""), std::string::npos);
  EXPECT_NE(r.out.find("\"decades\": []"), std::string::npos);
  EXPECT_NE(r.out.find("\"status\": \"complete\""), std::string::npos);
}

// Expression bounds have the record readers' work budget: no result above
// 2^25 bits, 2^28 bits of work in all (before, 7^7^9 and (10^7)! computed
// for minutes).
TEST(DriverStart, ExpressionBoundsHaveAWorkBudget) {
  for (const char* szBound : {"7^7^9", "(10^7)!", "2^(2^25)", "2^(2^31)"}) {
    auto r = runQuorvel({szBound, "10"});
    EXPECT_EQ(r.iExit, 1) << szBound;
    EXPECT_EQ(r.err, std::string("\n ERROR: Argument 1 (\"") + szBound +
                         "\") is neither a number nor an integer expression: operation too "
                         "large for a bounded evaluation.\n");
  }
}

// A bound whose evaluation and reading take seconds (a square root of 2^25
// bits); the signal comes while it is read.
const std::vector<std::string> kSlowStart = {"--quiet", "2*sqrt(2^(2^25-4))",
                                             "2*sqrt(2^(2^25-4))"};

// Before the scan the first signal ends the run at once, with its status
// and the final newline (before, it waited for the scan, seconds or
// minutes later).
TEST(DriverStart, FirstSignalEndsTheStepsBeforeTheScan) {
  for (int iSignal : {SIGINT, SIGTERM}) {
    qvtest::Child child = qvtest::spawnQuorvel(kSlowStart);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto tSignal = std::chrono::steady_clock::now();
    kill(child.pid, iSignal);
    auto r = qvtest::finish(&child);
    EXPECT_LT(std::chrono::steady_clock::now() - tSignal, std::chrono::milliseconds(1000))
        << iSignal;
    EXPECT_EQ(r.iSignal, 0) << iSignal;
    EXPECT_EQ(r.iExit, iSignal);
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
