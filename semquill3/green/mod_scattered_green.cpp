/*
 * Takes a one-dimensional NEGF run from its input file to the start of the voltage loop. Setup
 * derives the grid and physical constants, allocates the global arrays, fills the material
 * profiles, writes them out and sets the chemical potentials; its steps depend on one another's
 * results and cannot be reordered freely. Nearly everything is passed on through the globals of
 * global_variables, numerical_constants and physical_constants, which the self-energy routines
 * read as well. Failed allocations and inconsistent contacts or lead masses print a message and
 * stop the run. The remaining functions write diagnostic output and give back the stream and the
 * arrays when a run is over.
 */
#include "green/mod_scattered_green.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/flow_control.hpp"
#include "green/global_variables.hpp"
#include "green/grid_point_coordinates.hpp"
#include "green/input_driver_mod.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "green/profile_getters.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/contacts/mod_poisson_regions.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "numerical_library/farray.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "numerical_library/timetest.hpp"
#include "output/out_avs.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

namespace sq3::mod_scattered_green {

// Opened in create_output_files and left open after it returns, so that rows can be added while
// the run goes on; release_run and reset are the places here that close it.
result_stream iv_characteristics;
// Both clocks are read at the very start of setup, so a time measured from them includes the two
// input readings and the allocation.
double start_cpu_seconds = 0.0;
std::int64_t start_wall_ticks = 0;

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using i64 = std::int64_t;

// Returns the three globals above to their initial state. The is_open test matters because a run
// can end before create_output_files has opened the stream. Arrays are not touched here;
// release_run frees those.
void reset() {
    if (iv_characteristics.is_open()) iv_characteristics.close();
    start_cpu_seconds = 0.0;
    start_wall_ticks = 0;
}
// Constructing this object is what hands reset to run_state. No other line refers to it, yet
// removing it would drop the registration without any compile error.
const run_state::registrar registered{reset};

// An array allocated on its own: one that is still allocated is a fault of
// the run's order.
template <class A, class B> void plain(A& a, const char* name, const B& upper) {
    // x_coordv is the first array to pass through here, so a second setup without release_run in
    // between stops at that array, before any of the large ones is requested.
    if (a.allocated()) {
        out::print({"Error scattered_green: Array is already allocated: ", name});
        stop();
    }
    if (!a.allocate(upper)) {
        out::print({"Error: Allocation failed. - ", name});
        stop();
    }
}

// One allocation request for a group of arrays: all of them, or the
// group's message and a stop.
class group {
  public:
    // Usage is a chain of add calls closed by finish. The failure text is kept as a bare pointer,
    // so it has to outlive the group; string literals do.
    explicit group(const char* failure) : failure_(failure) {}
    template <class A, class B> group& add(A& a, const B& upper) {
        // The && short-circuits: after the first failure the later arrays of the group are not
        // requested at all and ok_ stays false. With three arrays of which the second fails, the
        // first is allocated, the third is never tried, and finish reports once for all of them.
        ok_ = ok_ && a.allocate(upper);
        return *this;
    }
    template <class A, class B> group& add(A& a, const B& lower, const B& upper) {
        ok_ = ok_ && a.allocate(lower, upper);
        return *this;
    }
    bool ok() const { return ok_; }
    // Arrays sized by the grid counts of the input: a failure names them.
    group& sized_by_grid() {
        grid_ = true;
        return *this;
    }
    // A failed add is silent by itself, so a group without this call would let the run continue
    // with unallocated arrays.
    void finish() const {
        if (ok_) return;
        out::print({failure_});
        if (grid_) {
            out::print(
                {"These arrays are sized by grid_points_in_z, grid_points_in_Ez and grid_points_in_E"});
            out::print({"of $global-parameters-NEGF: ", nc::nz, " x ", nc::nz, " x ", nc::nez, " x ", nc::ne,
                        " complex values each."});
            memorymanagement::bound_line();
        }
        stop();
    }

