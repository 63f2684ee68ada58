// The optical matrix element output with stand-ins for the optics code: the
// pair files of a 3D dot, the spin lines and the transposed tables of the
// transitions with single-band electrons, the k-plane fields of a 1D well,
// and the controls that write nothing or stop.
#include "../electronic_structure/kp_matrix_fixture.hpp"

#include "output/control_output.hpp"
#include "profiles/optical_matrix_elements.hpp"

#include <filesystem>

namespace {

namespace ro = sq3::out_routines;
namespace os = sq3::optics_services;
namespace co = sq3::control_output;
namespace qs = sq3::quantum_solutions;
using sq3::at1;
using test_support::contains;
using test_support::read_file;
using test_support::run_captured;
using cplx = std::complex<double>;

// A recorded call of the stand-ins.
struct call {
    int q, a_min, a_max, b_min, b_max, k;
    std::array<double, 3> direction;
};

class OpticalMatrixElements : public KpMatrix {
  protected:
    std::vector<call> calls;

    void SetUp() override {
        KpMatrix::SetUp();
        // Element (a, b) at point k and polarisation p, spin s: its real part
        // 100 k + 10 p + a + b / 10, imaginary part s. The strengths and
        // energies name the pair and the polarisation.
        os::oscillator_strength_kp = [this](int q, std::string_view, int i_min, int i_max, std::string_view,
                                            int f_min, int f_max, const std::array<double, 3>& d, int k,
                                            sq3::array2<double>& st, sq3::array2<double>& en,
                                            sq3::array2<cplx>& m) {
            calls.push_back({q, i_min, i_max, f_min, f_max, k, d});
            for (int b = 1; b <= m.extent(2); ++b)
                for (int a = 1; a <= m.extent(1); ++a) {
                    m(a, b) = {100.0 * k + 10 * polarisation(d) + a + 0.1 * b, 1.0};
                    st(a, b) = 10 * a + b + 0.01 * polarisation(d);
                    en(a, b) = a + 0.1 * b;
                }
        };
        os::oscillator_strength_sb_kp = [this](int q, int s_min, int s_max, int h_min, int h_max,
                                               const std::array<double, 3>& d, int k, sq3::array2<double>& st,
                                               sq3::array2<double>& en, sq3::array3<cplx>& m) {
            calls.push_back({q, s_min, s_max, h_min, h_max, k, d});
            for (int s = 1; s <= 2; ++s)
                for (int b = 1; b <= m.extent(2); ++b)
                    for (int a = 1; a <= m.extent(1); ++a) {
                        m(a, b, s) = {100.0 * k + 10 * polarisation(d) + a + 0.1 * b, double(s)};
                        st(a, b) = 10 * a + b;
                        en(a, b) = a + 0.1 * b;
                    }
        };
        co::opticalmatrixelementoutputc = "yes";
    }

    // The polarisation number of a direction in the axes the tests use
    // (calculation axes equal simulation axes for a 3D dot and a 1D well along x).
    static int polarisation(const std::array<double, 3>& d) {
        const std::array<std::array<double, 3>, 6> p = {
            {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {1, 0, 1}, {0, 1, 1}}};
        for (int n = 1; n <= 6; ++n)
            if (at1(p, n) == d) return n;
        return 0;
    }

    // Cluster 1's k.p record of a carrier with `states` states at nk points.
    static qs::kp_solution& record(int carrier, int states, int nk) {
        auto& qcv = at1(qs::kpchargev, carrier).qcv;
        qcv.assign(1, {});
        auto& s = qcv[0];
        s.num_max_ev = states;
        s.num_kpar = nk;
        s.k_yv = sq3::array1<double>({nk}, 0.0);
        s.k_zv = sq3::array1<double>({nk}, 0.0);
        return s;
    }
    static void sg_electrons(int states) {
        auto& qcv = at1(qs::sgchargev, 1).qcv;
        qcv.assign(1, {});
        qcv[0].sgv.assign(1, {});
        qcv[0].sgv[0].num_ev = states;
    }

