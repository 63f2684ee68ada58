// The one-dimensional k.p state files: the density and component files of
// one state with their scaling, the two boundary variants of mixed ends,
// the switches of the spinor, complex and shifted output, and the ranges
// of the tables of all states.
#include "../electronic_structure/kp_matrix_fixture.hpp"

#include "control_routines/flow_control.hpp"
#include "output/control_output.hpp"
#include "profiles/kp_state_files1d.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

namespace ro = sq3::out_routines;
namespace co = sq3::control_output;
using sq3::at1;
using test_support::read_file;
using test_support::run_captured;
using cplx = std::complex<double>;

// Fixture for the state files: device() stores made-up hole states, the tests call the writers,
// and file() with numbers() reads the results back from dir/kp. The values do not depend on node
// or k-parallel point, so one density(n) serves every line of state n.
class KpStateFiles1d : public KpMatrix {
  protected:
    // A line of 5 nodes 2 Angstrom apart (finite differences, simulation
    // axes equal to the calculation axes), holes of the 8-band model: state
    // n of variant v holds component b = (b + i n) / 100 at every node,
    // energy -n - v / 10; three k-parallel points.
    void device(const std::string& boundary = "dir") {
        gaas(1, 5, 2.0);
        controls(1, "finitedifference1D");
        sq3::get_flow_control::set_dimension();
        // Mixed ends keep two variants of each state, which the writer puts into a _dir and a _neu
        // file.
        const int sets = boundary == "mix" ? 2 : 1;
        // Only carrier 2 is filled, so the tests ask for "hl".
        auto& qcv = at1(sq3::quantum_solutions::kpchargev, 2).qcv;
        qcv.assign(1, {});
        auto& s = at1(qcv, 1);
        s.num_max_ev = 3;
        s.num_bc_sets = sets;
        s.num_kpar = 3;
        s.num_k_sl_points = 1;
        at1(s.boundarycv, 1) = boundary;
        // The three points are (0, 0), (0.01, 0) and (0, -0.02) per Angstrom; a swap of the two
        // axes or a lost sign would show in the list of points.
        s.k_yv = sq3::array1<double>({3}, 0.0);
        s.k_zv = sq3::array1<double>({3}, 0.0);
        s.k_yv(2) = 0.01;
        s.k_zv(3) = -0.02;
        const int G = sq3::gitter::dim_qrv(1);
        s.eigenvaluesv.allocate({3, sets, 1, 3}, 0.0);
        s.spinorm.allocate({8, G, 3, sets, 1, 3}, cplx(0));
        for (int p = 1; p <= 3; ++p)
            for (int v = 1; v <= sets; ++v)
                for (int n = 1; n <= 3; ++n) {
                    // The energy is the only thing that tells the variants apart: state 1 has -1.1
                    // in the first and -1.2 in the second.
                    s.eigenvaluesv(n, v, 1, p) = -n - 0.1 * v;
                    for (int g = 1; g <= G; ++g)
                        for (int b = 1; b <= 8; ++b)
                            s.spinorm(b, g, n, v, 1, p) = cplx(b, n) / 100.0;
                }
        std::filesystem::create_directories(dir / "kp");
        // These switches are globals that outlive a test, so each device() call sets them; a test
        // that wants other values must set them afterwards.
        co::kp_spinors_outl = true;
        co::kp_complex_wavefunctions_outl = false;
    }
    std::string kp_dir() const { return (dir / "kp").string(); }
    bool has(const std::string& name) const { return std::filesystem::exists(dir / "kp" / name); }
    std::vector<std::string> file(const std::string& name) const {
        return test_support::lines(read_file(dir / "kp" / name));
    }
    // The fields of a line split at its blanks, as awk and numpy.loadtxt split it: a field that is not
    // one number whole (two numbers without a blank between them) is not a number.
    static std::vector<double> numbers(const std::string& line) {
        std::istringstream in(line);
        std::vector<double> v;
        for (std::string field; in >> field;) {
            char* end = nullptr;
            const double x = std::strtod(field.c_str(), &end);
            // NaN keeps the field's place, so the count still fits, and it fails every EXPECT_NEAR
            // it reaches.
            v.push_back(*end == '\0' ? x : std::nan(""));
        }
        return v;
    }
    static double density(int n) { // the sum over the components, per nm
        double d = 0;
        for (int b = 1; b <= 8; ++b)
            d += (b * b + n * n) / 1e4;
        // Turns a density per Angstrom into one per nm. State 2 has (204 + 8 * 4) / 1e4 = 0.0236
        // per Angstrom, so 0.236 per nm.
        return 10 * d;
    }
};

} // namespace

