// The box-integrated current matrix of 2D and 3D devices against the face
// coefficients of its octants, its symmetric storage and the Neumann edges,
// the rows inside contacts, the magnetic field and the element bound; and
// the products with the current matrices.
#include "control_routines/control_magnetic.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/matrix_vector_multiplication/current_routines.hpp"
#include "current_block/setup_current/current_functions2d3d.hpp"
#include "current_block/setup_current/current_setup2d3d.hpp"
#include "current_block/setup_current/deallocate_current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include "current_device_fixture.hpp"
#include "sq3_test_helpers.hpp"

#include <cmath>
#include <limits>
#include <vector>

using current_test::CurrentDevice;
using sq3::at1;
using test_support::has_line;
using test_support::run_captured;
namespace c = sq3::current;
namespace g = sq3::gitter;
namespace cr = sq3::current_routines;

namespace {

class CurrentMatrix2d3d : public CurrentDevice {
  protected:
    void graded(std::vector<int> cells) {
        device(cells, 1.30, 0.10);
        current_fields();
        for (int a = 1; a <= g::lengvecv; ++a)
            sq3::potentials::phiv(a) = 0.002 * a * (1 + a % 4);
        sq3::control_magnetic::magnetic_field_strength = 0.0;
        sq3::magnetic_field::magneticl = false;
    }
    void TearDown() override {
        sq3::control_magnetic::magnetic_field_strength = 0.0;
        sq3::magnetic_field::magneticl = false;
        c::reset_matrix();
        CurrentDevice::TearDown();
    }
    static test_support::captured assemble(const char* carrier) {
        return run_captured([carrier] { sq3::current_setup2d3d::currentmatrix2d3d(carrier); });
    }
    // The full matrix of the store, each element in both directions.
    static std::vector<std::vector<double>> dense() {
        const int n = g::lengvecv;
        std::vector<std::vector<double>> m(static_cast<std::size_t>(n), std::vector<double>(n, 0.0));
        for (int a = 1; a <= n; ++a)
            m[a - 1][a - 1] = c::diagv(a);
        for (int e = 1; e <= c::nummaelemente; ++e) {
            const int r = c::matrixindicesm(e, 1), col = c::matrixindicesm(e, 2);
            m[r - 1][col - 1] += c::matrixwertev(e);
            m[col - 1][r - 1] += c::matrixwertev(e);
        }
        return m;
    }
};

} // namespace

// Without contacts and recombination every face is an inner face or a
// Neumann edge: the rows sum to zero, each neighbour pair is stored once
// (above the diagonal), and a corner's diagonal is its one octant's faces.
TEST_F(CurrentMatrix2d3d, RowsOfAContactFreeDevice) {
    const struct {
        std::vector<int> cells;
        int pairs; // edges of the grid
    } devices[] = {{{2, 2}, 12}, {{2, 2, 2}, 54}};
    for (const auto& d : devices) {
        graded(d.cells);
        contacts({}, {});
        for (const char* carrier : {"el", "hl"}) {
            const auto r = assemble(carrier);
            ASSERT_FALSE(r.stopped()) << r.out;
            ASSERT_EQ(c::nummaelemente, d.pairs);
            for (int e = 1; e <= c::nummaelemente; ++e) {
                EXPECT_LT(c::matrixindicesm(e, 1), c::matrixindicesm(e, 2));
                EXPECT_LT(c::matrixwertev(e), 0.0);
                if (e > 1) {
                    EXPECT_LE(c::matrixindicesm(e - 1, 1), c::matrixindicesm(e, 1));
                }
            }
            const auto m = dense();
            for (int a = 1; a <= g::lengvecv; ++a) {
                double sum = 0.0;
                for (double v : m[a - 1])
                    sum += v;
                EXPECT_NEAR(sum, 0.0, 1e-12 * c::diagv(a)) << carrier << " row " << a;
                EXPECT_EQ(c::bv(a), 0.0);
            }
            double corner = 0.0;
            if (d.cells.size() == 2) {
                std::array<double, 16> k{};
                sq3::current_functions2d::set_cur_differential2d(1, 1, 1, 4, carrier, "matrix", k);
                corner = k[10];
            } else {
                std::array<double, 40> k{};
                sq3::current_functions3d::set_cur_differential3d(1, 1, 1, 8, carrier, "matrix", k);
                corner = k[31];
            }
            EXPECT_NEAR(c::diagv(1), corner, 1e-13 * corner) << carrier;
            sq3::mod_deallocate_current::deallocate_current();
        }
    }
}

