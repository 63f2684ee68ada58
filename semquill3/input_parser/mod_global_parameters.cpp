#include "input_parser/mod_global_parameters.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/d_get_spec_datab.hpp"
#include "input_parser/get_spec_data.hpp"
#include "input_parser/text_util.hpp"

#include <string>
#include <string_view>

namespace sq3::mod_global_parameters {

double lattice_temp = 0.0;
bool temperaturesweepl = false;
double temperaturesweepstepsize = 0.0;
int temperaturesweepnumberofsteps = 0;
int temperaturesweepdataout = 1;

void reset() {
    lattice_temp = 0.0;
    temperaturesweepl = false;
    temperaturesweepstepsize = 0.0;
    temperaturesweepnumberofsteps = 0;
    temperaturesweepdataout = 1;
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_global_parameters

namespace sq3 {

namespace {

constexpr std::string_view keyword = "$global-parameters";
constexpr std::string_view restrictions = "$program_restrictions";

void error_frame() {
    out::line("!-------------------------------------------------------------------------!");
    out::line("!------ ERROR in subroutine read_global_parameters.    -------------------!");
    out::line("!-------------------------------------------------------------------------!");
}

void keyword_and_specifier(std::string_view kw, std::string_view spec) {
    out::line(" Keyword   = " + input_parser::padded(kw, 89));
    out::line(" Specifier = " + input_parser::padded(spec, 89));
}

[[noreturn]] void not_unique(std::string_view kw, std::string_view spec, int line, std::string_view file) {
    error_frame();
    out::line(" Entries in " + std::string(file) + " are not unique!");
    keyword_and_specifier(kw, spec);
    out::line(" Last entry was found in line no. " + std::to_string(line) + " of " + std::string(file) + ".");
    stop();
}

// A database value the reader relies on and the database does not give.
[[noreturn]] void missing_in_database(std::string_view kw, std::string_view spec) {
    error_frame();
    out::line(" Could not find required entry in database!");
    keyword_and_specifier(kw, spec);
    stop();
}

// A database value from the single entry of its keyword; `line` is the
// database line of the last entry read.
double database_value(std::string_view kw, std::string_view spec, int& line) {
    double value = 0.0;
    bool newl = true, present = false, last = false;
    int count = 0;
    line = 0;
    while (!last) {
        d_get_spec_datab_xd(kw, newl, spec, !newl, value, present, line, last);
        ++count;
        newl = false;
    }
    if (count != 1) not_unique(kw, spec, line, "database");
    if (!present) missing_in_database(kw, spec);
    return value;
}

[[noreturn]] void sweep_error(std::string_view message, int line, std::string_view spec) {
    out::print({message});
    out::print({"Line: ", line});
    out::print({"Keyword:  " + std::string(keyword)});
    out::print({"Specifier: " + std::string(spec)});
    stop();
}

} // namespace

void read_global_parameters() {
    namespace gp = mod_global_parameters;
    constexpr std::string_view temperature = "lattice-temperature";

    // The database's default temperature, then the input's, which replaces it.
    int line = 0;
    double value = database_value(keyword, temperature, line);
    gp::lattice_temp = value;

    bool newl = true, present = false, last = false;
    int count = 0;
    while (!last) {
        get_spec_data_xd(keyword, newl, temperature, !newl, value, present, line, last);
        ++count;
        newl = false;
        gp::lattice_temp = value;
    }
    if (count != 1) not_unique(keyword, temperature, line, "input file");

    gp::temperaturesweepl = false;
    gp::temperaturesweepstepsize = 0.0;
    gp::temperaturesweepnumberofsteps = 0;
    gp::temperaturesweepdataout = 1;
    if (present) {
        std::string active;
        bool given = false;
        get_spec_data_ca(keyword, false, "temperature-sweep-active", false, active, given, line, last);
        if (given) {
            const std::string_view a = input_parser::rtrim(active);
            if (a == "yes" || a == "Yes" || a == "YES")
                gp::temperaturesweepl = true;
            else if (a == "no" || a == "No" || a == "NO")
                gp::temperaturesweepl = false;
            else
                sweep_error("Input for this flag should be either 'yes' or 'no'.", line,
                            "temperature-sweep-active");
        }
        const bool sweep = gp::temperaturesweepl;

        double step = 0.0;
        get_spec_data_xd(keyword, false, "temperature-sweep-step-size", false, step, given, line, last);
        if (!given && sweep)
            sweep_error("Input for this flag is missing. It should be a double value.", line,
                        "temperature-sweep-step-size");
        gp::temperaturesweepstepsize = given && sweep ? step : 0.0;

        int steps = 0;
        get_spec_data_in(keyword, false, "temperature-sweep-number-of-steps", false, steps, given, line,
                         last);
        if (!given && sweep)
            sweep_error("Input for this flag is missing. It should be an integer value.", line,
                        "temperature-sweep-number-of-steps");
        gp::temperaturesweepnumberofsteps = given && sweep ? steps : 0;

        int every = 1;
        get_spec_data_in(keyword, false, "data-out-every-nth-step", false, every, given, line, last);
        if (!given && sweep)
            sweep_error("Input for this flag is missing. It should be an integer value.", line,
                        "data-out-every-nth-step");
        gp::temperaturesweepdataout = given && sweep ? every : 1;
    }

    constexpr std::string_view lowest_spec = "lowest-temperature-allowed";
    const double lowest = database_value(restrictions, lowest_spec, line);
    if (lowest > gp::lattice_temp) {
        error_frame();
        out::line(" It is too cold in this device to start any work.");
        out::line(" Lattice temperature must be >= " + fortran_format::free_real(lowest) + " K");
        out::line(" Keyword   = " + std::string(restrictions));
        out::line(" Specifier = " + std::string(lowest_spec));
        out::line(" Frozen entry was found in line no. " + std::to_string(line) + " of database.");
        stop();
    }
}

} // namespace sq3
