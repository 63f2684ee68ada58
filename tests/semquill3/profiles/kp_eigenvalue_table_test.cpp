// The k.p eigenvalue tables: the layout of a zincblende and a wurtzite
// table with the band character beside each energy, the names by carrier,
// k-parallel point and step, the corrections of ranges that miss what was
// computed, and the stops.
#include "../electronic_structure/kp_matrix_fixture.hpp"

#include "common/fortran_format.hpp"
#include "control_routines/flow_control.hpp"
#include "profiles/kp_state_output.hpp"

#include <filesystem>

namespace {

namespace ro = sq3::out_routines;
using sq3::at1;
using test_support::has_line;
using test_support::read_file;
using test_support::run_captured;
using cplx = std::complex<double>;

// Fixture that puts hand-made k.p results into the global kpchargev and reads back the tables
// written under dir/kp. device() must run before a writer call, and any cluster_bands setting
// before device(), which builds the material from it. No eigenproblem is solved, so every printed
// figure follows from the formulas in device() and weight().
class KpEigenvalueTable : public KpMatrix {
  protected:
    // A line of 5 nodes 2 Angstrom apart under box integration, the centre
    // node of state n carrying the components (n, 2n, ..., 8n) / 100 at
    // k-parallel point p, energy -n - p / 10.
    void device(const std::string& material = "GaAs", int kind = 1, int kpar = 2, int bc_sets = 1) {
        gaas(1, 5, 2.0, {}, material, kind);
        controls(1, "box-integration");
        sq3::get_flow_control::set_dimension();
        // Both carriers get the same record, so a test can ask for "el" or "hl" and expect equal
        // numbers.
        for (int c = 1; c <= 2; ++c) {
            auto& qcv = at1(sq3::quantum_solutions::kpchargev, c).qcv;
            // Replaces the records of an earlier device() call by one empty cluster. The reference
            // s below holds only while qcv is not resized.
            qcv.assign(1, {});
            auto& s = at1(qcv, 1);
            s.num_max_ev = 4;
            s.num_bc_sets = bc_sets;
            s.num_kpar = kpar;
            s.num_k_sl_points = 1;
            at1(s.boundarycv, 1) = "dir";
            s.eigenvaluesv.allocate({4, bc_sets, 1, kpar}, 0.0);
            // Indices run over component, node, state, boundary set, superlattice point and
            // k-parallel point. All nodes but node 3 stay zero, so an integral over the line
            // reduces to one term, which weight() gives.
            s.spinorm.allocate({8, sq3::gitter::dim_qrv(1), 4, bc_sets, 1, kpar}, cplx(0));
            for (int p = 1; p <= kpar; ++p)
                for (int n = 1; n <= 4; ++n) {
                    // State 2 at point 2 gets -2.2. Only boundary set 1 is filled; a second set
                    // keeps its zeros, which suffices for the test that expects a stop.
                    s.eigenvaluesv(n, 1, 1, p) = -n - 0.1 * p;
                    // Component 3 of state 2 is 0.06; squared and times 2 Angstrom it weighs
                    // 0.0072. No two components of a state weigh the same, so swapped columns show
                    // up.
                    for (int b = 1; b <= 8; ++b)
                        s.spinorm(b, 3, n, 1, 1, p) = 0.01 * b * n;
                }
        }
    }
    // The band weight of component b of state n: its squared amplitude
    // times the centre node's box length, 2 Angstrom.
    static double weight(int b, int n) { return 1e-4 * b * b * n * n * 2.0; }
    std::string table(const std::string& name) const { return read_file(dir / "kp" / name); }
    // Both limits of a range are inclusive, and they are passed on uncorrected, so that a test can
    // hand over zero or oversized values.
    ro::kp_output_ranges ranges(int ev_min, int ev_max, int kpar_min, int kpar_max) const {
        return {ev_min, ev_max, kpar_min, kpar_max, 1, 1};
    }
    std::string out_dir() const { return (dir / "kp").string(); }
    void SetUp() override {
        KpMatrix::SetUp();
        std::filesystem::create_directories(dir / "kp");
    }
};

// Builds a table line character by character: the state in 8 places, the energy in 16 directly
// after it, then a blank and 16 places for each value. With the 13 values of zincblende the line
// has 24 + 13 * 17 = 245 characters.
std::string expected_line(int n, double energy, const std::vector<double>& values) {
    std::string s = sq3::fortran_format::format_i(n, 8) + sq3::fortran_format::format_f(energy, 16, 9);
    for (double v : values)
        s += " " + sq3::fortran_format::format_f(v, 16, 12);
    return s;
}

} // namespace