    // A 1D well of GaAs along x whose cluster treats holes with k.p and
    // electrons with the single-band model; the holes have three states at
    // four points of the 7 x 5 k-plane grid (n_x = 3, n_y = 2, dk 0.01).
    void hole_well() {
        cluster_bands = {{"sg_1b"}, {"kp_6b", "kp_6b", "kp_6b"}};
        gaas(1, 4);
        sq3::get_flow_control::set_dimension();
        auto& s = record(2, 3, 4);
        s.delta_k = 0.01;
        s.num_kpar_side1 = 3;
        s.num_kpar_side2 = 2;
        s.k_xy_im = sq3::array2<int>({7, 5}, -1);
        const int points[4][2] = {{0, 0}, {1, 0}, {0, 1}, {-3, -2}};
        for (int k = 1; k <= 4; ++k) {
            const auto [ix, iy] = points[k - 1];
            s.k_xy_im(ix + 4, iy + 3) = k;
            s.k_yv(k) = 0.01 * ix;
            s.k_zv(k) = 0.01 * iy;
        }
        sg_electrons(2);
    }
    void dot() {
        gaas(3, 3);
        sq3::get_flow_control::set_dimension();
        record(1, 3, 1);
    }

    static std::string out_dir() { return "kp/"; }
    bool has(const std::string& name) const { return std::filesystem::exists(dir / "kp" / name); }
    std::vector<std::string> lines(const std::string& name) const {
        return test_support::lines(read_file(dir / "kp" / name));
    }
    static std::vector<double> numbers(const std::string& line) { return test_support::numbers_of(line); }
    test_support::captured write(int i_min, int i_max, int f_min, int f_max, const std::string& type) {
        std::filesystem::create_directories(dir / "kp");
        return run_captured(
            [&] { ro::output_opticalmatrixelements(out_dir(), i_min, i_max, f_min, f_max, type); });
    }
};

} // namespace

TEST_F(OpticalMatrixElements, PairFilesOfADot) {
    dot();
    auto r = write(1, 2, 1, 2, "el-el");
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_TRUE(contains(r.out, "Matrix elements of the dipole optical transition")) << r.out;
    EXPECT_TRUE(contains(r.out, " Matrix element from band #  2 el to   1 el\n")) << r.out;
    // One k point, six polarisations, each with both ranges in full.
    ASSERT_EQ(calls.size(), 6u);
    for (int p = 1; p <= 6; ++p) {
        EXPECT_EQ(polarisation(at1(calls, p).direction), p);
        EXPECT_EQ(at1(calls, p).a_max, 2);
        EXPECT_EQ(at1(calls, p).k, 1);
    }
    for (int i = 1; i <= 2; ++i)
        for (int f = 1; f <= 2; ++f) {
            const std::string core = "qc001_el-el_00" + std::to_string(i) + "_to_00" + std::to_string(f);
            SCOPED_TRACE(core);
            const auto l = lines("opt_Intensity_info_" + core + ".txt");
            ASSERT_EQ(l.size(), 2u);
            EXPECT_EQ(l[0].substr(0, 20), "  kx                ");
            const auto v = numbers(l[1]);
            ASSERT_EQ(v.size(), 9u);
            EXPECT_EQ(std::vector<double>(v.begin(), v.begin() + 3), std::vector<double>(3, 0.0));
            for (int p = 1; p <= 6; ++p) {
                const double re = 100 + 10 * p + i + 0.1 * f;
                EXPECT_NEAR(at1(v, 3 + p), re * re + 1, 1e-5 * re * re) << p;
            }
            EXPECT_FALSE(has("opt_MatrixElement_info_" + core + ".txt"));
        }
    // The cluster tables hold the last call's values (polarisation yz).
    const auto t = lines("OscillatorStrength_qc001_el-el_2Dplot.dat");
    EXPECT_FALSE(t.empty());
    EXPECT_TRUE(has("EnergyTransitions_qc001_el-el_2Dplot.fld"));

    // "complex" adds the matrix elements: Re and Im of the six polarisations.
    co::opticalmatrixelementoutputc = "complex";
    r = write(1, 1, 2, 2, "el-el");
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    const auto m = lines("opt_MatrixElement_info_qc001_el-el_001_to_002.txt");
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].substr(56, 20), "Re(Mx)[sqrt(2eV/m0)]");
    const auto v = numbers(m[1]);
    ASSERT_EQ(v.size(), 15u);
    for (int p = 1; p <= 6; ++p) {
        EXPECT_NEAR(at1(v, 2 + 2 * p), 100 + 10 * p + 1 + 0.1, 1e-4) << p; // first of each range
        EXPECT_EQ(at1(v, 3 + 2 * p), 1.0) << p;
    }
}

