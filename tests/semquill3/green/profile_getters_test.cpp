// The profile getters on a main simulation of the same process: the whole
// program runs once on a 10 nm Al(0.3)Ga(0.7)As / GaAs / Al(0.3)Ga(0.7)As
// device of 40 cells (0.25 nm), GaAs on 2-8 nm, donors of 1e18 cm^-3 and a
// quantum region over the inner cells 2..39, through the NEGF voltage loop
// on the profiles it takes from the main simulation. On its four energy
// points the device holds no density, and the loop ends with a stop; the
// state of the main simulation stays, and the checks read it through the
// getters. One inner NEGF iteration per outer step reaches every stage that
// the first check names; the default twenty rewrote some 400 MB of files.
//
// The run is the state of the whole process, so one test makes it and then
// runs every check in turn, in this order: some set the potential that the
// next ones read.
#include "MonteCarlo/mobilitydeltadoped2deg.hpp"
#include "common/command_line_module.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "green/profile_getters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "main/main_program.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace fn = sq3::functions;
namespace gitter = sq3::gitter;
using test_support::contains;
using test_support::has_line;

namespace {

const char* device = R"($global-settings
 output-directory = output/
 debug-level = 0
 number-of-parallel-threads = 1
$end_global-settings
$simulation-dimension
 dimension = 1
 orientation = 1 0 0
$end_simulation-dimension
$domain-coordinates
 x-coordinates = 0d0 10d0
 pseudomorphic-on = GaAs
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = line  region-priority = 1  x-coordinates = 0d0 2d0
 region-number = 2  base-geometry = line  region-priority = 1  x-coordinates = 2d0 8d0
 region-number = 3  base-geometry = line  region-priority = 1  x-coordinates = 8d0 10d0
$end_regions
$grid-specification
 x-grid-lines = 0d0 2d0 8d0 10d0
 x-nodes = 7 23 7
 x-grid-factors = 1d0 1d0 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 3 4
 cluster-number = 2  region-numbers = 2
$end_region-cluster
$material
 material-number = 1  material-name = Al(x)Ga(1-x)As  alloy-function = constant  cluster-numbers = 1
 material-number = 2  material-name = GaAs  cluster-numbers = 2
$end_material
$alloy-function
 material-number = 1  function-name = constant  xalloy = 0.3d0
$end_alloy-function
$doping-function
 doping-function-number = 1  impurity-number = 1  doping-concentration = 1d0  only-region = 0d0 10d0
$end_doping-function
$impurity-parameters
 impurity-number = 1  impurity-name = Si-donor  impurity-type = n-type
 number-of-energy-levels = 1  energy-levels-relative = 0.005d0  degeneracy-of-energy-levels = 2
$end_impurity-parameters
$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters
$simulation-flow-control
 flow-scheme = 40
 strain-calculation = zero-strain-amorphous
$end_simulation-flow-control
$quantum-regions
 region-number = 1  region-priority = 1  base-geometry = line  x-coordinates = 0.25d0 9.75d0
$end_quantum-regions
$quantum-cluster
 cluster-number = 1  region-numbers = 1
$end_quantum-cluster
$quantum-model-electrons
 model-number = 1  cluster-numbers = 1  model-name = effective-mass
 conduction-band-numbers = 1
 number-of-eigenvalues-per-band = 2
 separation-model = eigenvalue
 boundary-condition-100 = Dirichlet
$end_quantum-model-electrons
$global-parameters-NEGF
 grid_points_in_z = 40
 grid_points_in_Ez = 4
 grid_points_in_E = 4
$end_global-parameters-NEGF
$scattering-mechanisms
 acoustic-phonon-scattering = inelastic
 max_cycle_counter = 1
$end_scattering-mechanisms
)";

constexpr int n = 40;

// GaAs covers the cells 9..32 (2 to 8 nm).
bool gaas_cell(int i) {
    return i >= 9 && i <= 32;
}