TEST_F(KpStateFiles1d, OneStateWithItsScaleAndComponents) {
    device();
    co::kp_complex_wavefunctions_outl = true;
    ro::kp_state_rows rows;
    rows.position.assign(5, 0.0);
    rows.density.assign(5, 0.0);
    // Writes state 2 at k-parallel point 3 with scale 0.5 and step 4; the step becomes _ind004 in
    // the file names.
    const auto r = run_captured([&] { ro::write_kp_state1d(1, "hl", 2, 2, 3, 1, kp_dir(), 0.5, 4, rows); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_DOUBLE_EQ(rows.energy, -2.1);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NEAR(at1(rows.position, i), 0.2 * (i - 1), 1e-12);
        EXPECT_NEAR(at1(rows.density, i), 0.5 * density(2), 1e-12);
    }
    const auto d = file("kp_8x8_hl1D_ind004_qc001_psi_squared002_kpar0003_dir.dat");
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[0], "  position[nm]  PSI^2_SUM:    PSI^2(001):   PSI^2(002):   PSI^2(003):   PSI^2(004):   "
                    "PSI^2(005):   PSI^2(006):   PSI^2(007):   PSI^2(008): ");
    EXPECT_EQ(d[3].substr(0, 28), " 0.400000E+000 0.118000E+000");
    const auto v = numbers(d[3]);
    // Position, sum and eight components make ten fields, so component b is at index b + 1.
    // Component 3 gives 0.5 * 10 * 13 / 1e4 = 0.0065.
    ASSERT_EQ(v.size(), 10u);
    for (int b = 1; b <= 8; ++b)
        EXPECT_NEAR(v[static_cast<std::size_t>(b + 1)], 0.5 * 10 * (b * b + 4) / 1e4, 1e-9) << b;
    const auto c = file("kp_8x8_hl1D_ind004_qc001_psi002_kpar0003_dir.dat");
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0].substr(0, 42), "  position[nm]  PSI_real001:  PSI_imag001:");
    const auto a = numbers(c[1]);
    ASSERT_EQ(a.size(), 17u);
    for (int b = 1; b <= 8; ++b) {
        // Real and imaginary parts alternate after the position. An amplitude changes from
        // Angstrom to nm with the root of 10, while the scale enters as it is: the real part of
        // component 3 is 0.5 * 3.162 * 0.03 = 0.0474.
        EXPECT_NEAR(a[static_cast<std::size_t>(2 * b - 1)], 0.5 * std::sqrt(10.0) * b / 100, 1e-6) << b;
        EXPECT_NEAR(a[static_cast<std::size_t>(2 * b)], 0.5 * std::sqrt(10.0) * 2 / 100, 1e-6) << b;
    }
}

TEST_F(KpStateFiles1d, MixedEndsWriteBothVariantsAndReturnTheSecond) {
    device("mix");
    ro::kp_state_rows rows;
    rows.position.assign(5, 0.0);
    rows.density.assign(5, 0.0);
    // The empty step leaves the _ind part out of the names.
    const auto r = run_captured([&] { ro::write_kp_state1d(1, "hl", 2, 1, 1, 1, kp_dir(), 1, {}, rows); });
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(has("kp_8x8_hl1D_qc001_psi_squared001_kpar0001_dir.dat"));
    EXPECT_TRUE(has("kp_8x8_hl1D_qc001_psi_squared001_kpar0001_neu.dat"));
    EXPECT_FALSE(has("kp_8x8_hl1D_qc001_psi001_kpar0001_dir.dat"));
    // -1.2 belongs to the second variant, so the rows hold what was written last.
    EXPECT_DOUBLE_EQ(rows.energy, -1.2);

    // A state outside the stored ones leaves the rows as they were.
    rows.energy = 7;
    // State 0 and state 4 lie on either side of the three stored states, and point 4 lies past the
    // last point. The energy 7 cannot come from device(), whose energies are negative.
    for (const auto& [ev, kpar] : {std::pair{0, 1}, {4, 1}, {1, 4}}) {
        ro::write_kp_state1d(1, "hl", 2, ev, kpar, 1, kp_dir(), 1, {}, rows);
        EXPECT_EQ(rows.energy, 7);
    }
}