  private:
    const char* failure_;
    bool ok_ = true;
    bool grid_ = false;
};

// The count is in array elements, not bytes; the kind names the element type, so both have to
// match the arrays that are allocated next.
void report(i64 count, const char* kind, const char* message) {
    memorymanagement::printrequiredmemory(count, kind, message);
}

// Has to run before scattering_prefactors, which divides by dielectric_const and multiplies by
// elementary_charge. The charge is stored as a magnitude, whatever sign the main constant has.
void constants_from_main() {
    pc::elementary_charge = std::fabs(mod_physical_constants::electron_charge);
    out::print({"elementary_charge = ", pc::elementary_charge, " [As]"});
    pc::planck_constant = getplanckconstant_evs();
    out::print({"planck_constant   = ", pc::planck_constant, " [eVs]"});
    // The main constants are SI (As/(V m)); the NEGF mode counts in Angstrom.
    pc::dielectric_const = mod_physical_constants::vacuum_permeability * 1e-10;
    out::print({"dielectric_const  = ", pc::dielectric_const, " [As/VAngstrom]"});
    out::print({"grid-points-in-z  = ", nc::nz});
    out::print({"grid-points-in-Ez = ", nc::nez});
    out::print({"grid-points-in-E  = ", nc::ne});
}

// One profile file: a header, then the position (nm) and the values of
// every grid point.
struct profile_file {
    const char* name;
    const char* header;
    std::vector<const negf_array<double, 1>*> columns;
    // One factor for all value columns of the file; the position column is written unscaled.
    // Quantities that need different factors therefore cannot share a file.
    double scale = 1.0;
};

// Older layout of six of the profiles: all values of a profile go out in a single write_row call,
// with neither header nor positions.
void write_old_profiles() {
    const std::pair<const char*, const negf_array<double, 1>*> old[] = {
        {"doping_concentration_old.dat", &gv::dopingv},
        {"conduction_band_edge_input_old.dat", &gv::ex_potentialv},
        {"effective_mass_old.dat", &gv::massv},
        {"nonparabolicity_old.dat", &gv::non_parabolv},
        {"epsilon_infinity_old.dat", &gv::dielec_epsinfv},
        {"epsilon_static_old.dat", &gv::dielec_eps0v},
    };
    for (const auto& [name, profile] : old) {
        result_stream f = negf_files::replace_file(gv::structuredirectoryc + name);
        std::vector<fortran_format::item> values(profile->begin(), profile->end());
        negf_files::write_row(f, values);
    }
}

} // namespace

// The voltage that setup leaves behind, muv(1) - muv(2), is the starting value handed to the loop.
void scattered_green(const std::string& input_filename, bool filename_given) {
    double voltage = 0.0;
    setup(input_filename, filename_given, voltage);
    negf_voltage_loop(input_filename, filename_given, voltage);
}

