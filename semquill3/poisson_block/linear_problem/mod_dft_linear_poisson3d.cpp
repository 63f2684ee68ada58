/*
 * Builds the right-hand side of the linear Poisson system from a density given per unknown. A
 * first pass treats every unknown as an ordinary point; a second pass then overwrites the entries
 * of interface points, so the order of the two matters.
 */
#include "poisson_block/linear_problem/mod_dft_linear_poisson3d.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"

#include <string>

namespace sq3::mod_dft_linear_poisson3d {

namespace g = gitter;
namespace p = poisson;

// b must hold at least as many entries as rhov, one per unknown.
void right_hand_side_poisson(std::string_view modec, std::span<double> b, std::span<const double> rhov) {
    if (modec == "bg") not_available("right_hand_side_poisson (bg)");
    if (modec != "rh") {
        out::line("Error right_hand_side_poisson: modeC ill-defined: " + std::string(modec));
        stop();
    }
    if (static_cast<int>(rhov.size()) != g::lengvecv) {
        out::line("Error right_hand_side_poisson: rhoV has wrong size.");
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    // Number of cells meeting at a point: 2, 4 or 8 in one, two or three dimensions.
    const int noct = 1 << dim;
    for (std::size_t n = 0; n < rhov.size(); ++n)
        b[n] = p::rho_singlepointv(static_cast<int>(n) + 1) * rhov[n] + p::bv(static_cast<int>(n) + 1);
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const int mp = g::pointinfom(i, j, k);
                if (mp == 0) continue;
                const int a = g::addressm(i, j, k);
                const char kind = g::punktartcv(mp);
                double sum = 0.0;
                for (int o = 1; o <= noct; ++o) {
                    // Each bit gives the side of the cell along one axis. For o = 6 the bits are
                    // 101, so '|' and '/' take copy 1, '-' takes copy 0 and 'a' takes copy 5.
                    const int bits = o - 1;
                    int copy = 0;
                    switch (kind) {
                    case '|':
                        copy = bits & 1;
                        break;
                    case '-':
                        copy = (bits >> 1) & 1;
                        break;
                    case '/':
                        copy = (bits >> 2) & 1;
                        break;
                    case 'a':
                        copy = bits;
                        break;
                    default:
                        out::line("Error right_hand_side_poisson: Wrong kind of point.");
                        stop();
                    }
                    sum += p::skarhom(o, mp) * rhov[static_cast<std::size_t>(a - 1 + copy)];
                }
                // The first copy carries the density sum of the whole point.
                b[static_cast<std::size_t>(a - 1)] = sum + p::bv(a);
                // The other copies get only their bv term: 'a' has noct copies, the other kinds
                // two. In 3D, a = 10 with kind 'a' covers 11 to 17.
                const int last = kind == 'a' ? a + noct - 1 : a + 1;
                for (int c = a + 1; c <= last; ++c)
                    b[static_cast<std::size_t>(c - 1)] = p::bv(c);
            }
}

} // namespace sq3::mod_dft_linear_poisson3d