// States 1 and 2 of the dot form one level. Each pair prints the element
// of its own states, real and imaginary part as computed, and the range
// asked for is the range computed: asked for state 1 alone, its partner is
// not.
TEST_F(OpticalMatrixElements, EachStateOfADegenerateLevelPrintsItsOwnElement) {
    dot();
    auto& rec = at1(qs::kpchargev, 1).qcv[0];
    rec.eigenvaluesv.allocate({3, 1, 1, 1}, 0.0);
    rec.eigenvaluesv(1, 1, 1, 1) = 0.5;
    rec.eigenvaluesv(2, 1, 1, 1) = 0.5 + 1e-13;
    rec.eigenvaluesv(3, 1, 1, 1) = 0.9;
    co::opticalmatrixelementoutputc = "complex";
    const auto r = write(1, 2, 3, 3, "el-el");
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    ASSERT_EQ(calls.size(), 6u);
    for (int i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        const std::string core = "qc001_el-el_00" + std::to_string(i) + "_to_003";
        const auto in = lines("opt_Intensity_info_" + core + ".txt");
        const auto me = lines("opt_MatrixElement_info_" + core + ".txt");
        ASSERT_EQ(in.size(), 2u);
        ASSERT_EQ(me.size(), 2u);
        const auto v = numbers(in[1]), w = numbers(me[1]);
        ASSERT_EQ(v.size(), 9u);
        ASSERT_EQ(w.size(), 15u);
        for (int p = 1; p <= 6; ++p) {
            // The stand-in numbers the states by their place in the ranges.
            const double re = 100 + 10 * p + i + 0.1;
            EXPECT_NEAR(at1(v, 3 + p), re * re + 1, 1e-5 * re * re) << p;
            EXPECT_NEAR(at1(w, 2 + 2 * p), re, 1e-4) << p;
            EXPECT_EQ(at1(w, 3 + 2 * p), 1.0) << p;
        }
    }
    calls.clear();
    ASSERT_FALSE(write(1, 1, 3, 3, "el-el").stopped());
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(at1(calls, 1).a_min, 1);
    EXPECT_EQ(at1(calls, 1).a_max, 1);
}

