/*
 * Turns an energy into the wave vectors of a lead's modes by inverting the chain dispersion for
 * one mode at a time. Both entry points clear the result, compare its room with the lead's mode
 * count and then let modes() pick spacing and hopping and call get_k_vec per mode. The mode
 * energies must therefore be in the lead data before either is called.
 */
#include "CBR/lead_dispersion.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/common_arrays.hpp"
#include "CBR/device_setup_routines_cbr.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace sq3::mod_leaddispersion {

namespace {

using cplx = std::complex<double>;
namespace cm = cbr_mod;

// k of modes 1 .. n of the lead handed to set(m, k). The double-gate device
// of the self-consistent CBR has leads of a fixed 2.5 Angstrom spacing and a
// hopping energy per mode.
template <class Set> void modes(int lead, int c, int n, double e, Set set) {
    const auto& l = cm::lead(lead);
    if (device_constants_cbr_example::cbr_dgfet_l) {
        for (int m = 1; m <= n; ++m)
            set(m, get_k_vec(2.5, leads::couplingm(lead, m), e - l.mode_energiesm(m, c)));
        return;
    }
    // contact_spacing is in metres, while get_t0 and get_k_vec work in Angstrom.
    const double dx = l.contact_spacing * 1e10;
    const double t0 = get_t0(l.effective_massv(c), dx);
    for (int m = 1; m <= n; ++m)
        set(m, get_k_vec(dx, t0, e - l.mode_energiesm(m, c)));
}

[[noreturn]] void too_short(int lead, int n, std::size_t room) {
    stop("Error lead_dispersion: lead no. " + std::to_string(lead) + " has " + std::to_string(n) +
         " modes, but the wave-vector row holds " + std::to_string(room) + ".");
}

} // namespace

double get_t0(double mass, double dx) {
    return derived_constants::h2b2m_evaa2 / mass / (dx * dx);
}

cplx arccos(double x) {
    const cplx w = std::sqrt(cplx(1.0 - x * x, 0.0));
    const cplx z = cplx(x, 0.0) + cplx(0.0, 1.0) * w;
    return cplx(0.0, -1.0) * std::log(z);
}

cplx get_k_vec(double dx, double t0, double e) {
    // a is cos(k dx). With t0 = 1 and e = 1, a is 0.5 and k dx = pi/3 = 1.047; with e = -1, a is
    // 1.5 and arccos gives 0.962i, a decaying wave.
    const double a = 1.0 - e / (2.0 * t0);
    const std::string& mode = control_numeric::cbr_arccosc;
    if (mode == "acosIN") {
        if (a > 1.0) {
            out::print({"get_k_vec: arg1 > 1: ", a});
            return {0.0, 0.0};
        }
        if (a < 0.0) out::print({"get_k_vec: arg1 < 0: ", a});
        // The min keeps a value below -1 inside the domain of acos, so k is 0 there instead of
        // NaN.
        return {std::acos(std::min(std::abs(a), 1.0)) / dx, 0.0};
    }
    if (mode == "arccos") return arccos(a) / dx;
    if (mode == "use_ln") {
        // For 0 < e < 4 t0 the root is imaginary: t0 = 1 and e = 1 give log(0.5 + 0.866i) =
        // 1.047i, and the factor i turns this into k dx = -1.047.
        const cplx w = std::sqrt(cplx(e * e - 4.0 * e * t0, 0.0));
        return cplx(0.0, 1.0 / dx) * std::log((2.0 * t0 - e + w) / (2.0 * t0));
    }
    stop("Error get_k_vec: CBR_arccosC ill-defined.");
}

void lead_dispersion(int lead, int c, double e, std::span<cplx> k) {
    std::fill(k.begin(), k.end(), cplx(0.0, 0.0));
    const int n = cm::lead(lead).modes(c);
    // Has to come before modes(), which sets n entries without looking at the length of the row.
    if (static_cast<int>(k.size()) < n) too_short(lead, n, k.size());
    modes(lead, c, n, e, [&](int m, cplx v) { at1(k, m) = v; });
}

void setup_k_vectors(int c, double e, array2<cplx>& kv) {
    std::fill(kv.begin(), kv.end(), cplx(0.0, 0.0));
    for (int i = 1; i <= control_cbr::num_leads; ++i) {
        const int n = cm::lead(i).modes(c);
        if (kv.extent(2) < n) too_short(i, n, static_cast<std::size_t>(kv.extent(2)));
        modes(i, c, n, e, [&](int m, cplx v) { kv(i, m) = v; });
    }
}

} // namespace sq3::mod_leaddispersion
