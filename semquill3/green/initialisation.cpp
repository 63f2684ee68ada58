/*
 * Prepares the shared state that one pass of the iteration works on, with the entry point at the
 * end running the local helpers in a fixed order. Nearly everything passes through
 * global_variables, so each step relies on what the earlier ones left there: the hopping energies
 * give the upper energy limit, the potential gives the band minimum, and that minimum goes into
 * the two energy grids. The old grids are copied before they are overwritten, because remapping
 * the stored Green's functions needs both the old and the new energies. A maximum energy above the
 * limit set by the grid spacing ends in stop().
 */
#include "green/initialisation.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/coherent_problem.hpp"
#include "green/energy_dependent_mass.hpp"
#include "green/global_variables.hpp"
#include "green/lo_phonon_pairs.hpp"
#include "green/negf_energy_grids.hpp"
#include "green/negf_files.hpp"
#include "green/negf_grid_routines.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "green/special_function_tables.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;

const std::string plus_line = std::string(" ").append(92, '+');

// kinetic belongs to the single fixed mass 0.067, while kineticv follows the mass at each grid
// point. Where massv(z) is 0.067 the two agree; twice that mass halves kineticv(z).
void hopping_energies(double t0) {
    pc::kinetic = t0 / 0.067;
    // The array is released only when the number of points has changed; otherwise the storage is
    // reused and the loop below overwrites each element.
    if (gv::kineticv.allocated() && gv::kineticv.extent(1) != gv::massv.extent(1)) gv::kineticv.deallocate();
    if (!gv::kineticv.allocated()) gv::kineticv.allocate({gv::massv.extent(1)});
    for (int z = 1; z <= gv::massv.extent(1); ++z)
        gv::kineticv(z) = t0 / gv::massv(z);
}

// The whole matrix is cleared first, so nothing from an earlier call survives off the diagonal.
void identity() {
    gv::unitym.fill({});
    for (int i = 1; i <= nc::nz; ++i)
        gv::unitym(i, i) = 1.0;
}

// The starting potential of a bias point and the two profile files.
void first_pass(double voltage, const std::string& index) {
    const int nz = nc::nz;
    // With getpotentiall set, potentialv is left as it stands and only the files below are written
    // from it.
    if (!gv::getpotentiall) {
        // Two linear ramps are possible. For nz = 5 and 0.1 V the first runs from -0.0833 at z = 1
        // to -0.0167 at z = 5, reaching neither end value; the second runs from exactly -0.1 to 0.
        // The second divides by nz - 1, hence the separate case for a single point.
        for (int z = 1; z <= nz; ++z)
            gv::potentialv(z) = gv::getpotentialguessravelinl
                                    ? -voltage * (1.0 - static_cast<double>(z) / (nz + 1))
                                    : (nz > 1 ? -voltage * static_cast<double>(nz - z) / (nz - 1) : 0.0);
        if (gv::getpotentialguesschempotl)
            for (int z = 1; z <= nz; ++z)
                gv::potentialv(z) -= at1(pc::muv, 2);
    }
    {
        result_stream f = negf_files::replace_file(
            gv::greendirectoryc + "potential_electrostatic_guess_ind" + index + ".dat", "initialisation");
        for (int z = 1; z <= nz; ++z)
            negf_files::write_row(f, {nc::x_coordv(z), gv::potentialv(z)});
    }
    {
        result_stream f = negf_files::replace_file(gv::greendirectoryc + gv::greendirectorycontactc +
                                                       "contact_and_device_potential.dat",
                                                   "initialisation");
        f << "position[nm]    ContactPotential_left[eV]   ContactPotential_right[eV]   PotentialEnergy\n";
        const int c = nc::c_nz;
        // Index 1 of the left profile is the point farthest from the device. With c = 3 the rows
        // lie 3, 2 and 1 spacings before the first grid point; the right lead continues outwards
        // from the last one in the same way.
        for (int k = 0; k <= c - 1; ++k)
            negf_files::write_row(
                f, {nc::x_coordv(1) - (c - k) * nc::delta_nm, gv::left_contact_potv(k + 1), 0.0, 0.0});
        for (int z = 1; z <= nz; ++z)
            negf_files::write_row(f, {nc::x_coordv(z), 0.0, 0.0, gv::ex_potentialv(z)});
        for (int k = 1; k <= c; ++k)
            negf_files::write_row(f,
                                  {nc::x_coordv(nz) + k * nc::delta_nm, 0.0, gv::right_contact_potv(k), 0.0});
    }
    // The special-function tables of interface roughness and
    // electron-electron scattering. The approximated roughness averages the
    // Gaussian matrix element, so it needs the Bessel table whatever the
    // correlation.
    if (gv::inter_facel) {
        if (gv::gaussian_correlationl || gv::tormig_approximationl)
            special_function_tables::read_bessel();
        else
            special_function_tables::read_elliptic();
    }
    if (gv::electron_electronl) special_function_tables::read_bessely();
}

