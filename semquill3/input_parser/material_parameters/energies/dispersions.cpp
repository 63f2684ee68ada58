/*
 * Evaluates the quadratic form of each valley of one band at a single wave vector. Both public
 * functions run the same routine, and their flag decides whether valley counts, positions and
 * inverse mass tensors come from the conduction or the valence band. Element j - 1 of the result
 * belongs to valley j, since valleys are numbered from 1.
 */
#include "input_parser/material_parameters/energies/dispersions.hpp"

#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "input_parser/material_parameters/energies/num_cb_vb_min.hpp"

namespace sq3 {

namespace {

std::vector<double> dispersion(bool cb, int n, int b, const std::array<double, 3>& k,
                               const band_parameters::alloy_content& x) {
    // Kinds 1 to 4 share the evaluation below; other kinds are reported under the public
    // function's name before any valley is looked up.
    const int kind = band_parameters::model_kind(n);
    if (kind < 1 || kind > 4)
        band_parameters::unknown_model(cb ? "cb_dispersion" : "vb_dispersion",
                                       "Can`t use material model - not implemented yet");
    const int count = cb ? num_cb_min(n, b) : num_vb_min(n, b);
    // A negative count becomes an empty result instead of a huge unsigned size.
    std::vector<double> r(static_cast<std::size_t>(std::max(count, 0)));
    for (int j = 1; j <= count; ++j) {
        const auto kj = cb ? cb_kxyz(n, b, j, x) : vb_kxyz(n, b, j, x);
        const auto m = cb ? cb_imxyz(n, b, j, x) : vb_imxyz_normal(n, b, j, x);
        const double dk[3] = {k[0] - kj[0], k[1] - kj[1], k[2] - kj[2]};
        double s = 0;
        // The full double sum keeps the off-diagonal terms of a rotated tensor; dk = (0.1, 0, 0)
        // with m[0][0] = 2 gives 0.02.
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q)
                s += dk[p] * m[p][q] * dk[q];
        r[static_cast<std::size_t>(j - 1)] = s;
    }
    return r;
}

} // namespace

std::vector<double> cb_dispersion(int n, int b, const std::array<double, 3>& k,
                                  const band_parameters::alloy_content& x) {
    return dispersion(true, n, b, k, x);
}
std::vector<double> vb_dispersion(int n, int b, const std::array<double, 3>& k,
                                  const band_parameters::alloy_content& x) {
    return dispersion(false, n, b, k, x);
}

} // namespace sq3