std::vector<double> get(const std::function<void(std::span<double>)>& getter, int size = n) {
    std::vector<double> v(static_cast<std::size_t>(size), -1.0);
    sq3::out::capture notes;
    getter(v);
    return v;
}

// The electrostatic potential of every address set to the position of its
// node (nm).
void potential_is_position() {
    for (int a = 1; a <= gitter::lengvecv; ++a)
        sq3::potentials::phiv(a) = gitter::xgridv_nm(gitter::phys_gridm(a, 1));
}

// The run of the program in a fresh folder, and the log it printed; the
// folder and the run state go when the test is done.
struct main_simulation {
    fs::path dir = test_support::fresh_dir("green_profile_getters");
    std::string printed;

    main_simulation() {
        sq3::run_state::reset_all();
        for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
            test_support::write_file(dir / name, test_support::shipped_data_file(name));
        test_support::write_file(dir / "device.in", device);
        const fs::path old = fs::current_path();
        fs::current_path(dir);
        sq3::command_line_module::set_process_arguments({"semquill3", "-inputfile", "device.in"});
        sq3::out::capture cap;
        try {
            sq3::main_program::run();
        } catch (const sq3::stop_exception&) {
        }
        printed = cap.str();
        fs::current_path(old);
    }
    ~main_simulation() {
        test_support::remove_scratch_dir(dir);
        sq3::run_state::reset_all();
    }
};

void the_negf_run_takes_every_profile_and_reaches_the_scattering_rates(const std::string& printed) {
    // The set-up pass builds the LO pair and coupling tables, the
    // self-energy update adds the inelastic acoustic and LO phonons, and the
    // scattering rates follow.
    EXPECT_TRUE(has_line(printed, "   ... polar LO phonon scattering")) << printed;
    EXPECT_TRUE(contains(printed, " maximum acoustic phonon energy: E_D' = ")) << printed;
    EXPECT_TRUE(has_line(printed, " Get the new self-energies. (finished)")) << printed;
    EXPECT_TRUE(contains(printed, "Call scattering rate...")) << printed;
    EXPECT_FALSE(contains(printed, "not available in this build.")) << printed;
    EXPECT_TRUE(has_line(printed, " map_qr_halvardV(num_qr)%number_of_points =          38")) << printed;
}

void band_edge_at_the_inner_nodes() {
    const auto cb = get([](auto v) { fn::getcbprofile(n, v); });
    const double barrier = cb[0], well = cb[19];
    EXPECT_GT(barrier - well, 0.2); // the band offset of Al(0.3)Ga(0.7)As
    // NEGF point i reads the first address of node i + 1; at the interface
    // nodes 9 and 33 that is the copy of the cell below. The last point is
    // the right boundary node.
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(cb[i - 1], gaas_cell(i) ? well : barrier) << i;
}

void potential_at_the_cell_centres() {
    potential_is_position();
    const auto p = get([](auto v) { fn::getpotential_phiv(n, v); });
    // The end cells take their inner node, every other cell the mean of its
    // two nodes; the boundary nodes are never read.
    EXPECT_NEAR(p[0], 0.25, 1e-12);
    for (int i = 2; i < n; ++i)
        EXPECT_NEAR(p[i - 1], (i - 0.5) * 0.25, 1e-12) << i;
    EXPECT_NEAR(p[n - 1], 9.75, 1e-12);
}

void mass_of_the_quantum_region_under_the_inner_points() {
    const auto m = get([](auto v) { fn::geteffmassprofile(n, v); });
    EXPECT_NEAR(m[19], 0.067, 1e-12);
    EXPECT_GT(m[0], 0.08);
    // Quantum point p lies under NEGF point p + 1 (cell p + 1); the end
    // points repeat their neighbour.
    for (int i = 1; i <= n; ++i)
        EXPECT_EQ(m[i - 1], gaas_cell(i) ? m[19] : m[0]) << i;
}

