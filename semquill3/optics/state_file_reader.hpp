// Reads the optics eigenvalue files record by record: each value is the
// first item of its line, as a list-directed read takes it. A line that
// is missing or does not hold what it should stops the run with a message
// naming the routine, the file, the line, what the line holds and its value.
#pragma once

#include <fstream>
#include <string>
#include <string_view>

namespace sq3::optics_state_file {

class record_reader {
  public:
    record_reader(std::string path, std::string routine);
    int integer(std::string_view what);
    double real(std::string_view what);      // a Fortran "d" exponent is accepted
    std::string text(std::string_view what); // enclosing quotes are removed
    [[noreturn]] void fail(std::string_view what, std::string_view value) const;
    const std::string& path() const { return path_; }

  private:
    std::string next(std::string_view what);
    std::string path_, routine_;
    std::ifstream in_;
    int line_ = 0;
};

} // namespace sq3::optics_state_file
