#include "driver/timer.hpp"

#include <chrono>

#include "driver/fatal.hpp"
#include "driver/output.hpp"

namespace semquill {

namespace {

const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

double processClock() {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                    processStart);
    return static_cast<double>(ms.count()) / 1000.0;
}

Timer::Clock currentClock = &processClock;

} // namespace

Timer::Timer(std::string label) : label_(std::move(label)) {}

double Timer::now() {
    return currentClock();
}

Timer::Clock Timer::setClock(Clock clock) {
    Clock previous = currentClock;
    currentClock = clock ? clock : &processClock;
    return previous;
}

void Timer::start() {
    if (running_) return;
    startTime_ = now();
    running_ = true;
}

void Timer::stop() {
    if (!running_) return;
    accumulated_ += now() - startTime_;
    running_ = false;
}

double Timer::elapsed() const {
    return running_ ? accumulated_ + (now() - startTime_) : accumulated_;
}

void Timer::print(const std::string& prefix) const {
    const double t = elapsed();
    out::stream() << prefix << label_ << t << "[s]";
    if (t > 86400.0)
        out::stream() << "  (" << t / 86400.0 << "[d])";
    else if (t > 3600.0)
        out::stream() << "  (" << t / 3600.0 << "[h])";
    else if (t > 60.0)
        out::stream() << "  (" << t / 60.0 << "[m])";
    out::stream() << std::endl;
}

AutoTimer::AutoTimer(std::string label) : Timer(std::move(label)) {
    start();
}

AutoTimer::~AutoTimer() {
    // A fatal stop ends the program where it is; the scope's time is not reported then.
    if (!unwindingAfterStop()) print(std::string());
}

} // namespace semquill
