// The one place where semquill3 writes its log lines. All messages go through
// these calls, rendered by the Fortran-style format layer, to standard output
// (or to the stream a test installs).
#pragma once

#include "common/fortran_format.hpp"

#include <initializer_list>
#include <iosfwd>
#include <string>
#include <string_view>

namespace sq3::out {

using fortran_format::item;

// The stream log lines go to (standard output unless redirected).
std::ostream& stream();
// The stream "STOP" texts go to (standard error unless redirected).
std::ostream& error_stream();
void set_stream(std::ostream* s); // nullptr restores standard output

// Writes items with a Fortran format, e.g. write("(A,I5)", {"n = ", 3}).
void write(std::string_view format, std::initializer_list<item> items);
// Writes a list-directed ("free-format") line.
void print(std::initializer_list<item> items);
// "(A)": the text unchanged.
void line(std::string_view text);
// "(1x,A)": one blank, then the text.
void text(std::string_view text);

// Renders into a string, like a Fortran internal write: the first record.
std::string sformat(std::string_view format, std::initializer_list<item> items);

// Flushes the log stream (before a stop or when a child process is started).
void flush();

// Redirects the log stream for the lifetime of the object (used by tests).
class capture {
  public:
    capture();
    ~capture();
    capture(const capture&) = delete;
    capture& operator=(const capture&) = delete;
    std::string str() const;
    std::string err() const;

  private:
    struct impl;
    impl* p_;
};

} // namespace sq3::out
