// Tests of GMP's memory functions from vSetGmpAllocators: an evaluation
// whose result cannot be allocated under an address-space limit (2^(2^31)
// needs 256 MiB) ends with the library's fatal message and status 1, not
// GMP's abort, and a host's throwing fatal handler catches it and goes on.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "expr.h"
#include "util.h"

namespace {

// What `ulimit -v 200000` sets: 200,000 KiB of address space.
void vLimitAddressSpace() {
  const rlim_t nBytes = 200000 * rlim_t{1024};
  const rlimit limit = {nBytes, nBytes};
  if (setrlimit(RLIMIT_AS, &limit) != 0) std::perror("setrlimit");
}

class ExprOutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#endif
  }
};

TEST_F(ExprOutOfMemory, FailedAllocationIsTheLibrarysFatalError) {
  EXPECT_EXIT(
      {
        vLimitAddressSpace();
        vSetGmpAllocators();
        mpz_t z;
        mpz_init(z);
        iEvalExprMPZ(z, "2^(2^31)");
        std::exit(0);  // not reached
      },
      ::testing::ExitedWithCode(1),
      "^\n ERROR: Cannot (allocate 268435[0-9]+ bytes|enlarge a GMP number from [0-9]+ to "
      "268435[0-9]+ bytes)");
}

[[noreturn]] void vThrow(const char* szMessage) { throw std::runtime_error(szMessage); }

TEST_F(ExprOutOfMemory, ThrowingHandlerCatchesItAndTheProcessGoesOn) {
  EXPECT_EXIT(
      {
        vLimitAddressSpace();
        vSetGmpAllocators();
        pfnSetFatalHandler(vThrow);
        mpz_t z;
        mpz_init(z);
        std::string strCaught;
        for (int i = 0; i < 2; ++i) {
          try {
            iEvalExprMPZ(z, "2^(2^31)");
          } catch (const std::runtime_error& e) {
            strCaught = e.what();
          }
        }
        // 2^100 mod 1000003 from tests/data/gen_expr_strict.py (gmpy2).
        const bool bGoesOn = iEvalExprMPZ(z, "2^100 mod 1000003") == 0 && mpz_get_ui(z) == 253109;
        std::fprintf(stderr, "caught [%s] goes on %d\n", strCaught.c_str(), bGoesOn);
        std::exit(strCaught.find("for a GMP number") != std::string::npos ||
                          strCaught.find("enlarge a GMP number") != std::string::npos
                      ? (bGoesOn ? 0 : 3)
                      : 2);
      },
      ::testing::ExitedWithCode(0), "caught \\[\n ERROR: Cannot");
}

}  // namespace
