/*
 * Runs the four-band hole calculation from start to end: it fixes grid, energies and material
 * parameters, sets up potential and leads, diagonalises the closed device once and then, for each
 * energy, solves the leads and computes the transmission. The steps hand their results on through
 * the module-wide data of cbr_mod, control_cbr, the k.p constants and the k.p matrices, so their
 * order matters. Lead boundary matrices must exist before the device is diagonalised, and the
 * device states before the energy loop. Transmission and density of states are collected in local
 * arrays with one column or entry per energy.
 */
#include "CBR/kp/cbr_multi_band.hpp"

#include "CBR/allocate_cbr.hpp"
#include "CBR/cbr_data.hpp"
#include "CBR/kp/closed_device_kp.hpp"
#include "CBR/kp/device_setup_routines_kp.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_files.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "CBR/kp/lead_states_kp.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "CBR/kp/transmission_kp.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_kp_grid_points.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"
#include "numerical_library/timetest.hpp"

#include <algorithm>
#include <span>
#include <string>

namespace sq3::mod_cbr_multi_band {

namespace {

namespace cc = control_cbr;
namespace cm = cbr_mod;
namespace kc = cbr_kp::constants;
namespace lk = cbr_kp::leads_kp;
namespace km = cbr_kp::matrices;

const std::string stars = " " + std::string(65, '*');

} // namespace

void cbr_multi_band(std::string_view name_in) {
    if (!cc::calculatecbr_l) return;
    const std::string name(fortran_text::trim(name_in));
    // The closed-device step reads this value to choose how many states it plots; "hl" selects the
    // valence-band count.
    cc::cbr_chargec = "hl";
    kc::num_bands = 4;
    out::line(stars);
    out::write("(A,I1,A,I1,A)", {"  CBR k.p algorithm (", kc::num_bands, "x", kc::num_bands, " k.p)"});
    out::line(stars);
    if (name == "Tshaped21")
        kc::nx = kc::ny = 21;
    else if (name == "Tshaped41")
        kc::nx = kc::ny = 41;
    else if (name == "ZeroPotential")
        kc::nx = kc::ny = 11;
    const int nx = kc::nx, ny = kc::ny;
    cm::devicegridpoints = nx * ny;
    // One row per band and grid point: "Tshaped21" has 21 * 21 = 441 points and so a Hamiltonian
    // of order 1764, "Tshaped41" one of 6724.
    const int size_of_hamiltonian = kc::num_bands * cm::devicegridpoints;
    out::write("(A,I12)", {" total number of grid points = ", cm::devicegridpoints});
    out::write("(A,I12)", {" size of Hamiltonian         = ", size_of_hamiltonian});
    const double l0 = mod_input_scaling::l0;
    // The same spacing is held twice, as 5.0 Angstrom and as 0.5 nm scaled by l0. The lead wave
    // vectors and the plotted densities use the first, the potential and lead setup the second, so
    // both must be changed together.
    kc::delta_x = kc::delta_y = 5.0;
    kc::delta_x_m = kc::delta_y_m = 0.5 * l0;
    out::write("(A,EN18.9,A)", {" grid spacing along x = ", kc::delta_x_m / l0, " [nm]"});
    out::write("(A,EN18.9,A)", {"              along y = ", kc::delta_y_m / l0, " [nm]"});
    out::write("(A,I5)", {" number of leads     = ", cc::num_leads});
    // A lead table the grid cannot hold stops here, before any file is written.
    cbr_kp::device_setup_routines_kp::check_lead_table(name, cc::num_leads, nx, ny);

    // Two holders of the potential: the linear one feeds the lead setup and is released right
    // after it, the (x, y) one is kept until the device has been diagonalised.
    array1<double> potentialv({cm::devicegridpoints});
    array2<double> pot_xym({nx, ny});
    out::write("(A,EN18.9,A)", {" Energy grid: E_MIN  = ", cc::e_min, " [eV]"});
    out::write("(A,EN18.9,A)", {"              E_MAX  = ", cc::e_max, " [eV]"});
    // The grid must be allocated this early because the first lead solve, ahead of the energy
    // loop, already reads its first step width.
    allocate_cbr_mod::allocateenergygridcbr(cc::num_energy_gridpoints, cc::e_min, cc::e_max);
    // Energy points whose lead band structure fails keep a density of states of 0.
    array1<double> dos_v({cc::num_energy_gridpoints}, 0.0);
    kc::density_energy_cutoff = 0.1;
    kc::fermi_level = 0.15;
    out::write("(A,EN18.9,A)", {" energy cutoff for density calculation         = ", 0.1, " [eV]"});
    out::write("(A,EN18.9,A)",
               {" Fermi level needed for integration of density = ", 0.15, " [eV] (So far T=0.)"});
    kc::calculatedensityl = cc::calculatecbr_dos_l;
    out::print({"CalculateDensityL = ", kc::calculatedensityl});

    out::write("(A,I9)", {" Get L,M,N k.p parameters for material grid point = ", 1});
    const auto kp = input_kp_parameters::get_6x6_kp_zb_parameters(1);
    const double c = derived_constants::h2b2m_evaa2;
    // Division by h2b2m_evaa2 turns the stored parameters into units of h_bar^2 / 2m_0, the form
    // in which they are printed and converted to the Luttinger parameters.
    const double l = kp.l / c, m = kp.m / c, n = input_kp_parameters::get_n(kp.nplus, kp.nminus) / c;
    out::write("(A,EN22.9,A)", {" L        = ", l, " [h_bar^2 / 2m_0]"});
    out::write("(A,EN22.9,A)", {" M        = ", m, " [h_bar^2 / 2m_0]"});
    out::write("(A,EN22.9,A)", {" N        = ", n, " [h_bar^2 / 2m_0]"});
    out::write("(A,EN22.9,A)", {" Delta_so = ", kp.delta_so, " [eV]"});
    out::write("(A,EN22.9,A)", {" E_v      = ", kp.e_v, " [eV]"});
    double g1 = 0, g2 = 0, g3 = 0;
    input_kp_parameters::convert_lmn_to_gamma_zb(l, m, n, g1, g2, g3);
    out::write("(A,EN22.9)", {" Luttinger parameters: gamma1 = ", g1});
    out::write("(A,EN22.9)", {"                       gamma2 = ", g2});
    out::write("(A,EN22.9)", {"                       gamma3 = ", g3});
    kc::boundary_conditionsc = "neu";
    out::write("(A,A)", {" boundary conditions for decoupled device Hamiltonian = ", "neu"});
    // The first entry of the table sets the number of states, and a missing or empty table gives
    // 0. The minimum below keeps the count within the Hamiltonian: 2000 requested states on the 21
    // x 21 grid become 1764.
    const int used = cc::num_eigenvectors_used.allocated() && cc::num_eigenvectors_used.size() > 0
                         ? cc::num_eigenvectors_used(1)
                         : 0;
    kc::max_num_ev = std::min(size_of_hamiltonian, used);
    out::write("(A,I9)", {" maximum number of eigenvalues used for CBR algorithm = ", kc::max_num_ev});
    lk::low_contact_edge.allocate({cc::num_leads, 3});
    // Has room for the whole spectrum, not just the states used, because the diagonalisation may
    // return as many eigenvalues as the Hamiltonian has rows.
    cm::main_eigenvaluesm.allocate({size_of_hamiltonian, 1});
    out::print({"read-in-CBR-states = ", cc::read_in_cbr_statesl});

    out::print({"Setup potential."});
    cbr_kp::device_setup_routines_kp::setup_potential(name, nx, ny, kc::delta_x_m, kc::delta_y_m, potentialv,
                                                      pot_xym);
    out::print({"Setup leads."});
    int dim_t_ij = 0;
    // Also returns dim_t_ij, the number of transmission values per energy, so the transmission
    // array can be sized only after this call.
    cbr_kp::device_setup_routines_kp::setup_leads(nx, ny, size_of_hamiltonian, kc::delta_x_m, kc::delta_y_m,
                                                  potentialv, dim_t_ij);
    out::print({"dimension of transmission function T_ij = ", dim_t_ij});
    potentialv.deallocate();
    array2<double> transmission_ijm({dim_t_ij, cc::num_energy_gridpoints});

    const double kz = 0.0;
    out::line(stars);
    out::write("(A,EN18.9,A)", {"  kz = ", kz, " [1/Angstrom]"});
    out::line(stars);
    const std::string axes = "100_011";
    out::print({"Definition of k.p Hamiltonian."});
    // Allocation comes first, since the setup routine chosen below fills these matrices from kz
    // and the three Luttinger parameters.
    km::allocate_coefficient_matrices(kc::num_bands);
    if (axes == "100_010") {
        out::print({"For device: x = [100]  y = [010]"});
        km::setup_matrices_4band(kz, g1, g2, g3);
    } else if (axes == "100_011") {
        out::print({"For device: x = [100]  y = [011]"});
        km::setup_matrices_4band_100_011(kz, g1, g2, g3);
    } else {
        out::print({"AxesOrientationC = " + axes + " ill-defined."});
        stop();
    }

    out::line(" Get complex band structure (for setup of boundary conditions only).");
    int failed = 0;
    // With "neu" boundaries the device Hamiltonian takes in each lead's boundary matrix, so the
    // leads are solved once before the diagonalisation. Energy 0 is good enough here: the boundary
    // matrix is built from the hopping between slices, which does not depend on the energy.
    cbr_kp::complex_bandstructure::get_complex_bandstructure2d(0.0, cm::energygrid_de_v(1), 0, failed);

    test_time::initialize_cpu_time();
    test_time::initialize_system_time();
    out::print({"Calculate eigenvalues of 2D device Hamiltonian."});
    cbr_kp::cbr_method::diagonalize_h0_2d(size_of_hamiltonian, pot_xym);
    pot_xym.deallocate();
    test_time::get_cpu_time();
    test_time::get_system_time();
    out::print({"Calculation of eigenvalues finished."});
    out::print({" "});

    test_time::initialize_cpu_time();
    test_time::initialize_system_time();
    // The output stays open across the whole energy loop and the density output, and is closed
    // after both.
    cbr_kp::common_routines::open_output();
    out::print({stars});
    out::print({" Start CBR algorithm."});
    out::print({stars});
    out::print({"Loop over energy grid."});
    for (int i = 1; i <= cc::num_energy_gridpoints; ++i) {
        out::line(" ");
        out::write("(A,I7,A,I7,A,EN18.6,A)", {" energy step ", i, " of ", cc::num_energy_gridpoints, ": ",
                                              cm::energygridv(i), " [eV]"});
        cbr_kp::complex_bandstructure::get_complex_bandstructure2d(cm::energygridv(i), cm::energygrid_de_v(i),
                                                                   1, failed);
        // A failed lead solve drops this energy alone; the transmission routine is not called for
        // it and the loop goes on with the next one.
        if (failed != 0) continue;
        // The span hands over column i of the transmission array in place. This relies on the
        // first index running fastest, so that the dim_t_ij values of one energy lie next to each
        // other.
        cbr_kp::cbr_method::cbr_transmission2d(
            cm::energygridv(i), cm::energygrid_de_v(i), size_of_hamiltonian,
            std::span<double>(&transmission_ijm(1, i), static_cast<std::size_t>(dim_t_ij)), dos_v(i));
    }
    test_time::get_cpu_time();
    test_time::get_system_time();
    out::print({"Calculation of transmission T(E) finished."});
    out::print({" "});

    // During the loop the flag followed the user's control; from here on it is true, whatever was
    // requested, and the density output receives it that way.
    kc::calculatedensityl = true;
    out::print({"Now density output. CalculateDensityL = ", kc::calculatedensityl});
    cbr_kp::common_routines::density_output(kc::calculatedensityl, size_of_hamiltonian, dos_v);
    cbr_kp::common_routines::close_output();

    // Releases the module-wide arrays once the density output, their last reader here, is done.
    // The loop at the end does the same for each lead's contact map and potential.
    km::deallocate_coefficient_matrices();
    transmission_ijm.deallocate();
    cm::main_eigenvaluesm.deallocate();
    lk::low_contact_edge.deallocate();
    dos_v.deallocate();
    allocate_cbr_mod::deallocateenergygridcbr();
    for (int lead = 1; lead <= cc::num_leads; ++lead) {
        cm::lead(lead).contact_to_gridv().deallocate();
        cm::lead(lead).lead_potentialm.deallocate();
    }
}

} // namespace sq3::mod_cbr_multi_band
