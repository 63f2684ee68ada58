/*
 * Runs a complete two-dimensional spin NEGF calculation: it refuses unsupported input, derives the
 * constants and the grid in mode units, sizes the shared arrays, and then sweeps the energy grid
 * once per scattering iteration. Data passes between the steps through the globals of the three
 * spin namespaces rather than through arguments, so the order of calls carries the logic. At each
 * energy the lead self-energies come first, then the Green's function built with them, then the
 * retarded output, the lesser integration and the optional transmission. The density change that
 * the lesser integration leaves in conv_density decides whether another sweep follows.
 */
#include "spintronics/main_spin.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/schroedinger_equation/magnetic_functions.hpp"
#include "green/negf_files.hpp"
#include "green/profile_getters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/treat_profiles/mod_alloy.hpp"
#include "output/out_avs.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/contacts_spin.hpp"
#include "spintronics/spin_files.hpp"
#include "spintronics/subroutines_spin.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace sq3::green_2d {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;
namespace ss = subroutines_spin;
using complex8 = std::complex<double>;

constexpr double boltzmann = 1.3807e-23; // J/K
// The natural logarithm of 99999. At an energy this many kT above a chemical potential the Fermi
// function is 1 / (1 + 99999) = 1e-5, which is where set_up ends the energy window.
constexpr double ln_99999 = 11.512915464920228;

// The steady clock has an arbitrary zero, so a single value means nothing; green_2d_spin uses the
// difference of two.
double wall_seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Callers continue without a return after a refusal, so stop() must not come back.
[[noreturn]] void refuse(const std::string& text) {
    out::print({"Error green_2d_spin: " + text});
    stop();
}

// Combinations of the input that the mode has no complete path for, and
// sizes its files and leads cannot take, are refused before any work.
void check_request(int nx, int ny) {
    const std::string section = " (section $NEGF-spintronics)";
    // The sizes arrive as arguments because nc::nx and nc::ny are not assigned until set_up. The
    // limit also keeps the divisions by nx - 1 and ny - 1 there away from zero.
    if (nx < 3 || ny < 3)
        refuse("the device has " + std::to_string(nx) + " x " + std::to_string(ny) +
               " grid points; every lead needs three grid lines, so both axes need at least 3 points.");
    if (nc::ne > 999)
        refuse("grid-points-in-energy = " + std::to_string(nc::ne) + section +
               ": the files per energy are numbered from 001 to 999.");
    // The remaining checks concern scattering alone. A run without it may therefore be spinless,
    // reordered or limited to a single energy.
    if (!gv::scatteringl) return;
    if (!gv::include_spinl)
        refuse("include-scattering = yes with include-spin = no" + section +
               ": the scattering iteration needs the spin-resolved device.");
    if (gv::reorderedl)
        refuse("include-scattering = yes in the reordered (banded) regime" + section +
               ": the banded solve keeps no diagonal for the scattering self-energies; switch on the left "
               "or right contact or the transmission.");
    if (nc::ne < 2)
        refuse("include-scattering = yes with grid-points-in-energy = " + std::to_string(nc::ne) + section +
               ": the phonon self-energies integrate over at least two energies.");
}

// The density-of-states mass of conduction band 1 at material grid point 1.
double effective_mass() {
    // One mass serves the whole device: set_up puts it into both hopping energies, so a mass that
    // varies between materials or alloy compositions is not followed. With the point fixed at 1,
    // the range check trips only when there are no material points.
    const int point = 1;
    if (point < 1 || point > define_geometry::n_material_points) {
        out::print({"Error GetEffectiveMass: Number of point out of range."});
        stop();
    }
    // The lookup goes from grid point to cluster to material; the alloy composition is then
    // evaluated at the coordinates of the same point, since the mass can depend on it.
    const int cluster = at1(mod_belongs_to_cluster::belongs_to_cluster, point);
    const int material = at1(module_cluster_to_material::cluster_to_material, cluster);
    const type_material_info& info = at1(module_type_material_info::material_info, material);
    std::vector<double> r(static_cast<std::size_t>(module_common_masks::domain_dimension), 0.0);
    module_common_grid_conversion::get_geo_coordinates(r, point);
    const std::vector<double> x =
        mod_alloy::alloy(info.alloy_function_number, info.alloy_function_instance, r);
    return dos_cb_mass(info.material_number, 1, x);
}

