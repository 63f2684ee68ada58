/*
 * Loads tabulated functions from fixed-width text files into two-column tables shared by the whole
 * run. Each public reader passes one descriptor to load, which counts the lines of the first file
 * to size the table, rewinds it, then reads one line of every listed file per row. The text of
 * each field goes through read_real_field, which rewrites it into a form strtod accepts. Failures
 * leave through two functions that do not return, and the allocated state of the table is what
 * marks it as loaded.
 */
#include "green/special_function_tables.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace sq3::special_function_tables {

namespace gv = global_variables;

namespace {

// What distinguishes the three loaders.
struct table_files {
    const char* routine;
    negf_array<double, 2>* table;
    // The arrays behind this list and advice are temporaries of the call that builds the
    // descriptor, so a descriptor must not outlive the call to load.
    std::initializer_list<const char*> files; // abscissae, values, further files read and dropped
    int width;
    int implied_decimals;
    const char* missing;
    std::initializer_list<const char*> advice;
    const char* found;
    const char* allocation;
};

// The next line of `f` without a carriage return; false at the end of the file.
bool next_line(std::ifstream& f, std::string& line) {
    if (!std::getline(f, line)) return false;
    // A carriage return left inside a short field would make read_real_field refuse the number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

[[noreturn]] void missing_files(const table_files& t, const std::vector<std::string>& paths) {
    out::print({t.missing});
    for (const std::string& p : paths)
        out::print({"  o " + std::string(fortran_text::trim(p))});
    for (const char* a : t.advice)
        out::print({a});
    stop();
}

[[noreturn]] void table_error(const table_files& t, const std::string& path, int line,
                              const std::string& what) {
    // load takes an allocated table as complete, so the partly filled one is given up first.
    t.table->deallocate();
    out::print({"Error " + std::string(t.routine) + ": file " + path + ", line " + std::to_string(line) +
                ": " + what});
    stop();
}

void load(const table_files& t) {
    if (t.table->allocated()) return;
    const std::string dir(fortran_text::trim(gv::negfinputdirectoryc));
    std::vector<std::string> paths;
    std::vector<std::ifstream> files;
    bool all_open = true;
    // Every file is tried before the verdict, so the message can list the whole set. The name is
    // appended directly, so the directory must end in its separator.
    for (const char* name : t.files) {
        paths.push_back(dir + name);
        files.emplace_back(paths.back());
        all_open = all_open && files.back().is_open();
    }
    if (!all_open) missing_files(t, paths);

    std::ifstream& abscissae = files.front();
    int n = 0;
    for (std::string line; next_line(abscissae, line);)
        ++n;
    // The look-ups bisect the abscissae: a table of fewer than two rows
    // holds no interval and serves no process.
    if (n < 2) missing_files(t, paths);
    // Counting ran into the end of the file and left the stream failed; seekg cannot move a failed
    // stream, so the flags are cleared first.
    abscissae.clear();
    abscissae.seekg(0);

    out::print({t.found});
    for (const std::string& p : paths)
        out::print({"  o " + p});
    out::print({"with the length:", n});

    if (!t.table->allocate({1, 1}, {n, 2})) {
        out::print({t.allocation});
        stop();
    }
    auto& table = *t.table;
    std::string line;
    // All files advance together, one line per row, so line i of each belongs to abscissa i. Lines
    // of a value file beyond the first n are not looked at.
    for (int i = 1; i <= n; ++i)
        for (std::size_t f = 0; f < files.size(); ++f) {
            if (!next_line(files[f], line))
                table_error(t, paths[f], i,
                            "the file ends here; it needs as many lines as " + paths.front() + " (" +
                                std::to_string(n) + ").");
            const std::optional<double> v = read_real_field(line, t.width, t.implied_decimals);
            if (!v) {
                const std::string field = line.substr(0, static_cast<std::size_t>(t.width));
                table_error(t, paths[f], i, "the field \"" + field + "\" is not a number.");
            }
            // Equal neighbours are refused too, since they would enclose an interval of zero
            // width.
            if (f == 0 && i > 1 && !(*v > table(i - 1, 1)))
                table_error(t, paths[f], i,
                            "the abscissa \"" + line.substr(0, static_cast<std::size_t>(t.width)) +
                                "\" does not rise above that of the line before.");
            // Files 0 and 1 go to columns 1 and 2; a third file is only checked for length and
            // readable numbers.
            if (f < 2) table(i, static_cast<int>(f) + 1) = *v;
        }
}

} // namespace

std::optional<double> read_real_field(std::string_view line, int width, int implied_decimals) {
    std::string s;
    // Blanks vanish inside the number too, so "1 2" becomes 12. A line shorter than the width is
    // taken as it is.
    for (char c : line.substr(0, static_cast<std::size_t>(width)))
        if (c != ' ') s += c;
    if (s.empty()) return 0.0;

    // [sign] digits [. digits] [exponent], the exponent a letter E or D with
    // an optional sign, or a sign alone, followed by digits.
    std::size_t i = 0;
    std::string mantissa;
    if (s[i] == '+' || s[i] == '-') mantissa += s[i++];
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            mantissa += c;
        } else if (c == '.' && !point) {
            point = true;
            mantissa += c;
        } else {
            break;
        }
    }
    if (!digits) return std::nullopt;
    long exponent = 0;
    if (i < s.size()) {
        const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(s[i])));
        // A letter is stepped over, while a bare sign stays for the code below: 1.5D+03 and 1.5+03
        // both end as 1.5E3.
        if (c == 'E' || c == 'D')
            ++i;
        else if (c != '+' && c != '-')
            return std::nullopt;
        std::string e;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) e += s[i++];
        bool exponent_digits = false;
        for (; i < s.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(s[i]))) return std::nullopt;
            exponent_digits = true;
            e += s[i];
        }
        // The length includes the sign; the cap keeps strtol within the range of long.
        if (!exponent_digits || e.size() > 6) return std::nullopt;
        exponent = std::strtol(e.c_str(), nullptr, 10);
    }
    // The shift adds to a written exponent: with 6 implied decimals 1500000E2 becomes 1500000E-4,
    // which is 150.
    if (!point) exponent -= implied_decimals;
    return std::strtod((mantissa + "E" + std::to_string(exponent)).c_str(), nullptr);
}

