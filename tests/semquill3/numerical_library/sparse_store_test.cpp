#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_builders.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_products.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <gtest/gtest.h>

#include <complex>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace sq3;
using namespace sq3::sparse_matrix_rout_real;
using namespace sq3::sparse_matrix_rout;
using cd = std::complex<double>;

// Both tables with ids 1..1, as the driver has them.
class SparseStore : public ::testing::Test {
  protected:
    void SetUp() override {
        run_state::reset_all();
        sparse_matrix_real::allocatesparse_real(1, 1);
        sparse_matrix::allocatesparse(1, 1);
    }
    void TearDown() override { run_state::reset_all(); }
    static std::vector<int>& ija() { return sparse_matrix_real::sparsev(1).ija; }
    static std::vector<double>& sa() { return sparse_matrix_real::sparsev(1).sa; }
    // Runs f, which must stop, and returns what it printed.
    static std::string stopped(const std::function<void()>& f) {
        out::capture cap;
        EXPECT_THROW(f(), stop_exception);
        return cap.str();
    }
};

struct entry {
    int i, j;
    double v;
};
// The tridiagonal (2, -1) of dimension 3, upper triangle, diagonal first in each row.
const std::vector<entry> tridiagonal = {{1, 1, 2}, {1, 2, -1}, {2, 2, 2}, {2, 3, -1}, {3, 3, 2}};

// Callers capture the output.
void fill(const std::vector<entry>& es, bool restricted, bool reverse_rows) {
    setup_sparse_matrix_real(3, 2, 1);
    if (!reverse_rows) {
        for (const auto& e : es)
            add_element_sparse_real(e.i, e.j, e.v, true, restricted, 1);
    } else {
        for (auto it = es.rbegin(); it != es.rend(); ++it)
            add_element_sparse_real(it->i, it->j, it->v, true, restricted, 1);
    }
}

TEST_F(SparseStore, SetupGivesEmptyRowsAndFreeSlots) {
    out::capture cap;
    setup_sparse_matrix_real(3, 2, 1);
    EXPECT_EQ(ija(), (std::vector<int>{5, 5, 5, 5, 0, 0}));
    EXPECT_EQ(sa(), std::vector<double>(6, 0.0));
    EXPECT_NE(cap.str().find("total size of array   =            6"), std::string::npos) << cap.str();
}

// Restricted in row order, unrestricted in row order and in reverse order
// all give the same arrays, and the fill passes the check.
TEST_F(SparseStore, FillingModesGiveTheSameLayout) {
    for (auto [restricted, reverse] : {std::pair{true, false}, {false, false}, {false, true}}) {
        SCOPED_TRACE(std::to_string(restricted) + std::to_string(reverse));
        out::capture cap;
        fill(tridiagonal, restricted, reverse);
        // complete as soon as the room is used up
        EXPECT_EQ(ija(), (std::vector<int>{5, 6, 7, 7, 2, 3}));
        EXPECT_EQ(sa(), (std::vector<double>{2, 2, 2, 0, -1, -1}));
        check_sparse_matrix_real(1);
        EXPECT_NE(cap.str().find("check_sparse_matrix (ijaV(N+1),SIZE(ijaV)+1):           7           7"),
                  std::string::npos);
        deallocate_sparse_matrix_real(1);
    }
}

// Columns in any order inside a row; rows in any order unrestricted; a
// general matrix keeps its lower elements in their rows.
TEST_F(SparseStore, ColumnsSortedInsideRows) {
    out::capture cap;
    setup_sparse_matrix_real(3, 4, 1);
    add_element_sparse_real(3, 2, 32, false, false, 1);
    add_element_sparse_real(1, 3, 13, false, false, 1);
    add_element_sparse_real(2, 1, 21, false, false, 1);
    add_element_sparse_real(1, 2, 12, false, false, 1);
    add_element_sparse_real(1, 1, 5, false, false, 1);
    add_element_sparse_real(1, 1, 6, false, false, 1); // a repeated diagonal replaces the value
    finish_filling_sparse_matrix_real(1);
    EXPECT_EQ(ija(), (std::vector<int>{5, 7, 8, 9, 2, 3, 1, 2}));
    EXPECT_EQ(sa(), (std::vector<double>{6, 0, 0, 0, 12, 13, 21, 32}));
    // restricted: (1, 3) then (1, 2) in one row
    deallocate_sparse_matrix_real(1);
    setup_sparse_matrix_real(3, 2, 1);
    add_element_sparse_real(1, 3, 13, true, true, 1);
    add_element_sparse_real(1, 2, 12, true, true, 1);
    EXPECT_EQ(ija(), (std::vector<int>{5, 7, 7, 5, 2, 3}));
    EXPECT_EQ(sa(), (std::vector<double>{0, 0, 0, 0, 12, 13}));
}

