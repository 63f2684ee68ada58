// The row-indexed current blocks of the anisotropic 3D method: on the
// isotropic constant mobility they equal the seven-point coupled blocks
// row by row, the further addresses of interface nodes follow their first
// address, contact nodes and the fixed contact rows, the layout of the
// storage, and the stops.
#include "control_routines/control_numeric.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/setup_current/current_setup2d3d.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "current_block/setup_current/set_dirichlet_current.hpp"
#include "current_poisson/current_poisson_coupled/current_poisson_coupled.hpp"
#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"
#include "current_poisson/current_poisson_coupled/setup/current_stencil_aniso3d.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include "../current_block/current_device_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <utility>

using current_test::CurrentDevice;
using sq3::at1;
using test_support::has_line;
using test_support::run_captured;
namespace c = sq3::current;
namespace c3 = sq3::current_3d;
namespace g = sq3::gitter;
namespace an = sq3::setup_currentmatrix3d_aniso;

namespace {

// A row as column -> value (the diagonal included).
using matrix_row = std::map<int, double>;

// The number of block log lines in a run's output.
int log_lines(const std::string& out) {
    int n = 0;
    for (const auto& l : test_support::lines(out))
        if (l.find("chargeC, modeC, whichmatrix = '") != std::string::npos) ++n;
    return n;
}

class AnisoBlocks : public CurrentDevice {
  protected:
    void TearDown() override {
        if (sq3::sparse_matrix_real::sparsev.allocated()) sq3::sparse_matrix_real::deallocatesparse_real();
        c::reset_matrix();
        c3::reset();
        CurrentDevice::TearDown();
    }
    // A 3 x 3 x 3 node device with potentials that differ from node to node.
    void graded(const std::vector<int>& materials = {}, int copies = 1) {
        device({2, 2, 2}, 1.30, 0.10, materials, copies);
        if (!materials.empty()) {
            std::vector<transport_test::material_entry> entries{{"Si", "Si"}};
            for (int m = 2; m <= *std::max_element(materials.begin(), materials.end()); ++m)
                entries.emplace_back("Material" + std::to_string(m), "Si");
            model("mobility-model-constant", entries);
        }
        current_fields();
        const double q = std::abs(sq3::mod_physical_constants::electron_charge);
        sq3::potentials::builtinpotentialv = sq3::array1<double>({g::lengvecv}, 0.0);
        for (int a = 1; a <= g::lengvecv; ++a) {
            sq3::potentials::phiv(a) = 0.002 * a * (1 + a % 4);
            sq3::fermi_level::fermi_nv(a) = (1.30 + 0.001 * a * (2 + a % 3)) * q;
            sq3::fermi_level::fermi_pv(a) = (0.10 - 0.0015 * a * (1 + a % 2)) * q;
        }
        sq3::module_common_masks::domain_dimension = 3;
        sq3::control_numeric::currentpoissonmethod3d = "anisotr";
        // The table whose entry 1 the build borrows, as the driver makes it.
        if (!sq3::sparse_matrix_real::sparsev.allocated()) sq3::sparse_matrix_real::allocatesparse_real(1, 1);
    }
    static test_support::captured build(int k, const char* carrier, const char* mode) {
        return run_captured([=] { an::currentmatrix_for_coupled_aniso(k, carrier, mode); });
    }
    // Row r of row-indexed block k.
    static matrix_row aniso_row(int k, int r) {
        matrix_row out{{r, c3::sa(k)(r)}};
        for (int p = c3::ija(k)(r); p < c3::ija(k)(r + 1); ++p)
            out[c3::ija(k)(p)] = c3::sa(k)(p);
        return out;
    }
    // Row r of coordinate-list block k, a symmetric "matrix" block in both
    // directions.
    static matrix_row iso_row(int k, int r, bool symmetric) {
        const c::currentmatrixv& m = c::block(k);
        matrix_row out{{r, m.diagv(r)}};
        for (int e = 1; e <= m.nummaelemente; ++e) {
            const int i = m.matrixindicesm(e, 1), j = m.matrixindicesm(e, 2);
            if (i == r) out[j] += m.matrixwertev(e);
            if (symmetric && j == r) out[i] += m.matrixwertev(e);
        }
        return out;
    }
};

// On the constant, isotropic mobility the anisotropic blocks equal the
// seven-point coupled blocks in every row of a node outside the contact
// (the isotropic rows of contact nodes are identity rows, and its
// right-hand side carries the recombination); the edge neighbours of the
// 19-point star are not stored. The storage: the diagonal first, ija(1) =
// N + 2, ija(N + 1) one past the last element, columns ascending, bv 0; one
// log line per build.
TEST_F(AnisoBlocks, IsotropicTensorEqualsTheSevenPointBlocks) {
    graded();
    contacts({{1}}, {0.2});
    const int n = g::lengvecv;
    const struct {
        int k;
        const char *carrier, *mode;
    } blocks[] = {{1, "el", "diffEF"}, {2, "el", "matrix"}, {3, "hl", "diffEF"}, {4, "hl", "matrix"}};
    for (const auto& b : blocks) {
        SCOPED_TRACE(std::string(b.carrier) + " " + b.mode);
        const auto r = build(b.k, b.carrier, b.mode);
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(log_lines(r.out), 1);
        EXPECT_TRUE(has_line(r.out, std::string(" chargeC, modeC, whichmatrix = '") + b.carrier + "', '" +
                                        b.mode + "'           " + std::to_string(b.k)))
            << r.out;
        EXPECT_FALSE(sq3::sparse_matrix_real::sparsev(1).allocatedl) << "the scratch entry is free again";
        const auto& ija = c3::ija(b.k);
        ASSERT_EQ(ija(1), n + 2);
        EXPECT_EQ(ija(n + 1), static_cast<int>(ija.size()) + 1);
        for (int a = 1; a <= n; ++a)
            for (int p = ija(a) + 1; p < ija(a + 1); ++p)
                EXPECT_LT(ija(p - 1), ija(p)) << "row " << a;
        for (double v : c::block(b.k).bv)
            EXPECT_EQ(v, 0.0);
        std::vector<matrix_row> aniso;
        for (int a = 1; a <= n; ++a)
            aniso.push_back(aniso_row(b.k, a));
        sq3::mod_deallocate_current::deallocate_current_coupled(b.k);
        const auto iso = run_captured(
            [&] { sq3::current_setup2d3d::currentmatrix_for_coupled2d3d(b.k, b.carrier, b.mode); });
        ASSERT_FALSE(iso.stopped()) << iso.out;
        int compared = 0;
        for (int k = 1; k <= 3; ++k)
            for (int j = 1; j <= 3; ++j)
                for (int i = 1; i <= 3; ++i) {
                    const int a = g::addressm(i, j, k);
                    const matrix_row& got = at1(aniso, a);
                    if (i == 1 && j == 1 && k == 1) {
                        // Inside the contact: no equation of its own.
                        EXPECT_EQ(got, (matrix_row{{a, b.mode[0] == 'd' ? 0.0 : 1.0}}));
                        continue;
                    }
                    const matrix_row want = iso_row(b.k, a, b.mode[0] == 'm');
                    double scale = 0.0;
                    for (const auto& [col, v] : want)
                        scale = std::max(scale, std::abs(v));
                    ASSERT_GT(scale, 0.0);
                    for (const auto& [col, v] : got)
                        EXPECT_TRUE(want.count(col) == 1) << "row " << a << " column " << col << " " << v;
                    for (const auto& [col, v] : want) {
                        const double w = got.count(col) ? got.at(col) : 0.0;
                        EXPECT_NEAR(w, v, 1e-12 * scale) << "row " << a << " column " << col;
                    }
                    ++compared;
                }
        EXPECT_EQ(compared, 26);
    }
}

} // namespace