TEST_F(OpticalMatrixElements, SingleBandElectronsAndKpHoles) {
    hole_well();
    co::opticalmatrixelementoutputc = "complex";
    auto r = write(1, 1, 1, 1, "el-hl");
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_EQ(calls.size(), 4u * 6u);
    const auto in = lines("opt_Intensity_info_qc001_sgel-hl_001_to_001.txt");
    const auto me = lines("opt_MatrixElement_info_qc001_sgel-hl_001_to_001.txt");
    ASSERT_EQ(in.size(), 1u + 2 * 4);
    ASSERT_EQ(me.size(), 1u + 2 * 4);
    EXPECT_EQ(in[0].substr(56, 7), "el_spin");
    for (std::size_t line = 1; line < in.size(); ++line) {
        const int spin = line % 2 == 1 ? 1 : -1;
        const auto v = numbers(in[line]), w = numbers(me[line]);
        ASSERT_EQ(v.size(), 10u);
        ASSERT_EQ(w.size(), 16u);
        EXPECT_EQ(v[3], spin);
        EXPECT_EQ(w[3], spin);
        EXPECT_EQ(in[line].size(), in[1].size());
        // The spin-down line of the matrix elements has one blank less.
        EXPECT_EQ(me[line].size(), me[1].size() - (spin == 1 ? 0 : 1)) << line;
        EXPECT_EQ(w[5], spin == 1 ? 1.0 : 2.0); // Im(Mx)
    }
    // The k vector of point 3 is (0, kA, kB) = (0, 0, 0.01).
    const auto k3 = numbers(in[5]);
    EXPECT_EQ(k3[1], 0.0);
    EXPECT_NEAR(k3[2], 0.01, 1e-9);

    // The k-plane fields: 7 x 5 positions, zero vectors where the sampling
    // has no point, spin up where it has one.
    for (const char* f :
         {"opt_Intensity_qc001_sgel-hl_001_to_001", "opt_MatrixElement_qc001_sgel-hl_001_to_001_real",
          "opt_MatrixElement_qc001_sgel-hl_001_to_001_imag"})
        EXPECT_TRUE(has(std::string(f) + ".fld")) << f;
    const auto field = lines("opt_Intensity_qc001_sgel-hl_001_to_001.dat");
    ASSERT_EQ(field.size(), 35u);
    int nonzero = 0;
    for (const auto& l : field) {
        const auto v = numbers(l);
        ASSERT_EQ(v.size(), 6u);
        if (v[0] != 0) ++nonzero;
    }
    EXPECT_EQ(nonzero, 4);
    // Grid position (-3, -2) is the first one and holds point 4.
    const double re = 400 + 10 + 1 + 0.1;
    EXPECT_NEAR(numbers(field[0])[0], re * re + 1, 1e-5 * re * re);

    // Holes to single-band electrons: the computation takes (single-band,
    // k.p) and the files of pair (i, f) hold k.p state i and single-band state
    // f, also with ranges of different lengths.
    calls.clear();
    co::opticalmatrixelementoutputc = "yes";
    r = write(1, 3, 1, 2, "hl-el");
    ASSERT_FALSE(r.stopped()) << r.out << r.message;
    EXPECT_EQ(calls.front().a_max, 2);
    EXPECT_EQ(calls.front().b_max, 3);
    for (int i = 1; i <= 3; ++i)
        for (int f = 1; f <= 2; ++f) {
            const auto l = lines("opt_Intensity_info_qc001_hl-elsg_00" + std::to_string(i) + "_to_00" +
                                 std::to_string(f) + ".txt");
            ASSERT_EQ(l.size(), 9u);
            const double x = 100 + 10 + f + 0.1 * i; // point 1, polarisation x
            EXPECT_NEAR(numbers(l[1])[4], x * x + 1, 1e-5 * x * x) << i << f;
            EXPECT_NEAR(numbers(l[2])[4], x * x + 4, 1e-5 * x * x) << i << f;
        }
    EXPECT_FALSE(test_support::contains(r.out, "band #  4")) << r.out;
}

TEST_F(OpticalMatrixElements, NothingAskedOrSkippedAndTheStops) {
    struct row {
        const char* what;
        std::string control, type;
        std::string stop; // the last line printed; empty: no stop
        bool prints;
    };
    const row rows[] = {
        {"no output", "no", "el-el", "", false},
        {"type no", "yes", "no", "", true},
        {"electrons of a hole-only cluster", "yes", "el-el", "", true},
        {"wrong control", "maybe", "hl-hl",
         " Error Output_OpticalMatrixElements: OpticalMatrixElementOutputC ill-defined: maybe", false},
        {"wrong type", "yes", "hh-hh", " type_of_transition_inC = hh-hh", true},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        fresh();
        calls.clear();
        hole_well();
        co::opticalmatrixelementoutputc = c.control;
        const auto r = write(1, 2, 1, 2, c.type);
        EXPECT_EQ(r.stopped(), !c.stop.empty()) << r.out;
        if (!c.stop.empty()) {
            EXPECT_EQ(test_support::printed_line(r.out, -1), c.stop) << r.out;
        }
        EXPECT_EQ(contains(r.out, "Matrix elements of the dipole optical transition"), c.prints) << r.out;
        EXPECT_TRUE(calls.empty());
        EXPECT_TRUE(std::filesystem::is_empty(dir / "kp"));
    }
    // A minimum above the computed states: no pair, no table.
    co::opticalmatrixelementoutputc = "yes";
    const auto r = write(4, 5, 1, 2, "hl-hl");
    EXPECT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(std::filesystem::is_empty(dir / "kp"));

    // Without stand-ins the optics routine serves the request: the
    // velocity operator needs the box-integration scheme, which this
    // cluster does not use.
    os::reset();
    const auto real = write(1, 2, 1, 2, "hl-hl");
    EXPECT_TRUE(real.stopped());
    const auto l = test_support::lines(real.out);
    ASSERT_GE(l.size(), 2u);
    EXPECT_EQ(std::vector<std::string>(l.end() - 2, l.end()),
              (std::vector<std::string>{" Error oscillator_strength_kp: This method of optical",
                                        " properties calculations requires box-integration method."}));
}