// A field component in single precision, as the mode prints its values; one
// beyond the range of a float in double precision, which a float would print
// as Infinity.
fortran_format::item field_component(double b) {
    // A NaN fails this comparison as well and is handed on in double precision.
    if (std::abs(b) <= std::numeric_limits<float>::max()) return static_cast<float>(b);
    return b;
}

void print_field(const char* header, double bx, double by, double bz) {
    if (header != nullptr) out::print({header});
    out::print({"B_x = ", field_component(bx), " [T]"});
    out::print({"B_y = ", field_component(by), " [T]"});
    out::print({"B_z = ", field_component(bz), " [T]"});
}

// Both ends of the window belong to the grid, so ne points make ne - 1 steps: from 0 to 0.3 eV
// with ne = 4, the indices 1 to 4 give 0, 0.1, 0.2 and 0.3. A single energy sits at min_e, which
// avoids 0/0.
double energy_of(int ie) {
    if (nc::ne == 1) return nc::min_e;
    return nc::min_e +
           static_cast<double>(ie - 1) / static_cast<double>(nc::ne - 1) * (nc::max_e - nc::min_e);
}

// The two occupation files of the up and down leads over the energy grid.
void write_fermi_files() {
    // The rows use the same energy_of as the main loop, so they match its energies. spin_fermi
    // reads the mode's temperature and charge, and energy_of reads max_e; these must be set before
    // this runs.
    result_stream up = negf_files::replace_file(spin_files::mode_path("fermi_up.dat"), "green_2d_spin");
    result_stream down = negf_files::replace_file(spin_files::mode_path("fermi_down.dat"), "green_2d_spin");
    for (int i = 1; i <= nc::ne; ++i) {
        const double e = energy_of(i);
        negf_files::write_row(up, {e, ss::spin_fermi(e, pc::mu_up)});
        negf_files::write_row(down, {e, ss::spin_fermi(e, pc::mu_down)});
    }
}

// Sizes the shared arrays from nx, ny and the spin switch, then clears those that accumulate. Spin
// doubles each matrix dimension: a 3 x 4 grid has 12 points, so greenrm is 12 x 12 without spin
// and 24 x 24 with it. Memory for greenrm thus grows with the square of the number of points.
void allocate_work_arrays() {
    using spin_arrays::ensure;
    const int nx = nc::nx, ny = nc::ny, points = nx * ny;
    const bool spin = gv::include_spinl;
    const int s = spin ? 2 : 1, n = s * points;
    const char* self_label = spin ? "self (1)" : "self (4)";
    ensure(gv::right_contact_selfm, {s * ny, s * ny}, self_label);
    ensure(gv::up_contact_selfm, {s * nx, s * nx}, self_label);
    ensure(gv::down_contact_selfm, {s * nx, s * nx}, self_label);
    ensure(gv::left_contact_selfm, {s * ny, s * ny}, self_label);
    const char* device_label = spin ? "self (2)" : "self (5)";
    if (!spin) ensure(gv::leftm, {n, n}, device_label);
    ensure(gv::diag_greenrm, {s * nx, s * ny}, device_label);
    if (spin) ensure(gv::spin_non_diag_greenrm, {2 * nx, 2 * ny}, device_label);
    ensure(gv::greenrm, {n, n}, device_label);
    for (auto* v : {&gv::right_vectorm, &gv::up_vectorm, &gv::down_vectorm, &gv::left_vectorm}) {
        // The edges of the left and right leads run along y and those of the up and down leads
        // along x, so the mode matrices take ny or nx rows per spin.
        const int m = (v == &gv::right_vectorm || v == &gv::left_vectorm) ? s * ny : s * nx;
        ensure(*v, {m, m}, "eigen_vector");
    }
    if (spin) {
        ensure(gv::spin_correlationt3, {nx, ny, 2}, "eigen_vector");
        ensure(gv::spin_densityt3, {nx, ny, 2}, "eigen_vector");
        ensure(gv::old_densityt3, {nx, ny, 2}, "old_densityT3");
    }
    // A starting length for the eigensolver work space. solve_schroedinger asks LAPACK for the
    // length it needs, enlarges workv if this is too short, and sets dim_work to the actual size.
    gv::dim_work = spin ? 10000 : 300;
    ensure(gv::eigen_upv, {s * nx}, "schroed");
    ensure(gv::eigen_downv, {s * nx}, "schroed");
    ensure(gv::eigen_leftv, {s * ny}, "schroed");
    ensure(gv::eigen_rightv, {s * ny}, "schroed");
    ensure(gv::workv, {gv::dim_work}, "schroed");
    if (spin) {
        ensure(gv::int_greenlm, {n, nc::ne}, "green2");
        // At least one pivot per row of the spin-resolved matrix, which has 2 nx ny rows; the
        // lower bound of 5 on ny makes it longer on flat grids, for example 30 instead of 18
        // entries for 3 x 3.
        ensure(gv::ipiv, {2 * nx * std::max(ny, 5)}, "green2");
    } else {
        ensure(gv::densitym, {nx, ny}, "green2");
        ensure(gv::ipiv, {points}, "green2");
    }
    if (spin && gv::scatteringl) {
        ensure(gv::selflm, {n, nc::ne}, "self-energies (3)");
        ensure(gv::int_greenrm, {n, nc::ne}, "self-energies (3)");
        ensure(gv::selfrm, {n, nc::ne}, "self-energies (3)");
    }
    ensure(gv::e_mappingv, {nc::ne}, "smallM");
    ensure(pc::mu_upv, {nx}, "smallM");
    ensure(pc::mu_downv, {nx}, "smallM");
    ensure(gv::potentialm, {nx, ny}, "smallM");
    // Arrays kept from an earlier call of the same shape keep their values:
    // everything that accumulates starts from zero.
    for (auto* a : {&gv::densitym, &gv::selfrm, &gv::selflm})
        a->fill(complex8(0.0));
    // The zero in old_densityt3 and spin_densityt3 also matters to the convergence test: the first
    // sweep is compared with an empty device.
    for (auto* a : {&gv::spin_densityt3, &gv::spin_correlationt3, &gv::old_densityt3})
        a->fill(complex8(0.0));
    // The up and down leads' per-site chemical potentials follow their
    // scalar ones.
    pc::mu_upv.fill(pc::mu_up);
    pc::mu_downv.fill(pc::mu_down);
}