// The input is read twice because of a circular need: the arrays are sized by the grid counts, and
// the profile entries need the arrays. The first reading comes before the allocation, the second
// after it. The voltage argument is overwritten near the end by determinechempots_and_bias, so its
// value on entry does not survive.
void setup(const std::string& input_filename, bool filename_given, double& voltage) {
    start_cpu_seconds = test_time::cpu_time_now();
    start_wall_ticks = test_time::system_ticks_now();

    // The device length in Angstrom (the store keeps nm times l0).
    nc::devicelength = gridpostprocessing::getdevicelength()[0] / mod_input_scaling::l0 * 10.0;
    out::print({"device length     = ", nc::devicelength / 10.0, " [nm]"});
    pc::temperature = physical_data::temperaturev;
    out::print({"temperature       = ", pc::temperature, " [K]"});

    out::print({"Reading in input file for NEGF code... (1st time)"});
    input_driver_mod::input_start(input_filename, filename_given, 1, voltage);
    mod_parallel::parallelnegf(system_specific_module::numberofthreads, nc::mkl_defaultl,
                               nc::mkl_set_dynamicl, nc::number_of_mkl_threads);
    constants_from_main();

    // The length over the number of points: point i is the centre of cell i.
    nc::delta = nc::devicelength / nc::nz;
    nc::delta_nm = nc::delta / 10.0;
    out::print({"grid spacing: delta = ", nc::delta_nm, " [nm]"});
    plain(nc::x_coordv, "x_coordV", std::array<int, 1>{nc::nz});
    subroutines::setgridpointcoordinates_nm();
    out::print({"nondiagonal-range ==> Nr_dself = ", nc::nr_dself});

    pc::lo_phononenergy = input_block_two::average_lo_phononenergy();
    out::print({"LO phonon energy = ", pc::lo_phononenergy, " [eV]"});
    scattering_prefactors();
    choose_crystal_type();

    // From here on nz, nez, ne and nr_dself must not change, since the array bounds are fixed by
    // them while loops elsewhere still run to the current counts.
    allocate_arrays();
    // These defaults have to be in place before the second reading; filling the profiles after it
    // would wipe out what it stored.
    for (auto* p : {&gv::dopingv, &gv::densityv, &gv::old_densityv, &gv::ez_mappingv, &gv::e_mappingv,
                    &gv::potentialv, &gv::ex_potentialv, &gv::average_spectrum_ez_v})
        p->fill(0.0);
    // A point that no mass entry covers keeps a GaAs-like mass, never a
    // zero one (an infinite hopping energy).
    gv::massv.fill(0.067);
    gv::ez_spectrumm.fill(0.0);

    out::print({"Reading in input file for NEGF code... (2nd time)"});
    input_driver_mod::input_start(input_filename, filename_given, 1);
    // Comes after the second reading so that a profile requested from the main program replaces
    // the values from the NEGF input.
    take_profiles_from_main();
    write_profile_files();
    // Runs after the profile files are written, so effective_mass.dat is already there to look at
    // when unequal lead masses stop the run.
    check_lead_masses();

    gv::average_spectrum_ez_v.fill(0.0);
    gv::ez_spectrumm.fill(0.0);
    gv::densityv.fill(0.0);
    gv::aver_current = 0.0;
    create_output_files();

    out::print({"Start NEGF calculation..."});
    // With contacts at 0 V and 0.1 V this gives muv = (0, -0.1) and a bias of -0.1. The sign
    // change below turns that into voltage = 0.1 = muv(1) - muv(2), and the message prints -0.1,
    // the applied voltage of the first contact minus that of the second.
    determinechempots_and_bias(1, 2, pc::muv[0], pc::muv[1], voltage);
    // From here on voltage = muv(1) - muv(2).
    voltage = -voltage;
    out::print(
        {"voltage difference between left and right contact = ", static_cast<float>(-voltage), " [V]"});
    // The Green's functions and self-energies come zeroed from the
    // allocation of this run and nothing has written them since.
    gv::average_spectrum_ez_v.fill(0.0);
    gv::ez_spectrumm.fill(0.0);
}

// Reads the temperature, delta, the LO phonon energy and the constants from constants_from_main,
// so all of these must be set first, and the prefactors go stale if one of them changes later.
void scattering_prefactors() {
    const double kb = mod_physical_constants::boltzmann_constant;
    // One factor 1/delta is already contained in kappa; ac_ela_selfl divides by delta squared on
    // top of it, so putting the grid spacing into either place again would count it twice.
    gv::kappa = pc::acoustic_deformation_potential * pc::acoustic_deformation_potential * kb *
                pc::temperature / pc::mass_density / (pc::sound_velocity * pc::sound_velocity) * 1e20 /
                nc::delta;
    gv::beta = pc::elementary_charge / pc::dielectric_const * pc::lo_phononenergy * 0.5;
    // e^2 / (16 pi^2 eps0^2).
    gv::eta = pc::elementary_charge * pc::elementary_charge * 0.0625 /
              (pc::dielectric_const * pc::dielectric_const) / 9.869604401089358;
}

void choose_crystal_type() {
    // The lattice constants are compared with an absolute tolerance that absorbs rounding only: a
    // difference as small as 1e-6 already selects "wz". The choice matters later, because the
    // acoustic phonon routine counts 2 atoms per primitive cell for "zb" and 4 otherwise, and the
    // cell volume depends on it too.
    if (std::fabs(pc::lattice_constv[0] - pc::lattice_constv[2]) < 1e-13) {
        gv::crystal_type_negf_c = "zb";
        out::line(" Assuming zincblende crystal type in NEGF algorithm.");
    } else {
        gv::crystal_type_negf_c = "wz";
        out::line(" Assuming wurtzite crystal type in NEGF algorithm.");
    }
}

