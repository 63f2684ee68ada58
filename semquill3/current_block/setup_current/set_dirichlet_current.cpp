/*
 * Fixes the quasi-Fermi potential at the contact nodes of a current system that is already
 * allocated and assembled. The walk goes from contact to cell to corner node, and a visited mark
 * per node ensures that the first contact to claim a node keeps it. Each claimed node goes to a
 * row routine chosen by target and dimension; for the uncoupled store that is dirichlet, which
 * works on the shared arrays of module current. There one stored off-diagonal entry serves both
 * rows it links, so a node's couplings are looked up in its own row and in those of its lower
 * neighbours.
 */
#include "current_block/setup_current/set_dirichlet_current.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "current_block/current.hpp"
#include "current_block/current_matrix.hpp"
#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "store_data/fermi_level.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

namespace sq3::mod_set_dirichlet_current {

namespace {

namespace g = gitter;
namespace c = current;

// Only the first seven characters count, so a longer method name with this beginning matches too,
// and a shorter name simply compares unequal.
bool anisotropic() {
    return control_numeric::currentpoissonmethod3d.substr(0, 7) == "anisotr";
}

void row_routine(bool coupled, int whichmatrix, int i, int j, int k, double value) {
    if (!coupled) {
        dirichlet(i, j, k, value);
        return;
    }
    switch (module_common_masks::domain_dimension) {
    case 1:
        setup_currentmatrix1d::dirichlet_coupled1d(i, j, k, value, whichmatrix);
        return;
    case 2:
        setup_currentmatrix3d::dirichlet_coupled(i, j, k, value, whichmatrix);
        return;
    default:
        if (anisotropic())
            setup_currentmatrix3d_aniso::dirichlet_coupled3d_aniso(i, j, k, value, whichmatrix);
        else
            setup_currentmatrix3d::dirichlet_coupled(i, j, k, value, whichmatrix);
    }
}

void check_target(bool coupled, int whichmatrix) {
    if (coupled && (whichmatrix < 1 || whichmatrix > 4)) {
        out::print({"Error set_dirichlet_current: whichmatrix ill-defined."});
        stop();
    }
    if (!coupled) {
        if (!c::diagv.allocated()) {
            out::print({"Error set_dirichlet_current: currentmatrix (diagV) must be defined."});
            stop();
        }
        return;
    }
    if (anisotropic()) {
        if (!current_3d::ija(whichmatrix).allocated()) {
            out::print({"Error set_dirichlet_current: currentmatrix ija_" + std::to_string(whichmatrix) +
                        " must be defined."});
            stop();
        }
        return;
    }
    if (!c::block(whichmatrix).diagv.allocated()) {
        out::print(
            {"Error set_dirichlet_current: currentmatrix CurMatV(whichmatrix)%diagV must be defined."});
        out::print({" whichmatrix = ", whichmatrix});
        stop();
    }
}

// The corner nodes of material grid point p in corner order.
int corners_of(int p, std::array<structure_functions::int3, 8>& nodes) {
    const int dim = module_common_masks::domain_dimension;
    // Gives 2, 4 or 8 corners. Entries of nodes beyond this count keep what an earlier call left
    // there, so a caller must stop at the returned number.
    const int n = 1 << dim;
    if (dim == 1) {
        nodes[0] = {p, 1, 1};
        nodes[1] = {p + 1, 1, 1};
        return n;
    }
    const auto table = structure_functions::convertmaterialgrid_to_physgrid(p);
    for (int corner = 1; corner <= n; ++corner)
        at1(nodes, corner) = structure_functions::get_ijk(p, corner, table);
    return n;
}

// A node is inner when the cells of all its octants lie in contacts of kind 1
// (kind1_cells(m): cell m lies in one).
bool inner_node(int i, int j, int k, const std::vector<char>& kind1_cells) {
    const int dim = module_common_masks::domain_dimension;
    if (dim == 1) {
        out::print({"Error get_inner: Internal error."});
        stop();
    }
    const auto n = static_cast<std::size_t>(1 << dim);
    std::array<int, 8> cells{};
    structure_functions::getmaterialgridnumofoctants(i, j, k, std::span<int>(cells.data(), n));
    std::size_t count = 0;
    for (std::size_t o = 0; o < n; ++o)
        if (at1(kind1_cells, cells[o]) != 0) ++count;
    // The node is a corner of a kind-3 cell, which is expected to overlap a kind-1 contact; if not
    // one adjoining cell is of kind 1, the run stops.
    if (count == 0) {
        out::print({"Error get_inner: Internal error."});
        stop();
    }
    // In 2D a node with three of its four cells in kind-1 contacts lies on their border and gives
    // false; only four of four gives true.
    return count == n;
}

// The positions of the stored entries of row r: first .. last.
std::array<int, 2> row_span(int r) {
    // A row ends just before the next one starts: starts 12 and 15 give entries 12 to 14, and
    // equal starts give an empty span that the loops skip. The last row has no successor, so the
    // total entry count closes it.
    const int last = r < g::lengvecv ? c::matrixposv(r + 1) - 1 : c::nummaelemente;
    return {c::matrixposv(r), last};
}

} // namespace

void set_dirichlet_current(bool coupled, int whichmatrix) {
    // Runs before the early return, so an undefined target matrix stops the run even when there
    // are no contacts.
    check_target(coupled, whichmatrix);
    if (c::num_current_clusters <= 0) return;
    // The product is formed in 64 bits so that a large grid cannot wrap around before the
    // comparison with the int range below.
    const auto nodes = static_cast<long long>(g::n_1) * g::n_2 * g::n_3;
    std::vector<char> visited;
    try {
        if (nodes > std::numeric_limits<int>::max()) throw std::bad_alloc();
        visited.assign(static_cast<std::size_t>(nodes), 0);
    } catch (const std::bad_alloc&) {
        out::print({"Error set_dirichlet_current: Allocation failed."});
        stop();
    }
    // Index with i running fastest: for n_1 = 4 and n_2 = 3, node (2, 3, 1) has index 1 + 4 * 2 =
    // 9. The reference returned lets the loop both test and set the mark.
    const auto mark = [&](const structure_functions::int3& n) -> char& {
        return visited[static_cast<std::size_t>(n[0] - 1) +
                       static_cast<std::size_t>(g::n_1) * (static_cast<std::size_t>(n[1] - 1) +
                                                           static_cast<std::size_t>(g::n_2) * (n[2] - 1))];
    };
    const double q = std::abs(mod_physical_constants::electron_charge);
    std::array<structure_functions::int3, 8> corner_nodes{};
    // The cells of the contacts of kind 1, for the inner-node test of kind 3.
    std::vector<char> kind1_cells;
    if (std::any_of(c::current_clusterm.begin(), c::current_clusterm.end(),
                    [](const c::current_cluster& cl) { return cl.kind_point == 3; })) {
        kind1_cells.assign(static_cast<std::size_t>(define_geometry::n_material_points), 0);
        for (const c::current_cluster& cl : c::current_clusterm)
            if (cl.kind_point == 1)
                for (int p : cl.grid_pointsv)
                    at1(kind1_cells, p) = 1;
    }
    for (int cluster = c::num_current_clusters; cluster >= 1; --cluster) {
        const c::current_cluster& cl = at1(c::current_clusterm, cluster);
        if (cl.kind_point < 1 || cl.kind_point > 3) {
            out::print(
                {"Error set_dirichlet_current: Unexpected value for current_clusterM(cluster)%kind_point."});
            stop();
        }
        // Dividing by |q| turns the level from J into V. With an equilibrium level of 0 and a
        // voltage of 0.5, kind 2 gives -0.5 and kind 1 gives 0.5.
        const double value = cl.kind_point == 2   ? fermi_level::fermi_equilibrium / q - cl.voltage
                             : cl.kind_point == 1 ? cl.voltage
                                                  : 0.0;
        for (int p : cl.grid_pointsv) {
            const int n = corners_of(p, corner_nodes);
            for (int corner = 0; corner < n; ++corner) {
                const auto& node = corner_nodes[static_cast<std::size_t>(corner)];
                // A skipped border node stays unmarked, so a contact with a lower number can still
                // set its value.
                if (cl.kind_point == 3 && !inner_node(node[0], node[1], node[2], kind1_cells)) continue;
                char& seen = mark(node);
                // Cells of one contact share corners too, so without this test the row routine
                // would run several times for the same node.
                if (seen != 0) continue;
                row_routine(coupled, whichmatrix, node[0], node[1], node[2], value);
                seen = 1;
            }
        }
    }
}

void dirichlet(int i, int j, int k, double value) {
    if (i < 1 || i > g::n_1 || j < 1 || j > g::n_2 || k < 1 || k > g::n_3) {
        out::print({"Error DIRICHLET: (i,j,k) out of range."});
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    const double s = dim == 2 ? 1.0 : 10.0;
    const int copies = (1 << dim) - 1;
    auto& diag = c::diagv;
    auto& b = c::bv;
    auto& idx = c::matrixindicesm;
    auto& val = c::matrixwertev;
    const int gadr = g::addressm(i, j, k);
    // The factor s stands on both sides, so the row still reads unknown = value.
    diag(gadr) = s;
    b(gadr) = s * value;
    // Column g in the rows of the lower neighbours.
    const auto clear_column = [&](int ni, int nj, int nk) {
        const int l = g::addressm(ni, nj, nk);
        const auto [first, last] = row_span(l);
        for (int e = first; e <= last; ++e) {
            if (idx(e, 1) != l || idx(e, 2) != gadr) continue;
            // The known product moves to the right-hand side: an entry of -3 and a value of 0.2
            // raise b(l) by 0.6. If the neighbour was fixed earlier, its entry is already 0 and
            // its right-hand side stays intact.
            b(l) -= value * val(e);
            val(e) = 0.0;
        }
    };
    if (dim == 3 && k > 1) clear_column(i, j, k - 1);
    if (dim >= 2 && j > 1) clear_column(i, j - 1, k);
    if (i > 1) clear_column(i - 1, j, k);
    // The node's own row, unless it is the last node of the grid.
    if (!(i == g::n_1 && j == g::n_2 && k == g::n_3)) {
        const auto [first, last] = row_span(gadr);
        for (int e = first; e <= last; ++e) {
            // The same entry also couples the higher-numbered node idx(e, 2) to this one, so the
            // known product is taken from that node's right-hand side before the entry is cleared.
            b(idx(e, 2)) -= val(e) * value;
            val(e) = 0.0;
        }
    }
    const int mp = g::pointinfom(i, j, k);
    // Without a pointinfom entry only the address gadr is set; otherwise the addresses following
    // it take the same value.
    if (mp == 0) return;
    diag(gadr + 1) = s;
    b(gadr + 1) = s * value;
    if (dim >= 2 && g::punktartcv(mp) == 'a') {
        const auto [first, last] = row_span(gadr + 1);
        for (int e = first; e <= last; ++e)
            val(e) = 0.0;
        // Reaches gadr + 3 in 2D and gadr + 7 in 3D; gadr and gadr + 1 were set above.
        for (int a = gadr + 2; a <= gadr + copies; ++a) {
            diag(a) = s;
            b(a) = s * value;
        }
    }
}

} // namespace sq3::mod_set_dirichlet_current