// With a magnetic field the couplings of a pair differ: only the upper ones
// are kept and no symmetry stop comes.
TEST_F(CurrentMatrix2d3d, MagneticFieldSkipsTheSymmetryCheck) {
    graded({2, 2});
    contacts({}, {});
    sq3::magnetic_field::magneticl = true;
    sq3::control_magnetic::magnetic_field_strength = 5.0;
    const auto r = assemble("el");
    ASSERT_FALSE(r.stopped()) << r.out;
    // Node (1, 2)'s coupling to (2, 2) from its own octants, not (2, 2)'s.
    std::array<double, 16> k2{}, k4{};
    sq3::current_functions2d::set_cur_differential2d(1, 2, 1, 2, "el", "matrix", k2);
    sq3::current_functions2d::set_cur_differential2d(1, 2, 1, 4, "el", "matrix", k4);
    const int row = g::addressm(1, 2, 1), column = g::addressm(2, 2, 1);
    bool found = false;
    for (int e = 1; e <= c::nummaelemente; ++e)
        if (c::matrixindicesm(e, 1) == row && c::matrixindicesm(e, 2) == column) {
            found = true;
            EXPECT_NEAR(c::matrixwertev(e), k2[5] + k4[11], 1e-13 * std::abs(k2[5]));
        }
    std::array<double, 16> k1{}, k3{};
    sq3::current_functions2d::set_cur_differential2d(2, 2, 1, 1, "el", "matrix", k1);
    sq3::current_functions2d::set_cur_differential2d(2, 2, 1, 3, "el", "matrix", k3);
    EXPECT_GT(std::abs(k1[0] + k3[6] - (k2[5] + k4[11])), 1e-3 * std::abs(k2[5])) << "the pair differs";
    EXPECT_TRUE(found);
}

TEST_F(CurrentMatrix2d3d, ContactCellsAndTheElementBound) {
    graded({2, 2});
    // Cell 1 is the contact: node (1, 1) lies inside it, its neighbours on it.
    contacts({{1}}, {0.0});
    auto r = assemble("el");
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(c::diagv(1), 1.0);
    EXPECT_EQ(c::bv(1), 0.0);
    for (int e = 1; e <= c::nummaelemente; ++e)
        EXPECT_NE(c::matrixindicesm(e, 1), 1) << "no elements in the contact's row";
    // Node (2, 1) keeps only the cell of octant 4 (to the upper right).
    std::array<double, 16> k{};
    sq3::current_functions2d::set_cur_differential2d(2, 1, 1, 4, "el", "matrix", k);
    EXPECT_NEAR(c::diagv(g::addressm(2, 1, 1)), k[10], 1e-13 * k[10]);
    sq3::mod_deallocate_current::deallocate_current();

    for (const char* carrier : {"xx", "e"}) {
        r = assemble(carrier);
        EXPECT_TRUE(has_line(r.out, " Error currentmatrix: chargeC ill-defined.")) << r.out;
    }
    sq3::control_numeric::currentallocateauxiliary2d = 10;
    r = assemble("el");
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(has_line(r.out, "Error CreateMatrix: Please use a larger value for")) << r.out;
    EXPECT_TRUE(has_line(r.out, "   current-allocate-auxiliary-matrix")) << r.out;
}

