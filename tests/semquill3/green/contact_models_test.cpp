// The contact models of the NEGF mode, in process, on flat chains whose
// exact surface self-energy is known: the fixed point -t exp(i theta) of a
// ballistic lead for all five models, the converged lead with scattering
// independent of the block size, the couplings, closed pairs, failed block
// solves, the contact potentials and their files, the drift histories, the
// spectrum and debug tables, the damping of the real periodic contacts and
// the one-sided occupation of the periodic laser contacts.
#include "common/run_state.hpp"
#include "common/system_specific_module.hpp"
#include "green/contact_blocks.hpp"
#include "green/contact_models.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <gtest/gtest.h>

#include "run_program.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <complex>
#include <filesystem>
#include <string>
#include <vector>

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
namespace fs = std::filesystem;
namespace bl = sq3::blocks;
using complex8 = std::complex<double>;
using test_support::contains;
using test_support::has_line;
using test_support::numbers_of;
using test_support::read_file;
using test_support::run_captured;

namespace {

struct named_model {
    char type;
    void (*routine)(double);
};
const named_model all_models[] = {
    {'D', bl::get_direct_bulk_contacts}, {'I', bl::get_indirect_bulk_contacts}, {'L', bl::get_laser_contacts},
    {'P', bl::get_laser_contacts3},      {'R', bl::get_real_barrier_contacts},
};

class ContactModels : public ::testing::Test {
  protected:
    void SetUp() override { start(); }
    void TearDown() override {
        sq3::run_state::reset_all();
        fs::remove_all(dir_);
    }
    void start() {
        sq3::run_state::reset_all();
        dir_ = test_support::fresh_dir("negf_contacts");
        gv::greendirectoryc = (dir_ / "").string();
        gv::greendirectorycontactc = "contact/";
        gv::greendirectorytestdebugc = (dir_ / "debug" / "").string();
        fs::create_directories(dir_ / "contact");
        fs::create_directories(dir_ / "debug");
        for (const char* f : {"drift.dat", "drift2.dat"})
            test_support::write_file(dir_ / "contact" / f, "");
        sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
        pc::elementary_charge = 1.602176634e-19;
        pc::temperature = gv::left_contact_temperature = gv::right_contact_temperature = 300.0;
        pc::muv = {0.05, 0.05};
        nc::drift_dampingv = {0.5, 0.5, 0.5};
    }

