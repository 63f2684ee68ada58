// The lead Hamiltonians and the lead-mode files: the tridiagonal and the
// five-point Hamiltonian against their closed forms, the one-point
// cross-section, the stops for sizes and options, and the files that
// writeleadmodes leaves in the CBR directory.
#include "CBR/cbr_data.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "CBR/lead_modes.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"

#include "cbr_scratch.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace cc = sq3::control_cbr;
namespace cm = sq3::cbr_mod;
namespace lm = sq3::mod_lead_modes;
using sq3::array2;
using test_support::contains;
using test_support::has_line;
using test_support::numbers_of;
using test_support::run_captured;

namespace {

constexpr double mass = 0.067;
// The same spacing appears twice more in Angstrom: as 5.0 in the dx of the line tests and squared
// as 25 in t(). All three have to change together, or the closed forms no longer belong to the
// Hamiltonian under test.
constexpr double h = 0.5e-9; // m

// The solvers read their input from module-level state, so SetUp sets the constants and lead()
// fills the control words and the lead before calc_lead_modes or writeleadmodes runs. The tests of
// setuphamiltonian and setuphamiltonian2d pass everything as arguments and need no lead. File
// names are relative and rely on the working directory that the scratch member provides.
class LeadModes : public ::testing::Test {
  protected:
    cbr_test::scratch work;

    void SetUp() override {
        // The expected energies from t() use this same constant, so a changed value moves both
        // sides of a comparison together.
        sq3::derived_constants::h2b2m_evaa2 = 3.80998212; // hbar^2 / (2 m0), eV Angstrom^2
        sq3::mod_input_scaling::l0 = 1e-9;
    }

    // One lead of n contact points (a line along y for propagation along x),
    // spacing h, mass 0.067, contact potentials v.
    cm::cbr_lead& lead(int number, std::vector<double> v, std::array<int, 3> points = {2, 0, 1},
                       int equations = 1) {
        cc::cbr_directoryc = "CBR/";
        std::filesystem::create_directories("CBR");
        cc::cbr_chargec = "el";
        // Lead numbers start at 1, so lead number 7 resizes the list to seven entries and fills
        // just the last. A later call may resize again; take the returned reference anew after
        // each call.
        cm::cbr_leadv.resize(static_cast<std::size_t>(number));
        auto& l = cm::lead(number);
        const int n = static_cast<int>(v.size());
        l.num_contact_points = n;
        l.contact_spacing = h;
        l.propagation_direction = 1;
        l.lead_points_xyzv = points;
        // A zero second entry stands for the number of contact points: {2, 0, 1} with six
        // potentials becomes {2, 6, 1}. A rectangle such as {2, 3, 2} is kept as given, and its
        // last two entries must multiply to the size of v.
        if (points[1] == 0) l.lead_points_xyzv[1] = n;
        l.effective_massv.allocate({equations}, mass);
        l.lead_potentialm.allocate({n, equations}, 0.0);
        // Each equation gets the same potentials, so a test may ask for any equation number up to
        // `equations`.
        for (int c = 1; c <= n; ++c)
            for (int s = 1; s <= equations; ++s)
                l.lead_potentialm(c, s) = v[static_cast<std::size_t>(c - 1)];
        return l;
    }
    // The hopping energy hbar^2 / (2 m h^2) in eV: 3.80998212 / 0.067 / 25 = 2.2746. It is a
    // function because the constant is set only in SetUp.
    static double t() { return sq3::derived_constants::h2b2m_evaa2 / mass / 25.0; }
};

std::string text_of(const std::string& name) {
    return test_support::read_file(name);
}

} // namespace