TEST_F(SparseStore, RestrictedReturnToEarlierRowStops) {
    out::capture cap;
    setup_sparse_matrix_real(3, 2, 1);
    add_element_sparse_real(1, 2, -1, true, true, 1);
    add_element_sparse_real(2, 3, -1, true, true, 1);
    const auto s = stopped([] { add_element_sparse_real(1, 3, -1, true, true, 1); });
    EXPECT_NE(
        s.find("Rows must be added in increasing order. row =            1 , previous row =            2"),
        std::string::npos)
        << s;
}

// A skipped row between visited rows stays empty instead of taking the
// elements of its neighbours.
TEST_F(SparseStore, RestrictedSkippedRowStaysEmpty) {
    out::capture cap;
    setup_sparse_matrix_real(4, 2, 1);
    add_element_sparse_real(1, 2, 12, false, true, 1);
    add_element_sparse_real(4, 1, 41, false, true, 1);
    check_sparse_matrix_real(1);
    EXPECT_EQ(ija(), (std::vector<int>{6, 7, 7, 7, 8, 2, 1}));
}

TEST_F(SparseStore, MisuseStopsWithItsMessage) {
    struct row {
        const char* name;
        std::function<void()> f;
        const char* text;
    };
    const std::vector<row> rows = {
        {"setup N = 0", [] { setup_sparse_matrix_real(0, 2, 1); }, "Error setup_sparse_matrix: Wrong input."},
        {"negative room", [] { setup_sparse_matrix(3, -1, 1); }, "Error setup_sparse_matrix: Wrong input."},
        {"setup twice",
         [] {
             setup_sparse_matrix_real(3, 2, 1);
             setup_sparse_matrix_real(3, 2, 1);
         },
         "Error setup_sparse_matrix_real: Sparse matrix (sa,ija) is already allocated."},
        {"repeated column restricted",
         [] {
             fill({{1, 2, 1}}, true, false);
             add_element_sparse_real(1, 2, 1, true, true, 1);
         },
         "Error add_element_sparse_real: Overwrite existing matrix element!"},
        {"repeated column unrestricted",
         [] {
             setup_sparse_matrix_real(3, 3, 1);
             add_element_sparse_real(2, 3, 1, true, false, 1);
             add_element_sparse_real(1, 2, 1, true, false, 1);
             add_element_sparse_real(2, 3, 5, true, true, 1);
         },
         "Error add_element_sparse_real: Overwrite existing matrix element!"},
        {"repeated column pending",
         [] {
             fill({{1, 2, 1}, {1, 2, 1}}, false, false);
             finish_filling_sparse_matrix_real(1);
         },
         "Error add_element_sparse_real: Overwrite existing matrix element!"},
        {"over the room, last row, restricted",
         [] {
             fill(tridiagonal, true, false);
             add_element_sparse_real(3, 1, 1, false, true, 1);
         },
         "Error add_element_sparse_real: Matrix inconsistent. targ > SIZE(sparseV(id)%ija)\n targ =   "
         "         7 , SIZE(sparseV(id)%ija) =            6"},
        {"over the room, last row, unrestricted",
         [] {
             fill(tridiagonal, false, true);
             add_element_sparse_real(3, 1, 1, false, false, 1);
         },
         "Error add_element_sparse_real: Matrix inconsistent. targ > SIZE(sparseV(id)%ija)\n targ =   "
         "         7 , SIZE(sparseV(id)%ija) =            6"},
        {"over the room, earlier row, unrestricted",
         [] {
             fill(tridiagonal, false, false);
             add_element_sparse_real(1, 3, 1, false, false, 1);
         },
         "Error add_element_sparse_real: Matrix inconsistent. sparseV(id)%ija(dim) /= 0\n "
         "sparseV(id)%ija(dim) =            3\n id =            1 , dim =            6"},
        {"lower triangle of symmetric",
         [] {
             fill({{2, 1, 1}}, true, false);
         },
         "Error add_element_sparse_real: Only upper part of matrix."},
        {"index out of range",
         [] {
             fill({{1, 4, 1}}, false, false);
         },
         "Error add_element_sparse_real: Indices out of range."},
        {"complex lower triangle",
         [] {
             setup_sparse_matrix(2, 1, 1);
             add_element_sparse(2, 1, cd(1, 0), true, 1);
         },
         "Error add_element_sparse: Only upper part of matrix."},
        {"complex diagonal",
         [] {
             setup_sparse_matrix(2, 1, 1);
             add_element_sparse(1, 1, cd(1, 1e-12), true, 1);
         },
         "Error add_element_sparse: Matrix is not Hermitian because diagonal element is complex."},
        {"complex over the room, last row",
         [] {
             setup_sparse_matrix(3, 1, 1);
             add_element_sparse(1, 2, cd(1, 0), false, 1);
             add_element_sparse(2, 3, cd(1, 0), false, 1);
         },
         "Error add_element_sparse: Matrix inconsistent (1)."},
        {"complex over the room, earlier row",
         [] {
             setup_sparse_matrix(3, 1, 1);
             add_element_sparse(2, 3, cd(1, 0), true, 1);
             add_element_sparse(1, 2, cd(1, 0), false, 1);
         },
         "Error add_element_sparse: Matrix inconsistent (3)."},
        {"free twice", [] { deallocate_sparse_matrix(1); },
         "Error deallocate_sparse_matrix: Sparse matrix (sa,ija) is not allocated.\n id =            1"},
        {"one slot left free",
         [] {
             setup_sparse_matrix_real(3, 3, 1);
             add_element_sparse_real(1, 2, 1, true, true, 1);
             add_element_sparse_real(2, 3, 1, true, true, 1);
             check_sparse_matrix_real(1);
         },
         " k      =            7\n ijaV(k) = ijaV(           7) =            0"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        run_state::reset_all();
        sparse_matrix_real::allocatesparse_real(1, 1);
        sparse_matrix::allocatesparse(1, 1);
        const auto s = stopped(r.f);
        EXPECT_NE(s.find(r.text), std::string::npos) << s;
    }
}

TEST_F(SparseStore, ComplexDiagonalKeepsOnlyItsRealPart) {
    out::capture cap;
    setup_sparse_matrix(2, 1, 1);
    add_element_sparse(1, 1, cd(3, 1e-13), true, 1);
    add_element_sparse(1, 2, cd(0, 1), true, 1);
    add_element_sparse(2, 2, cd(2, 0), true, 1);
    EXPECT_EQ(sparse_matrix::sparsev(1).sa[0], cd(3, 0));
    check_sparse_matrix(sparse_matrix::sparsev(1).ija);
}

TEST_F(SparseStore, RealProductsAndShift) {
    out::capture cap;
    fill(tridiagonal, true, false);
    std::vector<double> x{1, 1, 1}, y(3);
    matvec_sparse_real(3, x, true, 1, y);
    EXPECT_EQ(y, (std::vector<double>{1, 0, 1}));
    matvec_sparse_real(3, x, false, 1, y);
    EXPECT_EQ(y, (std::vector<double>{1, 1, 2}));
    // Strided views: x every second entry, y every third.
    std::vector<double> xs{1, 9, 1, 9, 1, 9}, ys(9, 7.0);
    matvec_sparse_real_pointer(3, {xs.data(), 2, 3}, true, 1, {ys.data(), 3, 3});
    EXPECT_EQ(ys, (std::vector<double>{1, 7, 7, 0, 7, 7, 1, 7, 7}));
    shiftsparsematrix_r(0.5, 1);
    EXPECT_EQ(sa(), (std::vector<double>{1.5, 1.5, 1.5, 0, -1, -1}));
    EXPECT_EQ(ija(), (std::vector<int>{5, 6, 7, 7, 2, 3}));
    const auto s = stopped([&] {
        std::vector<double> x4(4), y4(4);
        matvec_sparse_real(4, x4, true, 1, y4);
    });
    EXPECT_NE(s.find("Error matvec_sparse_real: Vector has wrong dimension (sparseV(id)%ija(1) - 2 /= N).\n "
                     "sparseV(id)%ija(1) =            5\n N =            4"),
              std::string::npos)
        << s;
}

TEST_F(SparseStore, HermitianProducts) {
    out::capture cap;
    setup_sparse_matrix(2, 1, 1);
    add_element_sparse(1, 1, 1.0, true, 1);
    add_element_sparse(1, 2, cd(0, 1), true, 1);
    add_element_sparse(2, 2, 2.0, true, 1);
    const cd i(0, 1);
    struct row {
        std::vector<cd> x, ax, atx;
    };
    for (const auto& r : std::vector<row>{{{1, 0}, {1, -i}, {1, i}}, {{0, 1}, {i, 2}, {-i, 2}}}) {
        std::vector<cd> y(2), yp(4);
        matvec_sparse(2, r.x, 1, y);
        EXPECT_EQ(y, r.ax);
        matvec_sparse_pointer(2, {r.x.data(), 1, 2}, 1, {yp.data(), 2, 2});
        EXPECT_EQ(yp[0], r.ax[0]);
        EXPECT_EQ(yp[2], r.ax[1]);
        mattvec_sparse(2, r.x, 1, y);
        EXPECT_EQ(y, r.atx);
    }
    const auto s = stopped([] {
        std::vector<cd> x(3), y(3);
        matvec_sparse_pointer(3, {x.data(), 1, 3}, 1, {y.data(), 1, 3});
    });
    EXPECT_NE(s.find("Error matvec_sparse_pointer: Vector has wrong dimension (sparseV(id)%ija(1)-2 /= N)."),
              std::string::npos);
}

} // namespace

