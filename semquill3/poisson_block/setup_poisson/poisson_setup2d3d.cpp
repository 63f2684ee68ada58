/*
 * Assembles the linear system of the Poisson equation on a two- or three-dimensional grid by box
 * integration and leaves it, with the charge weights and the boundary-face areas, in the arrays of
 * namespace poisson. poissonmatrix2d3d walks the nodes with the first axis running fastest and
 * gives each one a trivial row, the boundary treatment, a closed formula for regular inner nodes,
 * or the general sum over octants. The general path calls box per active octant, adds the results
 * to one row and passes it to creatematrix, which stores the couplings to later nodes and compares
 * those to earlier nodes with the rows already stored. The periodic flags and the running element
 * list are shared state: the flags must be set before the first node, and the rows must be
 * appended in the order of their addresses.
 */
#include "poisson_block/setup_poisson/poisson_setup2d3d.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace sq3::poisson_setup2d3d {

namespace g = gitter;
namespace p = poisson;
using poisson_functions::epsilon_poisson;

namespace {

int dimension() {
    return module_common_masks::domain_dimension;
}

// Number of nodes along axis d, counted from 1; any d other than 1 or 2 gives the third axis.
int count(int d) {
    return d == 1 ? g::n_1 : d == 2 ? g::n_2 : g::n_3;
}

// After a failed symmetry check: the periodic boundary conditions the
// matrix was assembled with, where the input gives them.
void place_periodic_axes() {
    // The heading is printed once, before the first periodic axis, so a device without periodic
    // axes prints nothing.
    bool any = false;
    for (int d = 1; d <= dimension(); ++d) {
        if (!p::periodiclv[static_cast<std::size_t>(d - 1)]) continue;
        if (!any)
            out::line(
                " The matrix is assembled with periodic boundary conditions; the periodic axes stand at:");
        any = true;
        // Domain axis d is the axis mask_domain_to_xyz names of the simulation system.
        const auto& m = module_common_masks::mask_domain_to_xyz;
        // Without an entry for d in the mask, the domain axis is taken as the system axis of the
        // same number. The result must lie in 1 to 3, as it picks the letter of the specifier
        // below.
        const int axis = static_cast<int>(m.size()) >= d ? m[static_cast<std::size_t>(d - 1)] : d;
        const std::string specifier = std::string("poisson-boundary-condition-along-") + "xyz"[axis - 1];
        std::string value;
        int line = -1;
        block_entries::count_given("$numeric-control", block_entries::source::input_file, specifier, value,
                                   line);
        block_entries::place_lines(line, "$numeric-control", specifier, block_entries::labels::compact);
    }
}

// Distance between nodes t and t + 1 along axis d, so t runs from 1 to count(d) - 1.
double spacing(int d, int t) {
    return d == 1 ? g::h_1v(t) : d == 2 ? g::h_2v(t) : g::h_3v(t);
}

// Bit d - 1 of o - 1 tells on which side of the node octant o lies along axis d. Octant 6 has o -
// 1 = 5, binary 101: upper in x, lower in y, upper in z. In two dimensions the octants 1 to 4 are
// the quadrants.
bool upper(int o, int d) {
    return (((o - 1) >> (d - 1)) & 1) != 0;
}

// Spacing of the octant's cell along axis d, the wrap cell of a periodic axis
// taking the mean of the two end spacings.
double cell_width(int o, int d, int idx) {
    // The missing third axis of a two-dimensional grid counts as width 1, so products over three
    // widths stay valid there.
    if (d > dimension()) return 1.0;
    const int n = count(d);
    const bool up = upper(o, d);
    if (p::periodiclv[static_cast<std::size_t>(d - 1)] && ((!up && idx == 1) || (up && idx == n)))
        return (spacing(d, 1) + spacing(d, n - 1)) * 0.5;
    return spacing(d, up ? idx : idx - 1);
}

// Does not return, so no element is appended after the capacity check has failed.
[[noreturn]] void store_full() {
    out::line("Error CreateMatrix: Please use a larger value for");
    out::line("  $numeric-control");
    out::line("   poisson-allocate-auxiliary-matrix");
    out::line(" (for number of off-diagonal matrix elements (upper limit))");
    stop();
}

// The assembly state of one call of poissonmatrix2d3d.
struct assembly {
    int dim = 2;
    // Two to the power of dim: 4 quadrants or 8 octants.
    int noct = 4;
    int i = 1, j = 1, k = 1;
    // Node class set by irregular_boundary. The code here tells apart "ot" (trivial row), "on"
    // (free octants contribute) and "in" (may take the closed formula).
    std::string kind;
    // 1 for octants that contribute to the current node. An octant that reaches past a nonperiodic
    // end must stay 0, because eps_neighbour would step outside the grid.
    std::array<int, 8> activev{};
    std::array<int, 8> free_octantv{};
    // Per octant, the boundary faces (x, y, z) whose field enters slot 8.
    std::array<std::array<bool, 3>, 8> faces{};
    // Slots of the row: 0, 1, 2 couple to the lower neighbour in z, y, x; 3 is the diagonal; 4, 5,
    // 6 couple to the upper neighbour in x, y, z; 7 is the boundary field term that goes to bv.
    std::array<double, 8> koeffsum_v{};
    // One result of box per octant, with the same slots 0 to 7 and the octant's volume in slot 8.
    std::array<std::array<double, 9>, 8> koeffm{};
    array2<double> bndval_octm;
    // Equals entries.size(). Elements are numbered from 1, so element e stands at entries[e - 1].
    int elementcount = 0;
    int capacity = 0;
    // One record per entry, so that the symmetry check of a row reads each
    // entry from one place.
    struct entry {
        int row, column;
        double value;
    };
    std::vector<entry> entries;