    // A flat chain of nz points, blocks of cn points, hopping t everywhere,
    // band edge 0; selfbrt5 starts at zero.
    void build(int nz, int cn, int nr, double delta, double t, const std::vector<double>& ez,
               const std::vector<double>& e) {
        nc::nz = nz;
        nc::c_nz = cn;
        nc::nr_dself = nr;
        nc::delta = delta;
        nc::nez = static_cast<int>(ez.size());
        nc::ne = static_cast<int>(e.size());
        t_ = t;
        const int nez = nc::nez, ne = nc::ne;
        for (auto* a : {&gv::contact_greenrt5, &gv::contact_selflt5, &gv::selfbrt5, &gv::selfblt5})
            ASSERT_TRUE(a->allocate({cn, cn, nez, ne, 2}));
        ASSERT_TRUE(gv::coh_selfbrt3.allocate({nez, ne, 2}));
        ASSERT_TRUE(gv::greenrt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::greenlt4.allocate({nz, nz, nez, ne}));
        ASSERT_TRUE(gv::selfrt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
        ASSERT_TRUE(gv::selflt4.allocate({1, -nr, 1, 1}, {nz, nr, nez, ne}));
        ASSERT_TRUE(gv::kineticm.allocate({nz, ne}));
        for (auto* p : {&gv::potentialv, &gv::ex_potentialv, &gv::massv, &gv::dopingv})
            ASSERT_TRUE(p->allocate({nz}));
        ASSERT_TRUE(gv::left_contact_potv.allocate({cn}));
        ASSERT_TRUE(gv::right_contact_potv.allocate({cn}));
        ASSERT_TRUE(gv::e_mappingv.allocate({ne}));
        ASSERT_TRUE(gv::ez_mappingv.allocate({nez}));
        gv::kineticm.fill(t);
        gv::massv.fill(0.067);
        gv::dopingv.fill(1e-6);
        for (int j = 1; j <= nez; ++j)
            gv::ez_mappingv(j) = ez[static_cast<std::size_t>(j - 1)];
        for (int i = 1; i <= ne; ++i)
            gv::e_mappingv(i) = e[static_cast<std::size_t>(i - 1)];
    }
    // -t exp(i theta), cos theta = 1 - Ez / (2t): delta times the exact
    // boundary self-energy of the ballistic semi-infinite chain.
    complex8 surface(double ez) const {
        return -t_ * std::exp(complex8(0.0, std::acos(1.0 - ez / (2.0 * t_))));
    }
    // The NEGF set-up's start: the exact value in the corner of each contact.
    void coherent_start() {
        const int c = nc::c_nz;
        for (int i = 1; i <= nc::ne; ++i)
            for (int j = 1; j <= nc::nez; ++j)
                if (gv::e_mappingv(i) > gv::ez_mappingv(j)) {
                    gv::selfbrt5(1, 1, j, i, 1) = surface(gv::ez_mappingv(j)) / nc::delta;
                    gv::selfbrt5(c, c, j, i, 2) = surface(gv::ez_mappingv(j)) / nc::delta;
                }
    }
    // Every scattering band the same at every point.
    void uniform_scattering(const std::vector<complex8>& bands) {
        const int nr = nc::nr_dself;
        for (int i = 1; i <= nc::ne; ++i)
            for (int j = 1; j <= nc::nez; ++j)
                for (int d = -nr; d <= nr; ++d)
                    for (int p = 1; p <= nc::nz; ++p)
                        gv::selfrt4(p, d, j, i) = bands[static_cast<std::size_t>(d + nr)];
    }
    std::vector<std::string> file_lines(const std::string& rel) const {
        return test_support::lines(read_file(dir_ / rel));
    }

    fs::path dir_;
    double t_ = 0.0;
};

const double t_gaas = 3.80998 / (0.067 * 4.0); // m = 0.067, delta = 2 Angstrom

} // namespace

TEST_F(ContactModels, BallisticLeadIsAFixedPointOfEveryModel) {
    // One call from the exact surface self-energy reproduces it in the
    // device's corner element of both contacts, and nothing else.
    const std::vector<double> ez{0.01, 0.05, 0.2, 3.0}, e{0.02, 0.1, 0.3, 5.0};
    for (const named_model& m : all_models) {
        SCOPED_TRACE(m.type);
        start();
        build(10, 3, 2, 2.0, t_gaas, ez, e);
        coherent_start();
        gv::cycle_counter = 1;
        gv::poisson_counter = 1;
        const auto r = run_captured([&] { m.routine(0.0); });
        ASSERT_FALSE(r.stopped()) << r.out;
        const int c = nc::c_nz;
        for (int i = 1; i <= nc::ne; ++i)
            for (int j = 1; j <= nc::nez; ++j) {
                if (!(e[i - 1] > ez[j - 1])) continue;
                const complex8 want = surface(ez[j - 1]);
                EXPECT_NEAR(std::abs(nc::delta * gv::selfbrt5(1, 1, j, i, 1) - want), 0.0, 1e-12) << i << j;
                EXPECT_NEAR(std::abs(nc::delta * gv::selfbrt5(c, c, j, i, 2) - want), 0.0, 1e-12) << i << j;
                EXPECT_NEAR(std::abs(nc::delta * gv::coh_selfbrt3(j, i, 1) - want), 0.0, 1e-12);
                EXPECT_NEAR(std::abs(nc::delta * gv::coh_selfbrt3(j, i, 2) - want), 0.0, 1e-12);
                for (int b = 1; b <= c; ++b)
                    for (int a = 1; a <= c; ++a) {
                        if (a != 1 || b != 1) {
                            EXPECT_LT(std::abs(gv::selfbrt5(a, b, j, i, 1)), 1e-13);
                        }
                        if (a != c || b != c) {
                            EXPECT_LT(std::abs(gv::selfbrt5(a, b, j, i, 2)), 1e-13);
                        }
                    }
                // The lesser self-energy at the lead's Fermi occupation.
                const double f = sq3::functions::fermi(e[i - 1], 0.05);
                const complex8 s = gv::selfbrt5(1, 1, j, i, 1);
                EXPECT_NEAR(std::abs(gv::selfblt5(1, 1, j, i, 1) - (-f * (s - std::conj(s)))), 0.0, 1e-12);
            }
    }
}

TEST_F(ContactModels, DirectLeadWithScatteringConvergesToOneSurfaceForEveryBlockSize) {
    // Repeated calls iterate the lead; the converged boundary self-energy
    // belongs to the infinite lead and so cannot depend on how it is cut
    // into blocks. Unequal bands d and -d catch a flipped orientation.
    const std::vector<double> ez{0.05, 2.0, 20.0}, e{30.0};
    const double t = t_gaas, delta = 2.0;
    const std::vector<complex8> bands{complex8(0.03, -0.01) * t / delta, complex8(-0.01, -0.02) * t / delta,
                                      complex8(0.0, -0.15) * t / delta, complex8(0.02, -0.03) * t / delta,
                                      complex8(-0.02, -0.01) * t / delta};
    std::vector<std::vector<complex8>> corner; // per block size: the lead's 2 x 2 corners, per Ez
    for (const int cn : {3, 4, 6}) {
        SCOPED_TRACE(cn);
        start();
        build(12, cn, 2, delta, t, ez, e);
        uniform_scattering(bands);
        for (int call = 1; call <= 200; ++call) {
            gv::cycle_counter = call;
            ASSERT_FALSE(run_captured([] { bl::get_direct_bulk_contacts(0.0); }).stopped());
        }
        std::vector<complex8> v;
        for (int j = 1; j <= 3; ++j)
            for (int b = 1; b <= 2; ++b)
                for (int a = 1; a <= 2; ++a) {
                    v.push_back(delta * gv::selfbrt5(a, b, j, 1, 1));
                    v.push_back(delta * gv::selfbrt5(cn - 2 + a, cn - 2 + b, j, 1, 2));
                }
        corner.push_back(v);
    }
    for (std::size_t k = 0; k < corner[0].size(); ++k) {
        EXPECT_NEAR(std::abs(corner[1][k] - corner[0][k]), 0.0, 1e-9 * t) << k;
        EXPECT_NEAR(std::abs(corner[2][k] - corner[0][k]), 0.0, 1e-9 * t) << k;
    }
    // With only the diagonal band the surface is known in closed form:
    // t^2 g^2 - x g + 1 = 0, x = Ez - 2t - delta Sigma0, the decaying root.
    start();
    build(12, 3, 1, delta, t, ez, e);
    uniform_scattering({0.0, bands[2], 0.0});
    for (int call = 1; call <= 200; ++call)
        ASSERT_FALSE(run_captured([] { bl::get_direct_bulk_contacts(0.0); }).stopped());
    for (int j = 1; j <= 3; ++j) {
        const complex8 x = ez[j - 1] - 2.0 * t - delta * bands[2];
        const complex8 root = std::sqrt(x * x - 4.0 * t * t);
        complex8 g = (x + root) / (2.0 * t * t);
        if (std::abs(t * g) > 1.0) g = (x - root) / (2.0 * t * t);
        EXPECT_NEAR(std::abs(delta * gv::selfbrt5(1, 1, j, 1, 1) - t * t * g), 0.0, 1e-10 * t) << j;
        EXPECT_NEAR(std::abs(delta * gv::selfbrt5(3, 3, j, 1, 2) - t * t * g), 0.0, 1e-10 * t) << j;
    }
}

TEST_F(ContactModels, CouplingsHoldTheBandAcrossTheBlockEdge) {
    // Block of 4; tau1m couples its last points to the next block's first
    // ones (row - column = c_nz - d), tau2m the transposed corner.
    for (const int nr : {1, 3}) {
        SCOPED_TRACE(nr);
        start();
        build(8, 4, nr, 2.0, 5.0, {0.1}, {0.2});
        std::vector<complex8> bands;
        for (int d = -nr; d <= nr; ++d)
            bands.emplace_back(0.1 * d, 0.01 * (d + 7));
        uniform_scattering(bands);
        sq3::blocks::contact::work w;
        sq3::blocks::contact::allocate(w, sq3::blocks::contact::kind::bulk);
        sq3::blocks::contact::couplings(w, 1, 5.0, 1, 1);
        const auto t1 = w.m(w.tau1m), t2 = w.m(w.tau2m);
        for (int c = 1; c <= 4; ++c)
            for (int r = 1; r <= 4; ++r) {
                const int d = 4 - (r - c); // the distance across the edge
                complex8 want1{}, want2{};
                if (r > c && d <= nr) want1 = -2.0 * bands[static_cast<std::size_t>(nr - d)];
                if (c > r && 4 - (c - r) <= nr)
                    want2 = -2.0 * bands[static_cast<std::size_t>(nr + 4 - (c - r))];
                if (r == 4 && c == 1) want1 += 5.0;
                if (r == 1 && c == 4) want2 += 5.0;
                EXPECT_EQ(t1(r, c), want1) << r << c;
                EXPECT_EQ(t2(r, c), want2) << r << c;
            }
    }
}

TEST_F(ContactModels, ClosedPairsAndClosedLeads) {
    // E = Ez and a longitudinal energy at the right band edge are closed
    // (strict tests): the four arrays are zero, coh_selfbrt3 keeps its value.
    for (const named_model& m : all_models) {
        SCOPED_TRACE(m.type);
        start();
        build(6, 2, 1, 2.0, t_gaas, {0.1, 0.3}, {0.1, 0.5});
        // Right band edge at 0.3 eV (ex - phi), as the P model sees it (-phi).
        gv::potentialv(6) = -0.3;
        for (auto* a : {&gv::contact_greenrt5, &gv::contact_selflt5, &gv::selfbrt5, &gv::selfblt5})
            a->fill(complex8(7.0, 7.0));
        gv::coh_selfbrt3.fill(complex8(3.0, 3.0));
        gv::cycle_counter = 1;
        ASSERT_FALSE(run_captured([&] { m.routine(0.0); }).stopped());
        struct closed {
            int j, i, c;
        };
        for (const closed& z : {closed{1, 1, 1}, closed{1, 1, 2}, closed{2, 2, 2}}) {
            for (auto* a : {&gv::contact_greenrt5, &gv::contact_selflt5, &gv::selfbrt5, &gv::selfblt5})
                for (int b = 1; b <= 2; ++b)
                    for (int r = 1; r <= 2; ++r)
                        EXPECT_EQ((*a)(r, b, z.j, z.i, z.c), complex8{}) << z.j << z.i << z.c;
            EXPECT_EQ(gv::coh_selfbrt3(z.j, z.i, z.c), complex8(3.0, 3.0));
        }
        // The left lead of that pair is open and computed.
        EXPECT_NE(gv::selfbrt5(1, 1, 2, 2, 1), complex8(7.0, 7.0));
        EXPECT_NE(gv::coh_selfbrt3(2, 2, 1), complex8(3.0, 3.0));
    }
}

TEST_F(ContactModels, FailedBlockSolves) {
    // delta = t = 1: selfbrt5 equal to the block matrix leaves an exactly
    // singular block. The direct model keeps its old self-energies, the
    // indirect ones go on with the stored block Green's function, the
    // real periodic model stops.
    struct failure_case {
        char type;
        void (*routine)(double);
        bool stops;
    };
    const failure_case cases[] = {{'D', bl::get_direct_bulk_contacts, false},
                                  {'I', bl::get_indirect_bulk_contacts, false},
                                  {'L', bl::get_laser_contacts, false},
                                  {'R', bl::get_real_barrier_contacts, true}};
    for (const failure_case& fc : cases) {
        SCOPED_TRACE(fc.type);
        start();
        build(6, 2, 1, 1.0, 1.0, {0.5}, {1.0});
        for (int c = 1; c <= 2; ++c) {
            gv::selfbrt5(1, 1, 1, 1, c) = gv::selfbrt5(2, 2, 1, 1, c) = -1.5;
            gv::selfbrt5(1, 2, 1, 1, c) = gv::selfbrt5(2, 1, 1, 1, c) = 1.0;
            gv::selfblt5(1, 1, 1, 1, c) = complex8(0.0, 0.125);
            gv::contact_greenrt5(1, 1, 1, 1, c) = gv::contact_greenrt5(2, 2, 1, 1, c) = 0.25;
        }
        const auto r = run_captured([&] { fc.routine(0.0); });
        EXPECT_TRUE(has_line(r.out, " problem in get_boundary - 2")) << r.out;
        EXPECT_TRUE(has_line(r.out, " info was           1")) << r.out;
        if (fc.stops) {
            EXPECT_EQ(r.status, 1);
            continue;
        }
        ASSERT_FALSE(r.stopped()) << r.out;
        for (int c = 1; c <= 2; ++c) {
            SCOPED_TRACE(c);
            if (fc.type == 'D') {
                EXPECT_EQ(test_support::count_of(r.out, "trying to use old contact self-energy"), 2u);
                EXPECT_EQ(gv::selfbrt5(1, 1, 1, 1, c), complex8(-1.5));
                EXPECT_EQ(gv::selfbrt5(1, 2, 1, 1, c), complex8(1.0));
                EXPECT_EQ(gv::selfblt5(1, 1, 1, 1, c), complex8(0.0, 0.125));
                // The failed solve's right-hand side is not stored.
                EXPECT_EQ(gv::contact_greenrt5(1, 1, 1, 1, c), complex8(0.25));
                EXPECT_EQ(gv::contact_greenrt5(1, 2, 1, 1, c), complex8{});
                EXPECT_EQ(gv::contact_selflt5(1, 1, 1, 1, c), complex8{});
            } else {
                // Ten passes per contact fail; the boundary comes from the
                // stored block: t^2 g at the block end away from the device.
                EXPECT_EQ(test_support::count_of(r.out, "problem in get_boundary - 2"), 20u);
                EXPECT_EQ(gv::contact_greenrt5(1, 1, 1, 1, c), complex8(0.25));
                const int a = c == 1 ? 1 : 2;
                EXPECT_EQ(gv::selfbrt5(a, a, 1, 1, c), complex8(0.25));
                EXPECT_EQ(gv::selfbrt5(1, 2, 1, 1, c), complex8{});
            }
        }
    }
    // The periodic laser block of one point: Ez above the outer chain's band
    // (k = 0, surface term t) and a profile of 4 eV make it exactly zero.
    start();
    build(6, 1, 0, 1.0, 1.0, {5.0}, {6.0});
    gv::left_contact_potv(1) = 4.0;
    const auto r = run_captured([] { bl::get_laser_contacts3(0.0); });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(test_support::tail(r.out, 2),
              (std::vector<std::string>{" problem in get_boundary - 2", " info was           1"}));
}

TEST_F(ContactModels, ContactPotentialsAndTheirFiles) {
    // The left region 1..11 rises by 0.1 V over 10 points (delta = 1), the
    // right region 15..20 falls by 0.05 V over 5.
    build(20, 4, 1, 1.0, 5.0, {0.1}, {0.2});
    for (int i = 1; i <= 20; ++i)
        gv::potentialv(i) = i <= 11 ? 0.3 + 0.01 * (i - 1) : i >= 15 ? 0.5 - 0.01 * (i - 15) : 0.4;
    gv::periodic_boundarym = {1, 11, 15, 20};
    struct potential_case {
        bool periodic;
        std::vector<double> left, right; // the files: -poissonm
    };
    const potential_case cases[] = {
        {false, {-0.3, -0.3, -0.3, -0.3}, {-0.45, -0.45, -0.45, -0.45}},
        {true, {-0.27, -0.28, -0.29, -0.3}, {-0.45, -0.44, -0.43, -0.42}},
    };
    for (const potential_case& pcase : cases) {
        for (const named_model& m : all_models) {
            if (m.type == 'I' || m.type == 'L') continue; // flat blocks, no files
            SCOPED_TRACE(std::string(1, m.type) + (pcase.periodic ? " periodic" : " flat"));
            gv::contact_poissl = pcase.periodic;
            fs::remove(dir_ / "contact" / "left_contact_potential.dat");
            ASSERT_FALSE(run_captured([&] { m.routine(0.0); }).stopped());
            const auto l = file_lines("contact/left_contact_potential.dat");
            const auto rr = file_lines("contact/right_contact_potential.dat");
            ASSERT_EQ(l.size(), 1u);
            ASSERT_EQ(rr.size(), 1u);
            const auto lv = numbers_of(l[0]), rv = numbers_of(rr[0]);
            ASSERT_EQ(lv.size(), 4u);
            for (std::size_t k = 0; k < 4; ++k) {
                EXPECT_NEAR(lv[k], pcase.left[k], 1e-9) << k;
                EXPECT_NEAR(rv[k], pcase.right[k], 1e-9) << k;
            }
        }
    }
    // The indirect models never write them.
    fs::remove(dir_ / "contact" / "left_contact_potential.dat");
    ASSERT_FALSE(run_captured([] { bl::get_laser_contacts(0.0); }).stopped());
    EXPECT_FALSE(fs::exists(dir_ / "contact" / "left_contact_potential.dat"));

    // A quasi-periodic region of one point has no slope: the run stops
    // naming the region; the indirect models do not extrapolate.
    gv::contact_poissl = true;
    gv::periodic_boundarym = {5, 5, 15, 20};
    for (const named_model& m : all_models) {
        SCOPED_TRACE(m.type);
        const auto r = run_captured([&] { m.routine(0.0); });
        if (m.type == 'I' || m.type == 'L') {
            EXPECT_FALSE(r.stopped()) << r.out;
            continue;
        }
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.out, "the left quasi-periodic region has a single grid point: start_left ="))
            << r.out;
        EXPECT_TRUE(has_line(r.out,
                             " contact_poisson = periodic needs at least two points to take the potential "
                             "slope from."))
            << r.out;
    }
}