void read_bessel() {
    load({"read_bessel",
          &gv::besselm,
          {"map.dat", "BesselI.dat"},
          12,
          6,
          "I have not found the Bessel function files:",
          {"Please switch off interface roughness scattering",
           "in order to igore interface roughness scattering.", "   ==> interface-roughness-scattering = no"},
          "I have found all Bessel function files:",
          "Error: Allocation failed. - in read_bessel - 1"});
}

void read_elliptic() {
    load(
        {"read_elliptic",
         &gv::ellipticm,
         {"elliptic_map.dat", "real_elliptic.dat", "aimag_elliptic.dat"},
         12,
         6,
         "I have not found the Elliptic function files:",
         {"Please switch off interface roughness scattering",
          "in order to ignore interface roughness scattering.", "   ==> interface-roughness-scattering = no"},
         "I have found all Elliptic function files:",
         "Error: Allocation failed. - in read_Elliptic - 1"});
}

void read_bessely() {
    load({"read_bessely",
          &gv::besselym,
          {"mapping_realBesselY.dat", "real_BesselY.dat"},
          15,
          12,
          "I have not found all files required for Re(BesselY(I*x)):",
          {"Please switch off electron-electron scattering", "   ==> electron-electron = no"},
          "I have found all files required for Re(BesselY(I*x)):",
          "Error: Allocation failed. - in read_BesselY - 1"});
}

} // namespace sq3::special_function_tables