TEST_F(KpEigenvalueTable, ZincblendeAndWurtziteLayouts) {
    struct row {
        const char* material;
        int kind;
        const char* header;
        bool wurtzite;
    };
    const row rows[] = {
        {"GaAs", 1,
         "num_ev      energy[eV]      P_CB             P_HH             P_LH             P_SO             "
         "sum      "
         "        P_CB1            P_CB2            |3/2,3/2>        |3/2,-3/2>       |3/2,1/2>        "
         "|3/2,-1/2>       |1/2,1/2>        |1/2,-1/2>",
         false},
        {"GaN", 3,
         "num_ev      energy[eV]      P_CB             P_HH             P_other_holes    sum              "
         "P_CB1  "
         "          P_CB2            |3/2,3/2>        |3/2,-3/2>       |3/2,1/2>        |3/2,-1/2>       "
         "|1/2,1/2>        |1/2,-1/2>",
         true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.material);
        fresh();
        device(r.material, r.kind);
        // Asks for states 2 and 3 of point 2 only, so neither range starts at 1 and an offset
        // mistaken for a state or point number would show. The table then has a header and two
        // lines.
        const auto run = run_captured([&] { ro::write_kp_eigenvalues("hl", ranges(2, 3, 2, 2), out_dir()); });
        ASSERT_FALSE(run.stopped()) << run.out << run.message;
        const auto l = test_support::lines(table("kp_8x8eigenvalues_qc001_hl_kpar0002_1D_dir.dat"));
        ASSERT_EQ(l.size(), 3u);
        EXPECT_EQ(l[0], r.header);
        for (int n = 2; n <= 3; ++n) {
            // Slots from the band order: (3/2,3/2), (3/2,1/2), (3/2,-1/2), (3/2,-3/2).
            const double p[9] = {0,
                                 weight(1, n),
                                 weight(2, n),
                                 weight(3, n),
                                 weight(6, n),
                                 weight(4, n),
                                 weight(5, n),
                                 weight(7, n),
                                 weight(8, n)};
            // Element 0 of p is a filler that lets q count the component columns from 1. The
            // amplitudes are not normalised, so the sum is not 1: for state 2 it is 204 * 4 * 2e-4
            // = 0.1632.
            double sum = 0;
            for (int q = 1; q <= 8; ++q)
                sum += p[q];
            std::vector<double> v{p[1] + p[2]};
            // The two crystals group the same eight slots differently. For state 2, zincblende
            // takes slots 3 and 4 as heavy holes, components 3 and 6, giving 0.036; wurtzite takes
            // slots 3 and 6, components 3 and 5, giving 0.0272, and puts the other four hole slots
            // into one column.
            if (r.wurtzite) {
                v.push_back(p[3] + p[6]);
                v.push_back(p[4] + p[5] + p[7] + p[8]);
            } else {
                v.push_back(p[3] + p[4]);
                v.push_back(p[5] + p[6]);
                v.push_back(p[7] + p[8]);
            }
            // The sum stands between the grouped columns and the eight single ones, so the order
            // of these pushes is the column order.
            v.push_back(sum);
            for (int q = 1; q <= 8; ++q)
                v.push_back(p[q]);
            EXPECT_EQ(l[static_cast<std::size_t>(n - 1)], expected_line(n, -n - 0.2, v));
        }
    }
}

