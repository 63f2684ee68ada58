// The steps of the NEGF set-up pass, in process: the power-law grids, the
// point counts and weights of the spots, the grid spaced by a weighting, the
// upper energy, the grid mapper, the coherent problem of a flat lead and the
// energy-dependent mass.
#include "common/run_state.hpp"
#include "green/coherent_problem.hpp"
#include "green/energy_dependent_mass.hpp"
#include "green/global_variables.hpp"
#include "green/negf_energy_grids.hpp"
#include "green/negf_grid_routines.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "store_data/physical_data.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <limits>
#include <vector>

namespace sg = sq3::subroutines;
namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
using test_support::contains;
using test_support::has_line;
using test_support::run_captured;
using complex8 = std::complex<double>;

namespace {

// Element i (from 1) of a grid.
double at(const std::vector<double>& v, int i) {
    return v[static_cast<std::size_t>(i - 1)];
}

class SetupPass : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }
};

} // namespace

TEST_F(SetupPass, PowerLawGridSegments) {
    // 100 points over 1 eV at 0.125 V: L = int(12.5) is raised to 100 / 5.
    std::vector<double> e(100);
    sg::power_law_grid(e, 0.3, 1.3, 3.0, 0.125);
    EXPECT_NEAR(at(e, 1), 0.3 + 1e-5, 1e-15);
    EXPECT_NEAR(at(e, 20), 0.3 + 0.125, 1e-14);
    EXPECT_NEAR(at(e, 21), at(e, 20) + 1e-5, 1e-14);
    EXPECT_NEAR(at(e, 100), 1.3, 1e-14);
    // The lower segment follows ((i - 1) / (L - 1))^3.
    EXPECT_NEAR(at(e, 10), 0.3 + 1e-5 + std::pow(9.0 / 19.0, 3) * (0.125 - 1e-5), 1e-14);
    sg::power_law_grid(e, 0.3, 1.3, 3.0, 0.5);
    EXPECT_NEAR(at(e, 50), 0.8, 1e-14);
    EXPECT_NEAR(at(e, 51), 0.8 + 1e-5, 1e-14);

    // A bias of nearly the whole span would give L = n - 1 (0/0 in the upper
    // segment), a bias beyond it L > n: L is kept at n - 2.
    for (double v : {0.995, 3.0, -3.0}) {
        SCOPED_TRACE(v);
        sg::power_law_grid(e, 0.0, 1.0, 2.0, v);
        for (double x : e)
            EXPECT_TRUE(std::isfinite(x));
        EXPECT_NEAR(at(e, 98), v, 1e-14);
        EXPECT_NEAR(at(e, 100), 1.0, 1e-14);
    }
    // Without bias, and for grids too short for two segments, one segment.
    std::vector<double> three(3);
    sg::power_law_grid(three, 0.0, 1.0, 3.0, 0.4);
    EXPECT_NEAR(at(three, 2), 1e-5 + 0.125 * (1.0 - 1e-5), 1e-15);
    EXPECT_NEAR(at(three, 3), 1.0, 1e-15);
    std::vector<double> one(1);
    sg::power_law_grid(one, 0.2, 1.0, 3.0, 0.0);
    EXPECT_NEAR(at(one, 1), 0.2 + 1e-5, 1e-15);
}

TEST_F(SetupPass, SpotPointCounts) {
    struct count_case {
        int nez;
        std::vector<double> weights, counts;
        bool reset; // a negative count gave equal shares
    };
    const std::vector<count_case> cases{
        {100, {0.5, 0.25, 0.25}, {50, 25, 25}, false},
        // 12.5 is raised to 50 / 3 = 16; the sum 107 comes off the largest.
        {100, {0.75, 0.125, 0.125}, {68, 16, 16}, false},
        // At least 4 points each leave the largest at -2: equal shares.
        {6, {1.0 / 3, 1.0 / 3, 1.0 / 3}, {2, 2, 2}, true},
        {7, {0.5, 0.5}, {3, 4}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nez);
        std::vector<double> w = c.weights;
        const int n = static_cast<int>(w.size());
        const auto r = run_captured([&] { sg::spot_point_counts(w, n, c.nez); });
        EXPECT_EQ(w, c.counts);
        EXPECT_EQ(contains(r.out, "error in spot_weighting, got a negative weight!"), c.reset) << r.out;
    }
}

