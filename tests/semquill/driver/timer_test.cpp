// Accumulated timers driven by a clock of the test's own.
#include <gtest/gtest.h>

#include <iostream>

#include "driver/timer.hpp"

using semquill::AutoTimer;
using semquill::Timer;

namespace {

double fakeNow = 0.0;
double fakeClock() {
    return fakeNow;
}

class TimerTest : public testing::Test {
  protected:
    void SetUp() override {
        fakeNow = 1000.0;
        previous_ = Timer::setClock(&fakeClock);
        precision_ = std::cout.precision(14);
    }
    void TearDown() override {
        Timer::setClock(previous_);
        std::cout.precision(precision_);
    }
    static std::string printed(const Timer& t, const std::string& prefix = "") {
        testing::internal::CaptureStdout();
        t.print(prefix);
        return testing::internal::GetCapturedStdout();
    }

  private:
    Timer::Clock previous_ = nullptr;
    std::streamsize precision_ = 6;
};

} // namespace

TEST_F(TimerTest, AccumulatesOverStartsAndStops) {
    Timer t("Poisson: ");
    for (int i = 0; i < 2; ++i) {
        t.start();
        fakeNow += 2;
        t.stop();
        fakeNow += 10; // not running
    }
    EXPECT_EQ(t.elapsed(), 4);
    EXPECT_EQ(printed(t, "Total "), "Total Poisson: 4[s]\n");
}

TEST_F(TimerTest, RunningTimerCountsSinceItsStart) {
    Timer t;
    t.start();
    fakeNow += 3;
    t.start(); // does not move the start
    fakeNow += 2;
    EXPECT_EQ(printed(t), "5[s]\n");
    EXPECT_TRUE(t.isRunning());
    t.stop();
    EXPECT_EQ(t.elapsed(), 5);
}

TEST_F(TimerTest, LargerUnitsAboveAMinute) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {60, "60[s]\n"},
        {90, "90[s]  (1.5[m])\n"},
        {5400, "5400[s]  (1.5[h])\n"},
        {129600, "129600[s]  (1.5[d])\n"},
    };
    for (const auto& c : cases) {
        Timer t;
        t.start();
        fakeNow += c.seconds;
        EXPECT_EQ(printed(t), c.text);
    }
}

TEST_F(TimerTest, AutoTimerPrintsWhenItsScopeEnds) {
    testing::internal::CaptureStdout();
    {
        AutoTimer scope("Simulator Run Time: ");
        fakeNow += 1.5;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Simulator Run Time: 1.5[s]\n");
}
