/*
 * Reduces the sweep switches of several input modules to one kind, its present value and its
 * number of steps. getsweeptype takes the first active switch in a fixed order, getsweepinfo uses
 * that name to choose where the value is read, and getsweepvariable passes on the value alone.
 * Nothing is stored here, so a result reflects those modules at the moment of the call.
 */
#include "control_routines/sweeps.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "input_parser/alloy/alloy_records.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/mod_global_parameters.hpp"

namespace sq3::sweeps {

void getsweeptype(std::string& kind, bool& any) {
    any = true;
    if (control_magnetic::magneticfieldsweepl) {
        // getsweepinfo and getsweepvariable pass through this check too, so asking for a label
        // value can also end the run.
        if (module_common_masks::domain_dimension == 1) {
            out::line(" Error GetSweepType: Magnetic field sweep does not make sense in 1D.");
            stop();
        }
        kind = "magnetic";
    } else if (control_electricfield::electricfieldsweepl) {
        kind = "electric";
    } else if (mod_para_doping_func::dopingsweepl) {
        kind = "doping";
    } else if (mod_para_constant::alloysweepl) {
        kind = "alloy";
    } else if (mod_global_parameters::temperaturesweepl) {
        kind = "temperature";
    } else if (voltage_sweep::anyvoltagesweepactivel) {
        kind = "voltage";
    } else {
        kind = "no_sweep";
        any = false;
    }
}

void getsweepinfo(std::string& kind, double& value, int& steps, bool& any) {
    getsweeptype(kind, any);
    // Set before the early return and the loops, so a sweep in which no member is active also
    // reports 0 and 0.
    value = 0.0;
    steps = 0;
    if (!any) return;
    if (kind == "magnetic") {
        value = control_magnetic::magnetic_field_strength;
        steps = control_magnetic::magneticfieldsweepnumberofsteps;
    } else if (kind == "electric") {
        // 1 kV/cm is 1e5 V/m, so 2e6 V/m is reported as 20.
        value = control_electricfield::electric_field_strength * 1e-5; // V/m to kV/cm
        steps = control_electricfield::electricfieldsweepnumberofsteps;
    } else if (kind == "doping") {
        // The last doping function that takes part in the sweep.
        if (mod_para_doping_func::para_doping_func)
            for (const auto& f : *mod_para_doping_func::para_doping_func)
                if (f.sweep_activel) {
                    value = f.concentration;
                    steps = mod_para_doping_func::dopingsweepnumberofsteps;
                }
    } else if (kind == "alloy") {
        // The last constant alloy profile that takes part in the sweep.
        for (const auto& f : mod_para_constant::para_constant)
            if (f.sweep_activel) {
                value = f.xalloy;
                steps = mod_para_constant::alloysweepnumberofsteps;
            }
    } else if (kind == "temperature") {
        value = mod_global_parameters::lattice_temp;
        steps = mod_global_parameters::temperaturesweepnumberofsteps;
    } else {
        // The last contact of the last active voltage sweep.
        for (const auto& v : voltage_sweep::voltagesweepv)
            if (v.sweepactivel) {
                // An empty voltage list gives 0.0, since back() must not be called on it; the
                // steps still come from the sweep.
                value = v.actualvoltagev.empty() ? 0.0 : v.actualvoltagev.back();
                steps = v.numberofsteps;
            }
    }
}

void getsweepvariable(double& value) {
    std::string kind;
    int steps = 0;
    bool any = false;
    getsweepinfo(kind, value, steps, any);
}

// Repeats the conditions of getsweeptype without calling it, so a 1D magnetic sweep yields true
// here and does not end the run. A new kind of sweep has to be added in both.
bool anysweepactivel() {
    return control_magnetic::magneticfieldsweepl || control_electricfield::electricfieldsweepl ||
           mod_para_doping_func::dopingsweepl || mod_para_constant::alloysweepl ||
           mod_global_parameters::temperaturesweepl || voltage_sweep::anyvoltagesweepactivel;
}

} // namespace sq3::sweeps