TEST_F(LeadModes, LineHamiltonianMatchesTheChain) {
    // Two points at V: V + t and V + 3t; a line of 41 at V: V + 2t(1 - cos(n pi / 42)).
    const double v = 0.3;
    std::vector<double> e(2);
    array2<double> modes({2, 2});
    // One spacing and one mass serve the chains of 2, 3 and 41 points alike, since the grid is
    // uniform.
    const std::vector<double> dx{5.0}, m{mass};
    const auto r = run_captured([&] {
        lm::setuphamiltonian(2, 2, dx, std::vector<double>{v, v}, m, e, modes);
    });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    // The two-point matrix has V + 2t on the diagonal and -t beside it, which gives V + 2t -/+ t,
    // here 2.5746 and 7.1238 eV. The general chain formula agrees: 2t(1 - cos(pi / 3)) = t.
    EXPECT_NEAR(e[0], v + t(), 1e-12);
    EXPECT_NEAR(e[1], v + 3 * t(), 1e-12);
    // An eigenvector is fixed only up to its sign, hence the absolute value. The next check needs
    // none, because it compares two points of one mode: the first index is the mode, the second
    // the point.
    EXPECT_NEAR(std::abs(modes(1, 1)), std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(modes(1, 1), modes(1, 2), 1e-12);

    std::vector<double> e41(41);
    array2<double> modes41({41, 41});
    lm::setuphamiltonian(41, 41, dx, std::vector<double>(41, v), m, e41, modes41);
    for (int n = 1; n <= 41; ++n)
        EXPECT_NEAR(e41[static_cast<std::size_t>(n - 1)],
                    v + 2 * t() * (1 - std::cos(n * std::numbers::pi / 42)), 1e-10)
            << n;
    // A mode count above the points stops instead of reading past them.
    const auto more = run_captured([&] {
        // The buffers hold 41 modes, so the request fails only because 3 modes exceed the 2
        // points.
        lm::setuphamiltonian(2, 3, dx, std::vector<double>{v, v}, m, e41, modes41);
    });
    EXPECT_TRUE(more.stopped());
    EXPECT_TRUE(has_line(more.out, " Error SetupHamiltonian: N < num_ev")) << more.out;
    // A failing tridiagonal solve (here a potential that is not a number) is
    // never taken as a result.
    const double nan = std::nan("");
    const auto bad = run_captured([&] {
        lm::setuphamiltonian(3, 3, dx, std::vector<double>{nan, nan, nan}, m, e41, modes41);
    });
    EXPECT_TRUE(bad.stopped());
    EXPECT_TRUE(contains(bad.out, "Error SetupHamiltonian: INFO /= 0, INFO =")) << bad.out;
}

TEST_F(LeadModes, RectangleHamiltonianMatchesTheSeparableForm) {
    // 3 x 2 points: E = V + 2t(1 - cos(p pi / 4)) + 2t(1 - cos(q pi / 3)).
    const double v = -0.1, tt = 1.5;
    std::vector<double> e(6);
    array2<double> modes({6, 6});
    const auto r =
        run_captured([&] { lm::setuphamiltonian2d(3, 2, 6, 6, std::vector<double>(6, v), tt, e, modes); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    std::vector<double> expected;
    for (int p = 1; p <= 3; ++p)
        for (int q = 1; q <= 2; ++q)
            expected.push_back(v + 2 * tt * (1 - std::cos(p * std::numbers::pi / 4)) +
                               2 * tt * (1 - std::cos(q * std::numbers::pi / 3)));
    // The loops do not produce ascending energies: p = 1, q = 2 gives 5.2787 before p = 2, q = 1
    // gives 4.4. The solver's values are compared in ascending order.
    std::sort(expected.begin(), expected.end());
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(e[i], expected[i], 1e-12) << i;
    // The ground state is even in both directions: points 1 and 3 of a row agree.
    EXPECT_NEAR(modes(1, 1), modes(1, 3), 1e-12);

    // `size` is passed as the maximum contact size and `m` as the number of modes. The expected
    // lines are stored without their leading blank, which the check adds.
    struct bad_case {
        int n_i, n_j, size, m;
        std::vector<std::string> lines;
    };
    // Each case breaks one rule: 7 modes from 6 points, then a size of 5 for 3 x 2 = 6 points. The
    // second asks for only 2 modes, so the mode count cannot be what stops it.
    const std::vector<bad_case> cases{
        {3,
         2,
         6,
         7,
         {"Error SetupHamiltonian2D: N < num_ev", "N_i =            3 , N_j =            2",
          "N = N_i * N_j =            6", "num_ev =            7"}},
        {3, 2, 5, 2, {"Error SetupHamiltonian2D: N /= max_contact_size", "max_contact_size =            5"}}};
    for (const auto& c : cases) {
        const auto s = run_captured([&] {
            lm::setuphamiltonian2d(c.n_i, c.n_j, c.size, c.m, std::vector<double>(6, v), tt, e, modes);
        });
        EXPECT_TRUE(s.stopped());
        for (const auto& line : c.lines)
            EXPECT_TRUE(has_line(s.out, " " + line)) << line << "\n" << s.out;
    }
}

TEST_F(LeadModes, OnePointCrossSectionHasTheSingleModeAtVPlus2t) {
    lead(1, {0.25});
    cc::cbr_leadmodesc = "CBR-lead-Hamiltonian";
    std::vector<double> e(1);
    array2<double> modes({1, 1});
    const auto r = run_captured([&] { lm::calc_lead_modes(1, 1, 1, 1, e, modes); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    // Without neighbours only the diagonal element is left: 0.25 + 4.5492 = 4.7992 eV. The chain
    // formula gives the same, as cos(pi / 2) = 0.
    EXPECT_NEAR(e[0], 0.25 + 2 * t(), 1e-12);
    EXPECT_NEAR(std::abs(modes(1, 1)), 1.0, 1e-14);
}

TEST_F(LeadModes, EveryOptionPrintsTheNotesOrStopsWhereItHasNoSolver) {
    struct option_case {
        std::string option;
        int dim;
        bool stops;
        std::string last; // the last message line of a stop
    };
    const std::vector<option_case> cases{
        {"CBR-lead-Hamiltonian", 1, false, ""},
        {"CBR-quantum-cluster", 1, false, ""},
        {"CBR-lead-Hamiltonian", 2, false, ""},
        {"CBR-quantum-cluster", 2, true, " It seems that this case is not implemented yet."},
        {"semquill3-quantum-cluster", 1, true, " It seems that this case does not make sense here."},
        {"semquill3-quantum-cluster", 2, true, " It seems that this case is not implemented yet."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option + " " + std::to_string(c.dim));
        // 6 points: a line of 6, or a rectangle of 3 x 2 for propagation along x.
        lead(1, std::vector<double>(6, 0.1),
             c.dim == 1 ? std::array<int, 3>{2, 0, 1} : std::array<int, 3>{2, 3, 2});
        cc::cbr_leadmodesc = c.option;
        // Three of the six possible modes are requested, so the energies need three entries, while
        // the mode array has room for six.
        std::vector<double> e(3);
        array2<double> modes({6, 6});
        const auto r = run_captured([&] { lm::calc_lead_modes(c.dim, 1, 1, 3, e, modes); });
        EXPECT_EQ(r.stopped(), c.stops) << r.out << r.message;
        if (c.stops) {
            EXPECT_EQ(test_support::printed_line(r.out, -1), c.last) << r.out;
            // A stopped run leaves no energies to compare.
            continue;
        }
        EXPECT_TRUE(has_line(r.out, "Note: Lead eigenvalues and lead modes have been calculated")) << r.out;
        EXPECT_TRUE(has_line(r.out, "      assuming simple Hamiltonian (constant grid spacing).")) << r.out;
        // Both solvers of a line give the chain of hard walls.
        if (c.dim == 1)
            EXPECT_NEAR(e[0], 0.1 + 2 * t() * (1 - std::cos(std::numbers::pi / 7)), 1e-9);
        else
            EXPECT_TRUE(has_line(r.out, " CHECK: It should be checked if the grid point dependent potential "
                                        "energy is treated correctly for a 3D CBR calculation."));
    }
    const auto dim3 = run_captured([] {
        std::vector<double> e(1);
        array2<double> modes({1, 1});
        lm::calc_lead_modes(3, 1, 1, 1, e, modes);
    });
    EXPECT_TRUE(dim3.stopped());
    EXPECT_TRUE(contains(dim3.out, "Error Calc_lead_modes: dim =            3  (must be 1 or 2)"))
        << dim3.out;
}

TEST_F(LeadModes, LineFilesAreNamedAndScaled) {
    sq3::control_output::sg_complex_wavefunctions_outl = true;
    // The writer is asked for equation 12 of lead 7, so the lead needs twelve equations. Two
    // different numbers also show that the file name does not swap them.
    lead(7, {0.4}, {2, 0, 1}, 12);
    std::vector<double> e{0.5};
    array2<double> modes({1, 1}, 1.0);
    const auto r = run_captured([&] { lm::writeleadmodes(1, 12, 7, 1, true, e, modes); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    const std::string base = "CBR/1Dmodes_lead007_sg012_";
    EXPECT_EQ(text_of("CBR/ev_1Dmodes_lead007_sg012.dat"),
              "num_ev   eigenvalue[eV]\n    1  500.000000000000E-03\n");
    // The amplitude 1 is written as sqrt(10) and its square as 10. The shifted square adds the
    // eigenvalue: 10 + 0.5 = 10.5.
    EXPECT_EQ(text_of(base + "psi.dat"), "   0.000000E+00   0.316228E+01\n");
    EXPECT_EQ(numbers_of(text_of(base + "psi_squared.dat")), (std::vector<double>{0.0, 10.0}));
    EXPECT_EQ(numbers_of(text_of(base + "psi_squared_shift.dat")), (std::vector<double>{0.0, 10.5}));
    EXPECT_EQ(numbers_of(text_of(base + "PotentialEnergy1D.dat")), (std::vector<double>{0.0, 0.4}));
    EXPECT_TRUE(std::filesystem::exists(base + "psi_shift.dat"));
    EXPECT_TRUE(std::filesystem::exists(base + "eigenvalues.dat"));

    // Without the complex output four files; no modes: the header and positions alone.
    std::filesystem::remove_all("CBR");
    lead(1, {0.4, 0.4, 0.4});
    // With zero modes requested, the single row only gives the array a valid shape.
    array2<double> none({1, 3});
    ASSERT_FALSE(run_captured([&] { lm::writeleadmodes(1, 1, 1, 0, false, {}, none); }).stopped());
    int files = 0;
    for ([[maybe_unused]] const auto& f : std::filesystem::directory_iterator("CBR"))
        ++files;
    EXPECT_EQ(files, 5); // the energy table and four column files
    EXPECT_EQ(text_of("CBR/ev_1Dmodes_lead001_sg001.dat"), "num_ev   eigenvalue[eV]\n");
    // Index 2 is the third contact point, at 2 * 0.5 nm = 1.0. The line holds that one number
    // because there is no mode column.
    EXPECT_EQ(numbers_of(test_support::lines(text_of("CBR/1Dmodes_lead001_sg001_psi_squared.dat"))[2]),
              (std::vector<double>{1.0}));
}

TEST_F(LeadModes, RectangleFilesAreFieldsOverTheCrossSection) {
    // Propagation along x in 3D: N_y x N_z = 3 x 2.
    lead(1, std::vector<double>(6, 0.2), {2, 3, 2});
    std::vector<double> e{0.5, 0.6};
    array2<double> modes({2, 6}, 0.5);
    ASSERT_FALSE(run_captured([&] { lm::writeleadmodes(2, 1, 1, 2, false, e, modes); }).stopped());
    const std::string base = "CBR/2Dmodes_lead001_sg001_";
    EXPECT_FALSE(std::filesystem::exists(base + "psi_ev001.fld"));
    const std::string fld = text_of(base + "psi_squared_ev002.fld");
    EXPECT_TRUE(contains(fld, "dim1   =        3\ndim2   =        2\n")) << fld;
    const auto values = test_support::lines(text_of(base + "psi_squared_ev002.dat"));
    ASSERT_EQ(values.size(), 6u);
    // 0.5 squared is 0.25, written as 25: the factor is 100 for a rectangle, against 10 for a
    // line.
    EXPECT_EQ(values[0], "   0.250000E+02");
    // The coordinates are stored per axis, 3 + 2 = 5 lines, not one for each of the 6 points.
    EXPECT_EQ(test_support::lines(text_of(base + "psi_squared_ev002.coord")).size(), 5u);
    EXPECT_TRUE(std::filesystem::exists("CBR/PotentialEnergy2D.dat"));
    const auto bad = run_captured([&] { lm::writeleadmodes(3, 1, 1, 2, false, e, modes); });
    EXPECT_TRUE(bad.stopped());
    EXPECT_TRUE(contains(bad.out, "Error WriteLeadModes: dim =            3  (must be 1 or 2)")) << bad.out;
}

TEST_F(LeadModes, PotentialAlongTheContactEdge) {
    array2<double> pot({4, 4});
    for (int i = 1; i <= 4; ++i)
        for (int j = 1; j <= 4; ++j)
            pot(i, j) = 10 * i + j;
    auto& edge = sq3::leads_cbr::low_contact_edge;
    edge.allocate({1, 3}, 0);
    for (int code : {0, 1}) {
        // The lead is filled with zeros again in each pass, so values from the first direction
        // cannot satisfy the second.
        auto& l = lead(1, {0, 0, 0});
        // The edge row holds the direction code and then the starting indices, here (2, 1). Code 0
        // steps the first index and reaches row 4, the last one of the array; code 1 steps the
        // second.
        edge(1, 1) = code;
        edge(1, 2) = 2;
        edge(1, 3) = 1;
        lm::setpotentialforlead(1, pot);
        const std::vector<double> along_first{21, 31, 41}, along_second{21, 22, 23};
        for (int m = 1; m <= 3; ++m)
            EXPECT_EQ(l.lead_potentialm(m, 1),
                      (code == 0 ? along_first : along_second)[static_cast<std::size_t>(m - 1)]);
        std::vector<double> v(2);
        lm::getpotentialforlead(1, 1, v);
        // The vector counts from 0 and the contact points from 1, so v[1] belongs to point 2.
        EXPECT_EQ(v[1], l.lead_potentialm(2, 1));
    }
    edge(1, 1) = 2;
    const auto r = run_captured([&] { lm::setpotentialforlead(1, pot); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(contains(r.message, "Must be either 0 or 1.")) << r.message;
}
