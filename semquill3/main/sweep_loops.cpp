/*
 * Steps a run through its voltage, doping, magnetic-field and electric-field sweeps in four nested
 * loops. voltage_sweep_loops fixes the loop counts and start values, then calls one_step for each
 * combination of indices; one_step sets the swept values, runs the flow scheme and, unless the
 * mode skips the step, hands over to step_output. The step counter and the inner sweep's start
 * values are shared by the whole file and outlive one call: they are set at outer step 0 and
 * carried through later outer steps. The other functions write tables and messages from that
 * state.
 */
#include "main/sweep_loops.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/sweeps.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "input_parser/contacts/voltage_sweep.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "main/flow_schemes.hpp"
#include "main/setup_services.hpp"
#include "main/sweep_checks.hpp"
#include "output/control_output.hpp"
#include "poisson_block/poisson_control.hpp"
#include "profiles/density_output.hpp"
#include "profiles/device_profiles.hpp"
#include "profiles/mod_output.hpp"
#include "setup_structure/material_data_block_3.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <numeric>
#include <vector>

namespace sq3::main_program {

namespace {

using fortran_text::trim;
namespace vs = voltage_sweep;
namespace cm = control_magnetic;
namespace ce = control_electricfield;
namespace dop = mod_para_doping_func;
namespace co = control_output;

// Number of the current step, raised at the head of one_step; -1 means that no step has been
// taken, so the first one gets 0.
int sweep_step = -1;

// The values the inner sweep starts from, as the input gives them: its step
// of index k takes start + k x step, on every pass of the loops around it.
struct inner_starts {
    double doping = 0.0, magnetic = 0.0, electric = 0.0;
};
inner_starts starts;

void reset() {
    sweep_step = -1;
    starts = {};
}
// Hands reset to run_state during static initialisation, since the step counter and the start
// values would otherwise stay as the last run left them.
const run_state::registrar registered{reset};

std::string dimension_text() {
    return std::string(trim(dimension::dimensionc));
}

// Writes the items with a Fortran format, one line per record.
void write_records(result_stream& f, std::string_view format,
                   const std::vector<fortran_format::item>& items) {
    for (const auto& r : fortran_format::render(format, std::span<const fortran_format::item>(items)))
        f << r << '\n';
}

// The first doping function whose sweep is active.
type_doping_function* swept_doping_function() {
    // The pointer leads into the shared doping list, so a concentration set through it changes the
    // input data itself. Null when there is no list or no function in it has an active sweep;
    // callers have to test for that.
    if (!dop::para_doping_func) return nullptr;
    for (auto& d : *dop::para_doping_func)
        if (d.sweep_activel) return &d;
    return nullptr;
}

[[noreturn]] void several_inner_sweeps() {
    out::print({"Error main: Either 'doping-sweep-active = yes' or 'magnetic-field-sweep-active = yes' or "
                "'electric-field-sweep-active = yes' can be active but not several of them."});
    stop();
}

// Takes the sweep number from 1, whereas the vector is indexed from 0.
int swept_contacts(int s) {
    return static_cast<int>(vs::voltagesweepv[static_cast<std::size_t>(s - 1)].poissonclusternumberv.size());
}

void write_voltage_table() {
    const int n = vs::numberofvoltagesweeps;
    const int m = vs::maxsizepoissonclusterssweep();
    // Sweeps with fewer contacts than the largest keep 0.0 in their unused places, which holds the
    // columns fixed. With sweep 1 on three contacts and sweep 2 on one, n = 2 and m = 3, and the
    // row reads: sweep 1 contact 1, sweep 2 contact 1, sweep 1 contact 2, 0, sweep 1 contact 3, 0.
    std::vector<double> actual(static_cast<std::size_t>(n * m), 0.0); // sweep number runs fastest
    for (int s = 1; s <= n; ++s)
        for (int j = 1; j <= swept_contacts(s); ++j)
            actual[static_cast<std::size_t>((j - 1) * n + (s - 1))] = vs::getactualvoltage(s, j);
    std::vector<fortran_format::item> items{sweep_step};
    for (double v : actual)
        items.emplace_back(v);
    auto f = open_table_file(directoryfileexist::getglobaldirectoryname("") + "sweep_index_to_voltage" +
                             dimension_text() + ".dat");
    write_records(f, "(I14,50(\" \",E13.6))", items);
    f.close_or_stop("main");
}

void step_head(bool inner_sweep_l, const type_doping_function* doping) {
    const std::string stars(69, '*');
    out::write("(A)", {" "});
    out::write("(A)", {" main: " + stars});
    if (inner_sweep_l) {
        // I3 as the step head has it; a step past 999 in as many digits as it has.
        out::write(sweep_step <= 999 ? "(A,I3)" : "(A,I0)", {"       Sweep step: ", sweep_step});
        // Only one branch prints: with an active voltage sweep the head shows the voltages, even
        // when an inner sweep steps along in the second loop.
        if (vs::anyvoltagesweepactivel) {
            out::write("(A)", {"       Setup of voltage done for voltage sweep step."});
            for (int s = 1; s <= vs::numberofvoltagesweeps; ++s)
                for (int j = 1; j <= swept_contacts(s); ++j)
                    out::write("(A,I3,A,F16.6,A)",
                               {"        sweep-number = ", s, ": ", vs::getactualvoltage(s, j), " [V]"});
        } else if (dop::dopingsweepl) {
            out::write("(A)",
                       {"       Setup of doping concentration done for doping concentration sweep step."});
            out::write("(A,EN16.6,A)", {"       doping concentration = ",
                                        doping ? doping->concentration : 0.0, " [1 * 10^18 cm^-3]"});
        } else if (cm::magneticfieldsweepl) {
            out::write("(A)",
                       {"       Setup of magnetic field strength done for magnetic field sweep step."});
            out::write("(A,EN16.6,A)",
                       {"       magnetic-field-strength = ", cm::magnetic_field_strength, " [T]"});
        } else if (ce::electricfieldsweepl) {
            out::write("(A)",
                       {"       Setup of electric field strength done for electric field sweep step."});
            // The strength is held in V/m and 1 kV/cm is 1e5 V/m, so 2.5e6 V/m is shown as 25
            // kV/cm.
            out::write("(A,EN16.6,A)",
                       {"       electric-field-strength = ", ce::electric_field_strength * 1e-5, " [kV/cm]"});
        }
        out::write("(A)", {"       " + stars});
    }
    out::write("(A)", {" "});
}

struct loop_state {
    // The last index of each loop, not the number of passes: the loops run from 0 up to and
    // including it, so 0 still gives one pass.
    std::array<int, 4> number_of_steps_v{};
    std::array<int, 4> sweep_index_v{};
    bool inner_sweep_l = false;
    // Voltages before any step, by sweep and swept contact, both from 1. Each step is computed
    // from these, so they must not be changed once the loops run.
    array2<double> sweepvoltagestartm;
    // Per sweep and loop index (from 0, stored from 1): this index has
    // triggered the full output.
    std::vector<std::vector<bool>> stepdonem;
};

// The step's output after its mode ran.
void step_output(outer_sweep_state& s, loop_state& l) {
    out::print({"main: flow-scheme part finished."});
    // Stays empty without a sweep or when getsweepinfo reports no value; the density table then
    // shows the step number in its first column instead.
    std::optional<double> value;
    if (sweeps::anysweepactivel()) {
        std::string kind;
        double v = 0.0;
        int steps = 0;
        bool info = false;
        sweeps::getsweepinfo(kind, v, steps, info);
        s.sweep_info_l = info;
        if (info) value = v;
    }
    outputintegrateddensity(sweep_step, value, s.dens_outv);
    out::print({"main: Output of integrated density done."});
    output_iv_characteristics(s.iv_filename_c, s.iv_first_call_l);
    // The flag belongs to the caller's outer state, so it stays cleared through the remaining
    // steps and outer steps that use the same state.
    s.iv_first_call_l = false;

    out::print({"main: Now output..."});
    bool states_written = true;
    std::optional<int> written_index;
    if (sweeps::anysweepactivel()) {
        bool output_this_step_l = false;
        for (int k = 1; k <= std::min(vs::numberofvoltagesweeps, 4); ++k) {
            const auto& sw = vs::voltagesweepv[static_cast<std::size_t>(k - 1)];
            if (!sw.sweepactivel) continue;
            const int idx = at1(l.sweep_index_v, k);
            auto& done = at1(l.stepdonem, k);
            const int every = std::max(1, sw.dataouteverynthstep);
            // A loop index comes round again on every pass of the loops outside it, and the mark
            // lets it trigger output only once. With sweeps 1 and 2 running to 2 and 4, both with
            // an interval of 2, output falls on the index pairs (0,0), (0,2), (0,4) and (2,0):
            // four of the 15 steps.
            if (idx % every == 0 && !at1(done, idx + 1)) {
                at1(done, idx + 1) = true;
                output_this_step_l = true;
            }
        }
        if (dop::dopingsweepl || cm::magneticfieldsweepl || ce::electricfieldsweepl || s.outer_sweep_l ||
            output_this_step_l) {
            out::print({"main: Output for sweep step = ", sweep_step});
            mod_output::output(sweep_step);
            written_index = sweep_step;
            out::print({"main: Output done for sweep step = ", sweep_step});
        } else {
            // The index is passed on even though nothing was written, so the exciton calculation
            // learns both facts: which step this is and that it has no state files.
            states_written = false;
            written_index = sweep_step;
            out::print({"main: Output ignored for sweep step = ", sweep_step});
        }
    } else {
        mod_output::output();
        out::print({"main: Output done."});
    }
    // Has to follow the output above, because it is told whether that output wrote the states of
    // this step. The CBR data of the step are released only afterwards.
    calculateexciton(co::sg_directory_out, states_written, written_index);
    if (control_cbr::calculatecbr_l) allocate_cbr_mod::deallocate_cbr_of_step();
}

// The step index of each voltage sweep: the index of its loop, and 0 for an
// inactive sweep, which keeps its start voltages. The second loop runs the
// count of an inner sweep where one is on; an inactive voltage sweep 2 does
// not step along with it.
std::array<int, 4> voltage_sweep_indices(const loop_state& l) {
    // Works on a copy, since the loops themselves count with sweep_index_v. If an inner sweep
    // drives the second loop to index 7 while voltage sweep 2 is inactive, the copy holds 0 there
    // and the loop still stands at 7.
    std::array<int, 4> g = l.sweep_index_v;
    for (int k = 1; k <= std::min(vs::numberofvoltagesweeps, 4); ++k)
        if (!at1(vs::voltagesweepv, k).sweepactivel) at1(g, k) = 0;
    return g;
}

// One pass of the innermost loop; false when the mode asks to leave it.
bool one_step(outer_sweep_state& s, loop_state& l, int outer_step) {
    // Counts before the mode runs, so a step that the mode then skips uses up its number as well.
    ++sweep_step;
    if (vs::anyvoltagesweepactivel) vs::increasevoltage(l.sweepvoltagestartm, voltage_sweep_indices(l));

    // The inner sweep drives the second loop: its value is that of the
    // loop's index, not a sum that would run on through the passes of the
    // voltage loops around it.
    const int inner = l.sweep_index_v[1];
    type_doping_function* doping = nullptr;
    if (dop::dopingsweepl) {
        doping = swept_doping_function();
        // The new concentration must be in place before the profile is written and the doping is
        // set up again below. Without a swept function the old concentration stays, but the
        // profile and the set-up are still redone.
        if (doping)
            doping->concentration = sweep_checks::swept_at(starts.doping, dop::dopingsweepconcstep, inner);
        profiles::doping_profile_out(directoryfileexist::getglobaldirectoryname(""), sweep_step);
        material_data_block_three::deallocate_doping();
        material_data_block_three::setup_doping();
    } else if (cm::magneticfieldsweepl) {
        cm::magnetic_field_strength =
            sweep_checks::swept_at(starts.magnetic, cm::magneticfieldsweepstepsize, inner);
    } else if (ce::electricfieldsweepl) {
        ce::electric_field_strength =
            sweep_checks::swept_at(starts.electric, ce::electricfieldsweepstepsize, inner);
    }
    step_head(l.inner_sweep_l, doping);

    if (trim(cm::magnetic_field_onc) == "yes") magnetic_functions::outputdegeneracylandaulevel(sweep_step);
    // Comes after increasevoltage and before the table below, which reads the actual voltages
    // again.
    vs::set_voltage_sweep();
    if (vs::numberofvoltagesweeps > 0) write_voltage_table();
    if (flow_control::raw_kp_eigenstates_inl) poisson_control::classl = false;

    out::print({"main: flow-scheme = ", flow_control::control_scheme});
    // The scheme gets an outer step only when an outer sweep is on; an empty value tells it that
    // there is none, which a plain 0 could not. It also gets the first loop's last index and
    // current index.
    const auto outcome =
        run_flow_scheme(sweep_step, s.outer_sweep_l ? std::optional<int>(outer_step) : std::nullopt,
                        l.number_of_steps_v[0], l.sweep_index_v[0], s.dens_outv);
    // Nothing is output for a skipped step, and the false result makes the caller leave the
    // innermost loop only; the three outer loops go on.
    if (outcome == mode_outcome::skip_step) return false;
    step_output(s, l);
    return true;
}

} // namespace

result_stream open_table_file(const std::string& name, bool append) {
    // Without append an existing file is emptied on opening. A failed opening ends the run here,
    // so callers can use the stream without testing it.
    result_stream f(directoryfileexist::native_path(name), append ? std::ios::app : std::ios::trunc);
    if (!f) {
        out::print({"Error main: Unable to open file: ", name});
        stop();
    }
    return f;
}

void voltage_sweep_loops(outer_sweep_state& s, int outer_step) {
    loop_state l;
    const int nsw = vs::numberofvoltagesweeps;
    const int m = vs::maxsizepoissonclusterssweep();
    l.sweepvoltagestartm = array2<double>({4, m}, 0.0);
    l.inner_sweep_l =
        vs::anyvoltagesweepactivel || dop::dopingsweepl || cm::magneticfieldsweepl || ce::electricfieldsweepl;
    // Inactive sweeps keep the count 0, so their loop makes a single pass. Only the first four
    // sweeps have a loop.
    for (int k = 1; k <= std::min(nsw, 4); ++k) {
        const auto& sw = vs::voltagesweepv[static_cast<std::size_t>(k - 1)];
        if (sw.sweepactivel) l.number_of_steps_v[static_cast<std::size_t>(k - 1)] = sw.numberofsteps;
    }
    // Must follow the loop above, because the inner sweep replaces the count that voltage sweep 2
    // has put into the second slot. The tests here and in the next branch cover each pair of the
    // three inner sweeps.
    if (dop::dopingsweepl) {
        if (cm::magneticfieldsweepl || ce::electricfieldsweepl) several_inner_sweeps();
        l.number_of_steps_v[1] = dop::dopingsweepnumberofsteps;
    } else if (cm::magneticfieldsweepl) {
        if (ce::electricfieldsweepl) several_inner_sweeps();
        l.number_of_steps_v[1] = cm::magneticfieldsweepnumberofsteps;
    } else if (ce::electricfieldsweepl) {
        l.number_of_steps_v[1] = ce::electricfieldsweepnumberofsteps;
    }
    // The marks of each sweep's loop indices, 0 to the last index of its
    // loop: an inner sweep on the second loop takes voltage sweep 2's index
    // to its own count.
    l.stepdonem.resize(static_cast<std::size_t>(std::max(nsw, 4)));
    for (int k = 1; k <= static_cast<int>(l.stepdonem.size()); ++k) {
        const int last = k <= 4 ? at1(l.number_of_steps_v, k) : 0;
        // One mark more than the last index, as index 0 counts too: a last index of 4 needs five
        // marks. A negative count is raised to 0 and leaves one mark, though its loop then makes
        // no pass.
        at1(l.stepdonem, k).assign(static_cast<std::size_t>(std::max(last, 0) + 1), false);
    }

    if (vs::anyvoltagesweepactivel) {
        // The voltages are set first, because the start values are read back through
        // getactualvoltage just below.
        vs::set_voltage_sweep();
        for (int k = 1; k <= std::min(nsw, 4); ++k) {
            std::vector<double> start;
            for (int j = 1; j <= swept_contacts(k); ++j) {
                l.sweepvoltagestartm(k, j) = vs::getactualvoltage(k, j);
                start.push_back(l.sweepvoltagestartm(k, j));
            }
            // Passes the count of the loop rather than the sweep's own, since an inner sweep may
            // take voltage sweep 2 further than its own number of steps.
            sweep_checks::check_voltage_sweep(k, start, at1(l.number_of_steps_v, k));
        }
    }
    // Only a warning: the run goes on and takes all inner steps within each outer step.
    if (l.inner_sweep_l && s.outer_sweep_l) {
        const std::string bangs(83, '!');
        out::print({" "});
        out::print({bangs});
        out::print({"WARNING main: Currently it is not supported to combine inner sweep and outer sweep."});
        out::print({"However, the code could be generalized to support such a feature."});
        out::print({bangs});
        out::print({" "});
    }
    // Later outer steps must not do this again: the fields and the concentration then hold the
    // last values of the previous pass, not those of the input. The counter also runs on, so with
    // five inner steps outer step 1 begins at number 5.
    if (outer_step == 0) {
        sweep_step = -1;
        if (const type_doping_function* d = swept_doping_function()) starts.doping = d->concentration;
        starts.magnetic = cm::magnetic_field_strength;
        starts.electric = ce::electric_field_strength;
    }

    auto& idx = l.sweep_index_v;
    const auto& last = l.number_of_steps_v;
    // Last indices of 2, 0, 0 and 3 give 3 x 1 x 1 x 4 = 12 steps, the fourth loop running
    // fastest. A negative last index in any loop leaves no step at all. The break ends only the
    // fourth loop.
    for (idx[0] = 0; idx[0] <= last[0]; ++idx[0])
        for (idx[1] = 0; idx[1] <= last[1]; ++idx[1])
            for (idx[2] = 0; idx[2] <= last[2]; ++idx[2])
                for (idx[3] = 0; idx[3] <= last[3]; ++idx[3])
                    if (!one_step(s, l, outer_step)) break;
}

void outputintegrateddensity(int step, std::optional<double> value, std::span<double> dens_outv) {
    const std::string dir(trim(co::density_directory_out));
    const std::string dim = dimension_text();
    auto line = [&](result_stream& f) {
        // Each row holds the sweep value or the step number, then the entries of dens_outv, then
        // their sum.
        std::vector<fortran_format::item> items{value.value_or(static_cast<double>(step))};
        for (double d : dens_outv)
            items.emplace_back(d);
        items.emplace_back(std::accumulate(dens_outv.begin(), dens_outv.end(), 0.0));
        write_records(f, "(100(\" \", E14.6))", items);
    };
    auto one = [&](const char* code, const char* stem) {
        // The same span serves each density kind in turn, so the row has to be written right after
        // the density_output call it belongs to, before the next kind uses the span.
        out_routines::density_output(code, co::density_directory_out, step, dens_outv, true);
        auto f = open_table_file(dir + stem + dim + ".dat");
        line(f);
    };
    if (co::electrons_int_out) {
        one("el", "int_el_dens");
        if (sweeps::anysweepactivel()) {
            std::string kind;
            double v = 0.0;
            int steps = 0;
            bool info = false;
            sweeps::getsweepinfo(kind, v, steps, info);
            if (trim(kind) == "magnetic") {
                const int d = magnetic_functions::calcdegeneracylandaulevel();
                // Sums the electron densities, so this has to stay between the electron call above
                // and the hole call below, which is given the same span.
                const double n = std::accumulate(dens_outv.begin(), dens_outv.end(), 0.0);
                double nu = 0.0, fraction = 0.0, r = 0.0;
                long nu_int = 0;
                // A degeneracy of 0 leaves all four results at 0 instead of dividing by it. With n
                // = 10 and d = 4 the filling factor is 2.5, its integer part 2, the fraction 0.5
                // and r = 1/2; below one filled level the integer part is 0 and r stays 0.
                if (d != 0) {
                    nu = n / d;
                    nu_int = static_cast<long>(std::trunc(nu));
                    fraction = nu - static_cast<double>(nu_int);
                    r = nu_int != 0 ? 1.0 / static_cast<double>(nu_int) : 0.0;
                }
                const std::string name =
                    std::string(trim(co::sg_directory_out)) + "FillingFactor" + dim + ".dat";
                // Step 0 starts the file afresh and writes the column heads; later steps, those of
                // further outer steps included, append their row.
                auto f = open_table_file(name, step != 0);
                if (step == 0)
                    write_records(f, "(100(\" \", A125))",
                                  {"SweepVariable DegeneracyLandauLevel FillingFactorInt FillingFactor "
                                   "FillingFactorFraction Density  HallResistanceTransverse"});
                write_records(f, "(100(\" \", E14.6))",
                              {v, static_cast<double>(d), static_cast<double>(nu_int), nu, fraction, n, r});
            }
        }
    }
    if (co::holes_int_out) one("hl", "int_hl_dens");
    if (co::charge_dens_int_out) one("sp", "int_space_charge_dens");
    if (co::dopants_int_outl) one("dp", "int_dopants_dens");
    if (co::ions_int_out) {
        // The three ion tables are opened together but filled one by one, each row following its
        // own density_output call.
        auto total = open_table_file(dir + "int_ion_total_dens" + dim + ".dat");
        auto neg = open_table_file(dir + "int_ion_total_neg_dens" + dim + ".dat");
        auto pos = open_table_file(dir + "int_ion_total_pos_dens" + dim + ".dat");
        out_routines::density_output("io", co::density_directory_out, step, dens_outv, true);
        line(total);
        out_routines::density_output("ie", co::density_directory_out, step, dens_outv, true);
        line(neg);
        out_routines::density_output("ih", co::density_directory_out, step, dens_outv, true);
        line(pos);
    }
}

} // namespace sq3::main_program