TEST_F(ContactModels, DriftHistoriesAndTheRightDriftWithoutDoping) {
    build(6, 2, 1, 2.0, t_gaas, {0.1}, {0.2});
    gv::poisson_counter = 1;
    // Without doping at the right end the rescaled right drift is undefined:
    // the three lines, and 0 in the history instead of a non-number.
    gv::dopingv(6) = 0.0;
    gv::cycle_counter = 1;
    const auto r = run_captured([] { bl::get_direct_bulk_contacts(0.0); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " calculating the drift vector")) << r.out;
    for (const char* l :
         {" error: cannot determine the drift vector in the right lead",
          " finite doping close to right lead required", " setting drift vector in right lead to zero"})
        EXPECT_TRUE(has_line(r.out, l)) << l;
    gv::cycle_counter = 2;
    ASSERT_FALSE(run_captured([] { bl::get_direct_bulk_contacts(0.0); }).stopped());
    // The direct model appends on every call.
    EXPECT_EQ(file_lines("contact/drift.dat"), (std::vector<std::string>{" 0.000000E+00", " 0.000000E+00"}));
    EXPECT_EQ(file_lines("contact/drift2.dat"), (std::vector<std::string>{" 0.000000E+00", " 0.000000E+00"}));
    // The indirect models only with cycle_counter 1; the real periodic one always.
    struct history_case {
        void (*routine)(double);
        std::size_t lines;
    };
    for (const history_case& h :
         {history_case{bl::get_indirect_bulk_contacts, 1}, history_case{bl::get_laser_contacts, 1},
          history_case{bl::get_real_barrier_contacts, 2}}) {
        for (const char* f : {"drift.dat", "drift2.dat"})
            test_support::write_file(dir_ / "contact" / f, "");
        for (const int cycle : {1, 2}) {
            gv::cycle_counter = cycle;
            ASSERT_FALSE(run_captured([&] { h.routine(0.0); }).stopped());
        }
        EXPECT_EQ(file_lines("contact/drift.dat").size(), h.lines);
        EXPECT_EQ(file_lines("contact/drift2.dat").size(), h.lines);
    }
}

