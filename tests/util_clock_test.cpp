// Tests of the elapsed-time clock, its tick-count fallback and the pause,
// driven through the platform seam.
#include <gtest/gtest.h>

#include "util.h"
#include "util/clock_seam.h"
#include "util/platform_seam.h"

namespace {

uint32_t s_ulTicks = 0;
int s_iReads = 0;
int64_t s_llCount = 0;

int iNoCounter(int64_t* p) { *p = 0; return 0; }
int iFreq1000(int64_t* p) { *p = 1000; return 1; }
void vCounter(int64_t* p) { ++s_iReads; *p = s_llCount; }
uint32_t ulTicks() { ++s_iReads; return s_ulTicks; }

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quorvel::Platform p = quorvel::systemPlatform();
    p.iQueryFrequency = iNoCounter;
    p.ulTickCount = ulTicks;
    p.vQueryCounter = vCounter;
    quorvel::vSetPlatform(&p);
    quorvel::vResetClock();
    s_iReads = 0;
  }
  void TearDown() override {
    quorvel::vSetPlatform(nullptr);
    quorvel::vResetClock();
  }
};

TEST_F(ClockTest, FallbackHidesSmallStepBackAndAcceptsWrap) {
  s_ulTicks = 5000;
  EXPECT_DOUBLE_EQ(lfSeconds2(), 5.0);
  s_ulTicks = 4200;  // 0.8 s back: the last accepted reading again
  EXPECT_DOUBLE_EQ(lfSeconds2(), 5.0);
  s_ulTicks = 3999;  // 1.001 s back: accepted, the clock restarts
  EXPECT_DOUBLE_EQ(lfSeconds2(), 3.999);
  s_ulTicks = 4294967295u;  // the tick count's last value before the wrap
  EXPECT_DOUBLE_EQ(lfSeconds2(), 4294967.295);
  s_ulTicks = 10;  // wrapped: a drop of about 4294967 s is accepted
  EXPECT_DOUBLE_EQ(lfSeconds2(), 0.01);
}

TEST_F(ClockTest, FallbackFirstReadingOfZeroGivesInitialValue) {
  s_ulTicks = 0;
  EXPECT_EQ(lfSeconds2(), 2.2250738585072014e-308);
}

TEST_F(ClockTest, CounterDividedByFrequency) {
  quorvel::Platform p = quorvel::platform();
  p.iQueryFrequency = iFreq1000;
  quorvel::vSetPlatform(&p);
  quorvel::vResetClock();
  s_llCount = 123456;
  EXPECT_DOUBLE_EQ(lfSeconds2(), 123.456);
}

TEST_F(ClockTest, SleepWithNonPositiveOrNaNReadsClockOnce) {
  __vSleep(0);
  __vSleep(-1);
  __vSleep(__builtin_nan(""));
  EXPECT_EQ(s_iReads, 3);
}

TEST(Clock, SystemClockAdvancesAndSleepWaits) {
  quorvel::vResetClock();
  double t0 = lfSeconds2();
  __vSleep(0.01);
  EXPECT_GE(lfSeconds2() - t0, 0.01);
}

}  // namespace
