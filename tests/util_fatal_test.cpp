// Tests of the replaceable fatal handler: a host's handler receives the
// whole message and can throw out of the failing library call; the default
// still writes the message and exits with status 1.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "util.h"
#include "util/fatal_api.h"

namespace {

void vThrow(const char* szMessage) { throw std::runtime_error(szMessage); }
void vReturn(const char*) {}

struct HandlerScope {
  QvFatalHandler pfnOld;
  explicit HandlerScope(QvFatalHandler pfn) : pfnOld(pfnSetFatalHandler(pfn)) {}
  ~HandlerScope() { pfnSetFatalHandler(pfnOld); }
};

TEST(FatalHandler, ThrowingHandlerGetsTheMessageAndTheCallerGoesOn) {
  HandlerScope scope(vThrow);
  for (int i = 0; i < 2; ++i) {
    try {
      quorvel::vFatal("\n ERROR: %s failed at %d\n", "vStep", i);
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), "\n ERROR: vStep failed at " + std::to_string(i) + "\n");
    }
  }
  EXPECT_EQ(pfnSetFatalHandler(vThrow), vThrow);
}

TEST(FatalHandler, LongMessagesReachTheHandlerWhole) {
  HandlerScope scope(vThrow);
  std::string strLong(5000, 'x');
  try {
    quorvel::vFatal("\n ERROR: %s\n", strLong.c_str());
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "\n ERROR: " + strLong + "\n");
  }
}

TEST(FatalHandlerDeath, DefaultWritesTheMessageAndExitsWithStatusOne) {
  EXPECT_EXIT(quorvel::vFatal("\n ERROR: vStep failed\n"), ::testing::ExitedWithCode(1),
              "ERROR: vStep failed");
}

TEST(FatalHandlerDeath, AHandlerThatReturnsFallsBackToTheDefault) {
  EXPECT_EXIT(
      {
        pfnSetFatalHandler(vReturn);
        quorvel::vFatal("\n ERROR: vStep failed\n");
      },
      ::testing::ExitedWithCode(1), "ERROR: vStep failed");
}

}  // namespace
