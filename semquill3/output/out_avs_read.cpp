// Readers of fields written in text form: sizes from the header, the
// coordinate vectors and the data of a two-dimensional real or complex
// field. A missing, short or unreadable file stops the run with a message
// that names the file and the line.
#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace sq3::out_avs {

namespace ft = field_text;

namespace {

// Lines of a file read in order; a line that is not there stops the run.
class line_source {
  public:
    line_source(std::string path, std::string routine)
        : path_(std::move(path)), routine_(std::move(routine)) {
        f_.open(directoryfileexist::native_path(path_));
        if (!f_) stop("Error " + routine_ + ": cannot open the file '" + path_ + "'.");
    }
    const std::string& next() {
        if (!std::getline(f_, line_))
            stop("Error " + routine_ + ": the file '" + path_ + "' ends after " + std::to_string(number_) +
                 " lines, more were expected.");
        ++number_;
        if (!line_.empty() && line_.back() == '\r') line_.pop_back();
        return line_;
    }
    [[noreturn]] void bad(std::string_view why) const {
        stop("Error " + routine_ + ": file '" + path_ + "', line " + std::to_string(number_) + ": " +
             std::string(why) + " in '" + line_ + "'.");
    }

  private:
    std::string path_, routine_;
    std::ifstream f_;
    std::string line_;
    int number_ = 0;
};

// A real from a fixed field of an edit descriptor: blanks are ignored, "D"
// is an exponent letter like "E".
bool field_real(std::string_view field, double& v) {
    std::string s;
    for (char c : field)
        if (c != ' ') s += (c == 'D' || c == 'd') ? 'E' : c;
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    v = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size();
}

std::string_view columns(const std::string& line, std::size_t first, std::size_t count) {
    if (first >= line.size()) return {};
    return std::string_view(line).substr(first, count);
}

int size_from_header(const std::string& name, std::string_view key) {
    line_source src(name, "get_size_coordinates_AVS");
    for (;;) {
        std::string line = src.next();
        if (line.size() > 400) line.resize(400);
        if (system_specific_module::debuglevel > 5) out::line(ft::trim(line));
        if (line.find(key) == std::string::npos) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) src.bad("no '=' after " + std::string(key));
        std::string digits;
        for (char c : columns(line, eq + 1, 10))
            if (c != ' ') digits += c;
        char* end = nullptr;
        const long n = std::strtol(digits.c_str(), &end, 10);
        if (digits.empty() || end != digits.c_str() + digits.size()) src.bad("no integer size");
        return static_cast<int>(n);
    }
}

// The numbers per point from a field header's "veclen =" line; nothing when
// the header cannot be read or has no such line.
std::optional<int> header_veclen(const std::string& name) {
    std::ifstream f(directoryfileexist::native_path(name));
    std::string line;
    while (std::getline(f, line)) {
        if (line.find("veclen") == std::string::npos) continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) return std::nullopt;
        char* end = nullptr;
        const long n = std::strtol(line.c_str() + eq + 1, &end, 10);
        if (end == line.c_str() + eq + 1 || n < 1) return std::nullopt;
        return static_cast<int>(n);
    }
    return std::nullopt;
}

int count_numbers(const std::string& line) {
    int n = 0;
    bool in_word = false;
    for (char c : line) {
        const bool blank = c == ' ' || c == '\t';
        if (!blank && !in_word) ++n;
        in_word = !blank;
    }
    return n;
}

} // namespace

sizes get_size_coordinates_avs(std::string_view path, int dim) {
    if (dim < 1) stop("Error get_size_coordinates_AVS: 'dim' out of range (dim < 1).");
    if (dim > 3) stop("Error get_size_coordinates_AVS: 'dim' out of range (dim > 3).");
    sizes s;
    const std::string name = std::string(ft::trim(path)) + ".fld";
    out::write("(A,A)", {" get_size_coordinates_AVS: ", name});
    directoryfileexist::fileexistread(name);
    s.dim1 = size_from_header(name, "dim1");
    out::print({"nx = ", s.dim1});
    out::print({"get_size_coordinates_AVS: ok (x)"});
    if (dim >= 2) {
        s.dim2 = size_from_header(name, "dim2");
        out::print({"ny = ", s.dim2});
        out::print({"get_size_coordinates_AVS: ok (y)"});
    }
    if (dim == 3) {
        s.dim3 = size_from_header(name, "dim3");
        out::print({"nz = ", s.dim3});
        out::print({"get_size_coordinates_AVS: ok (z)"});
    }
    return s;
}