// Arrays of a scattering mechanism that is switched off stay unallocated, so code that touches
// them must test the same flag. Small arrays come first and the reports precede the big requests,
// which leaves the size on record if the request fails.
void allocate_arrays() {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne, nr = nc::nr_dself, c = nc::c_nz;
    using b1 = std::array<int, 1>;
    using b2 = std::array<int, 2>;
    using b3 = std::array<int, 3>;
    using b4 = std::array<int, 4>;
    using b5 = std::array<int, 5>;

    plain(gv::min_potv, "min_potV", b1{2});
    plain(gv::left_contact_potv, "left_contact_potV", b1{c});
    plain(gv::right_contact_potv, "right_contact_potV", b1{c});

    group smaller1("Error: Allocation failed. - smaller1");
    for (auto* p : {&gv::densityv, &gv::old_densityv, &gv::dopingv, &gv::dielec_eps0v, &gv::dielec_epsinfv,
                    &gv::potentialv, &gv::ex_potentialv, &gv::roughness_widthv, &gv::correlation_lengthv,
                    &gv::alloy_concentrationv, &gv::alloy_pot_differencev, &gv::massv, &gv::kineticv,
                    &gv::non_parabolv})
        smaller1.add(*p, b1{nz});
    // currv is the one array of this group with a lower bound other than the default: it runs from
    // 2 to nz - 1 and has no entry for the first and last grid point.
    smaller1.add(gv::int_massm, b2{nez, ne})
        .add(gv::kineticm, b2{nz, ne})
        .add(gv::non_par_massm, b2{nz, ne})
        .add(gv::average_spectrum_e_v, b1{ne})
        .add(gv::average_spectrum_ez_v, b1{nez})
        .add(gv::e_mappingv, b1{ne})
        .add(gv::ez_mappingv, b1{nez})
        .add(gv::currv, b1{2}, b1{nz - 1});
    smaller1.finish();

    group smaller2("Error: Allocation failed. - smaller2");
    smaller2.add(gv::unitym, b2{nz, nz})
        .add(gv::lo_couplingm, b2{ne, ne})
        .add(gv::plasmon_couplingm, b2{ne, ne})
        .add(gv::ez_spectrumm, b2{nz, nez})
        .finish();

    // Starting the product with a 64-bit factor keeps all of it in 64 bits. For nz = 200, nez =
    // 100 and ne = 1000 it is 4e9, beyond the range of a 32-bit int.
    const i64 green_size = i64{nz} * nz * nez * ne;
    out::print({"Try to allocate...", nz, " x ", nz, " x "});
    out::print({std::string(18, ' '), nez, " x ", ne, " = ", green_size});
    report(green_size, "COMPLEX", "Allocate retarded Green's function (greenRT4).");
    group("Error: Allocation failed, not enough memory - green (1)")
        .sized_by_grid()
        .add(gv::greenrt4, b4{nz, nz, nez, ne})
        .finish();
    report(green_size, "COMPLEX", "Allocate lesser Green's function (greenLT4).");
    group("Error: Allocation failed, not enough memory - green (2)")
        .sized_by_grid()
        .add(gv::greenlt4, b4{nz, nz, nez, ne})
        .finish();

    // The 4 stands for two arrays times the two values of the last index. selfbrt5 and selfblt5
    // further down have the same shape, which is why their report reuses this count.
    const i64 contact_size = 4 * i64{c} * c * nez * ne;
    report(contact_size, "COMPLEX",
           "Allocate for contacts: Retarded Green's function and lesser self_energy "
           "(contact_greenRT5,contact_selfLT5.");
    group("Error: Allocation failed. - contact_green")
        .add(gv::contact_greenrt5, b5{c, c, nez, ne, 2})
        .add(gv::contact_selflt5, b5{c, c, nez, ne, 2})
        .finish();

    // Elements of one table over band distances 0 to nr, two Ez indices and one energy. The LO
    // table has 5 * ne pairs and 2 sides in place of ne, hence the factor 10 in its report.
    const i64 theta_size = (i64{nr} + 1) * nez * nez * ne;
    if (gv::charged_impl) {
        report(theta_size, "REAL",
               "Allocate theta_integral6T4 (charged-impurity-scattering = yes, exact_impurity = no).");
        group("Error: Allocation failed. - theta_integrals1")
            .add(gv::theta_integral6t4, b4{0, 1, 1, 1}, b4{nr, nez, nez, ne})
            .finish();
    }
    // The pair list and the fourth index of lo_theta_intt5 share the bound 5 * ne and have to be
    // changed together, along with the factor 10 of the report. The per-energy count and norm
    // arrays have ne entries instead.
    if (gv::pop_phononl) {
        plain(gv::lo_abs_numberv, "LO_abs_numberV", b1{ne});
        plain(gv::lo_emi_numberv, "LO_emi_numberV", b1{ne});
        plain(gv::lo_pairsv, "LO_pairsV", b1{5 * ne});
        plain(gv::lo_emi_normv, "LO_emi_normV", b1{ne});
        plain(gv::lo_abs_normv, "LO_abs_normV", b1{ne});
        report(10 * theta_size, "REAL", "Allocate array LO_theta_intT5 (optical-phonon-scattering = yes).");
        // Zero from the allocation, as the LO set-up expects.
        group("Error scattered_green: Allocation failed. (theta_integrals2, b)")
            .add(gv::lo_theta_intt5, b5{0, 1, 1, 1, 1}, b5{nr, nez, nez, 5 * ne, 2})
            .finish();
    }
    if (gv::plasmonl) {
        group("Error: Allocation failed. - plasmons")
            .add(gv::plasmon_abs_numberv, b1{ne})
            .add(gv::plasmon_emi_numberv, b1{ne})
            .add(gv::plasmon_pairsv, b1{5 * ne})
            .add(gv::plasmon_theta_intt5, b5{0, 1, 1, 1, 1}, b5{nr, nez, nez, 5 * ne, 2})
            .add(gv::plasmon_emi_normv, b1{ne})
            .add(gv::plasmon_abs_normv, b1{ne})
            .finish();
    }
    group("Error: Allocation failed. - coh_selfB").add(gv::coh_selfbrt3, b3{nez, ne, 2}).finish();

    report(2 * i64{nz} * (2 * i64{nr} + 1) * nez * ne, "COMPLEX",
           "Allocate array for scattering self-energies (selfRT4,selfLT4).");
    // Only the diagonals -nr to nr are stored: for nz = 100 and nr = 5 that is 11 entries per grid
    // point instead of 100. Slots with i + |d| > nz correspond to no matrix element. The local
    // self-energies write to d = 0 alone.
    group self("Error: Allocation failed. - ee-self2");
    self.sized_by_grid()
        .add(gv::selfrt4, b4{1, -nr, 1, 1}, b4{nz, nr, nez, ne})
        .add(gv::selflt4, b4{1, -nr, 1, 1}, b4{nz, nr, nez, ne});
    out::line(" Information: Too big self-energies for the RAM wasting storage method!");
    self.finish();
    if (gv::electron_electronl) {
        report(theta_size * ne, "REAL",
               "Allocate array theta_WL_DebyeT5 (electron-electron-scattering = yes).");
        group("Error: Allocation failed. - ee-self2")
            .add(gv::theta_wl_debyet5, b5{0, 1, 1, 1, 1}, b5{nr, nez, ne, nez, ne})
            .finish();
    }
    report(contact_size, "COMPLEX", "Allocate array for selfBRT5,selfBLT5.");
    group("Error: Allocation failed. - self-energies")
        .add(gv::selfbrt5, b5{c, c, nez, ne, 2})
        .add(gv::selfblt5, b5{c, c, nez, ne, 2})
        .finish();
    // Three diagonals are kept per Ez and E. The upper and lower ones are one element shorter,
    // since nz points have nz - 1 neighbouring pairs.
    group("Error: Allocation failed. - inverse retarded Green's function")
        .sized_by_grid()
        .add(gv::g0_diagt3, b3{nz, nez, ne})
        .add(gv::g0_upt3, b3{nz - 1, nez, ne})
        .add(gv::g0_downt3, b3{nz - 1, nez, ne})
        .finish();
    out::print({"Allocation of arrays finished."});
}