void material_grid_profiles() {
    std::vector<double> optic(n);
    const auto eps = get([&](auto v) { fn::getdielectricprofile(n, v, optic); });
    EXPECT_NEAR(eps[19], 12.9, 1e-9);
    EXPECT_NEAR(optic[19], 10.89, 1e-9);
    EXPECT_LT(eps[0], eps[19]);
    for (int i = 1; i <= n; ++i) {
        EXPECT_EQ(eps[i - 1], gaas_cell(i) ? eps[19] : eps[0]) << i;
        EXPECT_EQ(optic[i - 1], gaas_cell(i) ? optic[19] : optic[0]) << i;
    }
    // 1e18 cm^-3 = 1e24 m^-3 = 1e-6 per cubic Angstrom, as total doping of
    // the material points and as donors of the inner nodes.
    for (double d : get([](auto v) { fn::gettotaldopingprofile(n, v); }))
        EXPECT_NEAR(d, 1e-6, 1e-15);
    for (double d : get([](auto v) { fn::getdopingprofile(n, v); }))
        EXPECT_NEAR(d, 1e-6, 1e-15);
}

// The alloy-disorder potential is a replaceable service: a stand-in here,
// the Monte Carlo mobility's by default.
void alloy_profile_with_a_stand_in_and_the_default_potential() {
    static std::vector<std::string> bands;
    bands.clear();
    std::vector<double> potential(n);
    const auto alloy = get([&](auto v) {
        fn::getalloyprofile(n, v, potential, [](int i, std::string_view band) {
            bands.emplace_back(band);
            return 0.01 * i;
        });
    });
    for (int i = 1; i <= n; ++i) {
        if (!gaas_cell(i)) {
            EXPECT_NEAR(alloy[i - 1], 0.3, 1e-12) << i;
        }
        EXPECT_NEAR(potential[i - 1], 0.01 * i, 1e-15);
    }
    EXPECT_EQ(bands, std::vector<std::string>(n, "Gamma"));
    // By default each point gets |E_c(x = 0) - E_c(x = 1)| of its Gamma
    // valley, the alloy-disorder potential of the Monte Carlo mobility:
    // that of the AlGaAs end points in the barrier, none in the binary.
    std::vector<double> unused(n);
    fn::getalloyprofile(n, unused, potential);
    for (int i = 1; i <= n; ++i) {
        EXPECT_DOUBLE_EQ(potential[i - 1],
                         sq3::mobilitydeltadoped2deg::alloydisorderscatteringpotential(i, "Gamma"))
            << i;
        if (gaas_cell(i))
            EXPECT_EQ(potential[i - 1], 0.0) << i;
        else
            EXPECT_GT(potential[i - 1], 0.1) << i;
    }
}

void band_profile_of_every_node() {
    std::fill(sq3::potentials::phiv.begin(), sq3::potentials::phiv.end(), 0.0);
    const auto cb = get([](auto v) { fn::getcbprofile(n, v); });
    sq3::array3<double> band({gitter::n_1, 1, 1});
    fn::getbandprofile(band);
    EXPECT_EQ(band(1, 1, 1), cb[0]);
    EXPECT_EQ(band(20, 1, 1), cb[19]);
    // An interface node: the mean of its two copies.
    EXPECT_NEAR(band(9, 1, 1), 0.5 * (cb[0] + cb[19]), 1e-12);
    EXPECT_NEAR(band(33, 1, 1), 0.5 * (cb[0] + cb[19]), 1e-12);
    // The potential energy in eV is subtracted.
    potential_is_position();
    fn::getbandprofile(band);
    EXPECT_NEAR(band(5, 1, 1), cb[0] - 1.0, 1e-12);
}