TEST_F(SetupPass, GridSpacedByAWeighting) {
    // Dense where the weighting is large: steps 1.1 max - w(i).
    std::vector<double> grid(4);
    sg::fillinhomogeneousgrid(0.0, 1.0, std::vector<double>{0.0, 1.0, 0.0, 0.0}, grid);
    const double s = 0.1 + 1.1 + 1.1;
    EXPECT_NEAR(at(grid, 2), 0.1 / s, 1e-15);
    EXPECT_NEAR(at(grid, 3), 1.2 / s, 1e-15);
    EXPECT_NEAR(at(grid, 4), 1.0, 1e-15);
    // A constant weighting, and one that is zero everywhere (0/0 before),
    // give the evenly spaced grid.
    for (double w : {0.7, 0.0}) {
        sg::fillinhomogeneousgrid(0.5, 2.0, std::vector<double>(4, w), grid);
        for (int i = 1; i <= 4; ++i)
            EXPECT_NEAR(at(grid, i), 0.5 + 0.5 * (i - 1), 1e-14) << w;
    }
    const auto r =
        run_captured([&] { sg::fillinhomogeneousgrid(0.0, 1.0, std::vector<double>(3, 1.0), grid); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(has_line(r.out, " Error FillInhomogeneousGrid: length /= SIZE(weightingV)")) << r.out;
    EXPECT_TRUE(has_line(r.out, " SIZE(weightingV) =            3")) << r.out;
}

TEST_F(SetupPass, SpotWeightsFromTheLesserGreensFunction) {
    // One point, in-plane grid 0 .. 0.8 eV in steps of 0.2, density 1
    // everywhere: every interval weighs 0.2 * 0.2.
    nc::nz = 1;
    nc::nez = 5;
    nc::ne = 2;
    ASSERT_TRUE(gv::greenlt4.allocate({1, 1, 5, 2}));
    gv::greenlt4.fill(complex8(0.0, 1.0));
    const std::vector<double> ez{0.0, 0.2, 0.4, 0.6, 0.8}, e{1.0, 2.0};
    std::vector<double> w(5, -1.0);
    // Spots at 0.2 and 0.6: intervals from 0 and 0.2 count for the first,
    // the one from 0.6 for the second, the one from the midpoint 0.4 for
    // neither.
    sg::find_spot_weight2(2, {}, std::vector<double>{0.2, 0.6}, w, ez, e);
    EXPECT_NEAR(w[0], 2.0 / 3.0, 1e-15);
    EXPECT_NEAR(w[1], 1.0 / 3.0, 1e-15);
    EXPECT_EQ(w[2], -1.0);
    // A single spot weighs 1; without density the spots share equally.
    sg::find_spot_weight2(1, {}, std::vector<double>{0.2}, w, ez, e);
    EXPECT_EQ(w[0], 1.0);
    gv::greenlt4.fill(complex8{});
    sg::find_spot_weight2(3, {}, std::vector<double>{0.1, 0.3, 0.7}, w, ez, e);
    for (int k = 0; k < 3; ++k)
        EXPECT_DOUBLE_EQ(w[static_cast<std::size_t>(k)], 1.0 / 3.0);
}

TEST_F(SetupPass, UpperEnergyOfTheGrids) {
    pc::muv = {0.1, 0.3};
    sq3::physical_data::kbt = 0.025;
    gv::max_energy_factor = 10.0;
    pc::lo_phononenergy = 0.036;
    double e_max = 0.0;
    const auto r = run_captured([&] { e_max = sg::getmaxenergytotalenergygrid(1); });
    EXPECT_NEAR(e_max, 0.55, 1e-15);
    EXPECT_TRUE(
        has_line(r.out, " Total energy grid: maximum energy = E_max + E_max_chem =     0.550000 [eV]"))
        << r.out;
    EXPECT_TRUE(has_line(r.out, "  max_energy_factor * kBT  >  energy of two LO phonons")) << r.out;
    EXPECT_TRUE(has_line(r.out, "  maximum value of chemical potentials: E_max_chem =     0.300000 [eV]"))
        << r.out;
}

TEST_F(SetupPass, GridMapperCarriesBlocksByDistanceFromTheFirstPoint) {
    nc::nez = 3;
    nc::ne = 3;
    gv::poisson_counter = 3;
    sq3::negf_array<complex8, 4> f;
    ASSERT_TRUE(f.allocate({2, 1, 3, 3}));
    const auto value = [](int j, int i) { return complex8(10.0 * i + j, 1.0); };
    const auto fill = [&] {
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                for (int z = 1; z <= 2; ++z)
                    f(z, 1, j, i) = value(j, i);
    };
    const std::vector<double> old_e{1.0, 2.0, 3.0}, old_ez{0.0, 1.0, 2.0};
    // Identical grids, and the same grids shifted by 0.25 eV.
    for (double shift : {0.0, 0.25}) {
        SCOPED_TRACE(shift);
        fill();
        std::vector<double> e(old_e), ez(old_ez);
        for (double& x : e)
            x += shift;
        for (double& x : ez)
            x += shift;
        sg::grid_mapper(old_ez, old_e, ez, e, f);
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j) {
                const double ei = e[static_cast<std::size_t>(i - 1)],
                             ezj = ez[static_cast<std::size_t>(j - 1)];
                // The last point of a grid reads its second-to-last one.
                const complex8 expected = ei > ezj   ? value(std::min(j, 2), std::min(i, 2))
                                          : ei < ezj ? complex8{}
                                                     : value(j, i);
                EXPECT_EQ(f(1, 1, j, i), expected) << j << " " << i;
                EXPECT_EQ(f(2, 1, j, i), expected) << j << " " << i;
            }
    }
    // Points beyond the old span read the old second-to-last point.
    fill();
    sg::grid_mapper(old_ez, old_e, std::vector<double>{0.0, 0.5, 5.0}, std::vector<double>{1.0, 7.0, 9.0}, f);
    EXPECT_EQ(f(1, 1, 3, 3), value(2, 2));
    EXPECT_EQ(f(1, 1, 2, 2), value(1, 2));
    EXPECT_EQ(f(1, 1, 3, 1), complex8{}); // E < Ez
}

namespace {

// A flat chain of uniform mass: nz points, one contact point, hopping t.
class FlatLead : public SetupPass {
  protected:
    void SetUp() override {
        SetupPass::SetUp();
        dir_ = test_support::fresh_dir("coherent_problem");
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectorycontactc = "contact/";
        std::filesystem::create_directories(dir_ / "contact");
        for (const char* f : {"drift.dat", "drift2.dat"})
            test_support::write_file(dir_ / "contact" / f, "");
        sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
        pc::elementary_charge = 1.602176634e-19;
        pc::temperature = 300.0;
        nc::nz = 4;
        nc::c_nz = 1;
        nc::delta = 2.0;
        nc::ne = 1;
        nc::nez = static_cast<int>(ez_.size());
        const double t0 = 3.80998 / (nc::delta * nc::delta);
        pc::kinetic = t0 / 0.067;
        t_ = t0 / mass_;
        energy_ = 6.0 * t_;
        ASSERT_TRUE(gv::e_mappingv.allocate({1}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nc::nez}));
        gv::e_mappingv(1) = energy_;
        for (int j = 1; j <= nc::nez; ++j)
            gv::ez_mappingv(j) = ez_[static_cast<std::size_t>(j - 1)] * t_;
        for (auto* p : {&gv::potentialv, &gv::ex_potentialv, &gv::dopingv, &gv::massv})
            ASSERT_TRUE(p->allocate({nc::nz}));
        gv::massv.fill(mass_);
        ASSERT_TRUE(gv::left_contact_potv.allocate({1}));
        ASSERT_TRUE(gv::right_contact_potv.allocate({1}));
        ASSERT_TRUE(gv::non_par_massm.allocate({nc::nz, 1}));
        ASSERT_TRUE(gv::kineticm.allocate({nc::nz, 1}));
        gv::non_par_massm.fill(mass_);
        gv::kineticm.fill(t_);
        ASSERT_TRUE(gv::selfbrt5.allocate({1, 1, nc::nez, 1, 2}));
        ASSERT_TRUE(gv::selfblt5.allocate({1, 1, nc::nez, 1, 2}));
        ASSERT_TRUE(gv::coh_selfbrt3.allocate({nc::nez, 1, 2}));
        ASSERT_TRUE(gv::g0_diagt3.allocate({nc::nz, nc::nez, 1}));
        ASSERT_TRUE(gv::g0_upt3.allocate({nc::nz - 1, nc::nez, 1}));
        ASSERT_TRUE(gv::g0_downt3.allocate({nc::nz - 1, nc::nez, 1}));
    }
    void TearDown() override {
        SetupPass::TearDown();
        std::filesystem::remove_all(dir_);
    }
    // In-plane energies in units of t; the last one lies above E.
    const std::vector<double> ez_{0.25, 1.0, 2.0, 3.5, 4.5, 5.0, 200.0};
    const double mass_ = 0.067;
    double energy_ = 0.0; // 6 t
    double t_ = 0.0;
    std::filesystem::path dir_;
};

} // namespace