TEST_F(ContactModels, IndirectModelsAboveTheBandOfTheChain) {
    // Ez - V > 4t: acos has no real value; the wave number is taken as
    // 1 per Angstrom, so every array stays finite.
    for (const named_model& m : {all_models[1], all_models[2]}) {
        SCOPED_TRACE(m.type);
        start();
        build(6, 2, 1, 2.0, 1.0, {4.5}, {5.0});
        gv::cycle_counter = 1;
        ASSERT_FALSE(run_captured([&] { m.routine(0.0); }).stopped());
        const complex8 want = -1.0 * std::exp(complex8(0.0, 2.0)) / 2.0;
        for (int c = 1; c <= 2; ++c) {
            EXPECT_NEAR(std::abs(gv::coh_selfbrt3(1, 1, c) - want), 0.0, 1e-15);
            for (auto* a : {&gv::contact_greenrt5, &gv::contact_selflt5, &gv::selfbrt5, &gv::selfblt5})
                for (const complex8& x : a->flat())
                    EXPECT_TRUE(std::isfinite(x.real()) && std::isfinite(x.imag()));
        }
    }
}

TEST_F(ContactModels, SpectrumAndDebugTables) {
    const std::vector<double> ez{0.01, 0.05, 0.2}, e{0.1, 0.3};
    struct table_case {
        void (*routine)(double);
        int debuglevel;
        const char* ext;
        bool debug_tables;
    };
    const table_case cases[] = {{bl::get_direct_bulk_contacts, 3, ".dat", false},
                                {bl::get_direct_bulk_contacts, 4, ".dat", true},
                                {bl::get_indirect_bulk_contacts, 4, ".dat", true},
                                {bl::get_real_barrier_contacts, 4, ".mtx", true}};
    for (const table_case& tc : cases) {
        SCOPED_TRACE(std::string(tc.ext) + std::to_string(tc.debuglevel));
        start();
        build(8, 3, 2, 2.0, t_gaas, ez, e);
        coherent_start();
        sq3::system_specific_module::debuglevel = tc.debuglevel;
        ASSERT_FALSE(run_captured([&] { tc.routine(0.0); }).stopped());
        for (const char* f : {"real_selfR1", "aimag_selfR1", "real_selfR2", "aimag_selfR2"}) {
            EXPECT_EQ(fs::exists(dir_ / "debug" / (std::string(f) + tc.ext)), tc.debug_tables) << f;
            if (!tc.debug_tables) continue;
            const auto l = file_lines("debug/" + std::string(f) + tc.ext);
            ASSERT_EQ(l.size(), 2u); // one line per total energy
            EXPECT_EQ(numbers_of(l[1]).size(), 3u);
        }
        if (tc.debug_tables) {
            // real_selfR1: the left block's (1, 1), aimag_selfR2 the right's (nr, nr).
            const auto re = numbers_of(file_lines("debug/real_selfR1" + std::string(tc.ext))[1]);
            EXPECT_NEAR(re[1], gv::selfbrt5(1, 1, 2, 2, 1).real(), 5e-6 * std::abs(re[1]));
            const auto im = numbers_of(file_lines("debug/aimag_selfR2" + std::string(tc.ext))[1]);
            EXPECT_EQ(im[1], 0.0); // (2, 2) of the right block of 3 is empty
        }
        const auto mtx = file_lines("contact/contact_spec.mtx");
        ASSERT_EQ(mtx.size(), 2u); // c_nz - 1 lines
        const auto re = file_lines("contact/Re_contact_spec_ij.dat");
        const auto im = file_lines("contact/Im_contact_spec_ij.dat");
        ASSERT_EQ(re.size(), 6u);
        ASSERT_EQ(im.size(), 6u);
        EXPECT_EQ(re[0].substr(0, 13), " 0.100000E+01");
        for (int i = 1; i <= 2; ++i)
            for (int j = 1; j <= 3; ++j) {
                const auto k = static_cast<std::size_t>(3 * (i - 1) + j - 1);
                const double want = -2.0 * gv::contact_greenrt5(i, i, j, 2, 1).imag();
                const auto row = numbers_of(re[k]);
                EXPECT_EQ(row[0], i);
                EXPECT_NEAR(row[1], ez[j - 1], 5e-6 * ez[j - 1]);
                EXPECT_NEAR(row[2], want, 5e-6 * std::abs(want));
                EXPECT_NEAR(numbers_of(mtx[static_cast<std::size_t>(i - 1)])[j - 1], want,
                            5e-6 * std::abs(want));
                EXPECT_EQ(numbers_of(im[k])[2], 0.0);
            }
    }
}