// Steps 1 to 23 of the set-up: constants, grid, mass, fields, couplings,
// energy window, occupation files, arrays and the potential.
void set_up() {
    namespace mc = control_montecarlo;
    const std::string stars(56, '*');
    out::print({stars});
    out::print({" 2D NEGF spintronics"});
    out::print({stars});
    out::print({control_numeric::debugl ? "debug = yes: Print out additional information"
                                        : "debug = no:  Ignore to print out additional information."});
    pc::temperature = physical_data::temperaturev;
    out::print({"temperature       = ", pc::temperature, " [K]"});
    pc::elementary_charge = 1.6022e-19;
    out::print({"elementary_charge = ", pc::elementary_charge, " [As]"});
    pc::planck_constant_evs = 4.1357e-15;
    out::print({"planck_constant_eVs = ", pc::planck_constant_evs, " [eVs]"});
    // This constant lives outside the mode's own namespaces, so the assignment replaces the value
    // seen by other users of it too. The upper energy limit below reads it back.
    mod_physical_constants::boltzmann_constant = boltzmann;

    out::print({"Material parameters relevant for scattering:"});
    out::print({"mass-density                   = ", mc::massdensity, " [kg/m^3]"});
    out::print({"sound-velocity                 = ", mc::soundvelocity, " [m/s]"});
    out::print({"acoustic-deformation-potential = ", mc::acousticdeformationpotential, " [eV]"});
    // The mode counts lengths in Angstrom: a density per cubic metre shrinks by 1e-30, and a
    // velocity in metres per second grows by 1e10.
    pc::mass_density = mc::massdensity * 1e-30;
    pc::sound_velocity = mc::soundvelocity * 1e10;
    pc::acoustic_deformation_potential = mc::acousticdeformationpotential;

    // Dividing by l0 and multiplying by 10 gives Angstrom, which is why the printed values are
    // divided by 10 to get nm.
    nc::length = at1(gitter::simulationlengthv, 1) / mod_input_scaling::l0 * 10.0;
    nc::height = at1(gitter::simulationlengthv, 2) / mod_input_scaling::l0 * 10.0;
    out::print({"The length of the device in x direction is: ", nc::length / 10.0, " [nm]"});
    out::print({"The height of the device in y direction is: ", nc::height / 10.0, " [nm]"});
    nc::nx = gitter::n_1;
    nc::ny = gitter::n_2;
    out::print({"The number of grid points in x direction is: ", nc::nx});
    out::print({"The number of grid points in y direction is: ", nc::ny});
    // The grid points include both ends of the device, so nx points span nx - 1 intervals: 100 nm
    // with 101 points gives 1000 / 100 = 10 Angstrom.
    nc::delta_x = nc::length / (nc::nx - 1);
    nc::delta_y = nc::height / (nc::ny - 1);
    out::print({"The grid spacing in x direction is: ", nc::delta_x / 10.0, " [nm]"});
    out::print({"The grid spacing in y direction is: ", nc::delta_y / 10.0, " [nm]"});
    out::print({"grid-points-in-E  = ", nc::ne, " (number of grid points in energy)"});

    pc::mass = effective_mass();
    out::print({"effective mass    = ", pc::mass, " [m0]"});

    if (magnetic_field::magneticl) {
        const std::array<double, 3> b = magnetic_functions::calculatebxbybz(
            control_magnetic::magnetic_field_strength, control_magnetic::magnetic_field_directionv);
        pc::bx_field = b[0];
        pc::by_field = b[1];
        pc::bz_field = b[2];
        out::print({"Magnetic field in device is switched on."});
        print_field(nullptr, pc::bx_field, pc::by_field, pc::bz_field);
    } else {
        // The components are globals, so they are zeroed explicitly rather than left at whatever
        // they held before.
        pc::bx_field = pc::by_field = pc::bz_field = 0.0;
        out::print({"Magnetic field is switched off."});
    }
    struct lead_values {
        const char* name;
        double bx, by, bz, mu;
    };
    const lead_values leads[] = {
        {"left", pc::bx_field_left, pc::by_field_left, pc::bz_field_left, pc::mu_left},
        {"right", pc::bx_field_right, pc::by_field_right, pc::bz_field_right, pc::mu_right},
        {"up", pc::bx_field_up, pc::by_field_up, pc::bz_field_up, pc::mu_up},
        {"down", pc::bx_field_down, pc::by_field_down, pc::bz_field_down, pc::mu_down}};
    for (const lead_values& l : leads) {
        out::print({" "});
        print_field(("Magnetic field in contact: '" + std::string(l.name) + "'").c_str(), l.bx, l.by, l.bz);
    }
    out::print({" "});
    for (const lead_values& l : leads) {
        out::print({"Fermi level (chemical potential) in contact: '" + std::string(l.name) + "'"});
        out::print({"E_F = ", static_cast<float>(l.mu), " [eV]"});
        out::print({" "});
    }

    out::print({gv::include_spinl ? "include-spin      = yes" : "include-spin      = no: Spin is ignored."});
    // The factor 10 brings the couplings to eV Angstrom, in line with the grid spacings. Each
    // coupling has one strength for both axes.
    pc::bia_x = pc::bia_y = gv::bia_coupling * 10.0;
    pc::rashba_x = pc::rashba_y = gv::sia_coupling * 10.0;
    out::print({"     bulk-inversion-asymmetry (BIA) = ", static_cast<float>(pc::bia_x), " [eVAngstrom]"});
    out::print({"structure-inversion-asymmetry (SIA) = ", static_cast<float>(pc::rashba_x),
                " [eVAngstrom] (Rashba)"});
    if (gv::reorderedl) out::print({"sorry, the (faster) banded version is not completed, yet"});

    // The hopping energies in eV, from spacings in Angstrom and the mass in units of m0. Halving a
    // spacing multiplies its hopping by four. The lead modes use them as t, and a mode with level
    // eps propagates for 0 < E - eps <= 4t, so a coarse grid also narrows the lead bands.
    pc::kinetic_x = 3.809954063 / (nc::delta_x * nc::delta_x * pc::mass);
    pc::kinetic_y = 3.809954063 / (nc::delta_y * nc::delta_y * pc::mass);
    // get_contacts2 takes its spin-dependent wave number shift from magnetic_y; while this is 0,
    // the two spin combinations there have the same phase and the mixing blocks vanish.
    pc::magnetic_x = pc::magnetic_y = 0.0;

    // In the reordered regime integrate_glesser sums over the up and down leads alone, so the
    // levels of the left and right leads do not widen the window.
    double top = std::max(pc::mu_up, pc::mu_down);
    if (!gv::reorderedl) top = std::max({top, pc::mu_left, pc::mu_right});
    // Ends the window where the highest-filled lead has an occupation of 1e-5. At 300 K, kT is
    // about 0.0259 eV, so the window reaches about 0.298 eV above the highest chemical potential.
    nc::max_e = top + (mod_physical_constants::boltzmann_constant / pc::elementary_charge) * pc::temperature *
                          ln_99999;
    out::print({"minimum of considered energy: ", nc::min_e, " [eV]"});
    out::print({"maximum of considered energy: ", nc::max_e, " [eV]"});

    if (nc::ne > 1) write_fermi_files();
    ss::clean_output();
    allocate_work_arrays();
    // iterate appends one record per iteration, so the file has to start empty or it would
    // continue the records of an earlier run.
    negf_files::create_empty(spin_files::mode_path("convergency.dat"), "green_2d_spin");

    // The profile is three-dimensional, and the mode takes the plane with third index 1.
    // potentialm must be filled before the first energy, because solve_schroedinger reads the edge
    // potentials of the leads from its outer rows and columns.
    array3<double> profile({gitter::n_1, gitter::n_2, gitter::n_3});
    functions::getbandprofile(profile);
    for (int j = 1; j <= nc::ny; ++j)
        for (int i = 1; i <= nc::nx; ++i)
            gv::potentialm(i, j) = profile(i, j, 1);
    ss::writepotential();
    out_avs::write2dmatrixavs_r(spin_files::coordinates(nc::nx, nc::delta_x),
                                spin_files::coordinates(nc::ny, nc::delta_y),
                                matrix_view<const double>(gv::potentialm.data(), nc::nx, nc::ny),
                                "potentialM", "potentialM_avs", spin_files::mode_path(""));
    out::print({"potential (i.e. conduction band edge) written."});
}

