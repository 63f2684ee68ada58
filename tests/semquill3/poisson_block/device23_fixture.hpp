// A two- or three-dimensional device set directly on the run-wide grid
// fields: node spacings (m) per axis, one relative permittivity per node and
// optional interface multiple points of a given kind, whose copies follow
// the node's first address. No contacts unless the test adds them.
#pragma once

#include "poisson_fixture.hpp"

#include "common/system_specific_module.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/poisson_setup2d3d.hpp"
#include "store_data/physical_data.hpp"

#include <functional>
#include <map>
#include <tuple>
#include <vector>

namespace poisson_test {

// Builds a small two- or three-dimensional device by writing the shared grid and permittivity
// fields directly, then lets a test assemble the Poisson matrix on it and inspect the result. A
// test first sets the spacings, the permittivity function and any multiple points, then calls
// build, which numbers the addresses and fills the fields. Only then can assemble run, since it
// takes no arguments and works from that shared state. After it, element and apply read the stored
// matrix, one entry at a time or as a product with a vector.
constexpr double vacuum_eps = 8.8541878128e-12;

class Device23 : public PoissonTest {
  protected:
    std::vector<double> hx, hy, hz = {1.0};
    // Relative permittivity of every address of node (i, j, k), octant o
    // (o = 0 for an ordinary node).
    std::function<double(int, int, int, int)> eps_r = [](int, int, int, int) { return 1.0; };
    // Keys are 1-based (i, j, k). Kind 'a' gives the node one address per octant, any other kind
    // gives it two.
    std::map<std::tuple<int, int, int>, char> multiple_points;

    static std::vector<double> uniform(int ncells, double h) { return std::vector<double>(ncells, h); }

