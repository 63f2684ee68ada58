/*
 * Parses a text file that holds one value per line. integer, real and text draw the next line
 * through next, which counts it and cuts out its first item, and then convert that item; a failed
 * opening, read or conversion ends in fail, which prints the place and stops the run.
 */
#include "optics/state_file_reader.hpp"

#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"

#include <charconv>

namespace sq3::optics_state_file {

record_reader::record_reader(std::string path, std::string routine)
    : path_(std::move(path)), routine_(std::move(routine)), in_(path_) {
    if (!in_) fail("the file cannot be opened", "");
}

std::string record_reader::next(std::string_view what) {
    std::string record;
    // Counted before the read, so a missing line is reported under its own number.
    ++line_;
    if (!std::getline(in_, record)) fail(what, "(end of file)");
    const std::string_view s = fortran_text::trim_both(record);
    return std::string(s.substr(0, s.find_first_of(" ,\t\r")));
}

int record_reader::integer(std::string_view what) {
    const std::string v = next(what);
    int x = 0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
    // The whole item has to be a number: 12x or 3.5 stops the run.
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) fail(what, v);
    return x;
}

double record_reader::real(std::string_view what) {
    std::string v = next(what);
    // std::from_chars knows no d exponent: 1.5D-03 is read as 1.5E-03.
    for (char& c : v)
        if (c == 'd' || c == 'D') c = 'E';
    double x = 0.0;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), x);
    if (r.ec != std::errc() || r.ptr != v.data() + v.size()) fail(what, v);
    return x;
}

std::string record_reader::text(std::string_view what) {
    std::string v = next(what);
    if (v.size() >= 2 && (v.front() == '\'' || v.front() == '"') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

void record_reader::fail(std::string_view what, std::string_view value) const {
    out::print({"Error " + routine_ + ": cannot read the optics state file."});
    out::print({"file  = ", path_});
    out::print({"line  = ", line_});
    out::print({"entry = ", std::string(what)});
    out::print({"value = ", std::string(value)});
    stop();
}

} // namespace sq3::optics_state_file