TEST_F(FlatLead, SurfaceSelfEnergyOfTheSemiInfiniteChain) {
    const auto r = run_captured([] { sg::coherent_problem(0.0); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " ... coherent Hamiltonian finished.")) << r.out;
    const double t = t_, d = nc::delta;
    for (int j = 1; j <= nc::nez; ++j) {
        const double ez = gv::ez_mappingv(j);
        SCOPED_TRACE(ez / t);
        if (ez >= energy_) {
            // E <= Ez: nothing is written.
            EXPECT_EQ(gv::selfbrt5(1, 1, j, 1, 1), complex8{});
            EXPECT_EQ(gv::g0_diagt3(2, j, 1), complex8{});
            EXPECT_EQ(gv::g0_upt3(1, j, 1), complex8{});
            continue;
        }
        const complex8 sigma = d * gv::selfbrt5(1, 1, j, 1, 1);
        if (ez < 4 * t) {
            // The surface Green's function solves g = 1 / (Ez - 2t - t^2 g).
            EXPECT_LT(std::abs(sigma - t * t / (ez - 2 * t - sigma)), 1e-12 * t);
            EXPECT_LT(sigma.imag(), 0.0);
        } else {
            EXPECT_EQ(sigma, complex8(-t, 0.0));
        }
        if (ez == 2 * t) {
            EXPECT_LT(std::abs(sigma - complex8(0.0, -t)), 1e-12 * t);
        }
        // The right lead sees the same longitudinal energy.
        EXPECT_LT(std::abs(d * gv::selfbrt5(1, 1, j, 1, 2) - sigma), 1e-12 * t);
        EXPECT_EQ(gv::coh_selfbrt3(j, 1, 1), gv::selfbrt5(1, 1, j, 1, 1));
        for (int z = 1; z <= nc::nz; ++z)
            EXPECT_NEAR(gv::g0_diagt3(z, j, 1).real(), ez - 2 * t, 1e-12 * t) << z;
        EXPECT_NEAR(gv::g0_upt3(2, j, 1).real(), t, 1e-12 * t);
        // Occupied leads at mu = 0 far below E: the lesser term vanishes.
        EXPECT_EQ(gv::selfblt5(1, 1, j, 1, 1), complex8{});
    }
    // No current yet: both drift momenta 0, one line in each drift file.
    EXPECT_EQ(test_support::lines(test_support::read_file(dir_ / "contact" / "drift.dat")),
              (std::vector<std::string>{" 0.000000E+00"}));
    EXPECT_EQ(test_support::lines(test_support::read_file(dir_ / "contact" / "drift2.dat")).size(), 1u);
}

