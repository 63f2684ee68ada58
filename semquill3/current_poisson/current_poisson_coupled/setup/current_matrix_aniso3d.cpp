// The anisotropic 3D current blocks (module current_3d): the octant parts of
// the 19-point stencil summed into the rows of every node, the further
// addresses of an interface node tied to its first one, contact nodes as
// fixed rows, stored row by row in the row-indexed layout.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/current_matrix.hpp"
#include "current_block/setup_current/box_geometry.hpp"
#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"
#include "current_poisson/current_poisson_coupled/setup/current_stencil_aniso3d.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "numerical_library/farray.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"

#include <array>
#include <new>
#include <string>
#include <vector>

namespace sq3::setup_currentmatrix3d_aniso {

namespace {

namespace g = gitter;
namespace sr = sparse_matrix_rout_real;

[[noreturn]] void fail(const char* text) {
    out::print({text});
    stop();
}

// One element of the block; a diagonal element has column = row.
struct element {
    int row, column;
    double value;
};

// The rows of one block, built once and stored after the exact count of
// their off-diagonal elements is known; the per-node storage is reused.
class rows {
  public:
    rows(std::string_view chargec, std::string_view modec)
        : chargec_(chargec), derivative_(modec == "diffEF") {
        try {
            elements_.reserve(static_cast<std::size_t>(g::lengvecv) * (derivative_ ? 12 : 8));
        } catch (const std::bad_alloc&) {
            fail("error currentmatrix_for_coupled_aniso: alloc.failed");
        }
    }

    void node(int i, int j, int k) {
        std::string which;
        poisson_functions::irregular_boundary("Current", i, j, k, which, flags_, boundary_);
        const int t = g::addressm(i, j, k);
        const int m = g::pointinfom(i, j, k);
        const int copies = m == 0 ? 1 : g::punktartcv(m) == 'a' ? 8 : 2;
        if (which == "ot") {
            // A contact node: no equation of its own.
            if (derivative_) {
                add(t, t, 0.0);
                return;
            }
            for (int r = t; r < t + copies; ++r)
                add(r, r, 1.0);
            return;
        }
        // The octants whose cell lies in the grid and outside every contact.
        const structure_functions::int3 p = {i, j, k};
        bool any = false;
        for (int o = 1; o <= 8; ++o) {
            at1(present_, o) = box_geometry::cell_exists(p, o, 3) && (which != "on" || at1(flags_, o) == 1);
            any = any || at1(present_, o);
        }
        if (!any) fail("currentmatrix_for_coupled_aniso : internal error");
        if (derivative_)
            derivative_row(i, j, k, t);
        else
            level_row(i, j, k, t, m == 0 ? 1 : copies);
    }

    // Moves the rows into block b of module current_3d through entry 1 of the
    // real sparse table, which is set up at the exact size; writes the
    // block's log line.
    void store(int b, std::string_view modec) const {
        sr::setup_sparse_matrix_real(g::lengvecv, offdiagonal_, 1);
        for (const element& e : elements_)
            sr::add_element_sparse_real(e.row, e.column, e.value, false, true, 1);
        out::print(
            {"chargeC, modeC, whichmatrix = '" + std::string(chargec_) + "', '" + std::string(modec) + "'",
             b});
        sr::check_sparse_matrix_real(1);
        const auto& scratch = sparse_matrix_real::sparsev(1);
        try {
            current::block(b).bv.allocate({g::lengvecv}, 0.0);
            const int s = static_cast<int>(scratch.sa.size());
            current_3d::sa(b).allocate({s}, 0.0);
            current_3d::ija(b).allocate({s}, 0);
        } catch (const std::bad_alloc&) {
            fail("error currentmatrix_for_coupled_aniso: allocation failed");
        }
        std::copy(scratch.sa.begin(), scratch.sa.end(), current_3d::sa(b).begin());
        std::copy(scratch.ija.begin(), scratch.ija.end(), current_3d::ija(b).begin());
        sr::deallocate_sparse_matrix_real(1);
    }

  private:
    void add(int row, int column, double value) {
        elements_.push_back({row, column, value});
        if (row != column) ++offdiagonal_;
    }