// y := alpha A x + beta y in both storages.
TEST_F(CurrentMatrix2d3d, ProductsWithTheCoordinateAndRowIndexedBlocks) {
    graded({2, 2});
    namespace mcm = sq3::module_common_masks;
    const int n = g::lengvecv;
    std::vector<double> x(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
    for (int a = 1; a <= n; ++a)
        at1(x, a) = 1.0 + a;
    // Blocks 1 and 2 hold diagonal 2 and the one element (2, 5, 3).
    for (int k : {1, 2}) {
        auto& b = c::block(k);
        b.nummaelemente = 1;
        b.diagv.allocate({n}, 2.0);
        b.matrixindicesm.allocate({1, 2}, 0);
        b.matrixindicesm(1, 1) = 2;
        b.matrixindicesm(1, 2) = 5;
        b.matrixwertev.allocate({1}, 3.0);
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        int dim;
        void (*product)(double, std::span<const double>, double, std::span<double>);
        bool row2, row5; // the element reaches row 2, row 5
    } cases[] = {
        {2, cr::current_matvec_coupled_2, true, true},  {2, cr::tcurrent_matvec_coupled_2, true, true},
        {2, cr::current_matvec_coupled_1, true, false}, {2, cr::tcurrent_matvec_coupled_1, false, true},
        {1, cr::current_matvec_coupled_2, true, false}, {1, cr::tcurrent_matvec_coupled_2, false, true},
    };
    for (const auto& t : cases) {
        mcm::domain_dimension = t.dim;
        std::fill(y.begin(), y.end(), nan);
        t.product(0.5, x, 0.0, y); // beta 0 does not read y
        for (int a = 1; a <= n; ++a) {
            double v = 2.0 * at1(x, a);
            if (a == 2 && t.row2) v += 3.0 * at1(x, 5);
            if (a == 5 && t.row5) v += 3.0 * at1(x, 2);
            EXPECT_DOUBLE_EQ(at1(y, a), 0.5 * v) << t.dim << " row " << a;
        }
        std::vector<double> y1(y);
        t.product(0.5, x, 1.0, y1); // beta 1 adds the old y
        for (int a = 1; a <= n; ++a)
            EXPECT_DOUBLE_EQ(at1(y1, a), 2.0 * at1(y, a));
    }
    mcm::domain_dimension = 2;
    std::vector<double> short_y(static_cast<std::size_t>(n - 1));
    {
        const auto r = run_captured([&] { cr::current_matvec_coupled_4(1.0, x, 0.0, short_y); });
        EXPECT_TRUE(has_line(r.out, " Error current_matvec_coupled_4: Wrong dimension.")) << r.out;
        const auto t = run_captured([&] { cr::tcurrent_matvec_coupled_3(1.0, x, 0.0, short_y); });
        EXPECT_TRUE(has_line(t.out, " Error Tcurrent_matvec_coupled_3: Wrong dimension.")) << t.out;
    }

    // The current-block store: symmetric, and its diagonal preconditioner.
    contacts({}, {});
    ASSERT_FALSE(assemble("el").stopped());
    const auto m = dense();
    cr::current_matvec(1.0, x, 0.0, y);
    for (int a = 1; a <= n; ++a) {
        double v = 0.0;
        for (int b = 1; b <= n; ++b)
            v += m[a - 1][b - 1] * at1(x, b);
        EXPECT_NEAR(at1(y, a), v, 1e-12 * c::diagv(a) * n * n) << a;
    }
    std::vector<double> diag(static_cast<std::size_t>(n)), ones(static_cast<std::size_t>(n));
    for (int a = 1; a <= n; ++a)
        at1(diag, a) = c::diagv(a);
    cr::psolve_jac_current(ones, diag);
    for (double v : ones)
        EXPECT_DOUBLE_EQ(v, 1.0);

    // Row-indexed block 4 of two rows: diagonal 1, 2 and the element (1, 2) = 5.
    namespace c3 = sq3::current_3d;
    c3::sa_4.allocate({4}, 0.0);
    c3::ija_4.allocate({4}, 0);
    c3::sa_4(1) = 1.0;
    c3::sa_4(2) = 2.0;
    c3::ija_4(1) = 4;
    c3::ija_4(2) = 5;
    c3::ija_4(3) = 5;
    c3::ija_4(4) = 2;
    c3::sa_4(4) = 5.0;
    const std::vector<double> x2 = {1.0, 10.0};
    std::vector<double> y2(2, nan);
    sq3::current_routines3d::current_matvec_coupled_4_3d(1.0, x2, 0.0, y2);
    EXPECT_EQ(y2, (std::vector<double>{51.0, 20.0}));
    sq3::current_routines3d::tcurrent_matvec_coupled_4_3d(1.0, x2, 0.0, y2);
    EXPECT_EQ(y2, (std::vector<double>{1.0, 25.0}));
    const auto r =
        run_captured([&] { sq3::current_routines3d::current_matvec_coupled_4_3d(1.0, x, 0.0, y); });
    EXPECT_TRUE(has_line(r.out, " error current_matvec_coupled_1_3D:   vector has wrong size")) << r.out;
}

// Interface nodes put their equation on the first copy, 1.01 times its box
// diagonal D, and tie it to the second copy by K = 0.01 D; the copies of a
// node where four (2D) or eight (3D) materials meet form a star around the
// second copy, whose diagonal is (copies - 1) K. Every row still sums to
// zero, so the copies solve to one quasi-Fermi level.
TEST_F(CurrentMatrix2d3d, InterfaceNodesTieTheirCopies) {
    const struct {
        std::vector<int> cells, materials;
        int copies; // addresses beyond the nodes
    } devices[] = {
        {{2, 2}, {1, 1, 2, 2}, 3},
        {{2, 2}, {1, 2, 3, 4}, 7},
        {{2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, 61},
    };
    for (const auto& d : devices) {
        SCOPED_TRACE(::testing::PrintToString(d.materials));
        device(d.cells, 1.30, 0.10, d.materials, d.copies);
        std::vector<transport_test::material_entry> materials{{"Si", "Si"}};
        for (int m = 2; m <= *std::max_element(d.materials.begin(), d.materials.end()); ++m)
            materials.emplace_back("Material" + std::to_string(m), "Si");
        model("mobility-model-constant", materials);
        current_fields();
        for (int a = 1; a <= g::lengvecv; ++a)
            sq3::potentials::phiv(a) = 0.002 * a * (1 + a % 4);
        contacts({}, {});
        const auto r = assemble("el");
        ASSERT_FALSE(r.stopped()) << r.out;
        const int dim = static_cast<int>(d.cells.size());
        const int noct = 1 << dim;
        const auto element = [](int row, int column) {
            for (int e = 1; e <= c::nummaelemente; ++e)
                if (c::matrixindicesm(e, 1) == row && c::matrixindicesm(e, 2) == column)
                    return c::matrixwertev(e);
            return std::numeric_limits<double>::quiet_NaN();
        };
        int tied = 0;
        for (int k = 1; k <= (dim == 3 ? 3 : 1); ++k)
            for (int j = 1; j <= 3; ++j)
                for (int i = 1; i <= 3; ++i) {
                    const int m = g::pointinfom(i, j, k);
                    if (m == 0) continue;
                    // The box diagonal from the octants' own coefficients.
                    double box = 0.0;
                    for (int o = 1; o <= noct; ++o) {
                        const bool inside = (i > 1 || (o - 1) % 2 == 1) && (i < 3 || (o - 1) % 2 == 0) &&
                                            (j > 1 || ((o - 1) >> 1) % 2 == 1) &&
                                            (j < 3 || ((o - 1) >> 1) % 2 == 0) &&
                                            (dim == 2 || ((k > 1 || (o - 1) >= 4) && (k < 3 || (o - 1) < 4)));
                        if (!inside) continue;
                        if (dim == 2) {
                            std::array<double, 16> kv{};
                            sq3::current_functions2d::set_cur_differential2d(i, j, k, o, "el", "matrix", kv);
                            box += at1(kv, 3 * (o - 1) + 2);
                        } else {
                            std::array<double, 40> kv{};
                            sq3::current_functions3d::set_cur_differential3d(i, j, k, o, "el", "matrix", kv);
                            box += at1(kv, 4 * (o - 1) + 4);
                        }
                    }
                    const int a = g::addressm(i, j, k);
                    const int n = g::punktartcv(m) == 'a' ? noct : 2;
                    const double tie = 0.01 * box;
                    EXPECT_NEAR(c::diagv(a), 1.01 * box, 1e-12 * box) << i << j << k;
                    EXPECT_NEAR(element(a, a + 1), -tie, 1e-12 * box) << i << j << k;
                    EXPECT_NEAR(c::diagv(a + 1), (n - 1) * tie, 1e-12 * box) << i << j << k;
                    for (int b = 2; b <= n - 1; ++b) {
                        EXPECT_NEAR(element(a + 1, a + b), -tie, 1e-12 * box) << i << j << k << b;
                        EXPECT_NEAR(c::diagv(a + b), tie, 1e-12 * box) << i << j << k << b;
                    }
                    for (int b = 1; b <= n - 1; ++b)
                        EXPECT_EQ(c::bv(a + b), 0.0);
                    tied += n - 1;
                }
        EXPECT_EQ(tied, d.copies);
        const auto m = dense();
        for (int a = 1; a <= g::lengvecv; ++a) {
            double sum = 0.0;
            for (double v : m[a - 1])
                sum += v;
            EXPECT_NEAR(sum, 0.0, 1e-12 * c::diagv(a)) << "row " << a;
        }
        const int total = c::nummaelemente;
        sq3::mod_deallocate_current::deallocate_current();

        // Every bound either takes the whole matrix or stops with the
        // larger-value lines; nothing is stored beyond it, ties included.
        for (int bound = 1; bound <= total + 3; ++bound) {
            (dim == 2 ? sq3::control_numeric::currentallocateauxiliary2d
                      : sq3::control_numeric::currentallocateauxiliary3d) = bound;
            const auto b = assemble("el");
            if (b.stopped()) {
                EXPECT_TRUE(has_line(b.out, "Error CreateMatrix: Please use a larger value for")) << b.out;
                c::reset_matrix();
            } else {
                EXPECT_LE(c::nummaelemente, bound);
                sq3::mod_deallocate_current::deallocate_current();
            }
        }
    }
}