TEST_F(ContactModels, RealPeriodicDampingOfTheArtificialScattering) {
    build(6, 2, 1, 2.0, t_gaas, {0.1}, {0.2});
    gv::contact_sc_pot = 0.01;
    gv::contact_sc_limit = 0.05;
    auto factor = [&](int poisson_counter, double convergence) {
        gv::poisson_counter = poisson_counter;
        gv::density_convergence = convergence;
        const auto r = run_captured([] { bl::get_real_barrier_contacts(0.0); });
        EXPECT_FALSE(r.stopped()) << r.out;
        const auto lines = test_support::lines(r.out);
        for (std::size_t k = 0; k + 2 < lines.size(); ++k)
            if (lines[k] == " " + std::string(51, '-') && lines[k + 2] == lines[k]) {
                const double printed = numbers_of(lines[k + 1]).at(0);
                const auto file = file_lines("contact/scat_damp.dat");
                EXPECT_EQ(file.size(), 1u);
                EXPECT_NEAR(numbers_of(file.at(0)).at(0), printed, 5e-6 * printed);
                return printed;
            }
        ADD_FAILURE() << r.out;
        return -1.0;
    };
    EXPECT_EQ(factor(1, 1.0), 1.0);
    EXPECT_EQ(factor(2, 0.0), 1.0);
    EXPECT_NEAR(factor(3, 0.01), 0.8, 1e-15);
    EXPECT_NEAR(factor(4, 0.05), 0.8, 1e-15); // equal to the limit: unchanged
    EXPECT_NEAR(factor(4, 0.2), 0.8, 1e-15);
    double last = 0.0;
    for (int k = 2; k <= 45; ++k)
        last = factor(5, 0.01);
    EXPECT_EQ(last, 0.00005); // 0.8^45 < 5e-5
    EXPECT_EQ(factor(2, 0.01), 1.0);
}