// Each flag works on its own; where it is off, the array keeps what the second input reading or
// the default fill left in it.
void take_profiles_from_main() {
    const int n = nc::nz;
    if (gv::getcbprofilel) functions::getcbprofile(n, gv::ex_potentialv.flat());
    if (gv::getpotentiall) functions::getpotential_phiv(n, gv::potentialv.flat());
    if (gv::geteffmassprofilel) functions::geteffmassprofile(n, gv::massv.flat());
    if (gv::getnonparabolicityprofilel) functions::getnonparabolicityprofile(n, gv::non_parabolv.flat());
    if (gv::getdielectricprofilel)
        functions::getdielectricprofile(n, gv::dielec_eps0v.flat(), gv::dielec_epsinfv.flat());
    if (gv::getalloyprofilel)
        functions::getalloyprofile(n, gv::alloy_concentrationv.flat(), gv::alloy_pot_differencev.flat());
    if (gv::getdopingprofilel) {
        // The flag is set to match the call below it, which fetches the total doping rather than a
        // single contribution.
        gv::gettotaldopingprofilel = true;
        functions::gettotaldopingprofile(n, gv::dopingv.flat());
    }
}

void write_profile_files() {
    if (gv::originalnegfoutputl) write_old_profiles();
    // The scale factors convert from the internal Angstrom units to those in the headers. A doping
    // of 1e-6 per cubic Angstrom is 1e18 per cubic centimetre and is written as 1; a roughness
    // width of 3 Angstrom is written as 0.3 nm.
    const profile_file files[] = {
        {"doping_concentration.dat", "position[nm]   n_type_doping[1e18/cm3]", {&gv::dopingv}, 1e6},
        {"conduction_band_edge_input.dat", "position[nm]   E_c[eV]", {&gv::ex_potentialv}},
        {"potential_electrostatic_semquill3.dat", "position[nm]   potential[V]", {&gv::potentialv}},
        {"effective_mass.dat", "position[nm]   mass[m0]", {&gv::massv}},
        {"nonparabolicity.dat", "position[nm]   nonparabolicity[1/eV]", {&gv::non_parabolv}},
        {"epsilon_infinity.dat", "position[nm]   eps_optic[]", {&gv::dielec_epsinfv}},
        {"epsilon_static.dat", "position[nm]   eps_static[]", {&gv::dielec_eps0v}},
        {"interface_roughness_width.dat", "position[nm]   roughness_width[nm]", {&gv::roughness_widthv}, 0.1},
        {"interface_correlation_length.dat",
         "position[nm]   correlation_length[nm]",
         {&gv::correlation_lengthv},
         0.1},
        {"alloy_profile.dat",
         "position[nm]   alloy_conc[]   alloy_pot_energy[eV]",
         {&gv::alloy_concentrationv, &gv::alloy_pot_differencev}},
    };
    std::vector<fortran_format::item> row;
    for (const profile_file& p : files) {
        result_stream f = negf_files::replace_file(gv::structuredirectoryc + p.name);
        f << p.header << '\n';
        for (int i = 1; i <= nc::nz; ++i) {
            row.clear();
            row.emplace_back(nc::x_coordv(i));
            for (const auto* column : p.columns)
                row.emplace_back((*column)(i)*p.scale);
            negf_files::write_row(f, row);
        }
    }
}

