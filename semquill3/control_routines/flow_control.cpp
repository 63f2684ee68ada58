#include "control_routines/flow_control.hpp"

#include "common/directoryfileexist.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/d_get_spec_datab.hpp"
#include "input_parser/get_spec_data.hpp"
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
std::string raw_directory_in;
bool raw_pot_inl = false;
bool raw_fermi_inl = false;
bool raw_kp_eigenstates_inl = false;
int raw_sweep_index = -1;
bool no_strain_l = false;
bool homogeneous_strain = false;
bool strain_minimization = false;
bool raw_strain_inl = false;
bool hydrostatic_strain = false;

void reset() {
    control_scheme = 0;
    raw_directory_in.clear();
    raw_pot_inl = raw_fermi_inl = raw_kp_eigenstates_inl = false;
    raw_sweep_index = -1;
    no_strain_l = homogeneous_strain = strain_minimization = raw_strain_inl = hydrostatic_strain = false;
}

const run_state::registrar registered{reset};

} // namespace sq3::flow_control

namespace sq3::get_flow_control {

namespace fc = flow_control;

namespace {

constexpr std::string_view keyword = "$simulation-flow-control";
constexpr std::string_view models_keyword = "$strain-calculation-models";

std::optional<bool> restart_flag(std::string_view value) {
    if (value == "yes" || value == "YES" || value == "Yes") return true;
    if (value == "no" || value == "NO" || value == "No") return false;
    return std::nullopt;
}

// Reads the specifiers of the current entry (the stepping flags select it).
void read_entry(bool newl, bool cont, bool& last) {
    int line = 0, ivalue = 0;
    bool present = false;
    std::string cvalue;

    get_spec_data_in(keyword, newl, "flow-scheme", cont, ivalue, present, line, last);
    if (!present) {
        out::print({"Sorry, but I need a certain 'flow-scheme' for keyword:"});
        out::print({"$simulation-flow-control. For possible modes see documentation."});
        stop();
    }
    fc::control_scheme = ivalue;

    get_spec_data_ca(keyword, false, "raw-directory-in", false, cvalue, present, line, last);
    fc::raw_directory_in = present ? cvalue : directoryfileexist::getglobaldirectoryname("");

    const struct {
        std::string_view specifier;
        bool& target;
    } restart[] = {{"raw-potential-in", fc::raw_pot_inl},
                   {"raw-fermi-levels-in", fc::raw_fermi_inl},
                   {"raw-kp-eigenstates-in", fc::raw_kp_eigenstates_inl}};
    for (const auto& r : restart) {
        get_spec_data_ca(keyword, false, r.specifier, false, cvalue, present, line, last);
        if (!present) {
            r.target = false;
            continue;
        }
        const std::optional<bool> v = restart_flag(cvalue);
        if (!v) {
            out::print({"***************************************************"});
            out::print({"Input for this flag should be either 'yes' or 'no'."});
            out::print({"Keyword:       ", keyword});
            out::print({"Specifier:     ", r.specifier});
            out::print({"Error in line: ", line});
            stop();
        }
        r.target = *v;
    }

    ivalue = -1;
    get_spec_data_in(keyword, false, "raw-sweep-index-in", false, ivalue, present, line, last);
    fc::raw_sweep_index = present ? ivalue : -1;

    constexpr std::string_view strain_specifier = "strain-calculation";
    get_spec_data_ca(keyword, false, strain_specifier, false, cvalue, present, line, last);
    if (!present) {
        out::print({"ERROR in 'module flow-control':"});
        out::print({"Specifier 'strain-calculation' required!"});
        out::print({"Keyword:       ", keyword});
        out::print({"Specifier:     ", strain_specifier});
        stop();
    }
    check_strain_calc_models(cvalue);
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
    bool last = false;
    read_entry(true, false, last);
    while (!last)
        read_entry(false, true, last);

    // The strain-minimisation model has a block of its own, read once for
    // the model that is finally in force.
    if (fc::strain_minimization) get_strain_minimization_model::getstrainminimizationmodelinput();
}

void check_strain_calc_models(std::string_view name) {
    bool newl = true, last = false, present = false;
    int line = 0, model_type = 0;
    std::string model_name;
    std::string_view specifier;
    while (!last) {
        specifier = "model-type-number";
        d_get_spec_datab_in(models_keyword, newl, specifier, !newl, model_type, present, line, last);
        newl = false;
        if (!present) continue;
        specifier = "model-name";
        d_get_spec_datab_ca(models_keyword, false, specifier, false, model_name, present, line, last);
        if (present && model_name == name) return;
    }
    out::print({"strain-calculation >", name, "< unknown to database."});
    out::print({"Corresponding keyword is  : ", models_keyword});
    out::print({"Corresponding specifier is: ", specifier});
    out::print({"Last input found in line number = ", line});
    out::print({"For possible models look in database.in"});
    out::print({"keyword : $strain-calculation-models"});
    stop();
}

} // namespace sq3::get_flow_control