void read_coordinates_avs(std::string_view path, int dim, int nx, int ny, int nz, std::span<double> xv,
                          std::span<double> yv, std::span<double> zv) {
    std::fill(xv.begin(), xv.end(), 0.0);
    std::fill(yv.begin(), yv.end(), 0.0);
    std::fill(zv.begin(), zv.end(), 0.0);
    out::print({"nx = ", nx});
    if (dim > 1) out::print({"ny = ", ny});
    if (dim == 3) out::print({"nz = ", nz});
    const std::string name = std::string(ft::trim(path)) + ".coord";
    out::write("(A,A)", {" Reading AVS coordinates of file: ", name});
    line_source src(name, "read_coordinates_AVS");
    const auto axis = [&](std::span<double> v, int n) {
        for (int i = 0; i < n; ++i) {
            const std::string& line = src.next();
            const char* b = line.c_str();
            char* end = nullptr;
            const double x = std::strtod(b, &end);
            if (end == b) src.bad("no number");
            v[static_cast<std::size_t>(i)] = x;
        }
    };
    axis(xv, nx);
    if (dim > 1) axis(yv, ny);
    if (dim == 3) axis(zv, nz);
}

void read_avs_real(std::string_view path, int dim, matrix_view<double> matrixm) {
    if (dim != 2) stop("Error read_AVS_real: dim /= 2 not implemented yet.");
    out::print({"nx = ", matrixm.rows()});
    out::print({"ny = ", matrixm.cols()});
    out::write("(A,A)", {" Reading AVS data: ", ft::trim(path)});
    out::stream() << " reading  ... ";
    line_source src(std::string(ft::trim(path)) + ".dat", "read_AVS_real");
    for (int j = 1; j <= matrixm.cols(); ++j)
        for (int i = 1; i <= matrixm.rows(); ++i) {
            const std::string& line = src.next();
            double v = 0;
            if (!field_real(columns(line, 0, 18), v)) src.bad("no number in the first 18 characters");
            matrixm(i, j) = v;
        }
    out::line("read_AVS_real: Done.");
}

void read_avs_complex(std::string_view path, int dim, matrix_view<complex8> matrixm) {
    if (dim != 2) stop("Error read_AVS_complex: dim /= 2 not implemented yet.");
    out::write("(A,A)", {" Reading AVS data: ", ft::trim(path)});
    out::stream() << " reading  ... ";
    // A point holds as many numbers as the header's veclen says (real and
    // imaginary part first). The complex field writer puts its four numbers
    // on two lines, the grid-vector writer on one; the lines of a point are
    // read until it has them all, so both layouts read point by point.
    // A real field (veclen 1: the single-band writer puts real states into
    // their "_cmplx" files so) holds one number a point, which the reader
    // of real fields takes from the first 18 characters: it is the real
    // part, and the imaginary part is 0.
    const int per_point = header_veclen(std::string(ft::trim(path)) + ".fld").value_or(2);
    line_source src(std::string(ft::trim(path)) + ".dat", "read_AVS_complex");
    for (int j = 1; j <= matrixm.cols(); ++j)
        for (int i = 1; i <= matrixm.rows(); ++i) {
            const std::string& line = src.next();
            double re = 0, im = 0;
            if (per_point == 1) {
                if (!field_real(columns(line, 0, 18), re))
                    src.bad("no number of a real field (veclen 1) in the first 18 characters");
                matrixm(i, j) = {re, 0.0};
                continue;
            }
            if (!field_real(columns(line, 1, 13), re) || !field_real(columns(line, 15, 13), im))
                src.bad("no real and imaginary part in characters 2 to 28");
            matrixm(i, j) = {re, im};
            for (int have = count_numbers(line); have < per_point;) {
                const int more = count_numbers(src.next());
                if (more == 0) src.bad("no number");
                have += more;
            }
        }
    out::line("read_AVS_complex: Done.");
}

} // namespace sq3::out_avs