TEST_F(KpStateFiles1d, TablesOfAllStates) {
    struct row {
        const char* what;
        ro::kp_output_ranges r;
        bool spinors, shift;
        std::vector<int> states; // the columns of the tables
        std::vector<int> points; // the k-parallel points with tables
        std::size_t state_files; // single-state density files
    };
    // Three states and three points are stored. The single-state files number states times points,
    // 2 * 2 = 4 in the first row; the second cuts states 0 to 9 to 1 to 3, and the last leaves
    // tables with a position column only.
    const row rows[] = {
        {"states 2-3 of points 1-2", {2, 3, 1, 2, 1, 1}, true, true, {2, 3}, {1, 2}, 4},
        {"zero minima start at 1, ranges cut", {0, 9, 0, 1, 0, 1}, true, false, {1, 2, 3}, {1}, 3},
        {"no spinor files", {1, 1, 3, 3, 1, 1}, false, false, {1}, {3}, 0},
        {"first state beyond the computed ones", {5, 6, 1, 1, 1, 1}, true, false, {}, {1}, 0},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.what);
        fresh();
        device();
        // Must follow device(), which switches the spinor files on.
        co::kp_spinors_outl = c.spinors;
        const auto r = run_captured([&] { ro::multi_kp_out1d("hl", c.r, kp_dir(), 2.0, c.shift); });
        ASSERT_FALSE(r.stopped()) << r.out << r.message;
        std::size_t single = 0;
        // The prefix with _hl1D_ matches the single-state files but not the tables of all states,
        // whose names start with kp_8x8psi_squared.
        for (const auto& e : std::filesystem::directory_iterator(dir / "kp"))
            if (e.path().filename().string().rfind("kp_8x8_hl1D_qc001_psi_squared", 0) == 0) ++single;
        EXPECT_EQ(single, c.state_files);
        const auto list = file("kp_8x8k_parallel_qc001_hl1D_.dat");
        // The list holds all three stored points whatever range was asked for, here even when the
        // tables cover one point.
        ASSERT_EQ(list.size(), 4u);
        EXPECT_EQ(list[0], "k_par_number   k_x[1/Angstrom]   k_y[1/Angstrom]");
        EXPECT_EQ(list[2], "            2   0.100000E-001   0.000000E+000");
        EXPECT_EQ(list[3], "            3   0.000000E+000   -.200000E-001");
        for (int p : c.points) {
            char suffix[40];
            std::snprintf(suffix, sizeof suffix, "_qc001_hl_kpar%04d_1D_dir", p);
            const auto e = file(std::string("kp_8x8eigenvalues_pos") + suffix + ".dat");
            const auto d = file(std::string("kp_8x8psi_squared") + suffix + ".dat");
            EXPECT_EQ(has(std::string("kp_8x8psi_squared") + suffix + "_shift.dat"), c.shift);
            ASSERT_EQ(e.size(), 6u);
            ASSERT_EQ(d.size(), 6u);
            std::string header = "   position[nm]";
            for (int n : c.states)
                header += "             " + std::to_string(n);
            EXPECT_EQ(e[0], header);
            EXPECT_EQ(d[0], header);
            const auto ev = numbers(e[2]), dv = numbers(d[2]);
            ASSERT_EQ(ev.size(), c.states.size() + 1);
            ASSERT_EQ(dv.size(), c.states.size() + 1);
            EXPECT_NEAR(ev[0], 0.2, 1e-12);
            for (std::size_t k = 0; k < c.states.size(); ++k) {
                // The energy is repeated at each node and stays unscaled, whereas the density
                // carries the factor 2.0: state 2 gives -2.1 and 0.472.
                EXPECT_NEAR(ev[k + 1], -c.states[k] - 0.1, 1e-9);
                EXPECT_NEAR(dv[k + 1], 2.0 * density(c.states[k]), 1e-6);
            }
        }
        if (c.points.size() == 1 && c.points[0] == 1) {
            EXPECT_FALSE(has("kp_8x8psi_squared_qc001_hl_kpar0002_1D_dir.dat"));
        }
    }
    // An unknown carrier name stops the writer, so the empty ranges do not matter.
    const auto r = run_captured([&] { ro::multi_kp_out1d("io", {}, kp_dir(), 1.0, false); });
    EXPECT_EQ(r.message, "Error multi_kp_out1D: chargeC ill-defined.");
}