// Passing means that the first two and the last two points all hold exactly the same mass; masses
// inside the device are free. The comparison has no tolerance, and only the first mismatch found
// is printed. Masses of 0.067 at the left end and 0.1 at the right, each flat, pass the first two
// tests and stop at the third. A boundary point left at the default 0.067 beside a different
// material fails too. At least two grid points are needed.
void check_lead_masses() {
    const auto& m = gv::massv;
    const int nz = nc::nz;
    if (m(1) != m(2)) {
        out::print({"massV(1)    = ", m(1), "   /="});
        out::print({"massV(2)    = ", m(2)});
    } else if (m(nz) != m(nz - 1)) {
        out::print({"massV(Nz)   = ", m(nz), "   /="});
        out::print({"massV(Nz-1) = ", m(nz - 1)});
    } else if (m(1) != m(nz)) {
        out::print({"massV(1)    = ", m(1), "   /="});
        out::print({"massV(Nz)   = ", m(nz)});
    } else {
        return;
    }
    out::print({"The effective masses have to be constant at the boundaries."});
    out::print({"The effective masses of the two leads should be equal."});
    stop();
}

// Directory and file name are joined without a separator, so the directory strings must end in
// one. The contact and rate directories are taken relative to greendirectoryc, while
// convergencedirectoryc is used as it stands.
void create_output_files() {
    const std::string& d = gv::greendirectoryc;
    iv_characteristics =
        negf_files::replace_file(d + "IV_characteristics" + dimension::dimensionc + "_NEGF.dat");
    const std::string contact = d + gv::greendirectorycontactc;
    const std::string rates = d + gv::greendirectoryscratesc;
    std::vector<std::string> names = {gv::convergencedirectoryc + gv::filenameiterationscurrentc,
                                      gv::convergencedirectoryc + gv::filenameiterationsdensityc,
                                      d + "second_div_low.dat"};
    for (const char* f : {"nablaj.dat", "com_nablaj.dat", "drift.dat", "drift2.dat"})
        names.push_back(contact + f);
    for (const char* f : {"sc_rate_left.mtx", "sc_rate_mid.mtx", "sc_rate_mid2.mtx", "sc_rate_right.mtx",
                          "E_mappingV.mtx", "aimaggrint.dat", "aimaggr.dat", "aimagselfint.dat",
                          "aimagself.dat", "realself.dat", "realselfint.dat"})
        names.push_back(rates + f);
    for (const char* f : {"aver_drift_left.dat", "aver_drift_right.dat", "aver_drift_differ.dat",
                          "con_selfR1.dat", "con_selfR2.dat", "multi_r.dat", "multi_l.dat", "multi_drift.dat",
                          "div_l.dat", "div_r.dat", "second_derleft.dat", "second_derright.dat"})
        names.push_back(contact + f);
    for (const std::string& name : names)
        negf_files::create_empty(name);
}