TEST_F(FlatLead, LesserSelfEnergyOfAnOccupiedLead) {
    // mu far above E: F = 1, so Sigma^< = -(Sigma - Sigma*) = -2i Im Sigma.
    pc::muv = {energy_ + 5.0, energy_ + 5.0};
    run_captured([] { sg::coherent_problem(0.0); });
    const complex8 s = gv::selfbrt5(1, 1, 2, 1, 1);
    EXPECT_NEAR(gv::selfblt5(1, 1, 2, 1, 1).imag(), -2.0 * s.imag(), 1e-12);
    EXPECT_EQ(gv::selfblt5(1, 1, 2, 1, 1).real(), 0.0);
    // Periodic contacts after the first Poisson step keep the coherent
    // self-energies of the earlier pass and compute no lead.
    gv::contact_typec = 'P';
    gv::poisson_counter = 2;
    run_captured([] { sg::coherent_problem(0.0); });
    EXPECT_EQ(gv::selfbrt5(1, 1, 2, 1, 1), complex8{});
    EXPECT_EQ(gv::coh_selfbrt3(2, 1, 1), s);
}

namespace {

// The profiles, grids and masses that get_intmass reads and writes, for nz
// points, ne total and nez in-plane energies, zeroed, with the mass 0.067
// and the output into a fresh directory `name`, which is returned.
std::filesystem::path mass_arrays(int nz, int ne, int nez, const std::string& name) {
    nc::nz = nz;
    nc::ne = ne;
    nc::nez = nez;
    for (auto* p : {&gv::potentialv, &gv::ex_potentialv, &gv::massv, &gv::non_parabolv})
        EXPECT_TRUE(p->allocate({nz}));
    EXPECT_TRUE(gv::e_mappingv.allocate({ne}));
    EXPECT_TRUE(gv::ez_mappingv.allocate({nez}));
    EXPECT_TRUE(nc::x_coordv.allocate({nz}));
    EXPECT_TRUE(gv::non_par_massm.allocate({nz, ne}));
    EXPECT_TRUE(gv::int_massm.allocate({nez, ne}));
    const auto dir = test_support::fresh_dir(name);
    gv::greendirectoryc = (dir / "").string();
    gv::massv.fill(0.067);
    return dir;
}

} // namespace