    int adr(int a, int b, int c) const { return g::addressm(a, b, c); }

    // Every append is checked, so rows with periodic or copy couplings never
    // run past the capacity the input allows. The lists grow as entries come
    // and are never filled ahead.
    void addmatrixelement(int row, int column, double value) {
        if (elementcount >= capacity) store_full();
        entries.push_back({row, column, value});
        ++elementcount;
    }

    // Compares the coupling v, computed at node l, with the one stored earlier in row f of its
    // lower neighbour. Both come from the same cell faces and must agree. The argument which is 1,
    // 2 or 3 for z, y or x; the number in the message is 2 * which - 1 for a differing value and 2
    // * which for an absent one, so 5 means a mismatch in x.
    void check_symmetry(int f, int l, double v, int which) {
        const int first = p::matrixposv(f);
        // Row f ends just before row f + 1 starts. For the x neighbour of a simple point, row f +
        // 1 is the row being built, which is why creatematrix sets its start before any check.
        const int last = f + 1 <= g::lengvecv ? p::matrixposv(f + 1) - 1 : elementcount;
        bool present = false;
        double stored = 0.0;
        for (int e = first; e <= last; ++e) {
            const entry& u = entries[static_cast<std::size_t>(e - 1)];
            if (u.row != f || u.column != l) continue;
            // The scan goes on after a hit in order to find duplicates. A periodic axis with two
            // nodes would end here: node 1 stores its link to node 2 once as the upper neighbour
            // and once as the wrap.
            if (present) {
                out::line("Error CheckForSymmetry: Matrix element multiple defined.");
                stop();
            }
            present = true;
            stored = u.value;
            // Couplings are of order eps*h (about 1e-20 in 3D): the check is relative.
            if (std::abs(stored - v) > 1e-10 * std::max(std::abs(v), std::abs(stored))) {
                out::print({"(i,j,k)        = (", i, ",", j, ",", k, ")"});
                out::print({"presentL       = ", true});
                out::print({"koeffsum_V(" + std::to_string(which) + ")  = ", v});
                out::print({"accuracy       = ", 1e-10});
                out::print({"matrix element = ", stored});
                out::print({u.row, u.column, f, l});
                out::line("Error CheckForSymmetry: poissonmatrix not symmetric (" +
                          std::to_string(2 * which - 1) + ").");
                place_periodic_axes();
                stop();
            }
        }
        if (!present && std::abs(v) > 1e-10) {
            out::print({"(i,j,k)       = (", i, ",", j, ",", k, ")"});
            out::print({"presentL      = ", false});
            out::print({"koeffsum_V(" + std::to_string(which) + ") = ", v});
            out::print({"accuracy      = ", 1e-10});
            out::line("Error CheckForSymmetry: poissonmatrix not symmetric (" + std::to_string(2 * which) +
                      ").");
            place_periodic_axes();
            stop();
        }
    }

