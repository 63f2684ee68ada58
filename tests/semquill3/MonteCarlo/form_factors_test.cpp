// Subband densities and form factors of k.p envelopes and their files.
#include "MonteCarlo/form_factors.hpp"

#include "MonteCarlo/control_montecarlo.hpp"
#include "control_routines/flow_control.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "sq3_reader_fixture.hpp"

#include <cmath>
#include <numbers>

namespace mf = sq3::mod_form_factors;
using cplx = std::complex<double>;
using sq3::array2;

namespace {

// A well of width 10 nm sampled at 0.1 nm, lengths in nm (l0 = 1).
constexpr int npoints = 100;
// The two must fit npoints, 100 * 0.1 = 10, so that the sine envelopes vanish at the last node and
// the closed-form values hold.
constexpr double width = 10.0, h = 0.1;

// Column j of vectors is subband j, and point i holds its six components in rows 6 * (i - 1) + 1
// to 6 * i, counted from 1. There is one more node than points: nodes bound the cells and the
// samples lie in their middle, which with weights h gives the midpoint rule.
struct envelopes {
    array2<cplx> vectors{{6 * npoints, 6 * npoints}};
    std::vector<double> weights = std::vector<double>(npoints, h);
    std::vector<double> nodes;
    envelopes() {
        for (int i = 0; i <= npoints; ++i)
            nodes.push_back(i * h);
    }
    // Subband j: f(z) spread over the components with the given weights.
    template <class F> void set(int j, F f, std::array<cplx, 6> split) {
        for (int i = 1; i <= npoints; ++i) {
            const double z = (i - 0.5) * h;
            for (int c = 1; c <= 6; ++c)
                vectors(6 * (i - 1) + c, j) = f(z) * split[static_cast<std::size_t>(c - 1)];
        }
    }
};

class FormFactorTest : public sq3_reader_fixture {
  protected:
    // The dimension and the carrier type reappear in the output names, as in
    // form_factors1D_hl.dat, so changing them here changes the files the tests must open.
    void reset_state() override {
        reset_all();
        sq3::mod_input_scaling::l0 = 1.0;
        sq3::dimension::dimensionc = "1D";
        sq3::control_montecarlo::mcchargec = "hl";
    }
};

} // namespace

TEST_F(FormFactorTest, NormalisedDensitiesAndTheGroundStateFormFactor) {
    // Subband 1 = sin(pi z/W) in one component: F(1, 1) = 3/(2W). Subband 2
    // = sin(2 pi z/W) spread over two components with a phase, subband 3 =
    // sin(3 pi z / W): F(1, 2) = 1/W for the incoherent densities.
    envelopes e;
    const double pi = std::numbers::pi;
    e.set(1, [&](double z) { return std::sin(pi * z / width); }, {1.0, 0, 0, 0, 0, 0});
    // The split has unit weight, 0.6^2 + 0.8^2 = 1, so the density is the same as with a single
    // component.
    e.set(2, [&](double z) { return std::sin(2 * pi * z / width); },
          {0, cplx(0.6, 0.0), 0, cplx(0.0, 0.8), 0, 0});
    // The factors 3 and 2 give an amplitude of 6 on purpose: the density can integrate to 1 only
    // if form_factors normalises it.
    e.set(3, [&](double z) { return 3.0 * std::sin(3 * pi * z / width); }, {0, 0, 0, 0, 0, 2.0});
    // The fill value -1 marks entries that are not written, which the check of ff(4, 4) relies on.
    array2<double> ff({200, 200}, -1.0);
    array2<cplx> work({npoints * 3, 6});
    const auto r = test_support::run_captured(
        [&] { mf::form_factors(e.vectors, e.weights, npoints, 3, e.nodes, "", ff, work); });
    ASSERT_FALSE(r.stopped()) << r.out;

    // The normalised density is (2/W) sin^2, and the integral of its square is 4/W^2 * 3W/8 =
    // 3/(2W) = 0.15.
    EXPECT_NEAR(ff(1, 1), 3.0 / (2.0 * width), 1e-6);
    EXPECT_NEAR(ff(1, 2), 1.0 / width, 1e-6);
    EXPECT_NEAR(ff(2, 2), 3.0 / (2.0 * width), 1e-6);
    EXPECT_EQ(ff(1, 3), ff(3, 1));
    EXPECT_EQ(ff(2, 3), ff(3, 2));
    EXPECT_EQ(ff(4, 4), -1.0); // beyond nev untouched
    // Rows of work run through all points of one subband before the next, so npoints + 7 is point
    // 7 of subband 2, found in vectors at row 6 * 6 + 4 = 40 for component 4.
    EXPECT_EQ(work(npoints + 7, 4), e.vectors(6 * 6 + 4, 2));

    // Each density integrates to 1 in both forms.
    const auto env = lines(test_support::read_file("envelope_functions1D_hl.dat"));
    const auto old = lines(test_support::read_file("envelope_functions1D_hl_old.dat"));
    ASSERT_EQ(env.size(), npoints + 1U);
    EXPECT_EQ(env[0], " distance[nm]            1            2            3");
    EXPECT_EQ(old[0], env[0]);
    for (int j = 1; j <= 3; ++j) {
        double plain = 0.0, coherent = 0.0;
        for (int i = 1; i <= npoints; ++i) {
            // Columns are 16 characters wide with the distance in the first, so subband j starts
            // at character 16 * j.
            plain += h * std::stod(env[static_cast<std::size_t>(i)].substr(16 * j, 16));
            coherent += h * std::stod(old[static_cast<std::size_t>(i)].substr(16 * j, 16));
        }
        EXPECT_NEAR(plain, 1.0, 1e-5) << j;
        EXPECT_NEAR(coherent, 1.0, 1e-5) << j;
    }
    EXPECT_EQ(env[1].substr(0, 16), "    0.500000E-01");

    const auto f = lines(test_support::read_file("form_factors1D_hl.dat"));
    // One heading and the 3 * 3 pairs, with both (i, j) and (j, i) listed.
    ASSERT_EQ(f.size(), 10U);
    EXPECT_EQ(f[0], "               i               j formfactor(i,j)");
    EXPECT_EQ(f[1].substr(0, 32), "               1               1");
    EXPECT_NEAR(std::stod(f[1].substr(32)), 0.15, 1e-3);
    EXPECT_TRUE(has_line(r.out, " The file envelope_functions1D_hl_old.dat has been written out."));
    EXPECT_TRUE(has_line(r.out, " The file form_factors1D_hl_old.dat       has been written out."));
}

// The summed squares of subband 2 are not zero, but 1 - 1 = 0 makes its coherent sum vanish at
// every point, and that alone must stop the run before the form factor file exists.
TEST_F(FormFactorTest, SubbandWithoutNormStopsNamingIt) {
    // Subband 2: components that cancel in their sum (no coherent norm).
    envelopes e;
    e.set(1, [](double z) { return std::sin(z); }, {1.0, 0, 0, 0, 0, 0});
    e.set(2, [](double z) { return std::sin(z); }, {1.0, -1.0, 0, 0, 0, 0});
    array2<double> ff({200, 200});
    array2<cplx> work({npoints * 2, 6});
    const auto r = test_support::run_captured(
        [&] { mf::form_factors(e.vectors, e.weights, npoints, 2, e.nodes, "", ff, work); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(contains(r.out, "Error form_factors: subband without norm, subband =            2")) << r.out;
    EXPECT_FALSE(std::filesystem::exists("form_factors1D_hl.dat"));
}