namespace {

// Where the materials of the eight cells around the centre node meet: one
// interface kind per device, at the centre (2, 2, 2).
struct interface_device {
    std::vector<int> materials;
    int copies; // addresses beyond the nodes
    char kind;  // the centre's kind
};

} // namespace

// An interface node puts its whole star on its first address t with the
// diagonal 2X (X its own star coefficient) and -X towards t + 1; kind "|"
// gives t + 1 the row -X, X; kind "a" makes t + 1 the mean of the seven
// other copies and ties t + 2 .. t + 7 to t alone. In a "diffEF" block the
// further copies have empty rows. The rows of the following nodes come
// after the copies' rows.
TEST_F(AnisoBlocks, InterfaceNodesTieTheirCopies) {
    const interface_device devices[] = {
        {{1, 2, 1, 2, 1, 2, 1, 2}, 9, '|'},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 61, 'a'},
    };
    for (const auto& d : devices) {
        SCOPED_TRACE(std::string(1, d.kind));
        graded(d.materials, d.copies);
        contacts({}, {});
        const int m = g::pointinfom(2, 2, 2);
        ASSERT_NE(m, 0);
        ASSERT_EQ(g::punktartcv(m), d.kind);
        const int t = g::addressm(2, 2, 2);
        const int n = d.kind == 'a' ? 8 : 2;
        ASSERT_FALSE(build(2, "el", "matrix").stopped());
        // X from the octant parts of the node.
        double x = 0.0;
        for (int o = 1; o <= 8; ++o) {
            an::octant_star star;
            sq3::out::capture quiet;
            an::set_cur_differential_aniso3d(2, 2, 2, o, "el", "matrix", star);
            x += at1(star.starv, 4);
        }
        ASSERT_GT(x, 0.0);
        const matrix_row first = aniso_row(2, t);
        EXPECT_NEAR(first.at(t), 2.0 * x, 1e-12 * x);
        EXPECT_NEAR(first.at(t + 1), -x, 1e-12 * x);
        for (int c = t + 2; c < t + n; ++c)
            EXPECT_EQ(first.count(c), 0u) << c;
        // The six face neighbours, by their first addresses.
        EXPECT_EQ(first.size(), 8u);
        if (d.kind == '|') {
            EXPECT_EQ(aniso_row(2, t + 1), (matrix_row{{t, -x}, {t + 1, x}}));
        } else {
            matrix_row second{{t, -x}, {t + 1, 7.0 * x}};
            for (int c = t + 2; c <= t + 7; ++c)
                second[c] = -x;
            EXPECT_EQ(aniso_row(2, t + 1), second);
            for (int r = t + 2; r <= t + 7; ++r)
                EXPECT_EQ(aniso_row(2, r), (matrix_row{{t, -x}, {r, x}})) << r;
        }
        ASSERT_FALSE(build(1, "el", "diffEF").stopped());
        EXPECT_GT(aniso_row(1, t).size(), 1u);
        for (int r = t + 1; r < t + n; ++r)
            EXPECT_EQ(aniso_row(1, r), (matrix_row{{r, 0.0}})) << r;
        // The node after the centre: its row follows the copies' rows.
        const int next = g::addressm(3, 2, 2);
        EXPECT_EQ(next, t + n);
        EXPECT_GT(aniso_row(1, next).size(), 1u);
        EXPECT_GT(c3::ija(1)(next), c3::ija(1)(t));
    }
}

