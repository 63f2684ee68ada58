/*
 * Replaces equations of the assembled Poisson system by fixed potentials. set_dirichlet_poisson
 * walks the clusters from the last to the first, turns their cells into corner nodes, works out a
 * value by the cluster's kind and hands the node to dirichlet, which edits the matrix, the
 * right-hand side and the charge weights in the shared poisson arrays. The matrix must be
 * assembled beforehand, and the built-in potentials, band edges and Fermi levels must be present
 * for the kinds that read them.
 */
#include "poisson_block/setup_poisson/mod_set_dirichlet_poisson.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace sq3::mod_set_dirichlet_poisson {

namespace g = gitter;
namespace p = poisson;
namespace sf = structure_functions;

namespace {

// Positions of the elements of row a: [first, end).
std::pair<int, int> row_range(int a) {
    const int first = p::matrixposv(a);
    // The last unknown has no following row start, so its end comes from the element count. An
    // empty row gives first == end.
    const int end = a < g::lengvecv ? p::matrixposv(a + 1) : p::nummaelemente + 1;
    return {first, end};
}

} // namespace

void dirichlet(int i, int j, int k, double value) {
    if (i < 1 || i > g::n_1 || j < 1 || j > g::n_2 || k < 1 || k > g::n_3) {
        out::line("Error DIRICHLET: (i,j,k) out of range.");
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    // The same d stands on the diagonal and in the right-hand side, so the row reads d * phi = d *
    // value whatever its size: in 1D with 0.5 V it is 10 phi = 5.
    const double d = dim == 1 ? 10.0 : dim == 2 ? 1.0 : 1e-9;
    if (dim == 1 && system_specific_module::debuglevel > 3)
        out::write("(A,I8,A,EN20.6E4,A)", {" Dirichlet boundary condition for point ", i,
                                           ": electrostatic potential = ", value, " [V]"});
    const int a = g::addressm(i, j, k);
    const int mp = g::pointinfom(i, j, k);
    p::diagv(a) = d;
    p::bv(a) = d * value;
    p::rho_singlepointv(a) = 0.0;
    // A pair is stored once, with column > row, so the coupling of a to a lower neighbour c stands
    // in row c and has to be searched there. An element of -2 and a value of 0.5 V raise bv(c) by
    // 1.
    const auto move_from_lower = [&](int c) {
        const auto [first, end] = row_range(c);
        for (int e = first; e < end; ++e)
            if (p::matrixindicesm(e, 1) == c && p::matrixindicesm(e, 2) == a) {
                // If c was fixed earlier its row is zero already, so this leaves the d * value of
                // c untouched.
                p::bv(c) -= value * p::matrixwertev(e);
                p::matrixwertev(e) = 0.0;
            }
    };
    if (dim == 3 && k > 1) move_from_lower(g::addressm(i, j, k - 1));
    if (dim >= 2 && j > 1) move_from_lower(g::addressm(i, j - 1, k));
    if (i > 1) move_from_lower(g::addressm(i - 1, j, k));
    if (!(i == g::n_1 && j == g::n_2 && k == g::n_3)) {
        // The couplings to higher unknowns stand in row a itself; the column names the unknown
        // whose right-hand side takes the product.
        const auto [first, end] = row_range(a);
        for (int e = first; e < end; ++e) {
            p::bv(p::matrixindicesm(e, 2)) -= value * p::matrixwertev(e);
            p::matrixwertev(e) = 0.0;
        }
    }
    if (mp != 0) {
        // This has to follow the loop over row a, which has also subtracted the coupling between a
        // and a + 1 from bv(a + 1); the assignment replaces that remainder.
        p::diagv(a + 1) = d;
        p::bv(a + 1) = d * value;
        // With these weights at zero a charge at the point adds nothing, so b stays at d * value
        // when the right-hand side is rebuilt from the weights.
        for (int o = 1; o <= (1 << dim); ++o)
            p::skarhom(o, mp) = 0.0;
        if (dim == 1) {
            poisson_1d::skasigma1d_v(mp) = 0.0;
        } else {
            for (int f = 1; f <= p::skasigmam.extent(1); ++f)
                p::skasigmam(f, mp) = 0.0;
            if (g::punktartcv(mp) == 'a') {
                const auto [first, end] = row_range(a + 1);
                for (int e = first; e < end; ++e)
                    p::matrixwertev(e) = 0.0;
                // In 2D these are the unknowns a + 2 and a + 3, in 3D a + 2 to a + 7, so the 2^dim
                // unknowns of the node share the value.
                for (int u = a + 2; u <= a + (1 << dim) - 1; ++u) {
                    p::diagv(u) = d;
                    p::bv(u) = d * value;
                }
            }
        }
    }
    // A sheet charge on a fixed end would be added to b there and shift the potential, so the
    // weight of that end is cleared as well.
    if (dim == 1) {
        if (i == 1)
            poisson_1d::bnd_sigma1dv[0] = 0.0;
        else if (i == g::n_1)
            poisson_1d::bnd_sigma1dv[1] = 0.0;
        return;
    }
    // These weights carry the face part as their first index and the side as the second, unlike
    // poissonbnd_xm, where the face part comes last.
    const auto clear = [](array4<double>& w, int side, int a2, int b2) {
        for (int f = 1; f <= w.extent(1); ++f)
            w(f, side, a2, b2) = 0.0;
    };
    if (i == 1)
        clear(p::ska_bnd_xm, 1, j, k);
    else if (i == g::n_1)
        clear(p::ska_bnd_xm, 2, j, k);
    if (j == 1)
        clear(p::ska_bnd_ym, 1, i, k);
    else if (j == g::n_2)
        clear(p::ska_bnd_ym, 2, i, k);
    if (dim == 3) {
        if (k == 1)
            clear(p::ska_bnd_zm, 1, i, j);
        else if (k == g::n_3)
            clear(p::ska_bnd_zm, 2, i, j);
    }
}

void set_dirichlet_poisson() {
    if (!p::diagv.allocated()) {
        out::line("Error set_dirichlet_poisson: poissonmatrix (diagV) must be defined.");
        stop();
    }
    if (p::num_poisson_clusters <= 0) return;
    const int dim = module_common_masks::domain_dimension;
    const int noct = 1 << dim;
    const int ncells = g::n_1_matgrid * g::n_2_matgrid * g::n_3_matgrid;
    const double q = std::abs(mod_physical_constants::electron_charge);
    // One flag per node with i running fastest: with n_1 = 5 and n_2 = 3, node (2, 3, 1) has
    // element 1 + 5 * 2 = 11.
    std::vector<char> done(static_cast<std::size_t>(g::n_1) * g::n_2 * g::n_3, 0);
    // Cells of the cluster being walked (stamped with its number) and cells of
    // any kind-1 cluster, so that each membership test is O(1).
    std::vector<int> stamp(static_cast<std::size_t>(ncells) + 1, 0);
    std::vector<char> kind1(static_cast<std::size_t>(ncells) + 1, 0);
    for (int m = 1; m <= p::num_poisson_clusters; ++m)
        if (p::cluster(m).kind_point == 1)
            for (int c : p::cluster(m).grid_pointsv)
                if (c >= 1 && c <= ncells) kind1[static_cast<std::size_t>(c)] = 1;
    const auto in_contact = [&](int c) { return p::poisson_contact_cells.owner(c) != 0; };
    std::array<int, 8> cells{};
    std::array<int, 8> adrs{};
    for (int m = p::num_poisson_clusters; m >= 1; --m) {
        const auto& cl = p::cluster(m);
        const int kind = cl.kind_point;
        if (kind < 1 || kind > 4) {
            out::line(
                "Error set_dirichlet_poisson: Unexpected value for poisson_clusterM(cluster)%kind_point.");
            stop();
        }
        // Stamps of clusters walked before may remain: the test further down compares with m, so
        // nothing has to be cleared between clusters.
        for (int c : cl.grid_pointsv)
            if (c >= 1 && c <= ncells) stamp[static_cast<std::size_t>(c)] = m;
        for (int n = 1; n <= cl.num_points; ++n) {
            const int cell = at1(cl.grid_pointsv, n);
            sf::corner_table table{};
            if (dim >= 2) table = sf::convertmaterialgrid_to_physgrid(cell);
            for (int o = 1; o <= noct; ++o) {
                const auto node = sf::get_ijk(cell, o, table);
                const int i = node[0], j = node[1], k = node[2];
                bool fix = false;
                double value = 0.0;
                if (kind == 2) {
                    fix = true;
                    value = cl.bndvalv[0];
                } else if (kind == 3) {
                    // At an interface the potential has one value per side. In 1D corner 2 reads
                    // the first address of a double point and corner 1 the second, which is the
                    // side the cell itself lies on; in 2D and 3D the corner table supplies the
                    // address.
                    int u = 0;
                    if (dim == 1)
                        u = o == 2 ? g::addressm(i, j, k)
                                   : g::addressm(i, j, k) + (g::pointinfom(i, j, k) != 0 ? 1 : 0);
                    else
                        u = at1(table, o)[static_cast<std::size_t>(dim)];
                    const double bi = potentials::builtinpotentialv(u);
                    value = bi + cl.bndvalv[0];
                    fix = true;
                    if (dim == 1 && std::abs(bi) > 1e-14) {
                        out::write("(A,F18.8,A,EN20.8E3,A)",
                                   {" built-in potential(", g::xmultigridv_nm(u), " [nm]) = ", bi, " [V]"});
                        out::write("(A,F18.8,A,EN20.8E3,A)", {"     boundary value(", g::xmultigridv_nm(u),
                                                              " [nm]) = ", value, " [V]"});
                    }
                } else if (kind == 1) {
                    // A flux contact fixes the nodes that lie wholly inside it, at 0. Nodes on its
                    // border stay free, because the prescribed field acts on their equations.
                    int taken = 0;
                    if (dim == 1) {
                        // The clamping makes both entries the same cell at an end of the domain:
                        // with n_1 = 5, node 1 gives cells 1 and 1, node 5 gives 4 and 4, and node
                        // 3 gives 2 and 3. An end node of the contact therefore counts as inside.
                        cells[0] = std::max(i - 1, 1);
                        cells[1] = std::min(i, g::n_1 - 1);
                        for (int t = 0; t < 2; ++t)
                            if (stamp[static_cast<std::size_t>(cells[static_cast<std::size_t>(t)])] == m)
                                ++taken;
                    } else {
                        sf::getmaterialgridnumofoctants(i, j, k, std::span<int>(cells.data(), noct));
                        // Here cells of other kind-1 clusters count as well, so a node between two
                        // touching flux contacts is inside, whereas the 1D test accepts cells of
                        // cluster m alone.
                        for (int t = 0; t < noct; ++t)
                            if (kind1[static_cast<std::size_t>(cells[static_cast<std::size_t>(t)])] != 0)
                                ++taken;
                    }
                    if (taken == 0) {
                        out::line("Error get_inner: Internal error.");
                        stop();
                    }
                    // In 2D, three of four cells leave the node free and four of four fix it.
                    fix = taken == noct;
                    value = 0.0;
                } else {
                    sf::getmaterialgridnumofoctants(i, j, k, std::span<int>(cells.data(), noct));
                    int held = 0;
                    for (int t = 0; t < noct; ++t)
                        if (in_contact(cells[static_cast<std::size_t>(t)])) ++held;
                    // The walked cell belongs to a contact and touches the node, so a count of
                    // zero means that the cell map and the cluster records disagree.
                    if (held == 0) {
                        out::line("Error get_schottky_band: Internal error.");
                        stop();
                    }
                    fix = true;
                    if (held == noct) {
                        value = 0.0;
                    } else {
                        sf::get_addresses_from_phys(i, j, k, std::span<int>(adrs.data(), noct));
                        // The border value is made from the free octants: the lowest band entry
                        // and the Fermi level are averaged over them, and octants in a contact are
                        // left out.
                        double ec = 0.0, ef = 0.0;
                        int nfree = 0;
                        for (int t = 0; t < noct; ++t) {
                            if (in_contact(cells[static_cast<std::size_t>(t)])) continue;
                            const int u = adrs[static_cast<std::size_t>(t)];
                            double lowest = std::numeric_limits<double>::max();
                            for (int b = 1; b <= physical_data::num_cond_bandsv(u); ++b)
                                lowest = std::min(lowest, physical_data::e_cm(b, u));
                            ec += lowest;
                            ef += fermi_level::fermi_nv(u);
                            ++nfree;
                        }
                        if (nfree == 0) {
                            out::line("Error get_schottky_band: Internal error.");
                            stop();
                        }
                        // Dividing by q turns the energies into volts. A mean band edge of 1.2 V,
                        // a barrier of 0.8 V and a mean Fermi level of 0 give 1.2 - 0.8 - 0 = 0.4
                        // V.
                        value = (ec / nfree) / q - cl.bndvalv[0] - (ef / nfree) / q;
                    }
                }
                // Leaving before the flag is set lets a cluster with a lower number still fix a
                // node on the border of a flux contact.
                if (!fix) continue;
                auto& mark =
                    done[static_cast<std::size_t>(i - 1) +
                         static_cast<std::size_t>(g::n_1) *
                             (static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(g::n_2) * (k - 1))];
                // The first value stays. A second call for the same node would replace its own d *
                // value, while its neighbours would keep the coupling already moved with the old
                // value.
                if (mark != 0) continue;
                dirichlet(i, j, k, value);
                mark = 1;
            }
        }
    }
}

} // namespace sq3::mod_set_dirichlet_poisson
