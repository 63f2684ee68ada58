/*
 * Reads the flow scheme, the restart switches and the strain model of a run into global settings,
 * and turns the simulation dimension into a text. get_flow_control_input walks the entries and
 * read_entry stores each one, after check_strain_calc_models has looked up the strain model in the
 * database. The block of the strain minimisation is read after the walk, because only then is the
 * final model known. set_dimension is separate and needs domain_dimension to be set before it is
 * called.
 */
#include "control_routines/flow_control.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/strain_and_substrate/get_strain_minimization_model.hpp"

#include <optional>

namespace sq3::dimension {

std::string dimensionc;

void reset() {
    dimensionc.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::dimension

namespace sq3::flow_control {

int control_scheme = 0;
int control_scheme_line = 0;
std::string raw_directory_in;
bool raw_pot_inl = false;
bool raw_fermi_inl = false;
bool raw_kp_eigenstates_inl = false;
// -1 stands for an index that the input did not give.
int raw_sweep_index = -1;
bool no_strain_l = false;
bool homogeneous_strain = false;
bool strain_minimization = false;
bool raw_strain_inl = false;
bool hydrostatic_strain = false;
std::string strain_calculation_model;

// Must match the initialisers above; a setting left out here would carry over through a reset.
void reset() {
    control_scheme = 0;
    control_scheme_line = 0;
    raw_directory_in.clear();
    raw_pot_inl = raw_fermi_inl = raw_kp_eigenstates_inl = false;
    raw_sweep_index = -1;
    no_strain_l = homogeneous_strain = strain_minimization = raw_strain_inl = hydrostatic_strain = false;
    strain_calculation_model.clear();
}

const run_state::registrar registered{reset};

} // namespace sq3::flow_control

namespace sq3::get_flow_control {

namespace fc = flow_control;
using block_entries::entries;

namespace {

constexpr std::string_view keyword = "$simulation-flow-control";
constexpr std::string_view models_keyword = "$strain-calculation-models";

// Reads the specifiers of the entry the walk stands on.
void read_entry(entries& e) {
    int ivalue = 0;
    std::string cvalue;

    if (!e.get("flow-scheme", ivalue)) {
        out::print({"Sorry, but I need a certain 'flow-scheme' for keyword:"});
        out::print({"$simulation-flow-control. For possible modes see documentation."});
        stop();
    }
    // Any integer is accepted at this point; no range is checked.
    fc::control_scheme = ivalue;
    fc::control_scheme_line = e.line();

    fc::raw_directory_in =
        e.get("raw-directory-in", cvalue) ? cvalue : directoryfileexist::getglobaldirectoryname("");

    // Pairs each specifier with a reference to its switch, so one loop serves all three. A further
    // yes/no switch of this kind needs only a new row.
    const struct {
        std::string_view specifier;
        bool& target;
    } restart[] = {{"raw-potential-in", fc::raw_pot_inl},
                   {"raw-fermi-levels-in", fc::raw_fermi_inl},
                   {"raw-kp-eigenstates-in", fc::raw_kp_eigenstates_inl}};
    for (const auto& r : restart) {
        if (!e.get(r.specifier, cvalue)) {
            r.target = false;
            continue;
        }
        const std::optional<bool> v = block_entries::yes_no(cvalue);
        if (!v) {
            out::print({"***************************************************"});
            out::print({"Input for this flag should be either 'yes' or 'no'."});
            out::print({"Keyword:       ", keyword});
            out::print({"Specifier:     ", r.specifier});
            out::print({"Error in line: ", e.line()});
            stop();
        }
        r.target = *v;
    }

    // ivalue still holds the flow scheme from above, so it is cleared before it is used again.
    ivalue = -1;
    fc::raw_sweep_index = e.get("raw-sweep-index-in", ivalue) ? ivalue : -1;

    constexpr std::string_view strain_specifier = "strain-calculation";
    if (!e.get(strain_specifier, cvalue)) {
        out::print({"ERROR in 'module flow-control':"});
        out::print({"Specifier 'strain-calculation' required!"});
        out::print({"Keyword:       ", keyword});
        out::print({"Specifier:     ", strain_specifier});
        stop();
    }
    // Comes before the assignments because it returns only for a known name; an unknown one ends
    // the run.
    check_strain_calc_models(cvalue);
    fc::strain_calculation_model = cvalue;
    // The comparisons exclude one another, so at most one flag is true. A model that the database
    // knows but that has none of these five names leaves all of them false, and only
    // strain_calculation_model tells which it is.
    fc::no_strain_l = cvalue == "zero-strain-amorphous";
    fc::homogeneous_strain = cvalue == "homogeneous-strain";
    fc::strain_minimization = cvalue == "strain-minimization";
    fc::raw_strain_inl = cvalue == "raw-strain-in";
    fc::hydrostatic_strain = cvalue == "hydrostatic-strain";
}

} // namespace

void set_dimension() {
    switch (module_common_masks::domain_dimension) {
    case 1:
        dimension::dimensionc = "1D";
        break;
    case 2:
        dimension::dimensionc = "2D";
        break;
    case 3:
        dimension::dimensionc = "3D";
        break;
    default:
        out::print({"Error set_dimension: domain_dimension must be equal to 1,2 or 3."});
        stop();
    }
}

void get_flow_control_input() {
    // Every entry is read in turn, a later one overriding the earlier; a run
    // has one flow control, so usually there is exactly one entry.
    entries e(keyword);
    while (e.next())
        read_entry(e);

    // The strain-minimisation model has a block of its own, read once for
    // the model that is finally in force.
    if (fc::strain_minimization) get_strain_minimization_model::getstrainminimizationmodelinput();
}

// Walks the database with an entries object of its own, so the caller's position in the input is
// not disturbed. The names must agree exactly, including upper and lower case.
void check_strain_calc_models(std::string_view name) {
    entries e(models_keyword, block_entries::source::database);
    while (e.next()) {
        int model_type = 0;
        std::string model_name;
        // An entry counts only if it has both a number and a name. The number merely has to be
        // present; its value is not used.
        if (e.get("model-type-number", model_type) && e.get("model-name", model_name) && model_name == name)
            return;
    }
    // Reached when no entry matched. The specifier and the line printed below come from the
    // finished walk through the database, not from the user's strain-calculation line.
    out::print({"strain-calculation >", name, "< unknown to database."});
    out::print({"Corresponding keyword is  : ", models_keyword});
    out::print({"Corresponding specifier is: ", e.specifier()});
    out::print({"Last input found in line number = ", e.line()});
    out::print({"For possible models look in database.in"});
    out::print({"keyword : $strain-calculation-models"});
    stop();
}

} // namespace sq3::get_flow_control