    // Turns koeffsum_v into the row of node (i, j, k). Direct couplings are stored towards the
    // upper neighbours; those to the lower ones serve the symmetry checks at the end. The row
    // stays open on return, so a caller may append to it until it sets the next matrixposv.
    void creatematrix() {
        const int l = adr(i, j, k);
        p::diagv(l) = koeffsum_v[3];
        p::matrixposv(l) = elementcount + 1;
        // Stops while up to two places are still free: with a capacity of 100 this happens at 98
        // stored elements. The limit from the input must therefore be a little larger than the
        // final count.
        if (elementcount + 2 >= capacity) store_full();
        if (i != g::n_1) addmatrixelement(l, adr(i + 1, j, k), koeffsum_v[4]);
        if (j != g::n_2) addmatrixelement(l, adr(i, j + 1, k), koeffsum_v[5]);
        if (dim == 3 && k != g::n_3) addmatrixelement(l, adr(i, j, k + 1), koeffsum_v[6]);
        p::bv(l) = koeffsum_v[7];
        // Both end nodes of a periodic axis see the wrap link, and the one with the smaller
        // address stores it. With five nodes in a row at addresses 1 to 5, node 1 stores the link
        // to 5 and node 5 skips the link to 1.
        const auto wrap = [&](int other, double v) {
            if (other > l) addmatrixelement(l, other, v);
        };
        if (p::periodiclv[0]) {
            if (i == 1) wrap(adr(g::n_1, j, k), koeffsum_v[2]);
            if (i == g::n_1) wrap(adr(1, j, k), koeffsum_v[4]);
        }
        if (p::periodiclv[1]) {
            if (j == 1) wrap(adr(i, g::n_2, k), koeffsum_v[1]);
            if (j == g::n_2) wrap(adr(i, 1, k), koeffsum_v[5]);
        }
        if (dim == 3 && p::periodiclv[2]) {
            if (k == 1) wrap(adr(i, j, g::n_3), koeffsum_v[0]);
            if (k == g::n_3) wrap(adr(i, j, 1), koeffsum_v[6]);
        }
        // These neighbours come earlier in the node loop, so their rows are complete here.
        if (k > 1) check_symmetry(adr(i, j, k - 1), l, koeffsum_v[0], 1);
        if (j > 1) check_symmetry(adr(i, j - 1, k), l, koeffsum_v[1], 2);
        if (i > 1) check_symmetry(adr(i - 1, j, k), l, koeffsum_v[2], 3);
    }

    // Permittivity on the other side of the octant's link along axis d. The step follows the side
    // of the octant and wraps on a periodic axis; on other axes the caller must make sure that the
    // neighbour exists.
    double eps_neighbour(int o, int d) {
        std::array<int, 3> n{i, j, k};
        int& x = n[static_cast<std::size_t>(d - 1)];
        const int cnt = count(d);
        const bool up = upper(o, d);
        const bool per = p::periodiclv[static_cast<std::size_t>(d - 1)];
        if (up)
            x = (per && x == cnt) ? 1 : x + 1;
        else
            x = (per && x == 1) ? cnt : x - 1;
        // The neighbour's octant in the same cell is the mirror image along d: octant 6 seen along
        // x becomes ((5 xor 1) + 1) = 5. It matters at a multiple point, where the material
        // depends on the octant; simple points pass 0.
        const int flipped = ((o - 1) ^ (1 << (d - 1))) + 1;
        return epsilon_poisson(g::pointinfom(n[0], n[1], n[2]) != 0 ? flipped : 0, n[0], n[1], n[2]);
    }