void grid_counts_that_do_not_match_stop() {
    struct row {
        std::function<void()> call;
        const char* first;
    };
    std::vector<double> v(n + 1), w(n + 1);
    const row rows[] = {
        {[&] { fn::getcbprofile(n + 1, v); },
         " cannot be larger than the number of the semquill grid points - 1,"},
        {[&] { fn::getpotential_phiv(n - 1, v); },
         " Error GetPotential_phiV: So far it is assumed that the number of the grid points"},
        {[&] { fn::getdielectricprofile(n - 1, v, w); },
         " Error GetDielectricProfile: So far it is assumed that the number of the grid points"},
        {[&] { fn::gettotaldopingprofile(n, v); },
         " Error GetTotalDopingProfile: Size of 'new_doping_profileV' is not equal to n_1_MatGrid."},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.first);
        const auto c = test_support::run_captured(r.call);
        EXPECT_EQ(c.status, 1);
        EXPECT_TRUE(has_line(c.out, r.first)) << c.out;
        EXPECT_EQ(v[0], 0.0); // nothing written before the checks pass
    }
    const auto c = test_support::run_captured(rows[0].call);
    EXPECT_EQ(test_support::tail(c.out, 4),
              (std::vector<std::string>{" semquill grid:           41", " NEGF grid:               41",
                                        " Please adjust your grids so that it holds:",
                                        " semquill_grid_points - 1 = green_grid_points"}));
}

void one_dimension_only() {
    namespace mcm = sq3::module_common_masks;
    std::vector<double> v(n), w(n);
    const std::pair<std::function<void()>, const char*> rows[] = {
        {[&] { fn::getcbprofile(n, v); }, "Error GetCBProfile: This subroutine is only valid for 1D."},
        {[&] { fn::getpotential_phiv(n, v); },
         "Error GetPotential_phiV: This subroutine is only valid for 1D."},
        {[&] { fn::geteffmassprofile(n, v); },
         "Error GetEffMassProfile: This subroutine is only valid for 1D."},
        {[&] { fn::getnonparabolicityprofile(n, v); },
         "Error GetNonParabolicityProfile: This subroutine is only valid for 1D."},
        {[&] { fn::getdielectricprofile(n, v, w); },
         "Error GetDielectricProfile: This subroutine is only valid for 1D."},
        {[&] { fn::getalloyprofile(n, v, w); },
         "Error GetAlloyProfile: This subroutine is only valid for 1D."},
        {[&] { fn::gettotaldopingprofile(n, v); },
         "Error GetDopingProfile: This subroutine is only valid for 1D."},
        {[&] { fn::getdopingprofile(n, v); },
         "Error GetDopingProfile: This subroutine is only valid for 1D."},
    };
    mcm::domain_dimension = 2;
    for (const auto& [call, message] : rows) {
        const auto c = test_support::run_captured(call);
        EXPECT_EQ(c.status, 1);
        EXPECT_EQ(c.message, message);
        EXPECT_EQ(c.out, "");
    }
    mcm::domain_dimension = 1;
}

} // namespace

TEST(ProfileGetters, OneRunServesEveryGetter) {
    const main_simulation run;
    {
        SCOPED_TRACE("the NEGF run takes every profile and reaches the scattering rates");
        the_negf_run_takes_every_profile_and_reaches_the_scattering_rates(run.printed);
    }
    const std::pair<const char*, void (*)()> checks[] = {
        {"band edge at the inner nodes", band_edge_at_the_inner_nodes},
        {"potential at the cell centres", potential_at_the_cell_centres},
        {"mass of the quantum region under the inner points",
         mass_of_the_quantum_region_under_the_inner_points},
        {"material grid profiles", material_grid_profiles},
        {"alloy profile with a stand in and the default potential",
         alloy_profile_with_a_stand_in_and_the_default_potential},
        {"band profile of every node", band_profile_of_every_node},
        {"grid counts that do not match stop", grid_counts_that_do_not_match_stop},
        {"one dimension only", one_dimension_only},
    };
    for (const auto& [name, check] : checks) {
        SCOPED_TRACE(name);
        check();
    }
}
