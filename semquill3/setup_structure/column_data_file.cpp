// Reading of column data files: the heading test of the first line, the
// counting pass, the reading pass with its report, and the bisection look-up.
#include "setup_structure/importdatafromfile.hpp"

#include "common/charactermanipulation.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/repeated_message.hpp"
#include "common/stop.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace sq3::importdatafromfile {

namespace {

namespace dfe = directoryfileexist;
using fortran_text::trim;

// At most this many characters of the first line decide whether it is a heading.
constexpr std::size_t first_line_width = 987;

bool separator(char c) {
    return c == ' ' || c == '\t' || c == ',';
}

// One number as a list-directed read takes it: an optional sign, digits with
// an optional decimal point, an optional exponent with e, E, d or D.
bool parse_number(std::string_view token, double& value) {
    if (!token.empty() && token.front() == '+') token.remove_prefix(1);
    if (token.empty() || token.size() > 64) return false;
    char buffer[64];
    for (std::size_t i = 0; i < token.size(); ++i)
        buffer[i] = token[i] == 'd' || token[i] == 'D' ? 'e' : token[i];
    const char* end = buffer + token.size();
    const auto [stop_at, error] = std::from_chars(buffer, end, value, std::chars_format::general);
    return error == std::errc() && stop_at == end && std::isfinite(value);
}

// The first line of the file (empty when the file has none), without a
// closing carriage return.
std::string first_line_of(const std::string& name) {
    std::ifstream in(dfe::native_path(name));
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Whether a comma stands between two digits ("0,01"): a decimal comma,
// which the reader takes for a separator.
bool decimal_comma(std::string_view line) {
    for (std::size_t i = 1; i + 1 < line.size(); ++i)
        if (line[i] == ',' && std::isdigit(static_cast<unsigned char>(line[i - 1])) &&
            std::isdigit(static_cast<unsigned char>(line[i + 1])))
            return true;
    return false;
}

// The points of a column data file one after another, in the way of
// repeated list-directed reads: each point starts on a new line and the rest
// of the line on which it ends is ignored.
//
// A reader that reports lines (the counting pass) warns where a line holds
// another count of numbers than a point has: a point that runs on to the
// next line (a row that lacks a value takes the next row's position as it),
// and a rest of a line that is not read (a second point on the line, a
// number with a decimal comma read as two). The first few such lines are
// named with their text, the rest counted at the end of the pass.
class point_reader {
  public:
    explicit point_reader(std::string_view filename, bool report_lines = false)
        : name_(trim(filename)), in_(dfe::native_path(name_)), report_lines_(report_lines) {
        if (!in_.is_open()) {
            out::write("(A,A)", {" Error ReadDataFile: Cannot open the file ", name_});
            stop();
        }
    }

    // The count of the lines warned of but not named.
    void report_lines_not_named() const {
        if (odd_lines_.not_shown() == 0) return;
        out::line(" Warning ReadDataFile: " + std::to_string(odd_lines_.not_shown()) +
                  " more lines of file " + name_ + " hold another count of numbers than a data point has.");
    }

    void skip_line() {
        std::string discarded;
        read_line(discarded);
    }

    // Reads values.size() numbers into values: false when the file ends before
    // the first of them. A token that is not a number, or a file that ends
    // inside the point, stops the run.
    bool next(std::span<double> values) {
        if (values.empty()) return false;
        std::size_t got = 0;
        int first_line = 0;
        while (got < values.size()) {
            while (pos_ < text_.size() && separator(text_[pos_]))
                ++pos_;
            if (pos_ >= text_.size()) {
                if (!read_line(text_)) {
                    if (got == 0) return false;
                    ends_inside_point(first_line, values.size());
                }
                pos_ = 0;
                continue;
            }
            std::size_t end = pos_;
            while (end < text_.size() && !separator(text_[end]))
                ++end;
            if (!parse_number(std::string_view(text_).substr(pos_, end - pos_), values[got])) not_numbers();
            if (got == 0) {
                first_line = line_;
                first_text_ = text_;
            }
            ++got;
            pos_ = end;
        }
        if (report_lines_) report_point_lines(first_line, values.size());
        text_.clear();
        pos_ = 0;
        return true;
    }

  private:
    // A line of the file as the warnings show it, after one blank.
    static void text_line(std::string_view line) { out::line(std::string(" ").append(trim(line))); }

    // After a point that ends on the current line and started on
    // first_line: a warning where it ran over a line end, or where the line
    // holds more than the point.
    void report_point_lines(int first_line, std::size_t numbers) {
        std::size_t rest = pos_;
        while (rest < text_.size() && separator(text_[rest]))
            ++rest;
        const bool ran_over = first_line != line_;
        const bool more = rest < text_.size();
        if (!ran_over && !more) return;
        if (!odd_lines_.next()) return;
        const std::string n = std::to_string(numbers);
        if (ran_over) {
            out::line(" Warning ReadDataFile: Line " + std::to_string(first_line) + " of file " + name_ +
                      " holds fewer numbers than a data point has (" + n +
                      ": coordinates and values); the point that starts there ends on line " +
                      std::to_string(line_) + ":");
            text_line(first_text_);
            text_line(text_);
        }
        if (more) {
            out::line(" Warning ReadDataFile: Line " + std::to_string(line_) + " of file " + name_ +
                      " holds more than the " + n +
                      " numbers of a data point (coordinates and values); the rest of the line is not read:");
            text_line(text_);
            out::line(std::string(" not read: ").append(trim(std::string_view(text_).substr(rest))));
        }
        if (decimal_comma(text_) || (ran_over && decimal_comma(first_text_)))
            out::line(" A comma separates numbers: a number with a decimal comma reads as two.");
    }

    bool read_line(std::string& line) {
        if (!std::getline(in_, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++line_;
        return true;
    }

    [[noreturn]] void not_numbers() const {
        out::line(" Error ReadDataFile: Line " + std::to_string(line_) + " of file " + name_ +
                  " does not read as numbers:");
        out::line(" " + std::string(trim(text_)));
        stop();
    }

    [[noreturn]] void ends_inside_point(int first_line, std::size_t numbers) const {
        out::line(" Error ReadDataFile: File " + name_ + " ends inside the data point that starts on line " +
                  std::to_string(first_line) + ".");
        out::line(" Every data point needs " + std::to_string(numbers) +
                  " numbers (coordinates and values).");
        stop();
    }

    std::string name_;
    std::ifstream in_;
    std::string text_; // the line being read
    std::size_t pos_ = 0;
    int line_ = 0;
    bool report_lines_;
    std::string first_text_; // the line the point being read starts on
    out::repeated_message odd_lines_{5};
};

// The label pairs of the report of the first two points, by dimension.
struct point_labels {
    const char* coordinates[2];
    const char* values[2];
};
constexpr point_labels report_labels[3] = {
    {{" (x1)       = ", " (x2)       = "}, {"f(x1)       = ", "f(x2)       = "}},
    {{" (x1,y1)    = ", " (x2,y2)    = "}, {"f(x1,y1)    = ", "f(x2,y2)    = "}},
    {{" (x1,y1,z1) = ", " (x2,y2,z2) = "}, {"f(x1,y1,z1) = ", "f(x2,y2,z2) = "}},
};

void report_point(int domaindim, int which, const datamap::datapoints& p) {
    const point_labels& l = report_labels[domaindim - 1];
    out::print({which == 0 ? "1st grid point:" : "2nd grid point:"});
    std::vector<out::item> items{l.coordinates[which], p.x};
    if (domaindim >= 2) items.emplace_back(p.y);
    if (domaindim == 3) items.emplace_back(p.z);
    out::line(fortran_format::free_format(items));
    items.assign({l.values[which]});
    for (double v : p.valuev)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

} // namespace

point_count determinenumberofdatapoints(std::string_view filename, int domaindim, int nvalues) {
    dfe::fileexistread(filename, 2);
    const std::string name(trim(filename));
    point_count count;

    const int numbers = domaindim + nvalues;
    const std::string line = first_line_of(name);
    const std::string_view examined = std::string_view(line).substr(0, first_line_width);
    std::vector<double> values;
    int ierror = 0;
    charactermanipulation::checkifstringcharacters(examined, numbers, values, ierror);
    if (ierror != 0) {
        out::write("(A,A)", {" First line of file contains a string: ", trim(examined)});
        count.heading = 1;
    } else {
        out::line(" First line of file contains floating point numbers: ");
        std::vector<out::item> items(values.begin(), values.end());
        out::line(fortran_format::free_format(items));
    }

    point_reader reader(name, true);
    std::vector<double> point(static_cast<std::size_t>(numbers > 0 ? numbers : 0));
    if (count.heading == 1) reader.skip_line();
    while (reader.next(point))
        ++count.points;
    reader.report_lines_not_named();
    return count;
}

void determinedatamapv(std::string_view filename, int domaindim, int nvalues, int points, int heading,
                       datamap::datamapv_type& datamapv) {
    if (domaindim < 1 || domaindim > 3) return;
    point_reader reader(filename);
    if (heading == 1) reader.skip_line();
    std::vector<double> point(static_cast<std::size_t>(domaindim + nvalues));
    const auto d = static_cast<std::size_t>(domaindim);
    for (int i = 1; i <= points; ++i) {
        if (!reader.next(point)) {
            out::line(" Error ReadDataFile: File " + std::string(trim(filename)) +
                      " holds fewer data points than were counted.");
            stop();
        }
        datamap::datapoints& p = at1(datamapv, i);
        p.x = point[0];
        if (domaindim >= 2) p.y = point[1];
        if (domaindim == 3) p.z = point[2];
        std::copy(point.begin() + static_cast<std::ptrdiff_t>(d), point.end(), p.valuev.begin());
    }
    for (int which = 0; which < 2 && which < points; ++which)
        report_point(domaindim, which, at1(datamapv, which + 1));
}

int readdatafile(std::string_view filename, int domaindim, int nvalues, datamap::datamapv_type& datamapv) {
    out::write("(A,A)", {" Reading in data from file: ", trim(filename)});
    const point_count count = determinenumberofdatapoints(filename, domaindim, nvalues);
    out::write("(A,I12)", {" number of data points found: ", count.points});
    if (count.points == 0) {
        out::line(" Error ReadDataFile: File " + std::string(trim(filename)) + " holds no data points.");
        stop();
    }
    datamap::allocatedatamapv(count.points, nvalues, datamapv);
    determinedatamapv(filename, domaindim, nvalues, count.points, count.heading, datamapv);
    return count.points;
}

int locate(std::span<const double> xx, double x, std::string_view limitc) {
    const int n = static_cast<int>(xx.size());
    const bool ascending = n >= 1 && at1(xx, n) > at1(xx, 1);
    int jl = 0, ju = n + 1;
    while (ju - jl > 1) {
        const int jm = (ju + jl) / 2;
        if ((x >= at1(xx, jm)) == ascending)
            jl = jm;
        else
            ju = jm;
    }
    // x on xx(jl): the upper index is jl itself.
    if (jl != 0 && std::abs(x - at1(xx, jl)) < 1e-14) ju = ju - 1;
    if (n >= 1 && std::abs(x - at1(xx, n)) <= 1e-14) return n;
    const char limit = limitc.empty() ? 'l' : limitc.front();
    if (limit == 'l') return jl;
    if (limit == 'u') return ju;
    out::print({"Error locate: limitC can only be equal to 'l' (lower) or 'u' (upper) limit."});
    stop();
}

void check_ascending(std::string_view filename, const datamap::datamapv_type& datamapv, bool strict) {
    const int n = static_cast<int>(datamapv.size());
    for (int i = 2; i <= n; ++i) {
        const double before = at1(datamapv, i - 1).x, here = at1(datamapv, i).x;
        if (before < here || (!strict && before == here)) continue;
        out::print({"i = ", i, strict ? ": x(i-1) >= x(i): " : ": x(i-1) > x(i): ",
                    static_cast<float>(before), strict ? " >= " : " > ", static_cast<float>(here)});
        out::write("(A,A)", {" Error ReadInDataFromFile: x input coordinates of file ", trim(filename)});
        out::line("                           are not in ascending order.");
        out::line(" The error can also occur if the first line of the data file to be read in does");
        out::line(" not start with data values but with a character string (e.g. a headline).");
        const std::string first = first_line_of(std::string(trim(filename)));
        out::line(" First line contains:");
        out::line(trim(std::string_view(first).substr(0, first_line_width)));
        stop();
    }
}

} // namespace sq3::importdatafromfile
