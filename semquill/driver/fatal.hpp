// The one door through which semquill stops: a fatal error prints its text on standard output, flushes it and
// throws ProgramExit; main returns the exit code it carries (-1, seen by the shell as 255). Planned ends such
// as the usage text leave the same way with code 0. Tests catch ProgramExit in-process.
#pragma once

#include <exception>
#include <functional>
#include <string>

namespace semquill {

class ProgramExit : public std::exception {
  public:
    ProgramExit(int code, std::string text) : code_(code), text_(std::move(text)) {}
    int exitCode() const noexcept { return code_; }
    // The text that was printed when the program stopped (empty for a planned end).
    const std::string& text() const noexcept { return text_; }
    const char* what() const noexcept override { return text_.c_str(); }

  private:
    int code_;
    std::string text_;
};

// Exit code of every fatal stop.
inline constexpr int FATAL_EXIT_CODE = -1;

// Prints text exactly as given (no line end added), flushes standard output and stops.
[[noreturn]] void fatalStop(const std::string& text);

// Prints message and a line end, then stops: the form of the "ERROR: ... (Class::method)!" messages.
[[noreturn]] void fatalError(const std::string& message);

// Prints an empty line, message and a line end, then stops: the form of the grid, field and current errors.
[[noreturn]] void fatalMessage(const std::string& message);

// While a StopNote lives, every fatal stop prints its note on a line of its own after the stop's text (the
// notes of nested scopes outermost first). The numerical layers stop on what they see, a failed iteration or
// a matrix that holds NaN, and know nothing of the input; a caller that knows which input drives the work
// below it names that input for every stop inside. An empty note prints nothing.
//
// The second form makes its note only when a stop happens, from the state it finds then: a note that names
// the point where an elimination failed costs nothing while nothing fails.
class StopNote {
  public:
    explicit StopNote(std::string note);
    explicit StopNote(std::function<std::string()> note);
    ~StopNote();
    StopNote(const StopNote&) = delete;
    StopNote& operator=(const StopNote&) = delete;
};

// Ends the program with the given code without printing anything (for example after the usage text).
[[noreturn]] void endProgram(int code);

// Runs body, the program after its start, and turns every way it ends into the exit code of main: the code
// of a ProgramExit (its text is already printed); for a failed allocation "ERROR: Memory allocation failure!"
// and for any other exception "ERROR: " + its message + " (main)!", each between empty lines, and -1.
int runGuarded(int (*body)(int, char**), int argc, char** argv);

// True while a ProgramExit (or any other exception) unwinds the stack. Destructors that would report on a
// normal end (unreleased groups, scope timers) stay silent then: the program is stopping at the error.
bool unwindingAfterStop();

} // namespace semquill
