#include "input_parser/mod_global_parameters.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/program_restrictions.hpp"
#include "input_parser/text_util.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace sq3::mod_global_parameters {

double lattice_temp = 0.0;
bool temperaturesweepl = false;
double temperaturesweepstepsize = 0.0;
int temperaturesweepstepsize_line = 0;
int temperaturesweepnumberofsteps = 0;
int temperaturesweepdataout = 1;
int lattice_temp_line = 0;
bool lattice_temp_from_input = false;

void reset() {
    lattice_temp = 0.0;
    lattice_temp_line = 0;
    lattice_temp_from_input = false;
    temperaturesweepl = false;
    temperaturesweepstepsize = 0.0;
    temperaturesweepstepsize_line = 0;
    temperaturesweepnumberofsteps = 0;
    temperaturesweepdataout = 1;
}

const run_state::registrar registered{reset};

} // namespace sq3::mod_global_parameters

namespace sq3 {

namespace {

using block_entries::entries;

constexpr std::string_view keyword = "$global-parameters";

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
// database line of the value.
double database_value(std::string_view kw, std::string_view spec, int& line) {
    entries e(kw, block_entries::source::database);
    double value = 0.0;
    bool present = false;
    while (e.next())
        present = e.get(spec, value);
    line = e.line();
    if (e.walked() != 1) not_unique(kw, spec, line, "database");
    if (!present) missing_in_database(kw, spec);
    return value;
}

// An unaccepted or missing sweep value of the entry the walk stands on.
[[noreturn]] void sweep_error(std::string_view message, const entries& e) {
    out::print({message});
    block_entries::place_lines(e, block_entries::labels::compact);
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

    // A report of entries that are not unique names the line of the last
    // temperature found, which is the database's when the input gives none.
    entries e(keyword);
    bool present = false;
    while (e.next()) {
        present = e.get(temperature, value);
        if (present) line = e.line();
        gp::lattice_temp = value;
    }
    if (e.walked() != 1) not_unique(keyword, temperature, line, "input file");
    gp::lattice_temp_line = line;
    gp::lattice_temp_from_input = present;

    gp::temperaturesweepl = false;
    gp::temperaturesweepstepsize = 0.0;
    gp::temperaturesweepstepsize_line = 0;
    gp::temperaturesweepnumberofsteps = 0;
    gp::temperaturesweepdataout = 1;
    if (present) {
        // The last entry's sweep values.
        std::string active;
        if (e.get("temperature-sweep-active", active)) {
            const std::optional<bool> on = block_entries::yes_no(input_parser::rtrim(active));
            if (!on) sweep_error("Input for this flag should be either 'yes' or 'no'.", e);
            gp::temperaturesweepl = *on;
        }
        const bool sweep = gp::temperaturesweepl;

        double step = 0.0;
        bool given = e.get("temperature-sweep-step-size", step);
        if (!given && sweep) sweep_error("Input for this flag is missing. It should be a double value.", e);
        gp::temperaturesweepstepsize = given && sweep ? step : 0.0;
        if (given && sweep) gp::temperaturesweepstepsize_line = e.line();

        int steps = 0;
        given = e.get("temperature-sweep-number-of-steps", steps);
        if (!given && sweep) sweep_error("Input for this flag is missing. It should be an integer value.", e);
        gp::temperaturesweepnumberofsteps = given && sweep ? steps : 0;

        int every = 1;
        given = e.get("data-out-every-nth-step", every);
        if (!given && sweep) sweep_error("Input for this flag is missing. It should be an integer value.", e);
        // The interval divides the step index of the sweep's output.
        if (given && sweep && every < 1)
            sweep_error("Input for this flag must be an integer of at least 1.", e);
        gp::temperaturesweepdataout = given && sweep ? every : 1;
    }

    const auto& lowest = program_restrictions::lowest_temperature_allowed();
    if (lowest.value > gp::lattice_temp) {
        error_frame();
        out::line(" It is too cold in this device to start any work.");
        out::line(" Lattice temperature must be >= " + fortran_format::free_real(lowest.value) + " K");
        out::line(" Keyword   = " + std::string(program_restrictions::keyword));
        out::line(" Specifier = lowest-temperature-allowed");
        out::line(" Frozen entry was found in line no. " + std::to_string(lowest.line) + " of database.");
        // The database line names the bound; the temperature it refuses
        // stands in the input (or, where the input gives none, in the database).
        out::line(" The lattice temperature, " + fortran_format::free_real(gp::lattice_temp) +
                  " K, stands at:");
        block_entries::place_lines(gp::lattice_temp_line,
                                   gp::lattice_temp_from_input ? "$global-parameters"
                                                               : "$global-parameters (database)",
                                   "lattice-temperature", block_entries::labels::compact);
        stop();
    }
}

} // namespace sq3
