// The one door through which semquill3 ends a run early. A fatal stop throws
// stop_exception; main() turns it into the process exit status, and tests
// catch it to check what was printed before.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

namespace sq3 {

class stop_exception : public std::exception {
  public:
    stop_exception(int status, std::string message, std::string after = {})
        : status_(status), message_(std::move(message)), after_(std::move(after)) {}
    // Exit status of the process: 1 for a fatal stop, 0 for a run that ends by design.
    int status() const noexcept { return status_; }
    // The stop's own text ("STOP " + text goes to standard error); empty for a plain stop.
    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.empty() ? "STOP" : message_.c_str(); }
    // Log lines that follow the stop's text (where in the input its cause stands); empty for most stops.
    const std::string& after() const noexcept { return after_; }

  private:
    int status_;
    std::string message_;
    std::string after_;
};

// A fatal stop after the error lines were printed: nothing more is written.
[[noreturn]] void stop();
// A fatal stop that carries its own text, written as "STOP <text>" to standard error.
[[noreturn]] void stop(std::string_view message);
// The same stop whose text is followed by the lines that say where in the
// input its cause stands: place() prints them, and they are written to the
// log after "STOP <text>" has gone to standard error.
[[noreturn]] void stop_at(std::string_view message, const std::function<void()>& place);
// Ends the run by design (e.g. a version query): exit status 0.
[[noreturn]] void stop_normal();

// The place in the input that a stop deep in a computation names after its
// own lines, where the code that stops does not know the input (an
// eigensolver, the tight-binding engine): the caller that knows the place
// holds a stop_place while it calls down, and the stop calls
// print_stop_place(). Places nest per thread; the end of a scope restores
// the place around it.
class stop_place {
  public:
    explicit stop_place(std::function<void()> lines);
    ~stop_place();
    stop_place(const stop_place&) = delete;
    stop_place& operator=(const stop_place&) = delete;

  private:
    friend void print_stop_place();
    std::function<void()> lines_;
    const stop_place* outer_;
};
// Prints the lines of this thread's innermost place; nothing without one.
void print_stop_place();

// Writes what a stop carries and returns the exit status for main().
int report_stop(const stop_exception& e);

// Stop of a call into a part of the program that this build does not contain.
[[noreturn]] void not_available(std::string_view routine);

} // namespace sq3