    // General row for nodes near interfaces or boundaries. It relies on activev and faces being
    // set for this node; inactive octants leave zeros and so add neither coupling nor volume.
    void calculatecoefficient() {
        for (auto& r : koeffm)
            r.fill(0.0);
        koeffsum_v.fill(0.0);
        const int mp = g::pointinfom(i, j, k);
        for (int o = 1; o <= noct; ++o) {
            if (activev[static_cast<std::size_t>(o - 1)] == 0) continue;
            const double eself = epsilon_poisson(mp != 0 ? o : 0, i, j, k);
            const double ex = eps_neighbour(o, 1);
            const double ey = eps_neighbour(o, 2);
            const double ez = dim == 3 ? eps_neighbour(o, 3) : 0.0;
            koeffm[static_cast<std::size_t>(o - 1)] =
                box(o, i, j, k, eself, ex, ey, ez, faces[static_cast<std::size_t>(o - 1)]);
            // A multiple point keeps its volume per octant, since each octant can carry the charge
            // of another material. Its single-point weight is set to 0 below so that the volume is
            // not counted twice.
            if (mp != 0) p::skarhom(o, mp) = koeffm[static_cast<std::size_t>(o - 1)][8];
        }
        double volume = 0.0;
        for (int o = 1; o <= noct; ++o) {
            const auto& r = koeffm[static_cast<std::size_t>(o - 1)];
            for (int s = 0; s < 8; ++s)
                koeffsum_v[static_cast<std::size_t>(s)] += r[static_cast<std::size_t>(s)];
            volume += r[8];
        }
        const int l = adr(i, j, k);
        if (mp == 0) {
            p::rho_singlepointv(l) = volume;
            creatematrix();
            return;
        }
        p::rho_singlepointv(l) = 0.0;
        for (int s = 1; s <= (dim == 2 ? 4 : 12); ++s)
            p::skasigmam(s, mp) = 0.0;
        const auto h = [](int d, int t) { return spacing(d, t); };
        // Half-lengths of the interface pieces that meet at the node, in the order lower y, lower
        // x, upper y, upper x. A piece beyond the end of the grid keeps the 0 set above.
        if (dim == 2) {
            if (j > 1) p::skasigmam(1, mp) = h(2, j - 1) * 0.5;
            if (i > 1) p::skasigmam(2, mp) = h(1, i - 1) * 0.5;
            if (j < g::n_2) p::skasigmam(3, mp) = h(2, j) * 0.5;
            if (i < g::n_1) p::skasigmam(4, mp) = h(1, i) * 0.5;
        } else {
            const std::array<int, 3> idx{i, j, k};
            // Quarter faces between two axes, (minus, minus), (plus, minus), ...
            const std::array<std::array<int, 2>, 3> pairs{{{1, 2}, {1, 3}, {2, 3}}};
            int s = 0;
            for (const auto& pr : pairs)
                for (int b = 0; b < 4; ++b) {
                    // Advances for pieces outside the grid too, so each slot keeps its meaning.
                    // Slots 1 to 4 are xy, 5 to 8 xz, 9 to 12 yz; slot 7 is lower x with upper z
                    // and holds h_1(i - 1) * h_3(k) / 4.
                    ++s;
                    const int a1 = pr[0], a2 = pr[1];
                    const bool u1 = (b & 1) != 0, u2 = (b & 2) != 0;
                    const int t1 = idx[static_cast<std::size_t>(a1 - 1)];
                    const int t2 = idx[static_cast<std::size_t>(a2 - 1)];
                    const bool ok1 = u1 ? t1 < count(a1) : t1 > 1;
                    const bool ok2 = u2 ? t2 < count(a2) : t2 > 1;
                    if (ok1 && ok2)
                        p::skasigmam(s, mp) = h(a1, u1 ? t1 : t1 - 1) * h(a2, u2 ? t2 : t2 - 1) * 0.25;
                }
        }
        creatematrix();
        // Ties the second unknown to the first with one percent of the diagonal. For a diagonal of
        // 4, c is 0.04: row l gets 4.04 and -0.04, row l + 1 gets 0.04. With a zero right-hand
        // side, row l + 1 makes both potentials equal, and the tie then cancels in row l.
        const double c = 0.01 * p::diagv(l);
        p::diagv(l) += c;
        addmatrixelement(l, l + 1, -c);
        // Closes row l, so this must follow the append of the tie, which still belongs to row l.
        p::matrixposv(l + 1) = elementcount + 1;
        p::diagv(l + 1) = c;
        p::bv(l + 1) = 0.0;
        if (g::punktartcv(mp) == 'a') {
            // At a point of kind 'a' the unknown l + 1 is tied to l and to the noct - 2 further
            // copies. Its diagonal is the sum of these ties, 3c in two and 7c in three dimensions,
            // which keeps the row sum at zero.
            p::diagv(l + 1) = (dim == 2 ? 2.0 : 6.0) * c + c;
            for (int t = l + 2; t <= l + noct - 1; ++t)
                addmatrixelement(l + 1, t, -c);
            for (int t = l + 2; t <= l + noct - 1; ++t) {
                // The remaining copies start at the same position and have empty rows; their tie
                // is held in row l + 1.
                p::matrixposv(t) = elementcount + 1;
                p::diagv(t) = c;
                p::bv(t) = 0.0;
            }
        }
    }