TEST_F(SetupPass, NonparabolicMass) {
    const auto dir = mass_arrays(3, 2, 2, "intmass");
    gv::non_parabolv.fill(0.64);
    gv::ex_potentialv.fill(0.5);
    gv::potentialv(1) = 0.1;
    gv::potentialv(2) = 0.0;
    gv::potentialv(3) = std::numeric_limits<double>::quiet_NaN();
    // E - E_c + phi = 0.1 eV at point 1; the bracket is negative at E = -2 eV.
    gv::e_mappingv(1) = 0.5;
    gv::e_mappingv(2) = -2.0;
    const auto r = run_captured([] { sg::get_intmass(); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_NEAR(gv::non_par_massm(1, 1), 0.071288, 1e-15);
    EXPECT_NEAR(gv::non_par_massm(2, 1), 0.067, 1e-15);
    EXPECT_EQ(gv::non_par_massm(1, 2), 1e-6);
    EXPECT_EQ(gv::non_par_massm(3, 1), 1e-6); // NaN
    EXPECT_TRUE(has_line(r.out, " Assign mass of the first grid point to int_massM.")) << r.out;
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= 2; ++i)
            EXPECT_EQ(gv::int_massm(j, i), gv::non_par_massm(1, i));
    EXPECT_TRUE(std::filesystem::exists(dir / "mass_nonparabolicity_avs.fld"));
    EXPECT_FALSE(std::filesystem::exists(dir / "mass_nonparabolicity.mtx"));
    EXPECT_FALSE(std::filesystem::exists(dir / "massM_int.mtx"));
    // After a solve the mass is averaged with the local spectral function
    // -2 Im G^R(z, z) at the total energy ne - 1 = 1 as weight: 1 : 3 : 0 at
    // in-plane point 1; point 2 has no spectrum and takes the mass of point 1.
    gv::poisson_counter = 1;
    ASSERT_TRUE(gv::greenrt4.allocate({3, 3, 2, 2}));
    gv::greenrt4(1, 1, 1, 1) = complex8(0.3, -0.5);
    gv::greenrt4(2, 2, 1, 1) = complex8(-0.2, -1.5);
    gv::greenrt4(2, 2, 1, 2) = complex8(0.0, -9.0); // total energy ne: not read
    const auto later = run_captured([] { sg::get_intmass(); });
    ASSERT_FALSE(later.stopped()) << later.out;
    const double m1 = gv::non_par_massm(1, 1), m2 = gv::non_par_massm(2, 1);
    EXPECT_NEAR(gv::int_massm(1, 1), 0.25 * 0.071288 + 0.75 * 0.067, 1e-15);
    EXPECT_NEAR(gv::int_massm(1, 1), 0.25 * m1 + 0.75 * m2, 1e-15);
    EXPECT_NEAR(gv::int_massm(1, 2), 0.25 * gv::non_par_massm(1, 2) + 0.75 * gv::non_par_massm(2, 2), 1e-15);
    EXPECT_EQ(gv::int_massm(2, 1), m1);
    // The last in-plane point without spectrum is no error, only a note.
    EXPECT_FALSE(contains(later.out, "Error subroutine get_intmass")) << later.out;
    EXPECT_TRUE(has_line(later.out, " Assign mass of the first grid point to int_massM(j).")) << later.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "massM_int.mtx"));
    std::filesystem::remove_all(dir);
}

