// A reader of namelist files, the small input files of the special models: a
// sequence of groups, each opened by "&" and the group name, holding
// "name = value" assignments separated by commas or blanks (text values in
// quotes, complex values as a parenthesised pair "(re, im)", "!" starts a
// comment) and closed by "/". Groups are taken one after another in one pass;
// group and variable names are compared without regard to case. Every error
// names the file, the line, the variable and the value and stops the run.
#pragma once

#include <complex>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::namelist {

struct assignment {
    std::string name; // lower case
    std::string value;
    int line = 0;
};

class group {
  public:
    group(std::string file, std::string name, int line, std::vector<assignment> entries)
        : file_(std::move(file)), name_(std::move(name)), line_(line), entries_(std::move(entries)) {}

    // A variable the group omits keeps the value it had; the last assignment
    // of a variable wins.
    void get(std::string_view variable, double& value) const;
    void get(std::string_view variable, int& value) const;
    void get(std::string_view variable, std::complex<double>& value) const;
    void get(std::string_view variable, std::string& value) const;
    // Whether the group assigns the variable.
    bool has(std::string_view variable) const;
    // Stops at an assignment of a variable that is not one of `known`.
    void only(std::initializer_list<std::string_view> known) const;

  private:
    const assignment* find(std::string_view variable) const;
    [[noreturn]] void bad_value(const assignment& a, std::string_view expected) const;

    std::string file_;
    std::string name_;
    int line_;
    std::vector<assignment> entries_;
};

class file {
  public:
    // Reads the whole file; a file that cannot be read stops the run.
    explicit file(std::string filename);
    // The next group, which must be named `name`: the text up to its "&name"
    // is skipped; a file without it stops the run naming the group.
    group next(std::string_view name);

  private:
    std::string filename_;
    std::string text_;
    std::size_t pos_ = 0;
};

} // namespace sq3::namelist
