/*
 * Assembles the one-dimensional Poisson matrix and later builds right-hand sides from the weights
 * stored with it. poissonmatrix1d allocates the shared arrays and writes the rows from left to
 * right: ordinary nodes get a three-point row directly, and nodes at interfaces, contacts or
 * periodic ends go through assembly::doppelpunkt. Row starts are read off a running element
 * counter, so the rows have to be written in increasing order. righthandside_poisson1d combines
 * these weights with the charges and, in mode 0, with the fixed part bv.
 */
#include "poisson_block/setup_poisson/poisson_setup1d.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/polarizations.hpp"

#include <cmath>
#include <string>
#include <string_view>

namespace sq3::poisson_setup1d {

namespace g = gitter;
namespace p = poisson;
namespace p1 = poisson_1d;
using poisson_functions::epsilon_poisson;

namespace {

// The permittivity of octant 1 (left) or 2 (right) of node i, as
// epsilon_poisson gives it: the node's address, or at a double point the
// address of the side asked for. The matrix asks at every node several
// times, so the look-up is made here without the general octant list.
double eps(int octant, int i) {
    if (i < 1 || i > g::n_1) return epsilon_poisson(octant, i, 1, 1); // its error lines
    // At a double point with first address 7, octant 1 reads address 7 and octant 2 address 8; at
    // a single point both read the same one.
    const int a = g::addressm(i, 1, 1) + (g::pointinfom(i, 1, 1) != 0 ? octant - 1 : 0);
    return physical_data::epsilonv(a) * mod_physical_constants::vacuum_permeability;
}

void writedisplacement(double x, std::string_view text) {
    // Dividing by q gives elementary charges per square metre and by 10000 per square centimetre:
    // 1.602e-3 As/m^2 is about 1e12 e/cm^2.
    const double q = std::abs(mod_physical_constants::electron_charge);
    out::write("(A,EN16.6,A,A)",
               {"                             Displacement = epsilon E = ", x, " [As/m^2] ", text});
    out::write("(A,EN16.6,A,A)", {std::string(54, ' ') + "= ", x / q / 10000.0, " [e/cm^2] ", text});
}

// The assembly state shared by the node rows.
struct assembly {
    // Elements written so far; elementcount + 1 is the start of the row about to be written.
    int elementcount = 0;
    std::string kind;
    std::array<int, 2> free_octantv{};
    array2<double> bndval_octm;

    void add(int row, int column, double value) {
        // The lists have a fixed length chosen in poissonmatrix1d, so the number of calls per node
        // must agree with the count made there.
        ++elementcount;
        p::matrixindicesm(elementcount, 1) = row;
        p::matrixindicesm(elementcount, 2) = column;
        p::matrixwertev(elementcount) = value;
    }