// The averaged mass takes the spectrum at the total energy E(ne - 1). Every
// empty spectrum but the last point's prints its error line; an in-plane
// point at or above that energy has no Green's function there, and a note
// after its lines says that its spectrum is empty by construction.
TEST_F(SetupPass, EmptySpectrumAtOrAboveTheTotalEnergyIsNoted) {
    const auto dir = mass_arrays(2, 3, 3, "intmass_closed");
    ASSERT_TRUE(gv::greenrt4.allocate({2, 2, 3, 3}));
    gv::poisson_counter = 1;
    const double e[] = {0.1, 0.2, 0.3}, ez[] = {0.05, 0.2, 0.3}; // E(2) = Ez(2): a closed pair
    for (int i = 1; i <= 3; ++i) {
        gv::e_mappingv(i) = e[i - 1];
        gv::ez_mappingv(i) = ez[i - 1];
    }
    const auto error = [](int j) {
        return " Error subroutine get_intmass: (j /= NEz). The spectrum is not positive at j =     " +
               std::to_string(j) + ", NEz =     3";
    };
    const std::string note = " Note: this in-plane energy lies at or above the total energy of the spectrum, "
                             "where the spectrum is empty by construction.";
    const std::string assigned = " Assign mass of the first grid point to int_massM(j).";
    const struct {
        complex8 g; // G^R(1, 1) at in-plane point 1 and total energy 2
        bool error_at_1;
    } cases[] = {{complex8(0.0, -0.5), false}, {complex8{}, true}};
    for (const auto& c : cases) {
        gv::greenrt4.fill(complex8{});
        gv::greenrt4(1, 1, 1, 2) = c.g;
        const auto r = run_captured([] { sg::get_intmass(); });
        ASSERT_FALSE(r.stopped()) << r.out;
        const auto lines = test_support::lines_of(r.out);
        EXPECT_EQ(has_line(r.out, error(1)), c.error_at_1) << r.out;
        // j = 2 lies at the total energy: its error line, its two lines and the note.
        const auto at = std::find(lines.begin(), lines.end(), error(2));
        ASSERT_GE(lines.end() - at, 4) << r.out;
        EXPECT_TRUE(at[1].starts_with(" SUM( spectrumM(:,j) =")) << r.out;
        EXPECT_EQ(at[2], assigned) << r.out;
        EXPECT_EQ(at[3], note) << r.out;
        EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 1) << r.out;
        // Every empty point takes the mass of grid point 1.
        EXPECT_EQ(gv::int_massm(2, 1), gv::non_par_massm(1, 1));
    }
    std::filesystem::remove_all(dir);
}

namespace {

// The two grids of a pass on 16 points, with previous grids 0.2 .. 0.95 eV.
class PassGrids : public SetupPass {
  protected:
    void SetUp() override {
        SetupPass::SetUp();
        dir_ = test_support::fresh_dir("pass_grids");
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectorytestdebugc = (dir_ / "").string();
        nc::nz = 2;
        nc::ne = nc::nez = 16;
        nc::grid_limit = 1.0;
        nc::grid_exponent = -0.3;
        for (auto* p :
             {&gv::e_mappingv, &gv::ez_mappingv, &gv::average_spectrum_e_v, &gv::average_spectrum_ez_v})
            ASSERT_TRUE(p->allocate({16}));
        for (auto* p : {&gv::ex_potentialv, &gv::potentialv})
            ASSERT_TRUE(p->allocate({2}));
        ASSERT_TRUE(gv::greenlt4.allocate({2, 2, 16, 16}));
        for (int i = 1; i <= 16; ++i)
            old_.push_back(0.2 + 0.05 * (i - 1));
        pass_.bias_step_index = 7;
        pass_.min_pot = 0.1;
        pass_.max_energy = 1.1;
        pass_.old_e_mappingv = old_;
        pass_.old_ez_mappingv = old_;
    }
    void TearDown() override {
        SetupPass::TearDown();
        std::filesystem::remove_all(dir_);
    }
    std::vector<double> grid(const sq3::negf_array<double, 1>& g) const { return {g.begin(), g.end()}; }
    std::vector<double> old_;
    sg::grid_pass pass_;
    std::filesystem::path dir_;
};

} // namespace