namespace {

// A general 3x3 with one element exactly at the threshold and one below.
TEST(SparseBuilders, DenseToSparseAndTranspose) {
    run_state::reset_all();
    sparse_matrix_real::allocatesparse_real(1, 1);
    // column-major: a(1,2) = 0.5 (= thresh, kept), a(2,1) = 0.25 (dropped), a(3,1) = 3, a(2,3) = 4
    const std::vector<double> a{1, 0.25, 3, 0.5, 2, 0, 0, 4, 5};
    const matrix_view<const double> av(a.data(), 3, 3);
    out::capture cap;
    sparse_matrix_rout_real::setup_sparse_matrix_real(3, 3, 1);
    sparse_matrix_rout_real::numericalrecsparsematrix_real(av, 3, 0.5, 7, false);
    auto& m = sparse_matrix_real::sparsev(1);
    EXPECT_EQ(m.ija, (std::vector<int>{5, 6, 7, 8, 2, 3, 1}));
    EXPECT_EQ(m.sa, (std::vector<double>{1, 2, 5, 0, 0.5, 4, 3}));
    std::vector<float> sb;
    std::vector<int> ijb;
    sparse_matrix_rout_real::transpose_sparse_matrix_real(sb, ijb);
    EXPECT_EQ(ijb, (std::vector<int>{5, 6, 7, 8, 3, 1, 2}));
    EXPECT_EQ(sb, (std::vector<float>{1, 2, 5, 0, 3, 0.5f, 4}));
    // Upper triangle only: two kept elements fit nmax = 6, not 5.
    sparse_matrix_rout_real::numericalrecsparsematrix_real(av, 3, 0.5, 6, true);
    EXPECT_EQ(std::vector<int>(m.ija.begin(), m.ija.begin() + 6), (std::vector<int>{5, 6, 7, 7, 2, 3}));
    EXPECT_THROW(sparse_matrix_rout_real::numericalrecsparsematrix_real(av, 3, 0.5, 5, true), stop_exception);
    EXPECT_NE(cap.str().find("nmax too small in NumericalRecSparseMatrix_real."), std::string::npos);
    run_state::reset_all();
}

// The complex builders from a dense matrix: every off-diagonal element of
// modulus at least thresh, or those of the upper triangle; the modulus, not
// the real part, decides.
TEST(SparseBuilders, ComplexDenseToSparse) {
    run_state::reset_all();
    sparse_matrix::allocatesparse(1, 1);
    // column-major: a(2,1) = 0.3i (dropped), a(3,1) = 0.3 + 0.45i (modulus 0.54, kept),
    // a(1,2) = -0.5 (kept), a(2,3) = 4i, a(1,3) = 0.
    const std::vector<cd> a{1, cd(0, 0.3), cd(0.3, 0.45), -0.5, 2, 0, 0, cd(0, 4), 5};
    const matrix_view<const cd> av(a.data(), 3, 3);
    const struct {
        bool upper;
        int nmax;
        std::vector<int> ija;
        std::vector<cd> sa;
    } cases[] = {
        {false, 7, {5, 6, 7, 8, 2, 3, 1}, {1, 2, 5, 0, -0.5, cd(0, 4), cd(0.3, 0.45)}},
        {true, 7, {5, 6, 7, 7, 2, 3, 0}, {1, 2, 5, 0, -0.5, cd(0, 4), 0}},
    };
    out::capture cap;
    for (const auto& c : cases) {
        sparse_matrix_rout::setup_sparse_matrix(3, 3, 1);
        if (c.upper)
            sparse_matrix_rout::num_rec_v_sp_m_upper(1, av, 3, 0.5, c.nmax);
        else
            sparse_matrix_rout::num_rec_v_sp_m(1, av, 3, 0.5, c.nmax);
        const auto& m = sparse_matrix::sparsev(1);
        EXPECT_EQ(m.ija, c.ija) << c.upper;
        EXPECT_EQ(m.sa, c.sa) << c.upper;
        EXPECT_EQ(m.stored, c.upper ? 2 : 3);
        sparse_matrix_rout::deallocate_sparse_matrix(1);
    }
    sparse_matrix_rout::setup_sparse_matrix(3, 3, 1);
    EXPECT_THROW(sparse_matrix_rout::num_rec_v_sp_m(1, av, 3, 0.5, 6), stop_exception);
    EXPECT_NE(cap.str().find("nmax too small in varnel_version_of_sparse_matrix"), std::string::npos);
    run_state::reset_all();
}

} // namespace