TEST_F(KpEigenvalueTable, NamesAndRangeCorrections) {
    device();
    struct row {
        const char* what;
        const char* charge;
        ro::kp_output_ranges r;
        std::optional<int> step;
        std::vector<std::string> files; // with the number of states in each
        std::vector<std::size_t> states;
        std::vector<std::string> notices;
    };
    // The stored record has 4 states and 2 points. States 3 to 9 are cut to 3 to 4, hence two
    // lines; states 6 to 7 leave an empty range, and the file is still written with its header
    // alone. The k-parallel number appears in the names only in the row that writes both points.
    const row rows[] = {
        {"both points, a step",
         "el",
         ranges(1, 2, 1, 2),
         7,
         {"kp_8x8eigenvalues_qc001_el_kpar0001_1D_dir_ind007.dat",
          "kp_8x8eigenvalues_qc001_el_kpar0002_1D_dir_ind007.dat"},
         {2, 2},
         {}},
        {"more states than computed",
         "hl",
         ranges(3, 9, 1, 1),
         std::nullopt,
         {"kp_8x8eigenvalues_qc001_hl_1D_dir.dat"},
         {2},
         {" More eigenvalues specified for output than actually computed in hl band: ",
          " Taking number of computed eigenvalues for output:        4"}},
        {"k-parallel minimum beyond the points",
         "hl",
         ranges(1, 1, 3, 5),
         std::nullopt,
         {"kp_8x8eigenvalues_qc001_hl_1D_dir.dat"},
         {1},
         {" Error write_kp_eigenvalues: Incorrect num_kparallel_min. Setting num_kparallel_min to 1.",
          " num_kpar_min_final =            3"}},
        {"zero minima",
         "el",
         ranges(0, 1, 0, 0),
         std::nullopt,
         {"kp_8x8eigenvalues_qc001_el_1D_dir.dat"},
         {1},
         {" Error write_kp_eigenvalues: Incorrect num_ev_min_in. Setting num_ev_min to 1.",
          " Error write_kp_eigenvalues: Incorrect num_kparallel_min. Setting num_kparallel_min to 1."}},
        {"first state beyond the computed ones",
         "el",
         ranges(6, 7, 1, 1),
         std::nullopt,
         {"kp_8x8eigenvalues_qc001_el_1D_dir.dat"},
         {0},
         {" Taking number of computed eigenvalues for output:        4"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Empties the directory for each row, since the file count below would otherwise include
        // tables of earlier rows.
        std::filesystem::remove_all(dir / "kp");
        std::filesystem::create_directories(dir / "kp");
        const auto run = run_captured([&] { ro::write_kp_eigenvalues(r.charge, r.r, out_dir(), r.step); });
        ASSERT_FALSE(run.stopped()) << run.out << run.message;
        for (const auto& n : r.notices)
            EXPECT_TRUE(has_line(run.out, n)) << n << "\n" << run.out;
        std::size_t count = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir / "kp")) {
            (void)e;
            ++count;
        }
        // Together with the reads by name below, the count shows that no table beyond the listed
        // ones was written.
        EXPECT_EQ(count, r.files.size());
        for (std::size_t i = 0; i < r.files.size(); ++i)
            EXPECT_EQ(test_support::lines(table(r.files[i])).size(), r.states[i] + 1) << r.files[i];
    }
}

TEST_F(KpEigenvalueTable, CarriersOfTheModelAndTheStops) {
    // A model of the holes alone writes nothing for electrons.
    cluster_bands = {{"class"}, {"kp_6b", "kp_6b", "kp_6b"}};
    // The stored record for electrons still holds four states here, so the empty directory below
    // shows that the cluster's model decides, not the presence of data.
    device();
    auto run = run_captured([&] { ro::write_kp_eigenvalues("el", ranges(1, 4, 1, 1), out_dir()); });
    ASSERT_FALSE(run.stopped()) << run.out;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "kp"));
    run = run_captured([&] { ro::write_kp_eigenvalues("hl", ranges(1, 4, 1, 1), out_dir()); });
    ASSERT_FALSE(run.stopped()) << run.out;
    EXPECT_TRUE(std::filesystem::exists(dir / "kp" / "kp_6x6eigenvalues_qc001_hl_1D_dir.dat"));

    run = run_captured([&] { ro::write_kp_eigenvalues("sp", ranges(1, 4, 1, 1), out_dir()); });
    EXPECT_EQ(run.message, "Error write_kp_eigenvalues: chargeC ill-defined.");

    fresh();
    cluster_bands = eight_band(); // one model of both carriers
    // One k-parallel point and two boundary sets: the second set is what triggers the stop.
    device("GaAs", 1, 1, 2);
    run = run_captured([&] { ro::write_kp_eigenvalues("el", ranges(1, 4, 1, 1), out_dir()); });
    EXPECT_EQ(run.message, "Error write_kp_eigenvalues: Mixed boundary conditions not implemented so far.");
}