// The fixed contact rows: in a "matrix" block every address of the node
// gets diagonal 1 and the contact's level, in a "diffEF" block diagonal and value 0;
// the stored values of those rows become 0 in place, the node's column in
// other rows and every other row stay.
TEST_F(AnisoBlocks, FixedContactRows) {
    graded({1, 2, 3, 4, 5, 6, 7, 8}, 61);
    // A contact on the upper corner cell, whose lowest corner is the centre.
    contacts({{8}}, {0.25});
    for (const auto& [k, mode] : {std::pair{2, "matrix"}, std::pair{1, "diffEF"}}) {
        SCOPED_TRACE(mode);
        ASSERT_FALSE(build(k, "el", mode).stopped());
        std::vector<matrix_row> before;
        for (int a = 1; a <= g::lengvecv; ++a)
            before.push_back(aniso_row(k, a));
        const int stored = static_cast<int>(c3::ija(k).size());
        sq3::mod_set_dirichlet_current::set_dirichlet_current(true, k);
        EXPECT_EQ(static_cast<int>(c3::ija(k).size()), stored) << "the columns stay";
        const bool level = k == 2;
        // The contact's corner nodes: (2..3, 2..3, 2..3).
        const auto fixed = [](int a) {
            for (int kk = 2; kk <= 3; ++kk)
                for (int j = 2; j <= 3; ++j)
                    for (int i = 2; i <= 3; ++i) {
                        const int f = g::addressm(i, j, kk);
                        const int m = g::pointinfom(i, j, kk);
                        const int n = m == 0 ? 1 : g::punktartcv(m) == 'a' ? 8 : 2;
                        if (a >= f && a < f + n) return true;
                    }
            return false;
        };
        int rows = 0;
        for (int a = 1; a <= g::lengvecv; ++a) {
            const matrix_row now = aniso_row(k, a);
            if (!fixed(a)) {
                EXPECT_EQ(now, at1(before, a)) << "row " << a;
                EXPECT_EQ(c::block(k).bv(a), 0.0);
                continue;
            }
            ++rows;
            EXPECT_EQ(now.at(a), level ? 1.0 : 0.0) << a;
            // The level of an ohmic contact at 0.25 V is -0.25 V.
            EXPECT_EQ(c::block(k).bv(a), level ? -0.25 : 0.0) << a;
            EXPECT_EQ(now.size(), at1(before, a).size()) << a;
            for (const auto& [col, v] : now)
                EXPECT_TRUE(col == a || v == 0.0) << "row " << a << " column " << col << " " << v;
        }
        // The centre's eight copies and at least one address of each other corner.
        ASSERT_EQ(g::punktartcv(g::pointinfom(2, 2, 2)), 'a');
        EXPECT_GE(rows, 15);
        sq3::mod_deallocate_current::deallocate_current_coupled(k);
    }
}