TEST_F(PassGrids, NewShiftedOrKeptByTheConvergence) {
    struct stage_case {
        int poisson_counter;
        double convergence;
        const char* e_line;
        const char* ez_line;
        double shift; // NaN: a new grid
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<stage_case> cases{
        // Pass 4 builds anew whatever the convergence.
        {4, 0.0, "    density_convergence > grid_limit    (or poisson_counter < 5)",
         "    density_convergence > grid_limit    (or poisson_counter < 5)", nan},
        // At grid_limit exactly: shifted so that the first point is min_pot + 1e-5.
        {5, 1.0, " Calculation is approaching convergency: Shifting previous energy grid (E grid) by ",
         " using old Ez!!!", 0.1 + 1e-5 - 0.2},
        // At 0.1 grid_limit exactly: kept.
        {5, 0.1, " Calculation has almost converged: Now keeping the total energy grid (E grid) fixed.",
         " STATIC Ez!!! (energy grid Ez does not change any more)", 0.0},
    };
    gv::e_grid_power = 2.0;
    gv::grid_power = 2.0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.poisson_counter + c.convergence);
        gv::poisson_counter = c.poisson_counter;
        gv::density_convergence = c.convergence;
        const auto r = run_captured([&] {
            sg::total_energy_grid(pass_);
            sg::inplane_energy_grid(pass_);
        });
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_TRUE(contains(r.out, c.e_line)) << r.out;
        EXPECT_TRUE(contains(r.out, c.ez_line)) << r.out;
        const auto e = grid(gv::e_mappingv), ez = grid(gv::ez_mappingv);
        for (int i = 1; i <= 16; ++i) {
            const double expected = std::isnan(c.shift)
                                        ? 0.1 + 1e-5 + std::pow((i - 1) / 15.0, 2) * (1.0 - 1e-5)
                                        : at(old_, i) + c.shift;
            EXPECT_NEAR(at(e, i), expected, 1e-14) << i;
            EXPECT_NEAR(at(ez, i), expected, 1e-14) << i;
        }
        EXPECT_TRUE(std::filesystem::exists(dir_ / "mapping_E_ind007.dat"));
        EXPECT_TRUE(std::filesystem::exists(dir_ / "mapping_Ez_ind007.dat"));
    }
}

TEST_F(PassGrids, InPlaneGridAroundTheBandEdgesOfTheEnds) {
    // Equal band edges at both ends (0.3 eV) still give two spots 0.01 apart.
    gv::grid_power = 0.0;
    gv::ex_potentialv.fill(0.3);
    const auto r = run_captured([&] { sg::inplane_energy_grid(pass_); });
    ASSERT_FALSE(r.stopped()) << r.out;
    // The spots 0.295 and 0.305 lie in the previous grid's intervals 2 and 3.
    const auto numbers = [&](const std::string& label) {
        for (const auto& l : test_support::lines(r.out))
            if (l.find(label) != std::string::npos)
                return test_support::numbers_of(l.substr(l.find(label) + label.size()));
        return std::vector<double>{};
    };
    EXPECT_EQ(numbers("We have found "), (std::vector<double>{2})) << r.out;
    EXPECT_EQ(numbers("peaks (local extremum/a) at"), (std::vector<double>{2, 3})) << r.out;
    // No density yet: equal weights, 8 points per spot.
    EXPECT_EQ(numbers("Ez-spot_weighting:"), (std::vector<double>{8, 8})) << r.out;
    EXPECT_TRUE(has_line(r.out, " The energy grid Ez (for in-plane momentum k_parallel) has been modified."))
        << r.out;
    const auto ez = grid(gv::ez_mappingv);
    for (int i = 1; i <= 16; ++i) {
        EXPECT_TRUE(std::isfinite(at(ez, i))) << i;
        if (i > 1) {
            EXPECT_GE(at(ez, i), at(ez, i - 1)) << i;
        }
    }
    EXPECT_NEAR(at(ez, 1), 0.1 + 1e-5, 1e-14);
    EXPECT_NEAR(at(ez, 16), 1.1 - 1e-5, 1e-14);
}