    // Closed form of the octant sum for a node with all neighbours inside the grid and no multiple
    // point at or next to it, so that one permittivity per node is enough. In two dimensions with
    // unit spacings and permittivity 1, each coupling is -(1 + 1) * 2 / 4 = -1 and the diagonal is
    // 4.
    void standardcase() {
        const double hxm = g::h_1v(i - 1), hxp = g::h_1v(i);
        const double hym = g::h_2v(j - 1), hyp = g::h_2v(j);
        // The node's own permittivity, as epsilon_poisson(0, ...) gives it.
        const double vacuum = mod_physical_constants::vacuum_permeability;
        const auto e = [vacuum](int a, int b, int c) {
            return physical_data::epsilonv(g::addressm(a, b, c)) * vacuum;
        };
        const double e0 = e(i, j, k);
        const double f = dim == 2 ? 4.0 : 8.0;
        double w = 1.0;
        koeffsum_v.fill(0.0);
        if (dim == 3) {
            const double hzm = g::h_3v(k - 1), hzp = g::h_3v(k);
            // Stays 1 in two dimensions, where the third axis contributes neither width nor
            // coupling.
            w = hzm + hzp;
            koeffsum_v[0] = -(e0 + e(i, j, k - 1)) * (hxm + hxp) * (hym + hyp) / hzm * 0.125;
            koeffsum_v[6] = -(e0 + e(i, j, k + 1)) * (hxm + hxp) * (hym + hyp) / hzp / f;
        }
        koeffsum_v[1] = -(e0 + e(i, j - 1, k)) * (hxm + hxp) * w / hym / f;
        koeffsum_v[2] = -(e0 + e(i - 1, j, k)) * (hym + hyp) * w / hxm / f;
        koeffsum_v[4] = -(e0 + e(i + 1, j, k)) * (hym + hyp) * w / hxp / f;
        koeffsum_v[5] = -(e0 + e(i, j + 1, k)) * (hxm + hxp) * w / hyp / f;
        koeffsum_v[3] =
            -(koeffsum_v[0] + koeffsum_v[1] + koeffsum_v[2] + koeffsum_v[4] + koeffsum_v[5] + koeffsum_v[6]);
        p::rho_singlepointv(adr(i, j, k)) = structure_functions::volumeelement(i, j, k);
        creatematrix();
    }

    // Octants and boundary faces of a node on the simulation boundary. A
    // periodic axis opens the octants across its wrap and carries no face
    // field, in two dimensions as in three.
    void pointonsimulationboundary() {
        static const std::array<const char*, 26> codes{"lm", "rm", "vm", "hm", "um", "om", "vl", "vr", "hl",
                                                       "hr", "lu", "lo", "ru", "ro", "vu", "vo", "hu", "ho",
                                                       "e1", "e2", "e3", "e4", "e5", "e6", "e7", "e8"};
        // The code is only validated here; the octants below follow from the node indices.
        if (dim == 3) {
            const std::string code = structure_functions::whichkindofboundarypoint(i, j, k);
            if (std::none_of(codes.begin(), codes.end(), [&](const char* c) { return code == c; })) {
                out::line("Error: Wrong character provided by WhichKindOfBoundaryPoint.");
                stop();
            }
        }
        const std::array<int, 3> idx{i, j, k};
        std::array<bool, 3> bnd{}, per{};
        for (int d = 1; d <= dim; ++d) {
            const int t = idx[static_cast<std::size_t>(d - 1)];
            bnd[static_cast<std::size_t>(d - 1)] = t == 1 || t == count(d);
            per[static_cast<std::size_t>(d - 1)] =
                bnd[static_cast<std::size_t>(d - 1)] && p::periodiclv[static_cast<std::size_t>(d - 1)];
        }
        // True when the octant points into the grid along boundary axis d: the upper side at index
        // 1, the lower side at the last index. It has meaning for boundary axes only.
        const auto inside = [&](int o, int d) {
            return upper(o, d) == (idx[static_cast<std::size_t>(d - 1)] == 1);
        };
        // Inside on every boundary axis except `skip1` and `skip2`.
        const auto inside_except = [&](int o, int skip1, int skip2) {
            for (int d = 1; d <= dim; ++d)
                if (bnd[static_cast<std::size_t>(d - 1)] && d != skip1 && d != skip2 && !inside(o, d))
                    return false;
            return true;
        };
        for (int o = 1; o <= noct; ++o)
            activev[static_cast<std::size_t>(o - 1)] = inside_except(o, 0, 0) ? 1 : 0;
        if (kind == "on")
            for (int o = 1; o <= noct; ++o)
                if (free_octantv[static_cast<std::size_t>(o - 1)] == 0)
                    activev[static_cast<std::size_t>(o - 1)] = 0;
        int nbnd = 0, nper = 0;
        for (int d = 1; d <= dim; ++d) {
            nbnd += bnd[static_cast<std::size_t>(d - 1)] ? 1 : 0;
            nper += per[static_cast<std::size_t>(d - 1)] ? 1 : 0;
        }
        // Opens the octants that cross the wrap of a single periodic axis. At the two-dimensional
        // corner (1, 1) with x periodic, quadrant 4 lies inside and quadrant 3 is added.
        for (int d = 1; d <= dim; ++d) {
            if (!per[static_cast<std::size_t>(d - 1)]) continue;
            for (int o = 1; o <= noct; ++o)
                if (!inside(o, d) && inside_except(o, d, 0)) activev[static_cast<std::size_t>(o - 1)] = 1;
        }
        // A three-dimensional corner with two periodic axes also needs the octants that cross both
        // wraps at once, which the loop above leaves out.
        if (nbnd == 3 && nper >= 2)
            for (int a = 1; a <= 3; ++a)
                for (int b = a + 1; b <= 3; ++b)
                    if (per[static_cast<std::size_t>(a - 1)] && per[static_cast<std::size_t>(b - 1)])
                        for (int o = 1; o <= noct; ++o)
                            if (inside_except(o, a, b)) activev[static_cast<std::size_t>(o - 1)] = 1;
        // With every boundary axis periodic, the node has a full box like an inner node.
        if (nper == nbnd) activev.fill(1);
        for (int o = 1; o <= noct; ++o)
            for (int d = 1; d <= dim; ++d)
                faces[static_cast<std::size_t>(o - 1)][static_cast<std::size_t>(d - 1)] =
                    bnd[static_cast<std::size_t>(d - 1)] && !per[static_cast<std::size_t>(d - 1)] &&
                    inside(o, d);
        calculatecoefficient();
    }

