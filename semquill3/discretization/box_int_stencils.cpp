// Stencils of the box-integration scheme: each operator term integrated over
// the control box of one node, octant by octant, from per-octant
// coefficients. Real and complex stencils share one implementation.
#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "discretization/box_int_routines.hpp"
#include "grid_and_geometry/grid_sources.hpp"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

namespace sq3::box_int_routines {

namespace src = sq3::grid_sources;
using complex = std::complex<double>;

namespace {

// Coefficients at or below this modulus are skipped where the scheme says so.
constexpr double coefficient_threshold = 1e-14;

// |v| > t, for complex v without the square root of the modulus.
bool above(double v, double t) {
    return std::abs(v) > t;
}
// std::norm is the squared modulus, hence the squared threshold. In both overloads a value equal
// to t does not count as above it.
bool above(complex v, double t) {
    return std::norm(v) > t * t;
}

// Sign of octant o along axis j.
int sign(int o, int j) {
    // Before init_normal_vectors has run this is 0 for every octant, and the first- and
    // second-order terms would vanish without a message.
    return exim(o, j, j);
}

// Offset of the neighbour along axis j on the side of octant o.
struct offset {
    int x = 0, y = 0, z = 0;
};
offset neighbour(int o, int j) {
    return {exim(o, j, 1), exim(o, j, 2), exim(o, j, 3)};
}
// Meant for offsets along two different axes, whose sum stays within -1 .. 1. Adding the same
// offset twice would give 2 and index outside the stencil.
offset plus(offset a, offset b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

template <class T> T& entry(stencil<T>& s, offset e) {
    return s(e.x, e.y, e.z);
}

// The term routines below add to the stencil they are given; the public
// routines start from a zero stencil, discretize_element sums all terms in one.
template <class T> void zero_order(stencil<T>& s, const octant_scalars<T>& c, const octant_spacings& hxi) {
    // The whole term goes to the centre and couples no neighbours. With c = 1 in every octant the
    // entry grows by the volume of the control box.
    const int dim = src::dim();
    for (int o = 1; o <= (1 << dim); ++o)
        s(0, 0, 0) += getvolumeelement(dim, at1(hxi, o)) * at1(c, o);
}

// One first-order face: weight times (a * delta_e + b * delta_0).
template <class T> void add_face(stencil<T>& s, offset e, T weight, double a, double b) {
    // The pair (a, b) sets what the face sees: (0.5, 0.5) is the mean of neighbour and node, (0.5,
    // -0.5) half their difference, and (1, 0) the neighbour alone.
    entry(s, e) += weight * a;
    s(0, 0, 0) += weight * b;
}

// First order with face value weights 1/2 (neighbour) and b (node).
void first_order(stencil_c& s, const octant_vectors<complex>& c, const octant_spacings& hxi, double b) {
    const int dim = src::dim();
    for (int o = 1; o <= (1 << dim); ++o)
        for (int j = 1; j <= dim; ++j) {
            const complex coefficient = at1(at1(c, o), j);
            if (!above(coefficient, coefficient_threshold)) continue;
            // The sign points the face normal outward, so opposite sides count against each other.
            // In 1D with c = 1 on both sides the neighbours get +0.5 and -0.5 and the centre b - b
            // = 0, which is the central difference integrated over the box.
            const complex weight = coefficient * (sign(o, j) * getsurfaceelement(dim, j, at1(hxi, o)));
            add_face(s, neighbour(o, j), weight, 0.5, b);
        }
}

template <class T>
void second_order(stencil<T>& s, const octant_tensors<T>& m, const octant_spacings& hxi,
                  const char* routine) {
    const int dim = src::dim();
    const int noct = 1 << dim;
    for (int o = 1; o <= noct; ++o)
        for (int i = 1; i <= dim; ++i)
            for (int j = 1; j <= dim; ++j) {
                // The face axis j comes before the derivative axis i in the coefficient; swapping
                // them would matter for tensors that are not symmetric.
                const T coefficient = at1(at1(at1(m, o), j), i);
                // Skipping negligible coefficients before the spacing is tested lets the empty
                // octants of a Neumann side through, provided their coefficients are 0.
                if (!above(coefficient, coefficient_threshold)) continue;
                const double area = getsurfaceelement(dim, j, at1(hxi, o));
                // A face loses its area when a spacing along another simulated axis is 0. It then
                // contributes nothing, so the spacing along i need not be tested.
                if (area == 0.0) continue;
                const double h = at1(at1(hxi, o), i);
                // The weight below divides by h, so a vanishing spacing that still carries a
                // coefficient and an area is fatal. The coefficient, spacings and full tensor are
                // printed before the stop.
                if (h < 1e-10) {
                    std::vector<fortran_format::item> items;
                    out::print({std::string("Error ") + routine + ": hxi too small."});
                    out::print({"hxi(num_oct,i)               = ", h, " < 1d-10"});
                    out::print({"octant:              num_oct = ", o, "(1 - ", noct, ")"});
                    out::print({"differential operator d_i: i = ", i, "(1 - ", dim, ")"});
                    out::print({"surface:                   j = ", j, "(1 - ", dim, ")"});
                    out::print({"imassM(num_oct,j,i) = ", coefficient});
                    out::print({"m = 1/imassM(num_oct,j,i) * 3.81 = ", T(3.81) / coefficient});
                    out::print({"surface = ", area});
                    out::print({"hxi:"});
                    for (int d = 1; d <= 3; ++d)
                        for (int q = 1; q <= 8; ++q)
                            items.emplace_back(at1(at1(hxi, q), d));
                    out::line(fortran_format::free_format(items));
                    items.clear();
                    out::print({"imassM:"});
                    // The octant index runs fastest, then the face axis, then the derivative axis.
                    for (int di = 1; di <= 3; ++di)
                        for (int fj = 1; fj <= 3; ++fj)
                            for (int q = 1; q <= noct; ++q)
                                items.emplace_back(at1(at1(at1(m, q), fj), di));
                    out::line(fortran_format::free_format(items));
                    stop();
                }
                // sign(o, i) turns neighbour minus node into a derivative along +i, and sign(o, j)
                // makes the flux outward. In 1D with coefficient 1 and spacings 2 below and 4
                // above, the entries become 0.5 for the lower neighbour, 0.25 for the upper one
                // and -0.75 for the centre.
                const T weight = coefficient * (area * sign(o, i) * sign(o, j) / h);
                const offset ei = neighbour(o, i);
                if (i == j) {
                    entry(s, ei) += weight;
                    s(0, 0, 0) -= weight;
                } else {
                    // The difference along i on the node's own row and on the
                    // neighbouring row along j, averaged.
                    const offset ej = neighbour(o, j);
                    // The four entries add up to 0, so a constant function gives no flux here, as
                    // in the case i == j. A weight of 4 adds +2 at ei, -2 at the centre, +2 at the
                    // diagonal neighbour and -2 at ej.
                    entry(s, ei) += 0.5 * weight;
                    s(0, 0, 0) -= 0.5 * weight;
                    entry(s, plus(ei, ej)) += 0.5 * weight;
                    entry(s, ej) -= 0.5 * weight;
                }
            }
}

} // namespace

void discretize_zero_order_23d_c(stencil_c& s, const octant_scalars<complex>& c, const octant_spacings& hxi) {
    s = {};
    zero_order(s, c, hxi);
}

void discretize_zero_order_23d_r(stencil_r& s, const octant_scalars<double>& c, const octant_spacings& hxi) {
    s = {};
    zero_order(s, c, hxi);
}

// Unflagged octants add nothing, so the sum is 0 if no flag is set. The flags allow integrating
// over a part of the control box.
double discretize_zero_order_int(const octant_scalars<double>& c, const octant_spacings& hxi,
                                 const octant_flags& flags) {
    const int dim = src::dim();
    double sum = 0.0;
    for (int o = 1; o <= (1 << dim); ++o)
        if (at1(flags, o)) sum += getvolumeelement(dim, at1(hxi, o)) * at1(c, o);
    return sum;
}

// Uses the same signed faces as the first-order stencils but yields a number instead of couplings.
// In 1D the values 3 below and 5 above give -3 + 5 = 2, and equal values cancel to 0.
double discretize_zero_order_diff(const octant_vectors<double>& v, const octant_spacings& hxi) {
    const int dim = src::dim();
    double sum = 0.0;
    for (int o = 1; o <= (1 << dim); ++o)
        for (int j = 1; j <= dim; ++j) {
            const double value = at1(at1(v, o), j);
            if (std::abs(value) <= coefficient_threshold) continue;
            sum += sign(o, j) * getsurfaceelement(dim, j, at1(hxi, o)) * value;
        }
    return sum;
}

void discretize_1st_order(stencil_c& s, const octant_vectors<complex>& c, const octant_spacings& hxi,
                          std::string_view left_or_rightc) {
    // Trailing blanks are dropped so that a padded "left " still matches. Case and leading blanks
    // do count, and an unmatched word stops the run.
    std::string_view side = left_or_rightc;
    while (!side.empty() && side.back() == ' ')
        side.remove_suffix(1);
    double b;
    if (side == "left") {
        b = 0.5; // face value: mean of node and neighbour
    } else if (side == "right") {
        b = -0.5; // face value minus node value
    } else {
        out::print({"Left_or_RightC = ", left_or_rightc});
        out::print({"Error discretize_1st_order: Left_or_RightC ill-defined."});
        stop();
    }
    s = {};
    first_order(s, c, hxi, b);
}

// Leaves the centre at 0 and gives the neighbour the full weight. In 1D with c = 1 on both sides
// the entries are +1 and -1, and small coefficients are not skipped here.
void discretize_1st_order_23d(stencil_c& s, const octant_vectors<complex>& c, const octant_spacings& hxi) {
    s = {};
    const int dim = src::dim();
    for (int o = 1; o <= (1 << dim); ++o)
        for (int j = 1; j <= dim; ++j) {
            const complex weight = at1(at1(c, o), j) * (sign(o, j) * getsurfaceelement(dim, j, at1(hxi, o)));
            add_face(s, neighbour(o, j), weight, 1.0, 0.0);
        }
}

void discretize_1st_order_right_int(stencil_r& s, const octant_vectors<double>& c, const octant_spacings& hxi,
                                    const octant_flags& flags) {
    s = {};
    const int dim = src::dim();
    for (int o = 1; o <= (1 << dim); ++o) {
        // Leaving out octants breaks the cancellation at the centre: in 1D with c = 1 and only the
        // upper octant flagged, the neighbour gets +0.5 and the centre -0.5.
        if (!at1(flags, o)) continue;
        for (int j = 1; j <= dim; ++j) {
            const double weight = at1(at1(c, o), j) * sign(o, j) * getsurfaceelement(dim, j, at1(hxi, o));
            add_face(s, neighbour(o, j), weight, 0.5, -0.5);
        }
    }
}

void discretize_2nd_order_23d_c(stencil_c& s, const octant_tensors<complex>& imassm,
                                const octant_spacings& hxi) {
    s = {};
    second_order(s, imassm, hxi, "discretize_2nd_order_23D_c");
}

void discretize_2nd_order_23d_r(stencil_r& s, const octant_tensors<double>& imassm,
                                const octant_spacings& hxi) {
    s = {};
    second_order(s, imassm, hxi, "discretize_2nd_order_23D_r");
}

// Expands the operator into p A2 p, the two cross terms with k, and terms without p, then hands
// each group to the routine of its order. All groups add to one stencil.
void discretize_element(stencil_c& s, const octant_tensors<complex>& a2, const octant_vectors<complex>& a1l,
                        const octant_vectors<complex>& a1r, const octant_scalars<complex>& a0,
                        const std::array<double, 3>& k, const std::array<double, 2>& hx,
                        const std::array<double, 2>& hy, const std::array<double, 2>& hz) {
    const complex i_unit(0.0, 1.0);
    const int noct = 1 << src::dim();
    octant_tensors<complex> m{};
    octant_vectors<complex> cl{}, cr{};
    octant_scalars<complex> c0{};
    for (int o = 1; o <= noct; ++o) {
        const auto u = static_cast<std::size_t>(o - 1); // the octant's slot from 0
        // p A2 p equals minus the derivative form that second_order builds, because (-i)(-i) = -1.
        // Hence the changed sign.
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t b = 0; b < 3; ++b)
                m[u][a][b] = -a2[u][a][b];
        for (std::size_t a = 0; a < 3; ++a) {
            complex left = a1l[u][a], right = a1r[u][a];
            // p = -i grad enters as k + p: the cross terms p (A2 k) and (k A2) p.
            for (std::size_t b = 0; b < 3; ++b) {
                // On the left the free index a is the first one of A2, on the right the second
                // one. The order has to be kept where A2 is not symmetric.
                left += a2[u][a][b] * k[b];
                right += k[b] * a2[u][b][a];
            }
            cl[u][a] = -i_unit * left;
            cr[u][a] = -i_unit * right;
        }
        // Collects A0 + k A2 k + k (A1L + A1R). As m holds -A2, subtracting adds k A2 k: k = 0.5
        // and A2 = 2 along one axis add 0.5. The sums cover all three axes whatever the dimension,
        // so k along an axis that is not discretized still contributes.
        complex c = a0[u];
        for (std::size_t a = 0; a < 3; ++a) {
            for (std::size_t b = 0; b < 3; ++b)
                c -= k[a] * m[u][a][b] * k[b];
            c += k[a] * (a1l[u][a] + a1r[u][a]);
        }
        c0[u] = c;
    }
    // Each octant takes the lower or upper spacing per axis by its sign. Octant 4 (o - 1 = 3,
    // binary 011) gets hx[1], hy[1] and hz[0].
    octant_spacings hxi{};
    const std::array<double, 2>* pairs[3] = {&hx, &hy, &hz};
    for (int o = 1; o <= 8; ++o)
        for (int d = 1; d <= 3; ++d)
            at1(at1(hxi, o), d) = (*at1(pairs, d))[sign(o, d) < 0 ? 0 : 1];

    // The stencil is cleared once here because the term routines only add. The public discretize_
    // functions would clear it again and lose the earlier terms.
    s = {};
    second_order(s, m, hxi, "discretize_2nd_order_23D_c");
    first_order(s, cl, hxi, 0.5);  // "left": the derivative of the product
    first_order(s, cr, hxi, -0.5); // "right": the derivative of the function
    zero_order(s, c0, hxi);
    // Compares the squared modulus, so 1e-20 stands for a modulus of 1e-10. It runs after the
    // summation and therefore also removes the rounding residue of terms that cancelled.
    for (complex& value : s.v)
        if (std::norm(value) < 1e-20) value = 0.0;
}

} // namespace sq3::box_int_routines
