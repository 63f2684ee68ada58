#include "CBR/cbr_bias_potential.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sq3::calc_cbr_states_mod {

namespace {

namespace g = gitter;

// Node coordinates (nm) along an axis of n nodes with spacings h (m).
std::vector<double> positions_nm(const array1<double>& h, int n) {
    std::vector<double> x(static_cast<std::size_t>(std::max(n, 0)), 0.0);
    for (int j = 2; j <= n; ++j)
        at1(x, j) = at1(x, j - 1) + h(j - 1) * 1e9;
    return x;
}

// The value in every unknown of node (j, k, i): one for an ordinary node;
// for an interface multiple point eight consecutive ones (kind "a" in 3D)
// or two.
void set_node(std::span<double> phi, int j, int k, int i, double value) {
    const int adr = g::addressm(j, k, i);
    const int mp = g::pointinfom(j, k, i);
    int count = 1;
    if (mp != 0) count = g::punktartcv(mp) == 'a' && g::n_3 > 1 ? 8 : 2;
    for (int c = 0; c < count; ++c)
        at1(phi, adr + c) = value;
}

} // namespace

void calc_cbr_phi_bias(std::span<double> phi, double zi, double z_off, double f, double v, double alpha) {
    out::print({"QV: ALPHA =", alpha});
    const double lx = g::simulationlengthv[0] * 1e9, ly = g::simulationlengthv[1] * 1e9;
    const double zf = g::simulationlengthv[2] * 1e9 - z_off;
    out::print({"QV: zi=", zi, "zf=", zf, "delta_x=", lx});
    // Without a drop region the slope V / (zf - zi) does not exist.
    if (!(zi < zf)) {
        out::print({"Error Calc_CBR_phi_bias: The voltage drop needs zi < zf."});
        out::print({"  zi = ", zi, " [nm]"});
        out::print({"  zf = ", zf, " [nm]"});
        stop();
    }
    const double slope = v / (zf - zi);
    const double field = f * 1e-4;
    std::fill(phi.begin(), phi.end(), 0.0);
    const auto x = positions_nm(g::h_1v, g::n_1);
    const auto y = positions_nm(g::h_2v, g::n_2);
    const auto z = positions_nm(g::h_3v, g::n_3);
    const double c = std::cos(alpha), s = std::sin(alpha);
    for (int i = 1; i <= g::n_3; ++i)
        for (int k = 1; k <= g::n_2; ++k)
            for (int j = 1; j <= g::n_1; ++j) {
                const double zz = at1(z, i);
                double value = v;
                if (zz >= zi && zz <= zf + 0.0001)
                    value = (zz - zi) * slope + field * (c * (at1(x, j) - lx / 2) + s * (at1(y, k) - ly / 2));
                else if (zz < zi)
                    value = 0.0;
                set_node(phi, j, k, i, value);
            }
}

void calc_cbr_pot(std::span<double> phi, int i1, int i2, double f) {
    if (!(1 <= i1 && i1 <= i2 && i2 < g::n_3)) stop("ERROR in Calc_CBR_pot!");
    double distance = 0.0;
    for (int i = i2; i >= i1; --i) {
        distance += g::h_3v(i);
        for (int k = 1; k <= g::n_2; ++k)
            for (int j = 1; j <= g::n_1; ++j)
                set_node(phi, j, k, i, f * 1e5 * distance);
    }
}

} // namespace sq3::calc_cbr_states_mod