    // Gives an outer node and its copies a unit diagonal, a zero right-hand side and no couplings,
    // so the system stays regular there without touching other nodes.
    void outer_node() {
        const int a = adr(i, j, k);
        const int mp = g::pointinfom(i, j, k);
        int copies = 1;
        if (mp != 0) {
            const char c = g::punktartcv(mp);
            if (c == 'a')
                copies = noct;
            else if (c == '|' || c == '-' || c == '/')
                copies = 2;
            else {
                out::line("Error outer_point: Multiple point not defined.");
                stop();
            }
            for (int s = 1; s <= (dim == 2 ? 4 : 12); ++s)
                p::skasigmam(s, mp) = 0.0;
        }
        for (int t = a; t < a + copies; ++t) {
            // Copies share one start position, which makes their rows empty and also closes the
            // row before them.
            p::matrixposv(t) = elementcount + 1;
            p::diagv(t) = 1.0;
            p::bv(t) = 0.0;
        }
        p::rho_singlepointv(a) = 0.0;
    }

    // Reads the neighbours without range checks, so it may be called for nodes off the simulation
    // boundary only; the branch order in poissonmatrix2d3d ensures this.
    bool multiple_point_near() const {
        if (g::pointinfom(i, j, k) != 0) return true;
        if (g::pointinfom(i - 1, j, k) != 0 || g::pointinfom(i + 1, j, k) != 0) return true;
        if (g::pointinfom(i, j - 1, k) != 0 || g::pointinfom(i, j + 1, k) != 0) return true;
        return dim == 3 && (g::pointinfom(i, j, k - 1) != 0 || g::pointinfom(i, j, k + 1) != 0);
    }
};

// Lower and upper half-width of the box of node t along axis d.
std::array<double, 2> half_widths(int d, int t) {
    const int n = count(d);
    const bool per = p::periodiclv[static_cast<std::size_t>(d - 1)];
    // Half of the wrap cell used by cell_width: end spacings of 2 and 4 give a cell of 3 and a
    // half-width of 1.5. At a nonperiodic end it is 0, so pieces beyond the edge get no area.
    const double wrap = per ? (spacing(d, n - 1) + spacing(d, 1)) * 0.25 : 0.0;
    return {t >= 2 ? spacing(d, t - 1) * 0.5 : wrap, t < n ? spacing(d, t) * 0.5 : wrap};
}

// Areas of the boundary faces normal to `axis`, split by the in-plane axes.
void boundary_areas(array4<double>& a, int axis) {
    const int dim = dimension();
    std::array<int, 2> inplane{};
    int m = 0;
    for (int d = 1; d <= dim; ++d)
        if (d != axis) inplane[static_cast<std::size_t>(m++)] = d;
    const int n1 = count(inplane[0]);
    // In two dimensions the second in-plane index collapses to 1 and the loop over it runs once.
    const int n2 = dim == 3 ? count(inplane[1]) : 1;
    try {
        a.allocate({dim == 3 ? 4 : 2, 2, n1, n2}, 0.0);
    } catch (const std::bad_alloc&) {
        stop("Error poissonmatrix: Allocation failed.");
    }
    for (int t2 = 1; t2 <= n2; ++t2)
        for (int t1 = 1; t1 <= n1; ++t1) {
            const auto w1 = half_widths(inplane[0], t1);
            for (int side = 1; side <= 2; ++side) {
                if (dim == 2) {
                    a(1, side, t1, t2) = w1[0];
                    a(2, side, t1, t2) = w1[1];
                } else {
                    const auto w2 = half_widths(inplane[1], t2);
                    // Pieces run lower-lower, upper-lower, lower-upper, upper-upper, the numbering
                    // box uses for its face pieces. Half-widths {1, 2} and {3, 4} give 3, 6, 4 and
                    // 8. Both sides hold equal areas, as these depend on the in-plane axes alone.
                    a(1, side, t1, t2) = w1[0] * w2[0];
                    a(2, side, t1, t2) = w1[1] * w2[0];
                    a(3, side, t1, t2) = w1[0] * w2[1];
                    a(4, side, t1, t2) = w1[1] * w2[1];
                }
            }
        }
}

} // namespace

