// Flow-schemes 30, 32 and 33 of an electrolyte-gated device: the pH sweep
// with the Poisson equation, the sweep of a constant interface potential,
// and the buffer sweep of the ion concentrations alone. Each runs its own
// loop inside one step of the voltage-sweep loops.
#include "main/driver_modes.hpp"

#include "bio/check_electrolyte.hpp"
#include "bio/electrolyte_data.hpp"
#include "bio/mod_ion_content.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "densities/add_interface_states.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "main/driver_calls.hpp"
#include "main/flow_schemes.hpp"
#include "main/sweep_loops.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/control_output.hpp"
#include "output/write_data1d.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <fstream>
#include <span>
#include <string>
#include <vector>

namespace sq3::main_program {

namespace {

namespace calls = driver_calls;
namespace ist = interfacestates;
namespace ec = mod_electrolytecontent;
namespace g = gitter;

void say(const char* text) {
    out::print({text});
}

// The electrolyte modes write into the folder of electrolyte 1: without an
// electrolyte they stop before any file is made.
void need_electrolyte() {
    if (!mod_params_electrolyte::params_electrolyte.empty()) return;
    say("Error main: The electrolyte modes need an electrolyte.");
    say("            Keyword: $electrolyte");
    stop();
}

// The folder, the base name and the dimension suffix are joined as they come, with no separator
// added, so the folder of electrolyte 1 has to end in its own slash. Call need_electrolyte()
// first, since entry 1 is read here.
std::string table_name(const char* base) {
    return std::string(fortran_text::trim(calls::electrolytedirectoryc(1))) + base +
           std::string(fortran_text::trim(dimension::dimensionc)) + ".dat";
}

void free_line(result_stream& f, std::initializer_list<fortran_format::item> items) {
    f << fortran_format::free_format(items) << '\n';
}

// The header of "BufferIonConc_vs_pH": pH, the ion names, the ionic
// strength and pKa'; the file is closed again.
void buffer_table_header() {
    auto f = open_table_file(table_name("BufferIonConc_vs_pH"), false);
    std::vector<fortran_format::item> items{std::string("pH         ")};
    const int n = calls::number_of_all_ions();
    for (int i = 1; i <= n; ++i) {
        // Each name is padded with blanks, or cut, to 12 characters. A13 sets a shorter item to
        // the right, so equal lengths make the names start in the same place within their columns:
        // one blank, then the name.
        std::string name(fortran_text::trim(calls::name_of_ion(i)));
        name.resize(12, ' ');
        items.emplace_back(name);
    }
    items.emplace_back(std::string("IonicStrength"));
    items.emplace_back(std::string("pKa' "));
    // The header has n + 3 items. The format takes 100 per record and then starts over, so the
    // result can be more than one line.
    for (const auto& r :
         fortran_format::render("(100(\" \", A13))", std::span<const fortran_format::item>(items)))
        f << r << '\n';
}

// The last interface state of type "electrolyte"; 0 when there is none.
int electrolyte_state() {
    int s = 0;
    for (int k = 1; k <= ist::num_interface_states; ++k)
        if (fortran_text::trim(at1(ist::state_typev, k)) == "electrolyte") s = k;
    return s;
}

// The pH value of state s, which the sweep advances in place.
double& ph_of(int s) {
    // The stop has to come before the lookup: states count from 1, so the 0 that
    // electrolyte_state() returns for "none" has no entry to refer to.
    if (s == 0) {
        say("Error main: The electrolyte modes need an interface state of type 'electrolyte'.");
        say("            Keyword: $interface-states");
        stop();
    }
    return at1(ist::ph_valuev, s);
}

// True when at least one grid address is flagged as electrolyte. A flag array that was never
// allocated counts as no electrolyte, and the smaller of the grid size and the array's extent
// bounds the search.
bool any_electrolyte_point() {
    if (!g::electrolyte_presentm.allocated()) return false;
    for (int a = 1; a <= std::min(g::lengvecv, g::electrolyte_presentm.extent(1)); ++a)
        if (g::electrolyte_presentm(a, 1) == 1) return true;
    return false;
}

// The interface point of state s on a 1D grid: the last multiple point whose
// node has the lower material of the state on its left and the upper one on
// its right; 0 in 2D and 3D or when there is none.
int interface_point(int s) {
    if (module_common_masks::domain_dimension != 1 || s == 0) return 0;
    const auto& pos = at1(ist::pos_interface_statesv, s);
    const auto& material = define_geometry::material_gridv;
    int m = 0;
    for (int mp = 1; mp <= g::num_mult_points; ++mp) {
        const int x = g::coord_mult_pointsm(mp, 1);
        // Both x - 1 and x are looked up below, counted from 1. A point at x = 1 has no left
        // neighbour and one beyond the material list has no right one, so both are passed over.
        if (x < 2 || x > static_cast<int>(material.size())) continue;
        // With x = 5, entry 4 must be the lower material and entry 5 the upper one. What is kept
        // is the number of the multiple point, not x, because callers use it as the column of the
        // density table.
        if (at1(material, x - 1) == pos[0] && at1(material, x) == pos[1]) m = mp;
    }
    return m;
}

struct interface_values {
    bool found = false;     // an electrolyte point with an address before it
    double potential = 0.0; // V, relative to the bulk of the electrolyte
    double density = 0.0;   // 1e12 e/cm^2
};

// Takes the potential at the address just before the first electrolyte address and the density
// from row 1, column m. The caller must pass a non-zero m and a table from
// interface_density_table().
interface_values interface_values_at(int m, array2<double>& densities) {
    int a = 0;
    if (g::electrolyte_presentm.allocated())
        for (int k = 1; k <= std::min(g::lengvecv, g::electrolyte_presentm.extent(1)) && a == 0; ++k)
            if (g::electrolyte_presentm(k, 1) == 1) a = k;
    calls::interfacedensity(potentials::phiv.flat(), false, densities);
    // Covers two cases: a = 0, no electrolyte address at all, and a = 1, where address a - 1 would
    // be 0 and lie outside the potential. The caller then writes no table row.
    if (a <= 1) return {};
    return {true, calls::poissonboltzmannpotential(potentials::phiv(a - 1)),
            densities(1, m) / std::abs(mod_physical_constants::electron_charge) / mod_input_scaling::n2d0};
}

// One column per multiple point. The row count d * (2d - 2) gives 4 in 2D and 12 in 3D; in 1D it
// gives 0, which the maximum raises to the single row that interface_values_at() reads.
array2<double> interface_density_table() {
    const int d = module_common_masks::domain_dimension;
    return array2<double>({std::max(1, d * (2 * d - 2)), g::num_mult_points}, 0.0);
}

void ionic_output(double ph, int step) {
    if (!any_electrolyte_point()) return;
    // The step number is handed on only during a pH sweep; a single pH value goes out without one.
    const std::optional<int> ph_step = ec::ph_valuesweepl ? std::optional<int>(step) : std::nullopt;
    calls::outputionicstrength(ph, ph_step);
    calls::outputdebyescreeninglength(ph, ph_step);
}

[[noreturn]] void pka_not_converged(int iterations, bool converged) {
    say("Error main: Maximum number of pKa_iterations reached.");
    out::print({"pKa_iterations = ", iterations});
    out::print({"convergedL     = ", converged});
    say("(This variable cannot be adjusted in the input file so far.)");
    stop();
}

// The inner iteration of grid-point dependent pKa values.
void pka_iteration() {
    namespace ep = mod_electrolyte_present;
    constexpr int most = 50;
    for (int it = 1; it <= most; ++it) {
        // Only the first pass needs this call. Later passes start from the ionic strength computed
        // after the Poisson step of the pass before.
        if (it == 1) calls::calcgridpointdepionicstrength(true);
        // These copies must be taken before the Poisson step. They are the old state that the
        // convergence check compares with the new one, once potential and ionic strength have been
        // renewed.
        const array1<double> ionic = ep::ionicstrengthv, ph = ep::ph_gridv, phi = potentials::phiv;
        const array2<double> pka = ep::pkam, buffer = ep::bufferionconcentrationm;
        calls::poisson_block();
        calls::calcgridpointdepionicstrength(true);
        bool converged = false;
        calls::checkconvergence_pka(it, phi, ionic, ph, pka, buffer, converged);
        if (converged) return;
        // The 50th pass without convergence ends the run, so a return from this function means
        // that the pKa values have converged.
        if (it == most) pka_not_converged(most, converged);
    }
}

void ph_sweep(int sweep_step, std::span<double> dens_outv) {
    say("main: Electrolyte");
    need_electrolyte();
    // Classical densities are chosen exactly when the device has no quantum regions.
    poisson_control::classl = g::num_qr_regions == 0;
    const std::string sweep_name = table_name("InterfacePotentialDensity_vs_sweep");
    // This table spans the whole voltage sweep: its header is written at step 0 only, and later
    // steps open it with the flag set. The pH table below is opened without the flag and gets its
    // header at every voltage step.
    auto vs_sweep = open_table_file(sweep_name, sweep_step != 0);
    if (sweep_step == 0)
        free_line(vs_sweep,
                  {"sweep_step   pH           interface_pot.[V]  interface_dens.(1*10^12[e/cm^2])"});
    auto vs_ph = open_table_file(table_name("InterfacePotentialDensity_vs_pH"), false);
    free_line(vs_ph, {"pH             interface_potential[V]  interface_density(1*10^12[e/cm^2])"});
    if (calls::includebuffer(1)) buffer_table_header();

    auto densities = interface_density_table();
    const int n = ec::ph_valuesweepnumberofsteps;
    // Row k + 1 holds the potential of pH step k, so n steps need n + 1 rows. The maximum keeps a
    // negative step count from giving a negative extent.
    array2<double> potential_per_ph({std::max(0, n + 1), g::lengvecv}, 0.0);
    const int s = electrolyte_state();
    for (int k = 0; k <= n; ++k) {
        double& ph = ph_of(s);
        out::write("(A,F16.6)", {" main: Electrolyte with pH value = ", ph});
        // The ion concentrations must match the new pH before the ionic output and the Poisson
        // step, which follow from them.
        set_ion_concentrations(s, ph);
        ionic_output(ph, k);
        calls::poisson_block();
        if (active_current_test()) {
            say("main: Solve Poisson, Schroedinger and current equations self-consistently.");
            poisson_control::classl = true;
            say("main: For testing purposes we exclue quantum mechanics in current calculation.");
            calls::current_poisson(sweep_step);
        }
        calls::calcgridpointdepionicstrength(false);
        if (calls::pka_spatialdependence(1)) pka_iteration();
        const int m = interface_point(s);
        // In 2D and 3D, m is 0, so both interface tables hold nothing but their headers.
        if (m != 0) {
            const auto v = interface_values_at(m, densities);
            if (v.found) {
                free_line(vs_sweep, {sweep_step, static_cast<float>(ph), v.potential, v.density});
                free_line(vs_ph, {static_cast<float>(ph), v.potential, v.density});
            }
        }
        // Stored after the pKa iteration, which solves the Poisson equation again and changes the
        // potential.
        for (int a = 1; a <= g::lengvecv; ++a)
            potential_per_ph(k + 1, a) = potentials::phiv(a);
        // Without a pH sweep the loop ends after one pass, before the per-step output; any further
        // rows of the potential table stay 0.
        if (!ec::ph_valuesweepl) break;
        outputintegrateddensity(k, ph, dens_outv);
        calls::output(k);
        // No advance after the last pass, so the state keeps the pH that was last solved. From 4.0
        // with step 0.5 and n = 3 the passes use 4.0, 4.5, 5.0 and 5.5, and 5.5 remains.
        if (k < n) ph += ec::ph_valuesweepstepsize;
    }
    vs_sweep.close();
    vs_ph.close();
    if (module_common_masks::domain_dimension == 1 && potential_per_ph.extent(1) > 0)
        write_data1d::write_vectors(
            std::string(fortran_text::trim(control_output::band_struc_directory_out)) +
                "potential_for_all_pH" + std::string(fortran_text::trim(dimension::dimensionc)) + ".dat",
            matrix_view<const double>(potential_per_ph.flat().data(), potential_per_ph.extent(1),
                                      potential_per_ph.extent(2)));
    say("main: Electrolyte done");
}

// Solves no Poisson equation: each pass fills the whole potential with one constant and evaluates
// the interface density for it. The stored potential is overwritten and holds the last constant
// afterwards.
void interface_potential_sweep() {
    say("main: Electrolyte (Loop over different interface potentials.)");
    need_electrolyte();
    poisson_control::classl = false;
    auto table = open_table_file(table_name("InterfaceDensity_vs_Potential"), false);
    free_line(table, {"voltage [V]    interface potential [V] interface density (1*10^12 [e/cm^2])"});
    auto densities = interface_density_table();
    double v = -1.0;
    // From -1 to 1 V in steps of 0.05 V makes 41 passes. The margin above 1.0 admits the last
    // value despite rounding in the sum, and the pass limit of 42 only bounds the loop.
    for (int pass = 1; pass <= 42 && v <= 1.0000001; ++pass) {
        out::print({"main: Electrolyte with potential = ", static_cast<float>(v), " [V]"});
        const int s = electrolyte_state();
        std::fill(potentials::phiv.begin(), potentials::phiv.end(), v);
        const int m = interface_point(s);
        if (m != 0) {
            const auto r = interface_values_at(m, densities);
            if (r.found) free_line(table, {static_cast<float>(v), r.potential, r.density});
        }
        v += 0.05;
        // Adding 0.05 twenty times to -1.0 can leave a tiny remainder instead of zero; it is set
        // to exactly 0 so that the table shows 0 and the second half starts without the error.
        if (std::abs(v) < 1e-12) v = 0.0;
    }
    say("main: Electrolyte done");
}

void buffer_sweep() {
    say("main: Buffer");
    need_electrolyte();
    buffer_table_header();
    const int s = electrolyte_state();
    const int n = ec::ph_valuesweepnumberofsteps;
    for (int k = 0; k <= n; ++k) {
        double& ph = ph_of(s);
        out::write("(A,F16.6)", {" main: Electrolyte with pH value = ", ph});
        set_ion_concentrations(s, ph);
        ionic_output(ph, k);
        // Grid-point dependent pKa values need the iteration with the Poisson equation, which only
        // ph_sweep() runs.
        if (calls::pka_spatialdependence(1)) {
            say("Error main: If you want to use 'pKa-spatial-dependence = yes',");
            say("            you should switch to flow-scheme = 30.");
            stop();
        }
        if (!ec::ph_valuesweepl) break;
        if (k < n) ph += ec::ph_valuesweepstepsize;
    }
    say("main: Buffer done");
}

} // namespace

void set_ion_concentrations(int state, double ph) {
    if (ph > 14.0) stop("Error main: pH value cannot be larger than '14'.");
    // For example, pH 7 gives 1e-7. State 0 has no entry to set, but the water ions below are
    // still updated; a pH of exactly 14 is accepted.
    if (state >= 1) at1(ist::conc_ionsv, state) = std::pow(10.0, -ph);
    mod_check_electrolyte::set_water_ions(ph);
}

// Any scheme other than 30 and 32 runs the buffer sweep, so the caller has to filter the numbers.
// The sweep step and the density store matter to scheme 30 alone.
void electrolyte_mode(int scheme, int& sweep_step, std::span<double> dens_outv) {
    if (scheme == 30)
        ph_sweep(sweep_step, dens_outv);
    else if (scheme == 32)
        interface_potential_sweep();
    else
        buffer_sweep();
}

} // namespace sq3::main_program