    void build(int dim) {
        const int nx = static_cast<int>(hx.size()), ny = static_cast<int>(hy.size());
        const int nz = dim == 3 ? static_cast<int>(hz.size()) : 1;
        box(dim, nx, ny, nz);
        sq3::define_geometry::n_material_points = nx * ny * nz;
        sq3::module_common_grid_conversion::grid_size = {nx, ny, nz};
        sq3::mod_physical_constants::vacuum_permeability = vacuum_eps;
        g::h_1v.allocate({nx});
        g::h_2v.allocate({ny});
        // In two dimensions hz is never read and the single spacing stays 1.0.
        g::h_3v.allocate({std::max(nz, 1)}, 1.0);
        for (int t = 1; t <= nx; ++t)
            g::h_1v(t) = hx[static_cast<std::size_t>(t - 1)];
        for (int t = 1; t <= ny; ++t)
            g::h_2v(t) = hy[static_cast<std::size_t>(t - 1)];
        if (dim == 3)
            for (int t = 1; t <= nz; ++t)
                g::h_3v(t) = hz[static_cast<std::size_t>(t - 1)];
        g::addressm.allocate({g::n_1, g::n_2, g::n_3}, 0);
        g::pointinfom.allocate({g::n_1, g::n_2, g::n_3}, 0);
        // Four octants in two dimensions, eight in three.
        const int noct = 1 << dim;
        int adr = 0, mp = 0;
        std::vector<char> kinds;
        std::vector<std::array<int, 3>> coords;
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j)
                for (int i = 1; i <= g::n_1; ++i) {
                    // Addresses are 1-based and consecutive, with i running fastest. In two
                    // dimensions an ordinary node takes 1, a following 'a' node takes 2 to 5, and
                    // the node after that starts at 6.
                    g::addressm(i, j, k) = adr + 1;
                    const auto it = multiple_points.find({i, j, k});
                    if (it == multiple_points.end()) {
                        ++adr;
                        continue;
                    }
                    // Stays 0 at ordinary nodes; otherwise it is the 1-based index into punktartcv
                    // and coord_mult_pointsm.
                    g::pointinfom(i, j, k) = ++mp;
                    kinds.push_back(it->second);
                    coords.push_back({i, j, k});
                    adr += it->second == 'a' ? noct : 2;
                }
        g::lengvecv = adr;
        g::num_mult_points = mp;
        g::punktartcv.allocate({mp}, ' ');
        g::coord_mult_pointsm.allocate({std::max(mp, 1), 3}, 0);
        for (int m = 1; m <= mp; ++m) {
            g::punktartcv(m) = kinds[static_cast<std::size_t>(m - 1)];
            for (int d = 1; d <= 3; ++d)
                g::coord_mult_pointsm(m, d) =
                    coords[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(d - 1)];
        }
        // The total number of addresses is known only after the first pass, so the fields held per
        // address are filled in a second one.
        g::phys_gridm.allocate({adr, 3}, 1);
        sq3::physical_data::epsilonv.allocate({adr}, 1.0);
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j)
                for (int i = 1; i <= g::n_1; ++i) {
                    const int a = g::addressm(i, j, k);
                    const int m = g::pointinfom(i, j, k);
                    // Must agree with the step of adr in the first pass, or a + c would run into
                    // the next node's addresses.
                    const int copies = m == 0 ? 1 : (g::punktartcv(m) == 'a' ? noct : 2);
                    for (int c = 0; c < copies; ++c) {
                        g::phys_gridm(a + c, 1) = i;
                        g::phys_gridm(a + c, 2) = j;
                        g::phys_gridm(a + c, 3) = k;
                    }
                    if (m == 0) {
                        // The octant comes first in the call, before i, j and k.
                        sq3::physical_data::epsilonv(a) = eps_r(0, i, j, k);
                        continue;
                    }
                    // Sized for three dimensions; only the first noct entries are handed over. At
                    // a point with two addresses several octants share one, and the highest
                    // octant's value is the one that stays, so eps_r should agree among them.
                    std::array<int, 8> list{};
                    sq3::structure_functions::get_addresses_from_phys(
                        i, j, k, std::span<int>(list.data(), static_cast<std::size_t>(noct)));
                    for (int o = 1; o <= noct; ++o)
                        sq3::physical_data::epsilonv(list[static_cast<std::size_t>(o - 1)]) =
                            eps_r(o, i, j, k);
                }
        // Cleared together with its flag, so a second build in one test starts without the
        // previous device's entries.
        g::poissonclusterpointsv.allocate({adr}, 0);
        g::poissonclusterpointsl = false;
    }

    // Boundary planes and the matrix of the present problem.
    static test_support::captured assemble() {
        return test_support::run_captured([] {
            sq3::mod_define_poisson_clusters::define_poisson_clusters(false);
            sq3::mod_deallocate_poisson::poissonmatrix();
        });
    }

    // The stored element (row, column), 0 when there is none.
    static double element(int row, int column) {
        namespace p = sq3::poisson;
        // The scan starts at the row's first element but runs to the end of the list, hence the
        // test of both indices. Diagonal entries are in diagv and are not found here, nor is a
        // pair asked for in the order opposite to the stored one.
        for (int e = p::matrixposv(row); e <= p::nummaelemente; ++e)
            if (p::matrixindicesm(e, 1) == row && p::matrixindicesm(e, 2) == column)
                return p::matrixwertev(e);
        return 0.0;
    }
    // A x with the full symmetric matrix.
    static std::vector<double> apply(const std::vector<double>& x) {
        namespace p = sq3::poisson;
        std::vector<double> y(x.size());
        for (std::size_t a = 0; a < x.size(); ++a)
            y[a] = p::diagv(static_cast<int>(a) + 1) * x[a];
        // Each off-diagonal pair is stored once and so adds to two rows: an element (4, 5) of -1
        // subtracts x[4] from y[3] and x[3] from y[4].
        for (int e = 1; e <= p::nummaelemente; ++e) {
            const auto r = static_cast<std::size_t>(p::matrixindicesm(e, 1) - 1);
            const auto c = static_cast<std::size_t>(p::matrixindicesm(e, 2) - 1);
            y[r] += p::matrixwertev(e) * x[c];
            y[c] += p::matrixwertev(e) * x[r];
        }
        return y;
    }
};

} // namespace poisson_test