// Without any contacts all three results are zero; one contact, or more than two, stops the run.
// Otherwise bias = mu2 - mu1 equals the voltage of contact i1 minus that of i2, because each
// potential is the negative of its voltage.
void determinechempots_and_bias(int i1, int i2, double& mu1, double& mu2, double& bias) {
    const auto& regions = mod_poisson_regions::poisson_regions;
    if (regions.empty()) {
        mu1 = mu2 = bias = 0.0;
        return;
    }
    if (regions.size() != 2) {
        out::print({"Error DetermineChemPots_and_bias: For a 1D NEGF simulation,"});
        out::print({"exactly two contacts have to be present."});
        out::print(
            {"SIZE(poisson_regions) = ", static_cast<int>(regions.size()), " (should be equal to '2')"});
        stop();
    }
    // The chemical potential (eV) of a contact at V volts is -V.
    mu1 = -mod_poisson_regions::region(i1).ohmic_bc.applied_voltage;
    mu2 = -mod_poisson_regions::region(i2).ohmic_bc.applied_voltage;
    bias = mu2 - mu1;
}

// Dividing h in J s by the elementary charge in As gives eV s, about 4.136e-15. This is h and not
// hbar: the acoustic phonon routine divides by 2 pi itself where it needs hbar.
double getplanckconstant_evs() {
    return mod_physical_constants::planck_constant / std::fabs(mod_physical_constants::electron_charge);
}

// Does nothing below debug level 2. The Green's functions must still be allocated, so a call after
// release_run is too late.
void furtheroutput() {
    if (system_specific_module::debuglevel < 2) return;
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    array3<std::complex<double>> diagonal;
    try {
        // This array type reports a failure by throwing, unlike the global arrays, whose allocate
        // returns false; hence the try block.
        diagonal.allocate({nz, nez, ne});
    } catch (const std::bad_alloc&) {
        out::print({"Error FurtherOutput: Allocation failed (greenM)."});
        stop();
    }
    // The one work array serves both calls in turn. Each call overwrites every element with the
    // z-diagonal of its Green's function before writing, so nothing carries over from the lesser
    // to the retarded output.
    const auto write = [&](const negf_array<std::complex<double>, 4>& green, const char* label,
                           const char* name) {
        for (int ie = 1; ie <= ne; ++ie)
            for (int iez = 1; iez <= nez; ++iez)
                for (int i = 1; i <= nz; ++i)
                    diagonal(i, iez, ie) = green(i, i, iez, ie);
        out_avs::writematrixavs_c(nc::x_coordv.flat(), gv::ez_mappingv.flat(), gv::e_mappingv.flat(),
                                  diagonal, label, name, gv::greendirectorytestdebugc);
    };
    write(gv::greenlt4, "G^<(z.Ez.E)", "Greens_function_lesser(z,Ez,E)");
    write(gv::greenrt4, "G^R(z.Ez.E)", "Greens_function_retarded(z,Ez,E)");
}

// Makes another setup possible in the same process. x_coordv belongs to numerical_constants and is
// freed separately; if it stayed allocated, the next setup would stop with the message that it
// already exists.
void release_run() {
    if (iv_characteristics.is_open()) iv_characteristics.close();
    gv::release_arrays();
    nc::x_coordv.deallocate();
}

} // namespace sq3::mod_scattered_green