// Contribution of one octant to the row of node (i, j, k), in the slots of koeffsum_v plus the
// volume in slot 8. The caller supplies the permittivities on both ends of the three links and
// marks the axes on which the octant touches a boundary face with a given field.
std::array<double, 9> box(int o, int i, int j, int k, double eps_self, double eps_x, double eps_y,
                          double eps_z, std::array<bool, 3> faces) {
    std::array<double, 9> r{};
    if (o < 1 || o > 8) {
        out::line("Error Box: box_number out of range.");
        stop();
    }
    const int dim = dimension();
    const double gdiv = dim == 2 ? 4.0 : 8.0;
    const std::array<int, 3> idx{i, j, k};
    const double hx = cell_width(o, 1, i), hy = cell_width(o, 2, j), hz = cell_width(o, 3, k);
    // Mean permittivity times the octant's part of the face, divided by the spacing. In two
    // dimensions with hx = 2, hy = 4 and permittivities 1 and 3, this is -(1 + 3) * 4 / 2 / 4 =
    // -2.
    const double cx = -(eps_self + eps_x) * hy * hz / hx / gdiv;
    const double cy = -(eps_self + eps_y) * hx * hz / hy / gdiv;
    const double cz = dim == 3 ? -(eps_self + eps_z) * hx * hy / hz / gdiv : 0.0;
    r[upper(o, 1) ? 4 : 2] = cx;
    r[upper(o, 2) ? 5 : 1] = cy;
    if (dim == 3) r[upper(o, 3) ? 6 : 0] = cz;
    // The row sums to zero, so a constant potential causes no flux.
    r[3] = -(cx + cy + cz);
    r[8] = hx * hy * hz / gdiv;
    const std::array<double, 3> h{hx, hy, hz};
    const double part = dim == 2 ? 0.5 : 0.25;
    for (int d = 1; d <= dim; ++d) {
        if (!faces[static_cast<std::size_t>(d - 1)]) continue;
        double area = part;
        std::array<int, 3> at{i, j, dim == 3 ? k : 1};
        int piece = 1, weight = 1;
        for (int e = 1; e <= dim; ++e) {
            if (e == d) continue;
            area *= h[static_cast<std::size_t>(e - 1)];
            // Numbers the face piece from the sides of the octant on the in-plane axes: octant 6
            // on a y face is upper in x and in z, giving 1 + 1 + 2 = 4.
            if (upper(o, e)) piece += weight;
            weight *= 2;
            const int t = idx[static_cast<std::size_t>(e - 1)];
            const int n = count(e);
            if (p::periodiclv[static_cast<std::size_t>(e - 1)]) {
                // A piece across a periodic wrap takes its boundary value at the node on the
                // opposite end.
                if (!upper(o, e) && t == 1) at[static_cast<std::size_t>(e - 1)] = n;
                if (upper(o, e) && t == n) at[static_cast<std::size_t>(e - 1)] = 1;
            }
        }
        // An octant on the upper side touches the face at the lower end of the axis, where the
        // outward normal is negative.
        const double sigma = upper(o, d) ? -1.0 : 1.0;
        const char letter = "xyz"[d - 1];
        r[7] +=
            sigma * poisson_functions::boundary_value(letter, at[0], at[1], at[2], piece) * eps_self * area;
    }
    return r;
}

