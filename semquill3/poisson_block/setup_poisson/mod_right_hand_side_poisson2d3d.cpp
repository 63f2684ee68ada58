/*
 * Forms the right-hand side in layers whose order matters. Each address first gets its weight
 * times its density, plus the fixed and background polarization charge in full mode. The rows of
 * multiple points, where one grid node owns several addresses, are then overwritten with sums over
 * octants and interface segments. Sheet charges on the domain faces are added last, so the
 * overwriting cannot erase them. The weights in poisson and the grid maps in gitter must be in
 * place beforehand.
 */
#include "poisson_block/setup_poisson/mod_right_hand_side_poisson2d3d.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "store_data/polarizations.hpp"

#include <cmath>
#include <vector>

namespace sq3::mod_right_hand_side_poisson2d3d {

namespace g = gitter;
namespace p = poisson;
namespace pol = polarizations;

namespace {

// The copy of multiple point `kind` that octant o (from 1) belongs to,
// as an offset from the first copy.
int copy_of(char kind, int o) {
    // The bits of o - 1 tell on which side of the node the octant lies in each direction. Octant 6
    // gives 5, binary 101: copy 5 of an 'a' point, copy 1 of '|', copy 0 of '-' and copy 1 of '/'.
    const int b = o - 1;
    switch (kind) {
    case 'a':
        return b;
    case '|':
        return b & 1;
    case '-':
        return (b >> 1) & 1;
    default: // '/'
        return (b >> 2) & 1;
    }
}

// The area array sets the number of segments summed, so s must have at least as many.
double sheet(const array4<double>& s, const array4<double>& area, int side, int a, int c) {
    double sum = 0.0;
    for (int w = 1; w <= area.extent(1); ++w)
        sum += s(w, side, a, c) * area(w, side, a, c);
    return sum;
}

} // namespace

void righthandside_poisson(std::span<const double> rhov, const array2<double>& sigmam,
                           const array4<double>& s_x, const array4<double>& s_y, const array4<double>& s_z,
                           int mode, std::span<double> b) {
    const int dim = module_common_masks::domain_dimension;
    const int noct = 1 << dim;
    const int nfaces = dim == 2 ? 4 : 12;
    const int len = g::lengvecv;
    const double* vol = p::rho_singlepointv.data();
    for (int t = 0; t < len; ++t)
        b[t] = vol[t] * rhov[t];
    const bool full = mode == 0;
    if (full) {
        // Background polarization is optional: an array that is not allocated counts as zero.
        const double* pyro = pol::background_pyrov.allocated() ? pol::background_pyrov.data() : nullptr;
        const double* piezo = pol::background_piezov.allocated() ? pol::background_piezov.data() : nullptr;
        for (int t = 0; t < len; ++t)
            b[t] =
                ((b[t] + p::bv(t + 1)) + vol[t] * (pyro ? pyro[t] : 0.0)) + vol[t] * (piezo ? piezo[t] : 0.0);
    }
    if (g::num_mult_points > 0) {
        const bool ipyro = pol::interface_pyrov.allocated(), ipiezo = pol::interface_piezov.allocated();
        for (int k = 1; k <= g::n_3; ++k)
            for (int j = 1; j <= g::n_2; ++j)
                for (int i = 1; i <= g::n_1; ++i) {
                    // Zero marks an ordinary node, whose row is already complete; otherwise mp
                    // indexes the weights and interface charges of the multiple point.
                    const int mp = g::pointinfom(i, j, k);
                    if (mp == 0) continue;
                    const char kind = g::punktartcv(mp);
                    if (kind != 'a' && kind != '|' && kind != '-' && kind != '/') {
                        out::line("Error right_hand_side_poisson: Wrong kind of point.");
                        stop();
                    }
                    const int d = g::addressm(i, j, k);
                    double t = 0.0, s = 0.0;
                    // Each octant takes the density of the copy it belongs to. At a '|' point in
                    // 2D, octants 1 and 3 read address d, and octants 2 and 4 read d + 1.
                    for (int o = 1; o <= noct; ++o)
                        t += p::skarhom(o, mp) * rhov[static_cast<std::size_t>(d - 1 + copy_of(kind, o))];
                    for (int f = 1; f <= nfaces; ++f)
                        s += p::skasigmam(f, mp) * sigmam(f, mp);
                    b[d - 1] = t + s;
                    // The first row carries the charge of the whole node; the other copies get
                    // only bv, or zero in derivative form. The copies are consecutive: with d = 50
                    // in 3D, an 'a' point fills 51 to 57 and the other kinds only 51.
                    const int last = kind == 'a' ? d + noct - 1 : d + 1;
                    for (int c = d + 1; c <= last; ++c)
                        b[c - 1] = full ? p::bv(c) : 0.0;
                    if (full) {
                        double pz = 0.0, zz = 0.0;
                        for (int f = 1; f <= nfaces; ++f) {
                            if (ipyro) pz += p::skasigmam(f, mp) * pol::interface_pyrov(f, mp);
                            if (ipiezo) zz += p::skasigmam(f, mp) * pol::interface_piezov(f, mp);
                        }
                        // Assigning at the first copy discarded the bv added in the opening loop,
                        // so it is added again here.
                        b[d - 1] = (zz + (pz + b[d - 1])) + p::bv(d);
                    }
                }
    }
    // These terms are added in both modes, to the first copy of each boundary node. A node on an
    // edge of the domain collects from every face it lies on.
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j) {
            b[g::addressm(1, j, k) - 1] += sheet(s_x, p::ska_bnd_xm, 1, j, k);
            b[g::addressm(g::n_1, j, k) - 1] += sheet(s_x, p::ska_bnd_xm, 2, j, k);
        }
    for (int k = 1; k <= g::n_3; ++k)
        for (int i = 1; i <= g::n_1; ++i) {
            b[g::addressm(i, 1, k) - 1] += sheet(s_y, p::ska_bnd_ym, 1, i, k);
            b[g::addressm(i, g::n_2, k) - 1] += sheet(s_y, p::ska_bnd_ym, 2, i, k);
        }
    if (dim == 3)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                b[g::addressm(i, j, 1) - 1] += sheet(s_z, p::ska_bnd_zm, 1, i, j);
                b[g::addressm(i, j, g::n_3) - 1] += sheet(s_z, p::ska_bnd_zm, 2, i, j);
            }
    if (full && system_specific_module::debuglevel > 1) {
        // Only the full form is a charge worth totalling. The factor 0.01 turns a count per metre
        // into one per centimetre: 1e8 per metre is 1e6 per centimetre.
        const double q =
            structure_functions::integratemultiplegrid_data(std::span<const double>(b.data(), len));
        const double e = std::abs(mod_physical_constants::electron_charge);
        if (dim == 2)
            out::write("(A,EN24.9,1x,A,A,EN24.9,1x,A)", {" integrated charge density in device = ", q,
                                                         "[C/m]", " = ", q / e * 0.01, "[1/cm]"});
        else
            out::write("(A,EN24.9,1x,A,A,EN24.9,1x,A)",
                       {" integrated charge density in device = ", q, "[C]", " = ", q / e, "[]"});
    }
}

} // namespace sq3::mod_right_hand_side_poisson2d3d