// The band edge at a point is ex_potentialv minus potentialv, so 0.3 and -0.05 give 0.35 eV.
void band_minimum(const std::string& index) {
    // The previous minimum has to be saved before min_pot is replaced below. Afterwards min_potv
    // holds the old value in 1 and the new one in 2; with the counter at 0 or 1 the old value is
    // given as 0.
    gv::min_potv(1) = gv::poisson_counter >= 2 ? gv::min_pot : 0.0;
    double m = std::numeric_limits<double>::max();
    for (int z = 1; z <= nc::nz; ++z)
        m = std::min(m, gv::ex_potentialv(z) - gv::potentialv(z));
    gv::min_pot = m;
    gv::min_potv(2) = m;
    const std::string name = "minimum_conduction_band_edge_ind" + index + ".dat";
    out::print({"MIN(E_c): min_pot = ", m, " [eV] (written to: ", name, " )"});
    ++gv::min_pot_convergencycounter;
    result_stream f = negf_files::append_file(gv::convergencedirectoryc + name, "initialisation");
    const fortran_format::item line[] = {gv::min_pot_convergencycounter, m};
    negf_files::write_row(f, line, "(I12,3000(1X,E16.9))");
}

void heading(int dashes, const char* title) {
    const std::string dash_line = std::string(" ").append(static_cast<std::size_t>(dashes), '-');
    out::write("(A)", {" "});
    out::write("(A)", {plus_line});
    out::write("(A)", {dash_line});
    out::write("(A)", {title});
    out::write("(A)", {dash_line});
}

// The limit comes from the smallest hopping energy: 0.25 eV allows 3.0 eV. A maximum equal to the
// limit still passes.
void check_upper_energy(double max_energy, double upper_limit) {
    if (!(max_energy > upper_limit)) return;
    out::write("(A)", {std::string(72, '+')});
    out::write("(A)", {"Error initialisation: The spatial accuracy is too poor!"});
    out::write("(A)", {"Reduce the maximum considered energy or increase the spatial resolution."});
    // Padding to 45 characters lines the value up with the one printed below, whose label has that
    // length.
    std::string label = " max_energy  =";
    label.resize(45, ' ');
    out::print({label, max_energy, " [eV]"});
    out::print({" upper_limit = 12 * minval(kineticV,dim=1) = ", upper_limit, " [eV]"});
    stop();
}

// Runs after the total-energy grid is set, because the second index of kineticm is the
// total-energy index. The array is reallocated when that grid changes its number of points.
void energy_dependent_hopping(double t0) {
    get_intmass();
    const auto& m = gv::non_par_massm;
    auto& k = gv::kineticm;
    if (k.allocated() && (k.extent(1) != m.extent(1) || k.extent(2) != m.extent(2))) k.deallocate();
    if (!k.allocated()) k.allocate({m.extent(1), m.extent(2)});
    for (int i = 1; i <= m.extent(2); ++i)
        for (int z = 1; z <= m.extent(1); ++z)
            k(z, i) = t0 / m(z, i);
}

// The old spans must describe the grids on which the arrays were last filled. The boundary
// self-energies have a further lead index, so they are mapped once for each lead.
void carry_to_new_grids(std::span<const double> old_ez, std::span<const double> old_e) {
    const auto ez = gv::ez_mappingv.flat(), e = gv::e_mappingv.flat();
    for (auto* a : {&gv::greenrt4, &gv::greenlt4, &gv::selfrt4, &gv::selflt4})
        grid_mapper(old_ez, old_e, ez, e, *a);
    for (auto* a : {&gv::selfbrt5, &gv::selfblt5})
        for (int lead = 1; lead <= 2; ++lead)
            grid_mapper(old_ez, old_e, ez, e, *a, lead);
}

} // namespace

void initialisation(int bias_step_index, double voltage) {
    const std::string index = zero_padded_integer::int_to_char999(bias_step_index);
    const double t0 = derived_constants::h2b2m_evaa2 / (nc::delta * nc::delta);
    hopping_energies(t0);
    // Needs kineticv, so hopping_energies has to come first.
    const double upper_limit = 12.0 * *std::min_element(gv::kineticv.begin(), gv::kineticv.end());
    out::write("(A,F12.6,A)", {" The maximum energy should be less than (approx.) ", upper_limit, " [eV]."});
    identity();
    out::write("(A,I10)", {" number of nonvanishing diagonals in the inverse retarded Green's function = ",
                           2 * nc::nr_dself + 1});

    // Both copies must be taken before ez_mappingv is zeroed and the grid routines write new
    // energies; without them the stored functions could not be remapped.
    const std::vector<double> old_e(gv::e_mappingv.begin(), gv::e_mappingv.end());
    const std::vector<double> old_ez(gv::ez_mappingv.begin(), gv::ez_mappingv.end());
    gv::ez_mappingv.fill(0.0);

    // Must precede band_minimum, which reads the potential set here.
    if (gv::poisson_counter < 1) first_pass(voltage, index);
    band_minimum(index);

    heading(62, "  Setting the numerical grid in energy E, i.e. total energy E. ");
    const double max_energy = getmaxenergytotalenergygrid(gv::poisson_counter);
    check_upper_energy(max_energy, upper_limit);
    const grid_pass pass{bias_step_index, voltage, gv::min_pot, max_energy, old_e, old_ez};
    total_energy_grid(pass);
    if (gv::pop_phononl) lo_phonon_pairs();
    if (gv::plasmonl) plasmon_coupling();

    heading(64, "  Setting the energy grid Ez (for in-plane momentum k_parallel).");
    inplane_energy_grid(pass);

    energy_dependent_hopping(t0);
    // Skipped while the counter is 0 or 1, when the stored functions are not carried over.
    if (gv::poisson_counter > 1) carry_to_new_grids(old_ez, old_e);
    fill_theta_integrals2();
    out::print({"Get the coherent Hamiltonian..."});
    coherent_problem(voltage);
}

} // namespace sq3::subroutines