    // Mode "diffEF": the octants' derivative lists merged by address in
    // order of first appearance; only the first address gets a row.
    void derivative_row(int i, int j, int k, int t) {
        int num_row = 0;
        for (int o = 1; o <= 8; ++o) {
            if (!at1(present_, o)) continue;
            set_cur_differential_aniso3d(i, j, k, o, chargec_, "diffEF", star_);
            for (int n = 1; n <= star_.num_diff; ++n) {
                const int a = at1(star_.diff_adrv, n);
                int m = 1;
                while (m <= num_row && at1(row_adrv_, m) != a)
                    ++m;
                if (m > num_row) {
                    num_row = m;
                    at1(row_adrv_, m) = a;
                    at1(rowv_, m) = 0.0;
                }
                at1(rowv_, m) += at1(star_.diffv, n);
            }
        }
        for (int n = 1; n <= num_row; ++n)
            if (at1(row_adrv_, n) == t || at1(rowv_, n) != 0.0) add(t, at1(row_adrv_, n), at1(rowv_, n));
    }

    // Mode "matrix": the star sums as a row over the first addresses of the
    // star points; the further addresses of an interface node follow the
    // first one with the node's own coefficient X as coupling.
    void level_row(int i, int j, int k, int t, int copies) {
        std::array<double, 20> sum{};
        for (int o = 1; o <= 8; ++o) {
            if (!at1(present_, o)) continue;
            set_cur_differential_aniso3d(i, j, k, o, chargec_, "matrix", star_);
            for (int s = 1; s <= 20; ++s)
                at1(sum, s) += at1(star_.starv, s);
        }
        bool empty = true;
        for (int s = 1; s <= star_points; ++s)
            empty = empty && at1(sum, s) == 0.0;
        if (empty) fail("error convert_starV_to_list: internal error");
        const double x = at1(sum, 4); // star point 4 is the node itself
        for (int s = 1; s <= star_points; ++s) {
            const double v = at1(sum, s);
            if (s == 4) {
                if (copies == 1) {
                    add(t, t, v);
                } else if (v != 0.0) {
                    add(t, t, v + x);
                    add(t, t + 1, -x);
                }
            } else if (v != 0.0) {
                add(t, get_matrix_pos(i, j, k, s), v);
            }
        }
        if (copies == 2) {
            add(t + 1, t, -x);
            add(t + 1, t + 1, x);
        } else if (copies == 8) {
            // Address t + 1 averages the seven others; t + 2 .. t + 7 follow t.
            add(t + 1, t, -x);
            add(t + 1, t + 1, 7.0 * x);
            for (int c = 2; c <= 7; ++c)
                add(t + 1, t + c, -x);
            for (int r = t + 2; r <= t + 7; ++r) {
                add(r, t, -x);
                add(r, r, x);
            }
        }
    }

    std::string_view chargec_;
    bool derivative_;
    std::vector<element> elements_;
    int offdiagonal_ = 0;
    std::array<int, 8> flags_{};
    std::array<bool, 8> present_{};
    array2<double> boundary_{{8, 3}, 0.0};
    octant_star star_;
    std::array<int, 100> row_adrv_{};
    std::array<double, 100> rowv_{};
};

} // namespace

void currentmatrix_for_coupled_aniso(int whichmatrix, std::string_view chargec, std::string_view modec) {
    if (whichmatrix < 1 || whichmatrix > 4)
        fail("error currentmatrix_for_coupled_aniso: whichmatrix out of range");
    if (chargec != "el" && chargec != "hl")
        fail("error currentmatrix_for_coupled_aniso: chargeC ill-defined");
    if (sparse_matrix_real::sparsev(1).allocatedl)
        fail(
            "error currentmatrix_for_coupled_aniso:           sparse_matrix_rout_real must be deallocated on "
            "entry");
    if (modec != "matrix" && modec != "diffEF")
        fail("error currentmatrix_for_coupled_aniso: modeC ill-defined");
    rows block(chargec, modec);
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                block.node(i, j, k);
    block.store(whichmatrix, modec);
    current_3d::built_as_diffef(whichmatrix) = modec == "diffEF";
}

} // namespace sq3::setup_currentmatrix3d_aniso