    // The rows of a node that needs more than the three-point stencil.
    void doppelpunkt(int i) {
        const int a = g::addressm(i, 1, 1);
        const int mp = g::pointinfom(i, 1, 1);
        const int q1 = free_octantv[0];
        const int q2 = free_octantv[1];
        const int n = g::n_1;
        // A node wholly inside contacts gets the row phi = 0, cut off from its neighbours. The
        // zero couplings are still added to keep the element count that the allocation assumes.
        // set_dirichlet_poisson may put another value here later.
        if (q1 == 0 && q2 == 0) {
            p::diagv(a) = 1.0;
            p::matrixposv(a) = elementcount + 1;
            p::bv(a) = 0.0;
            p::rho_singlepointv(a) = 0.0;
            if (i != n) add(a, g::addressm(i + 1, 1, 1), 0.0);
            if (mp != 0) {
                p::diagv(a + 1) = 1.0;
                p::matrixposv(a + 1) = elementcount + 1;
                p::bv(a + 1) = 0.0;
                p::rho_singlepointv(a + 1) = 0.0;
                add(a + 1, g::addressm(i + 1, 1, 1), 0.0);
            }
            return;
        }
        const bool periodic = p1::periodic1dl;
        double hl = 0.0, epsl = 0.0, hr = 0.0, epsr = 0.0;
        // In a periodic domain an extra interval joins the last node to the first. Node 1 sees it
        // on its left and node n on its right, with the same spacing and permittivity, which keeps
        // the matrix symmetric.
        if (periodic && i == 1) {
            hl = gridpostprocessing::getextragridspacingperiodic(1);
            epsl = (eps(2, 1) + eps(1, n)) / 2.0;
        } else {
            hl = g::h_1v(i - 1);
            // The permittivity of an interval is the mean of its two ends, each taken from the
            // side that faces the interval.
            epsl = (eps(2, i - 1) + eps(1, i)) / 2.0;
        }
        if (periodic && i == n) {
            hr = gridpostprocessing::getextragridspacingperiodic(1);
            epsr = (eps(2, 1) + eps(1, n)) / 2.0;
        } else {
            hr = g::h_1v(i);
            epsr = (eps(1, i + 1) + eps(2, i)) / 2.0;
        }
        // A side lying in a contact loses its coupling. With a permittivity of 1e-10 and a spacing
        // of 1e-9 a free side contributes 0.1.
        const double gl = q1 != 0 ? epsl / hl : 0.0;
        const double gr = q2 != 0 ? epsr / hr : 0.0;
        const double diag = gl + gr;
        if (diag == 0.0) {
            out::line("Error doppelpunkt: diag zero at double point.");
            stop();
        }
        // The loop over the nodes reaches the ends in the periodic case alone, and there an
        // interface on an end is refused.
        if (i == 1 || i == n) {
            if (mp != 0) {
                out::line(
                    "Error doppelpunkt: With periodic boundary  conditions: No interfaces at boundaries.");
                stop();
            }
            if (!periodic) {
                out::line("Error doppelpunkt: Internal inconsistency.");
                stop();
            }
        }
        const double field = bndval_octm(1, 1);
        if (mp == 0) {
            p::diagv(a) = diag;
            p::matrixposv(a) = elementcount + 1;
            if (i != n) add(a, g::addressm(i + 1, 1, 1), -gr);
            p::rho_singlepointv(a) = (hl + hr) / 2.0;
            // A node on the border of a Neumann contact takes the contact's
            // field as the multiple points below do (the value is 0 next to
            // any other kind of contact).
            p::bv(a) = 0.0;
            if (q1 == 0) p::bv(a) = epsr * field;
            if (q2 == 0) p::bv(a) = -epsl * field;
            // The pair of the first and last node closes the ring. It belongs to row 1, since the
            // column must exceed the row, and node n adds nothing for it. It must be written
            // before node 2 starts its row.
            if (i == 1) add(g::addressm(1, 1, 1), g::addressm(n, 1, 1), -gl);
            return;
        }
        // The second unknown is tied to the first: its row reads g2 * (phi(a + 1) - phi(a)) = 0,
        // so both sides have one potential. The tie then cancels in row a, which leaves the
        // ordinary balance with diag; g2 merely has to be nonzero and of similar size.
        const double g2 = eps(2, i) / g::h_1v(i);
        p::diagv(a) = diag + g2;
        p::matrixposv(a) = elementcount + 1;
        add(a, a + 1, -g2);
        add(a, g::addressm(i + 1, 1, 1), -gr);
        p::diagv(a + 1) = g2;
        // Row a + 1 is empty, because its coupling is stored in row a. With three elements before
        // the node, row a holds elements 4 and 5 and rows a + 1 and a + 2 both start at 6.
        p::matrixposv(a + 1) = elementcount + 1;
        // The two sides may carry different charge densities, so each half box has its own weight,
        // 0 on the contact side. rho_singlepointv stays 0 for both unknowns.
        p::skarhom(1, mp) = q1 != 0 ? g::h_1v(i - 1) / 2.0 : 0.0;
        p::skarhom(2, mp) = q2 != 0 ? g::h_1v(i) / 2.0 : 0.0;
        p1::skasigma1d_v(mp) = 1.0;
        const auto neumann_line = [&](std::string_view side) {
            if (system_specific_module::debuglevel > 3)
                out::write("(A,EN16.6,A)", {" Neumann boundary condition (Poisson): electric field = ", field,
                                            std::string(" [V/m]     ") + std::string(side)});
            writedisplacement(p::bv(a), side);
        };
        if (q1 == 0) {
            p::bv(a) = epsr * field;
            neumann_line("(left  boundary)");
        } else if (q2 == 0) {
            p::bv(a) = -epsl * field;
            neumann_line("(right boundary)");
        }
    }
};

} // namespace

void poissonmatrix1d() {
    const int n = g::n_1;
    const int len = g::lengvecv;
    const int nmp = g::num_mult_points;
    const bool periodic = p1::periodic1dl;
    assembly s;
    s.bndval_octm.allocate({2, 1}, 0.0);
    // A three-point row brings one element, a double point two for its two unknowns and the last
    // node none, which makes len - 1; the periodic pair adds one. Five nodes with node 3 double
    // have len = 6 and 1 + 1 + 2 + 1 + 0 = 5 elements.
    p::nummaelemente = periodic ? len : len - 1;
    p::matrixindicesm.allocate({p::nummaelemente, 2}, 0);
    p::matrixwertev.allocate({p::nummaelemente}, 0.0);
    p::bv.allocate({len}, 0.0);
    p::diagv.allocate({len}, 0.0);
    p::matrixposv.allocate({len}, 0);
    p::rho_singlepointv.allocate({len}, 0.0);
    p::skarhom.allocate({2, nmp}, 0.0);
    p1::skasigma1d_v.allocate({nmp}, 0.0);
    // The end weights stay 0 in a periodic domain, so sheet charges handed in for the ends have no
    // effect there.
    p1::bnd_sigma1dv = {0.0, 0.0};

    if (!periodic) {
        // Node 1 has one neighbour, so its diagonal is the single coupling and equals the negative
        // of the element added below. Half a spacing is its control volume.
        p::diagv(1) = (eps(2, 1) + eps(1, 2)) / (2.0 * g::h_1v(1));
        if (s.elementcount != 0) {
            out::line("Error BoundaryValueLeft: index should be equal to 1.");
            out::print({"index = ", s.elementcount + 1});
            stop();
        }
        p::matrixposv(1) = 1;
        s.add(1, 2, -p::diagv(1));
        p::rho_singlepointv(1) = g::h_1v(1) / 2.0;
        p::bv(1) = -eps(1, 1) * poisson_functions::boundary_value('l', 1, 1, 1, 1);
        writedisplacement(p::bv(1), "(left  boundary)");
        p1::bnd_sigma1dv[0] = 1.0;
    }
    const int first = periodic ? 1 : 2;
    const int last = periodic ? n : n - 1;
    for (int i = first; i <= last; ++i) {
        poisson_functions::irregular_boundary("Poisson", i, 1, 1, s.kind, s.free_octantv, s.bndval_octm);
        // The neighbours' indices are clamped to 1 .. n so that pointinfom is not read outside the
        // grid at periodic ends.
        const bool special =
            (periodic && (i == 1 || i == n)) || g::pointinfom(i - 1 >= 1 ? i - 1 : 1, 1, 1) != 0 ||
            g::pointinfom(i, 1, 1) != 0 || g::pointinfom(i + 1 <= n ? i + 1 : n, 1, 1) != 0 || s.kind != "in";
        if (special) {
            s.doppelpunkt(i);
            continue;
        }
        const int a = g::addressm(i, 1, 1);
        const double hm = g::h_1v(i - 1);
        const double hp = g::h_1v(i);
        // These four terms are the couplings to both neighbours with the mean permittivities
        // multiplied out. With 1e-10 throughout and both spacings 1e-9 the diagonal is 0.2 and the
        // element -0.1.
        p::diagv(a) = eps(1, i) / (2.0 * hm) + eps(2, i) / (2.0 * hp) + eps(2, i - 1) / (2.0 * hm) +
                      eps(1, i + 1) / (2.0 * hp);
        p::matrixposv(a) = s.elementcount + 1;
        s.add(a, a + 1, -(eps(1, i) + eps(1, i + 1)) / (2.0 * hp));
        p::bv(a) = 0.0;
        p::rho_singlepointv(a) = structure_functions::volumeelement(i, 1, 1);
    }
    if (!periodic) {
        const int last_adr = len;
        p::diagv(last_adr) = (eps(2, n - 1) + eps(1, n)) / (2.0 * g::h_1v(n - 1));
        // The last row has no elements of its own, as its coupling stands in the row before. Its
        // start equals nummaelemente + 1, which gives an empty range.
        p::matrixposv(g::addressm(n, 1, 1)) = s.elementcount + 1;
        p::rho_singlepointv(last_adr) = g::h_1v(n - 1) / 2.0;
        p::bv(last_adr) = eps(2, n) * poisson_functions::boundary_value('r', n, 1, 1, 1);
        writedisplacement(p::bv(last_adr), "(right boundary)");
        p1::bnd_sigma1dv[1] = 1.0;
    }
}

void righthandside_poisson1d(std::span<const double> rhov, const array2<double>& sigmam,
                             std::array<double, 2> s, int mode, std::span<double> b) {
    const int len = g::lengvecv;
    const double* rs = p::rho_singlepointv.data();
    const double* bvv = p::bv.data();
    // The spans count from 0, so element u belongs to address u + 1. In a mode other than 0 the
    // result holds the charges passed in and leaves out bv and the polarization charges.
    for (int u = 0; u < len; ++u)
        b[u] = rs[u] * rhov[u];
    if (mode == 0) {
        // Polarization charges enter only where the set-up made them.
        const double* pyro =
            polarizations::background_pyrov.allocated() ? polarizations::background_pyrov.data() : nullptr;
        const double* piezo =
            polarizations::background_piezov.allocated() ? polarizations::background_piezov.data() : nullptr;
        for (int u = 0; u < len; ++u)
            b[u] = b[u] + bvv[u] + rs[u] * (pyro ? pyro[u] : 0.0) + rs[u] * (piezo ? piezo[u] : 0.0);
    }
    for (int mp = 1; mp <= g::num_mult_points; ++mp) {
        const auto node = structure_functions::getgridpointformultiplepoint(mp);
        // The map from multiple points to nodes must be the inverse of pointinfom, otherwise the
        // weights would be applied to the wrong unknowns.
        if (g::pointinfom(node[0], node[1], node[2]) != mp) {
            out::line("Error RightHandSide_Poisson1D: n /= point_info");
            stop();
        }
        const int a = g::addressm(node[0], node[1], node[2]);
        const double w = poisson_1d::skasigma1d_v(mp);
        double sum = 0.0;
        // Address a holds the density left of the interface and a + 1 the one right of it. Both
        // are collected in the first unknown, whose row carries the balance of the whole node.
        sum += rhov[a - 1] * p::skarhom(1, mp);
        sum += rhov[a] * p::skarhom(2, mp);
        // This assignment discards what the loops above put here, including bv, so mode 0 has to
        // add bvv again below.
        b[a - 1] = sum + w * sigmam(1, mp);
        b[a] = 0.0;
        if (mode == 0) {
            const double pyro =
                polarizations::interface_pyrov.allocated() ? polarizations::interface_pyrov(1, mp) : 0.0;
            const double piezo =
                polarizations::interface_piezov.allocated() ? polarizations::interface_piezov(1, mp) : 0.0;
            b[a - 1] += pyro * w + w * piezo + bvv[a - 1];
            // The second unknown takes its own fixed part (a fixed value or
            // the coupling moved from a fixed neighbour), never the first's.
            b[a] = bvv[a];
        }
    }
    const int last = g::addressm(g::n_1, 1, 1);
    // The ends follow the loop over multiple points, which assigns and would overwrite them. A
    // fixed end has weight 0 and keeps its value.
    b[0] += p1::bnd_sigma1dv[0] * s[0];
    b[last - 1] += p1::bnd_sigma1dv[1] * s[1];
    if (mode == 0) {
        const auto end_charge = [](const array1<double>& v, int side) {
            return v.allocated() ? v(side) : 0.0;
        };
        b[0] += p1::bnd_sigma1dv[0] * end_charge(polarizations::boundary_pyro1dv, 1) +
                p1::bnd_sigma1dv[0] * end_charge(polarizations::boundary_piezo1dv, 1);
        b[last - 1] += p1::bnd_sigma1dv[1] * end_charge(polarizations::boundary_pyro1dv, 2) +
                       p1::bnd_sigma1dv[1] * end_charge(polarizations::boundary_piezo1dv, 2);
        if (system_specific_module::debuglevel > 1) {
            // The box-integrated charges summed, in the unscaled unit.
            double q = 0.0;
            for (int u = 0; u < len; ++u)
                q += b[u];
            // The factor is divided out because scale_poisson has multiplied bv and the weights by
            // it; the 1e-4 below converts from per square metre to per square centimetre.
            q /= control_numeric::scalepoisson1d;
            const double e = std::abs(mod_physical_constants::electron_charge);
            out::write("(A,EN24.9,1x,A,A,EN24.9,1x,A)", {" integrated charge density in device = ", q,
                                                         "[C/m^2]", " = ", q / e * 1e-4, "[1/cm^2]"});
        }
    }
}

} // namespace sq3::poisson_setup1d