TEST_F(AnisoBlocks, Stops) {
    graded();
    contacts({}, {});
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[] { an::currentmatrix_for_coupled_aniso(0, "el", "matrix"); },
         "error currentmatrix_for_coupled_aniso: whichmatrix out of range"},
        {[] { an::currentmatrix_for_coupled_aniso(5, "el", "matrix"); },
         "error currentmatrix_for_coupled_aniso: whichmatrix out of range"},
        {[] { an::currentmatrix_for_coupled_aniso(1, "EL", "matrix"); },
         "error currentmatrix_for_coupled_aniso: chargeC ill-defined"},
        {[] { an::currentmatrix_for_coupled_aniso(1, "el", "Matrix"); },
         "error currentmatrix_for_coupled_aniso: modeC ill-defined"},
        {[] {
             sq3::sparse_matrix_rout_real::setup_sparse_matrix_real(3, 0, 1);
             an::currentmatrix_for_coupled_aniso(1, "el", "matrix");
         },
         "error currentmatrix_for_coupled_aniso:           sparse_matrix_rout_real must be deallocated on "
         "entry"},
        {[] { an::dirichlet_coupled3d_aniso(0, 1, 1, 0.0, 1); },
         "Error DIRICHLET_coupled: (i,j,k) out of range."},
        {[] { an::dirichlet_coupled3d_aniso(1, 1, 4, 0.0, 1); },
         "Error DIRICHLET_coupled: (i,j,k) out of range."},
        {[] { an::dirichlet_coupled3d_aniso(1, 1, 1, 0.0, 5); },
         "Error DIRICHLET_coupled: whichmatrix ill-defined."},
    };
    for (const auto& e : cases) {
        const auto r = run_captured(e.call);
        EXPECT_EQ(r.status, 1) << e.line;
        EXPECT_TRUE(has_line(r.out, std::string(" ") + e.line)) << r.out;
        EXPECT_EQ(log_lines(r.out), 0) << "no block was built";
        EXPECT_FALSE(c3::ija(1).allocated());
    }
}

// The one-carrier conjugate-gradient road converts a carrier's two
// row-indexed blocks into one row-indexed matrix: their sum, element by
// element, the diagonal first.
TEST_F(AnisoBlocks, OneCarrierSumOfTheRowIndexedBlocks) {
    graded({1, 2, 1, 2, 1, 2, 1, 2}, 9);
    contacts({{1}}, {0.1});
    namespace fn = sq3::functionals_newton_coupled;
    const int n = g::lengvecv;
    for (const auto& [carrier, records] :
         {std::pair{"el", std::array<int, 2>{1, 2}}, std::pair{"hl", std::array<int, 2>{3, 4}}}) {
        SCOPED_TRACE(carrier);
        for (int k : records) {
            ASSERT_FALSE(build(k, carrier, k % 2 == 1 ? "diffEF" : "matrix").stopped());
            sq3::mod_set_dirichlet_current::set_dirichlet_current(true, k);
        }
        fn::fermi_nl = carrier[0] == 'e';
        fn::fermi_pl = !fn::fermi_nl;
        std::vector<double> sa;
        std::vector<int> ija;
        fn::cnv_tarn_ija(n, sa, ija);
        ASSERT_EQ(at1(ija, 1), n + 2);
        ASSERT_EQ(at1(ija, n + 1), static_cast<int>(sa.size()) + 1);
        for (int a = 1; a <= n; ++a) {
            matrix_row want = aniso_row(records[0], a);
            for (const auto& [col, v] : aniso_row(records[1], a))
                want[col] += v;
            matrix_row got{{a, at1(sa, a)}};
            for (int p = at1(ija, a); p < at1(ija, a + 1); ++p)
                got[at1(ija, p)] = at1(sa, p);
            ASSERT_EQ(got.size(), want.size()) << "row " << a;
            for (const auto& [col, v] : want) {
                // An exact zero keeps its place as 1e-20.
                const double w = v == 0.0 && col != a ? 1e-20 : v;
                EXPECT_DOUBLE_EQ(got.at(col), w) << "row " << a << " column " << col;
            }
        }
        for (int k : records)
            sq3::mod_deallocate_current::deallocate_current_coupled(k);
    }
    fn::fermi_nl = fn::fermi_pl = false;
}