void poissonmatrix2d3d() {
    assembly s;
    s.dim = dimension();
    s.noct = 1 << s.dim;
    s.bndval_octm.allocate({s.noct, s.dim}, 0.0);
    // Must come before the node loop and boundary_areas, which read these flags for cell widths,
    // wraps and open octants.
    mod_define_poisson_clusters::getperiodicboundarycondpoisson(p::periodiclv);
    if (p::periodiclv[0] || p::periodiclv[1] || p::periodiclv[2])
        out::line(" Warning poissonmatrix: Boundary values for nonperiodic directions might be wrong.");
    p::nummaelemente = s.dim == 2 ? control_numeric::poissonallocateauxiliary2d
                                  : control_numeric::poissonallocateauxiliary3d;
    // A negative limit becomes 0, which keeps the conversion to an unsigned size below from
    // turning it into a huge number.
    s.capacity = std::max(p::nummaelemente, 0);
    const int len = g::lengvecv;
    const int nmp = g::num_mult_points;
    try {
        // Room for the upper couplings of every unknown, one periodic wrap
        // each and the links of the copies of multiple points: a bound of
        // what the nodes below can add, the pages untouched until used.
        const auto expected = static_cast<std::size_t>(s.dim + 1) * static_cast<std::size_t>(len) +
                              static_cast<std::size_t>(s.noct) * static_cast<std::size_t>(nmp);
        const auto room = std::min(static_cast<std::size_t>(s.capacity), expected);
        s.entries.reserve(room);
    } catch (const std::bad_alloc&) {
        memorymanagement::printrequiredmemory(s.capacity, "REAL", "Allocate array matrixindices_tempM:");
        out::line("ERROR poissonmatrix: Allocation of matrixindices_tempM and");
        out::line("matrixValues_tempV failed. Try to use a smaller number.");
        out::line(" $numeric-control");
        out::line("  poisson-allocate-auxiliary-matrix");
        out::line(" (for number of off-diagonal matrix elements (upper limit))");
        stop();
    }
    p::bv.allocate({len}, 0.0);
    p::diagv.allocate({len}, 0.0);
    p::matrixposv.allocate({len}, 0);
    p::rho_singlepointv.allocate({len}, 0.0);
    p::skarhom.allocate({s.noct, nmp}, 0.0);
    p::skasigmam.allocate({s.dim == 2 ? 4 : 12, nmp}, 0.0);

    for (s.k = 1; s.k <= g::n_3; ++s.k)
        for (s.j = 1; s.j <= g::n_2; ++s.j)
            for (s.i = 1; s.i <= g::n_1; ++s.i) {
                // Octants and faces are chosen anew for each node; values left from the node
                // before would open wrong octants.
                s.activev.fill(0);
                for (auto& f : s.faces)
                    f.fill(false);
                poisson_functions::irregular_boundary(
                    "Poisson", s.i, s.j, s.k, s.kind,
                    std::span<int>(s.free_octantv.data(), static_cast<std::size_t>(s.noct)), s.bndval_octm);
                // The order of the branches matters: outer nodes go first even on the simulation
                // boundary, and boundary nodes must be gone before multiple_point_near and
                // standardcase read both neighbours on each axis.
                if (s.kind == "ot") {
                    s.outer_node();
                } else if (structure_functions::is_boundarypoint(s.i, s.j, s.k)) {
                    s.pointonsimulationboundary();
                } else if (!s.multiple_point_near() && s.kind == "in") {
                    s.standardcase();
                } else {
                    for (int o = 1; o <= s.noct; ++o)
                        s.activev[static_cast<std::size_t>(o - 1)] =
                            s.kind == "on" ? s.free_octantv[static_cast<std::size_t>(o - 1)] != 0 : 1;
                    s.calculatecoefficient();
                }
            }

    const int ne = s.elementcount;
    // From here on nummaelemente holds the number of stored elements instead of the upper limit
    // from the input, and the final arrays get exactly this size.
    p::nummaelemente = ne;
    memorymanagement::printrequiredmemory(ne, "REAL", "Allocate Poisson matrix:");
    p::matrixwertev.allocate({ne}, 0.0);
    p::matrixindicesm.allocate({ne, 2}, 0);
    for (int e = 1; e <= ne; ++e) {
        const auto& u = s.entries[static_cast<std::size_t>(e - 1)];
        p::matrixwertev(e) = u.value;
        p::matrixindicesm(e, 1) = u.row;
        p::matrixindicesm(e, 2) = u.column;
    }
    boundary_areas(p::ska_bnd_xm, 1);
    boundary_areas(p::ska_bnd_ym, 2);
    if (s.dim == 3) boundary_areas(p::ska_bnd_zm, 3);
}

} // namespace sq3::poisson_setup2d3d