TEST_F(ContactModels, PeriodicContactsTakeTheOccupationOfTheQuasiPeriodicRegion) {
    // A flat chain at 0 V: the first call fills the leads at the Fermi
    // function; the device's G^R is then solved with them. Each lead fills
    // half of the local density of states of the reflectionless chain, so
    // the one-sided occupation is f(E)/2 at every grid point.
    const std::vector<double> ez{0.001, 0.005, 0.03, 0.05, 0.08, 0.15}, e{0.01, 0.04, 0.06, 0.1, 0.2};
    const int nz = 8, cn = 2;
    build(nz, cn, 1, 2.0, t_gaas, ez, e);
    gv::periodic_boundarym = {2, 4, 5, 7};
    gv::poisson_counter = 1;
    ASSERT_FALSE(run_captured([] { bl::get_laser_contacts3(0.0); }).stopped());
    std::vector<complex8> a(static_cast<std::size_t>(nz * nz)), b(a.size());
    std::vector<lapack_int> piv(static_cast<std::size_t>(nz));
    const double delta = nc::delta, t = t_;
    for (int i = 1; i <= nc::ne; ++i)
        for (int j = 1; j <= nc::nez; ++j) {
            if (!(e[i - 1] > ez[j - 1])) continue;
            std::fill(a.begin(), a.end(), complex8{});
            std::fill(b.begin(), b.end(), complex8{});
            auto at = [&](std::vector<complex8>& m, int r, int c) -> complex8& {
                return m[static_cast<std::size_t>((c - 1) * nz + r - 1)];
            };
            for (int k = 1; k <= nz; ++k) {
                at(a, k, k) = ez[j - 1] - 2.0 * t;
                at(b, k, k) = 1.0;
                if (k < nz) at(a, k, k + 1) = at(a, k + 1, k) = t;
            }
            for (int c = 1; c <= cn; ++c)
                for (int r = 1; r <= cn; ++r) {
                    at(a, r, c) -= delta * gv::selfbrt5(r, c, j, i, 1);
                    at(a, nz - cn + r, nz - cn + c) -= delta * gv::selfbrt5(r, c, j, i, 2);
                }
            ASSERT_EQ(LAPACKE_zgesv(LAPACK_COL_MAJOR, nz, nz, a.data(), nz, piv.data(), b.data(), nz), 0);
            for (int c = 1; c <= nz; ++c)
                for (int r = 1; r <= nz; ++r)
                    gv::greenrt4(r, c, j, i) = at(b, r, c) / delta;
        }
    gv::poisson_counter = 2;
    gv::contact_occl = true;
    ASSERT_FALSE(fs::exists(dir_ / "fermi")); // get_occ2 creates it
    gv::density_convergence = 0.01;           // the table is built, the standard branch still used
    const auto r = run_captured([] { bl::get_laser_contacts3(0.0); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(has_line(r.out, " average position for the quasi-periodicity:           3           6"))
        << r.out;
    for (const char* side : {"left", "right"})
        for (int p = 1; p <= nz; ++p) {
            SCOPED_TRACE(std::string(side) + std::to_string(p));
            const auto l = file_lines("fermi/" + std::string(side) + "_fermi00" + std::to_string(p) + ".dat");
            ASSERT_EQ(l.size(), 5u); // Ez(2)..Ez(nez)
            for (int j = 2; j <= nc::nez; ++j) {
                const auto v = numbers_of(l[static_cast<std::size_t>(j - 2)]);
                ASSERT_EQ(v.size(), 5u);
                for (int i = 1; i <= nc::ne; ++i) {
                    const double want =
                        j < nc::nez && ez[j - 1] < e[i - 1] ? sq3::functions::fermi(e[i - 1], 0.05) / 2 : 0.0;
                    EXPECT_NEAR(v[static_cast<std::size_t>(i - 1)], want, 1e-6) << j << " " << i;
                }
            }
        }
    const auto em = file_lines("fermi/Emapping.dat");
    ASSERT_EQ(em.size(), 4u);
    for (int i = 2; i <= 5; ++i)
        EXPECT_NEAR(numbers_of(em[static_cast<std::size_t>(i - 2)])[0], e[i - 1], 5e-6 * e[i - 1]);

    // Converged density: the occupancy branch. contact_selflt5 holds the
    // lesser form at the table's occupation, selfblt5 moves by d = 0.5
    // towards it. The table at the shifted point (no shift at 0 V) is f/2.
    const complex8 old_bl = gv::selfblt5(1, 1, 3, 4, 1);
    gv::density_convergence = 0.001;
    ASSERT_FALSE(run_captured([] { bl::get_laser_contacts3(0.0); }).stopped());
    const complex8 s = gv::selfbrt5(1, 1, 3, 4, 1);
    const double occ = sq3::functions::fermi(e[3], 0.05) / 2;
    const complex8 lesser = -occ * (s - std::conj(s));
    EXPECT_NEAR(std::abs(gv::contact_selflt5(1, 1, 3, 4, 1) - lesser), 0.0, 1e-9 * std::abs(lesser));
    EXPECT_NEAR(std::abs(gv::selfblt5(1, 1, 3, 4, 1) - (0.5 * old_bl + 0.5 * lesser)), 0.0,
                1e-9 * std::abs(lesser));
}

TEST_F(ContactModels, DispatchByRoutineName) {
    build(6, 2, 1, 2.0, t_gaas, {0.1}, {0.2});
    struct name_case {
        const char* name;
        const char* banner;
    };
    for (const name_case& n : {name_case{"get_direct_bulk_contacts", " direct contacts!"},
                               name_case{"get_indirect_bulk_contacts", " indirect contacts!"},
                               name_case{"get_laser_contacts", " indirect laser contacts!"},
                               name_case{"get_laser_contacts3", " get_laser_contacts3: periodic contacts!"},
                               name_case{"get_real_barrier_contacts", " real_periodic contacts!"}}) {
        const auto r = run_captured([&] { bl::contact_model(n.name, 0.0); });
        EXPECT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(test_support::lines(r.out).at(0), n.banner) << r.out;
    }
}