// Without the spin-mixing blocks of every lead self-energy.
void remove_spin_mixing() {
    // Takes indices 1 to n as one spin and n + 1 to 2n as the other, so the matrices must have the
    // doubled spin size. For nx = 3 the up lead is 6 x 6 with n = 3: element (2, 5) is cleared,
    // while (2, 3) and (5, 6) stay.
    for (auto* self : {&gv::left_contact_selfm, &gv::right_contact_selfm, &gv::up_contact_selfm,
                       &gv::down_contact_selfm}) {
        const int n = self->extent(1) / 2;
        for (int c = 1; c <= 2 * n; ++c)
            for (int r = 1; r <= 2 * n; ++r)
                if ((r <= n) != (c <= n)) (*self)(r, c) = 0.0;
    }
}

void write_inverse_green_debug() {
    const int n = gv::leftm.extent(1);
    spin_files::write_parts("test/reinvgreen.dat", "test/iminvgreen.dat",
                            matrix_view<const complex8>(gv::leftm.data(), n, gv::leftm.extent(2)),
                            negf_files::row_format, "green_2d_spin");
}

// Takes one energy from the lead self-energies to the accumulated densities. The steps communicate
// through globals, so each relies on what the previous ones left there: integrate_glesser, for
// instance, needs greenrm and the contact self-energies of this same energy.
void one_energy(int ie) {
    const double e = energy_of(ie);
    out::print({"energy = ", static_cast<float>(e), " [eV]   energy loop = ", ie, " of ", nc::ne});
    gv::e_mappingv(ie) = e;
    // A lead that is switched off below keeps this zero, and its lesser self-energy is then zero
    // as well, so it adds nothing to the density. Without the reset it would carry over values
    // from the previous energy.
    for (auto* self :
         {&gv::left_contact_selfm, &gv::right_contact_selfm, &gv::up_contact_selfm, &gv::down_contact_selfm})
        self->fill(complex8(0.0));
    out::print({"Get the inverse of the Green's function... (add_contactsL = .FALSE.)"});
    ss::get_inverse_green(e, ie, false);
    if (pc::periodicl && !gv::reorderedl) ss::make_periodic("y");
    // The transverse modes depend on the edge potentials and the lead offsets but not on the
    // energy, so they are solved at the first energy of a sweep and kept for the rest. They must
    // exist before the contacts are calculated.
    if (ie == 1) {
        ss::solve_schroedinger();
        out::print({"Schroedinger solved"});
    }
    out::print({"Calculating contacts:"});
    struct lead_switch {
        int code;
        bool on;
        const char* busy;
        const char* off;
    };
    // The codes select the lead in iterative_contact: 1 left, 2 up, 3 right, 4 down. The table
    // runs in a different order, so a code cannot be replaced by the row number.
    const lead_switch leads[] = {
        {1, gv::calculatecontactleftl, "contact: 'left'  ...", "contact: 'left'  is not calculated."},
        {3, gv::calculatecontactrightl, "contact: 'right' ...", "contact: 'right' is not calculated."},
        {2, gv::calculatecontactupl, "contact: 'up'    ...", "contact: 'up'    is not calculated."},
        {4, gv::calculatecontactdownl, "contact: 'down'  ...", "contact: 'down'  is not calculated."}};
    for (const lead_switch& l : leads) {
        out::print({l.on ? l.busy : l.off});
        if (l.on) contacts::iterative_contact(l.code);
    }
    out::print({"Get the inverse of the Green's function... (add_contactsL = .FALSE.)"});
    ss::get_inverse_green(e, ie, false);
    // This has to come after the contacts are calculated and before the build with add_contactsL =
    // .TRUE.; later the device matrix would already have been requested with the mixing blocks in
    // place.
    if (pc::magnetic_contactsl && gv::include_spinl) remove_spin_mixing();
    // Written between the two builds, so the debug files are requested for the matrix without
    // contacts. leftm may be absent, because allocate_work_arrays sizes it for the spinless case
    // alone.
    if (control_numeric::debugl && gv::leftm.allocated()) write_inverse_green_debug();
    out::print({"Get the inverse of the Green's function... (add_contactsL = .TRUE.)"});
    ss::get_inverse_green(e, ie, true);
    out::print({"Solve Green..."});
    ss::solve_green(ie);
    out::print({"retarded output: (local DOS, spectral function)"});
    ss::ret_output(ie);
    out::print({"integrating G_lesser:"});
    // Adds this energy to the running densities, so the energies of a sweep must each be passed
    // once. The order counts too: with spin outside the reordered regime, index 1 saves and clears
    // the old densities and index ne completes the convergence measure.
    ss::integrate_glesser(e, ie);
    if (!gv::reorderedl) {
        if (gv::calculatetransmissionl) {
            out::print({"Calculate transmission functions..."});
            ss::get_transmission2(e);
        } else {
            out::print({"The calculation of the transmission functions is ignored."});
        }
    }
    out::print({"I have finished energy = ", e, " [eV]"});
}