// States 1 and 2 as one level: a heavy hole of each spin, 1 (3/2, 3/2) and
// 2 (3/2, -3/2), at the centre node, mixed by an angle a and a phase,
// 1' = c 1 + s e^(i f) 2 and 2' = -s e^(-i f) 1 + c 2, or given in the
// other order. Any such pair is as good an answer of a solver; each row
// holds the characters of its own state: 1' has c^2 of the level's heavy
// hole weight in (3/2, 3/2) and s^2 in (3/2, -3/2), 2' the other way round.
TEST_F(KpEigenvalueTable, EachStateOfADegenerateLevelHasItsOwnCharacters) {
    struct row {
        double angle;
        bool swapped;
    };
    // Angle 0 gives pure states in either order; angle 0.7 mixes them, with c^2 about 0.585 and
    // s^2 about 0.415.
    const row rows[] = {{0.0, false}, {0.0, true}, {0.7, false}};
    for (const auto& r : rows) {
        SCOPED_TRACE(std::to_string(r.angle) + (r.swapped ? " swapped" : ""));
        fresh();
        device("GaAs", 1, 1);
        // Taken after device(), which reassigns qcv and would leave an earlier reference dangling.
        auto& s = at1(sq3::quantum_solutions::kpchargev, 2).qcv[0];
        // The gap of 1e-13 makes the two energies equal but for rounding, as a solver would return
        // them.
        s.eigenvaluesv(2, 1, 1, 1) = s.eigenvaluesv(1, 1, 1, 1) + 1e-13;
        const cplx half = 0.5, phase = std::polar(1.0, 0.4);
        const double c = std::cos(r.angle), sn = std::sin(r.angle);
        // Clears what device() stored for the pair, so that only components 3 and 6 contribute.
        // State 3 keeps its values; its line is counted but not compared.
        for (int n = 1; n <= 2; ++n)
            for (int b = 1; b <= 8; ++b)
                s.spinorm(b, 3, n, 1, 1, 1) = 0.0;
        const int one = r.swapped ? 2 : 1, two = r.swapped ? 1 : 2;
        s.spinorm(3, 3, one, 1, 1, 1) = c * half;
        s.spinorm(6, 3, one, 1, 1, 1) = sn * phase * half;
        // The minus sign and the conjugate phase keep this state orthogonal to the other. The
        // phase itself drops out of the squared amplitudes.
        s.spinorm(3, 3, two, 1, 1, 1) = -sn * std::conj(phase) * half;
        s.spinorm(6, 3, two, 1, 1, 1) = c * half;
        const auto run = run_captured([&] { ro::write_kp_eigenvalues("hl", ranges(1, 3, 1, 1), out_dir()); });
        ASSERT_FALSE(run.stopped()) << run.out << run.message;
        const auto l = test_support::lines(table("kp_8x8eigenvalues_qc001_hl_1D_dir.dat"));
        ASSERT_EQ(l.size(), 4u);
        const double w = 0.25 * 2.0; // |0.5|^2 times the centre node's box length
        for (int n = 1; n <= 2; ++n) {
            // True for the state that holds 1', whichever index it has. At angle 0.7 state 1 gets
            // 0.585 * 0.5 = 0.2925 in the (3/2, 3/2) column and 0.2075 in (3/2, -3/2).
            const double up = (n == 1) != r.swapped ? c * c : sn * sn;
            const std::vector<double> expected{0, w, 0, 0, w, 0, 0, up * w, (1 - up) * w, 0, 0, 0, 0};
            const auto v = test_support::numbers_of(l[std::size_t(n)]);
            // The state number and the energy precede the 13 characters, which is why the
            // comparison starts at index 2.
            ASSERT_EQ(v.size(), 2 + expected.size()) << l[std::size_t(n)];
            for (std::size_t k = 0; k < expected.size(); ++k)
                EXPECT_NEAR(v[2 + k], expected[k], 1e-11) << "state " << n << " column " << k + 3;
        }
    }
}
