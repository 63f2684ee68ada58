// Accumulated wall-clock timers. A Timer may be started and stopped many times (every Poisson solve of a run)
// and prints its total in seconds with a larger unit beside it; an AutoTimer times a scope and prints itself
// when it ends.
#pragma once

#include <string>

namespace semquill {

class Timer {
  public:
    // Seconds since process start, with a resolution of one millisecond.
    using Clock = double (*)();

    explicit Timer(std::string label = std::string());
    virtual ~Timer() = default;

    void start();
    void stop();
    double elapsed() const;
    // One line on standard output: prefix, label, the time in seconds and, above a minute, in the next unit.
    // Leaves a running timer running.
    void print(const std::string& prefix) const;

    bool isRunning() const { return running_; }
    const std::string& label() const { return label_; }

    static double now();
    // Replaces the clock (tests drive timers with a clock of their own); returns the previous one.
    static Clock setClock(Clock clock);

  private:
    double startTime_ = 0.0;
    double accumulated_ = 0.0;
    bool running_ = false;
    std::string label_;
};

class AutoTimer : public Timer {
  public:
    explicit AutoTimer(std::string label = std::string());
    ~AutoTimer() override;
};

} // namespace semquill
