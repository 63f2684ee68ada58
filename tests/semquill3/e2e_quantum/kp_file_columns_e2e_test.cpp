// Every output file of the four one-dimensional k.p examples, and of the 8-band well with complex wave
// functions, read as awk and numpy.loadtxt read it: each line split at its blanks. The rows of a table hold
// as many fields as its header names, the rows of a file without a header as many as its first row, and
// no field is two numbers written without a blank between them. Before, the state files of the k.p
// states wrote a negative value straight after the one before it ("0.000000E+000-0.807833E+000"), so
// that every hole table split into one field per row under a header of seven names.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> blank_fields(const std::string& line) {
    std::vector<std::string> fields;
    std::string f;
    for (char c : line) {
        if (c == ' ' || c == '\t' || c == '\r') {
            if (!f.empty()) fields.push_back(f);
            f.clear();
        } else {
            f += c;
        }
    }
    if (!f.empty()) fields.push_back(f);
    return fields;
}

// A field that is one number whole, or a logical of a flag column.
bool is_value(const std::string& f) {
    if (f == "T" || f == "F") return true;
    char* end = nullptr;
    std::strtod(f.c_str(), &end);
    return end != f.c_str() && *end == '\0';
}

bool is_row(const std::vector<std::string>& fields) {
    for (const auto& f : fields)
        if (!is_value(f)) return false;
    return !fields.empty();
}

// A number followed at once by a signed one: "0.000000E+000-0.807833E+000".
bool joins_two_numbers(const std::string& f) {
    static const std::regex joined(R"(^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([EeDd][-+]?[0-9]+)?[-+][.0-9])");
    return std::regex_search(f, joined);
}

// The header line without its bracketed notes that hold blanks, such as a literature reference: they name
// no column. "material_grid[nm]" stays a name.
std::string without_notes(std::string header) {
    for (std::size_t open = header.find('['); open != std::string::npos; open = header.find('[', open + 1)) {
        const std::size_t close = header.find(']', open);
        if (close == std::string::npos) break;
        if (header.find(' ', open) < close) header.erase(open, close - open + 1);
    }
    return header;
}

// Files whose headers name fewer columns than their rows hold, as the layout gives it: how many fewer.
struct unnamed_columns {
    const char* file;
    std::size_t count;
};
// The check of an 8-band parameter set ends with the flag "passed" of the criterion whose reference
// closes the header, with no name of its own.
const unnamed_columns unnamed[] = {{"8x8kp_parameters1D_used_check.dat", 1}};

struct checked {
    std::vector<std::string> faults;
    std::vector<std::string> tables; // the files whose rows were counted
};

void check_file(const fs::path& file, const fs::path& below, checked& result) {
    const std::string text = read_file(file);
    if (text.find('\0') != std::string::npos) return; // a binary file
    const std::string name = fs::relative(file, below).string();
    std::vector<std::vector<std::string>> lines;
    std::vector<std::string> raw;
    for (const std::string& line : test_support::lines(text)) {
        auto fields = blank_fields(line);
        if (fields.empty()) continue;
        for (const auto& f : fields)
            if (joins_two_numbers(f)) {
                result.faults.push_back(name + ": the field \"" + f + "\" is two numbers without a blank");
                return;
            }
        lines.push_back(std::move(fields));
        raw.push_back(line);
    }
    std::size_t first = 0;
    while (first < lines.size() && !is_row(lines[first]))
        ++first;
    if (first == lines.size()) return; // text without a row of numbers
    for (std::size_t i = first; i < lines.size(); ++i)
        if (!is_row(lines[i])) return; // a report: text and numbers mixed
    std::size_t columns =
        first > 0 ? blank_fields(without_notes(raw[first - 1])).size() : lines[first].size();
    for (const auto& u : unnamed)
        if (file.filename() == u.file) columns += u.count;
    for (std::size_t i = first; i < lines.size(); ++i)
        if (lines[i].size() != columns) {
            result.faults.push_back(name + ": a row of " + std::to_string(lines[i].size()) +
                                    " fields where " +
                                    (first > 0 ? "the header names " : "the first row holds ") +
                                    std::to_string(columns) + ": " + raw[i].substr(0, 120));
            return;
        }
    result.tables.push_back(file.filename().string());
}

class KpFileColumns : public sq3_run_fixture {
  protected:
    KpFileColumns() : sq3_run_fixture("e2e_kp_file_columns_") {}
};

} // namespace

TEST_F(KpFileColumns, EveryRowSplitsAtItsBlanksIntoTheFieldsItsHeaderNames) {
    const fs::path examples = fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3";
    const std::string well = read_file(examples / "qw_gaas_algaas_kp_1d.in");
    const struct {
        const char* what;
        std::string input;
        std::vector<std::string> tables; // among the tables checked, each holding negative values
    } runs[] = {
        {"qw_gaas_algaas_kp_1d",
         well,
         {"kp_8x8eigenvalues_pos_qc001_hl_kpar0001_1D_dir.dat",
          "kp_8x8psi_squared_qc001_hl_kpar0001_1D_dir_shift.dat"}},
        {"qw_gaas_algaas_kp6_1d",
         read_file(examples / "qw_gaas_algaas_kp6_1d.in"),
         {"kp_6x6eigenvalues_pos_qc001_hl_kpar0001_1D_dir.dat",
          "kp_6x6psi_squared_qc001_hl_kpar0001_1D_dir_shift.dat"}},
        {"qw_gaas_algaas_kp6_dos_1d",
         read_file(examples / "qw_gaas_algaas_kp6_dos_1d.in"),
         {"kp_6x6eigenvalues_pos_qc001_hl_kpar0001_1D_dir.dat",
          "kp_6x6psi_squared_qc001_hl_kpar0001_1D_dir_shift.dat"}},
        {"qw_absorption_kp_1d",
         read_file(examples / "qw_absorption_kp_1d.in"),
         {"kp_8x8eigenvalues_pos_qc001_hl_kpar0001_1D_dir.dat",
          "kp_8x8psi_squared_qc001_hl_kpar0001_1D_dir_shift.dat"}},
        // The real and imaginary parts of every component of each state of both carriers.
        {"qw_gaas_algaas_kp_1d with complex-wave-functions = yes",
         test_support::replaced(well, " kp-spinors            = yes\n",
                                " kp-spinors            = yes\n complex-wave-functions = yes\n"),
         {"kp_8x8_el1D_qc001_psi001_kpar0001_dir.dat", "kp_8x8_el1D_qc001_psi004_kpar0001_dir.dat",
          "kp_8x8_hl1D_qc001_psi001_kpar0001_dir.dat", "kp_8x8_hl1D_qc001_psi006_kpar0001_dir.dat"}},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.what);
        const auto r = run_shared(run.input);
        ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
        const fs::path output = ran_in / "output";
        checked result;
        for (const auto& e : fs::recursive_directory_iterator(output))
            if (e.is_regular_file()) check_file(e.path(), output, result);
        for (const auto& f : result.faults)
            ADD_FAILURE() << f;
        for (const auto& t : run.tables) {
            EXPECT_NE(std::find(result.tables.begin(), result.tables.end(), t), result.tables.end())
                << t << " is not among the " << result.tables.size() << " tables checked";
            EXPECT_NE(read_file(output / "kp" / t).find(" -"), std::string::npos)
                << t << " holds no negative";
        }
    }
}