void iterate() {
    // solve_schroedinger adds these offsets and spin splittings to the lead levels. At zero, the
    // levels follow from the edge potential and the hopping alone, and both spin copies coincide.
    pc::potential_left = pc::potential_right = pc::potential_up = pc::potential_down = 0.0;
    pc::b_field_left = pc::b_field_right = pc::b_field_up = pc::b_field_down = 0.0;
    if (!gv::scatteringl) gv::scattering_iterations = 1;
    // The first sweep runs whatever conv_density holds. With spin outside the reordered regime,
    // integrate_glesser then sets it to the largest relative density change over points and spins.
    // Against the zeroed old density that is |(n - 0) / n| = 1 wherever there is density, so a
    // second sweep follows if the iteration limit allows it. Later sweeps stop once the change is
    // at most 1e-7.
    for (int it = 1; it == 1 || (it <= gv::scattering_iterations && gv::conv_density > 1e-7); ++it) {
        out::print({"iterations number:", it});
        out::print({"Loop over energies..."});
        for (int ie = 1; ie <= nc::ne; ++ie)
            one_energy(ie);
        // Runs after the energy loop because the phonon self-energies integrate over energy and so
        // need the whole sweep. The first sweep has no local lesser scattering term, since set_up
        // leaves selflm at zero.
        if (gv::scatteringl) ss::inelastic_la_phonons();
        {
            // One record with the energies of the sweep in index order, replaced at each
            // iteration; the inner scope closes the file before the convergence record is written.
            result_stream f =
                negf_files::replace_file(spin_files::mode_path("E_mappingV.dat"), "green_2d_spin");
            std::vector<fortran_format::item> row;
            for (int ie = 1; ie <= nc::ne; ++ie)
                row.emplace_back(gv::e_mappingv(ie));
            negf_files::write_row(f, row);
        }
        out::print({""});
        out::print({"convergency:", gv::conv_density});
        out::print({std::string(36, '_')});
        result_stream f = negf_files::append_file(spin_files::mode_path("convergency.dat"), "green_2d_spin");
        negf_files::write_row(f, {gv::conv_density});
    }
}

} // namespace

void green_2d_spin() {
    // Must precede set_up, which divides by the grid sizes and allocates arrays on the strength of
    // these checks.
    check_request(gitter::n_1, gitter::n_2);
    nc::start_time = wall_seconds();
    set_up();
    iterate();
    spin_arrays::release_all();
    nc::end_time = wall_seconds();
    out::print({"the program took the time:", nc::end_time - nc::start_time});
}

} // namespace sq3::green_2d
