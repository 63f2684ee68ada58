#include "current_block/setup_current/scharfetter_gummel.hpp"

#include "common/run_state.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>

namespace sq3::scharfetter_gummel {

namespace {

// Below this magnitude the series are exact to rounding.
constexpr double series_limit = 1.0e-3;
// Beyond this magnitude of an argument the face density is formed from the
// logarithms of the Bernoulli functions (their quotient would underflow).
constexpr double direct_limit = 500.0;

bool jacobian_active = false;

void reset() {
    jacobian_active = false;
}
const run_state::registrar registered{reset};

} // namespace

jacobian_scope::jacobian_scope() : outer_(!jacobian_active) {
    jacobian_active = true;
}

jacobian_scope::~jacobian_scope() {
    if (outer_) jacobian_active = false;
}

bool jacobian_conductance() {
    return jacobian_active;
}

namespace {

// B(x) and d ln B / dx from one exponential.
struct bernoulli_pair {
    double value, slope;
};

// With e = e^x - 1 given (infinite beyond the reach of e^x: B = 0 and
// slope 1/x - 1).
bernoulli_pair pair_of(double x, double e) {
    if (std::abs(x) < series_limit) {
        const double x2 = x * x;
        return {1.0 - 0.5 * x + x2 / 12.0 - x2 * x2 / 720.0, -0.5 - x / 12.0 + x2 * x / 720.0};
    }
    return {x / e, 1.0 / x - 1.0 - 1.0 / e};
}

bernoulli_pair pair_of(double x) {
    return pair_of(x, std::abs(x) < series_limit ? 0.0 : std::expm1(x));
}

} // namespace

double bernoulli(double x) {
    return pair_of(x).value;
}

double log_bernoulli(double x) {
    if (std::abs(x) < series_limit) {
        const double x2 = x * x;
        return -0.5 * x - x2 / 24.0 + x2 * x2 / 2880.0;
    }
    if (x > 0.0) return std::log(x) - x - std::log(-std::expm1(-x));
    return std::log(-x) - std::log(-std::expm1(x));
}

double log_bernoulli_slope(double x) {
    return pair_of(x).slope;
}

face_value face_density(double n1, double n2, double deta) {
    const double ratio = n2 / n1;
    const double da = std::log(ratio) - deta;
    face_value v;
    if (std::abs(da) < direct_limit && std::abs(deta) < direct_limit) {
        // e^-da - 1 = e^deta / ratio - 1 from the one exponential of deta
        // where the difference keeps its digits.
        const double e = std::expm1(deta);
        const double ea = std::abs(da) > 0.1 ? (1.0 + e) / ratio - 1.0 : std::expm1(-da);
        const bernoulli_pair a = pair_of(-da, ea), l = pair_of(deta, e);
        v.density = n1 * a.value / l.value;
        v.d_n1 = v.density / n1 * (1.0 + a.slope);
        v.d_n2 = -v.density / n2 * a.slope;
        v.flux_slope = v.density * (1.0 + deta * (a.slope - l.slope));
        return v;
    }
    // Past the reach of the quotient: from the logarithms.
    const bernoulli_pair a = pair_of(-da), l = pair_of(deta);
    v.density = n1 * std::exp(log_bernoulli(-da) - log_bernoulli(deta));
    // ln n_face = ln n1 + ln B(-da) - ln B(deta) with da = ln n2 - ln n1 - deta.
    v.d_n1 = v.density / n1 * (1.0 + a.slope);
    v.d_n2 = -v.density / n2 * a.slope;
    v.flux_slope = v.density * (1.0 + deta * (a.slope - l.slope));
    return v;
}

double face_flux(double n1, double n2, double deta) {
    const double da = std::log(n2 / n1) - deta;
    return n2 * bernoulli(da) - n1 * bernoulli(-da);
}

face_value carrier_face_density(double rho1, double rho2, double level1, double level2, bool electron,
                                double floor) {
    return raised(unfloored_face_density(rho1, rho2, level1, level2, electron), floor);
}

face_value unfloored_face_density(double rho1, double rho2, double level1, double level2, bool electron) {
    const auto end = [](double rho) {
        const double n = std::abs(rho);
        return std::isnan(n) ? 0.0 : n;
    };
    const double n1 = end(rho1), n2 = end(rho2);
    const double deta = (electron ? 1.0 : -1.0) * physical_data::betav * (level2 - level1);
    face_value v;
    if (n1 > 0.0 && n2 > 0.0 && std::isfinite(deta)) v = face_density(n1, n2, deta);
    if (!std::isfinite(v.density) || !std::isfinite(v.d_n1) || !std::isfinite(v.d_n2) ||
        !std::isfinite(v.flux_slope) || v.density <= 0.0)
        v = {0.5 * (n1 + n2), 0.5, 0.5, 0.5 * (n1 + n2)};
    return v;
}

face_value raised(face_value v, double floor) {
    if (v.density < floor) v.density = v.flux_slope = floor;
    return v;
}

} // namespace sq3::scharfetter_gummel
