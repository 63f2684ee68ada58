// The surface mobility models: carriers near an interface scatter also by
// surface acoustic phonons and by surface roughness, both set by the field
// perpendicular to the interface. The inverse mobilities of bulk, phonon
// and roughness scattering add; the driving field then reduces the result.
// Lombardi: a doping-dependent bulk term and velocity saturation. Darwish:
// a bulk term of lattice, impurity and carrier-carrier scattering and a
// critical-field law. Both refuse alloys.
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/mobility_models.hpp"
#include "input_parser/text_util.hpp"
#include "store_data/physical_data.hpp"

#include <cmath>

namespace sq3::get_mobility {

namespace {

// Below 100 V/cm (and without a perpendicular field) the models take 100 V/cm.
double perpendicular_field(std::optional<double> field_perp) {
    return field_perp && *field_perp > 100.0 ? *field_perp : 100.0;
}

// |v|, at least `floor`; a value that is not a number gives the floor.
double at_least(double v, double floor) {
    const double a = std::abs(v);
    return a >= floor ? a : floor;
}

void positive(double value, std::string_view message) {
    if (!(value > 0)) stop(message);
}

} // namespace

double mobilitymodel_lombardi(const simple_drift_type& record, int point, std::string_view carrier,
                              double field, double doping, std::optional<double> field_perp) {
    const double n = at_least(doping, 1e15);
    row_buffer b;
    const auto p = carrier_parameters(family::lombardi, record, point, carrier, b);
    const double acoust_b = p[0], acoust_c = p[1], lambda = p[2], mu_0 = p[3], mu_max = p[4], mu_1 = p[5],
                 gamma = p[6], c_r = p[7], c_0 = p[8], alpha = p[9], beta = p[10], delta = p[11], v0 = p[15],
                 d_v = p[16], kappa = p[17], t0 = p[18];
    positive(acoust_b, "ERROR in get_mobility_tensor: Parameter acoust_B <=0 ! Not possible.");
    positive(acoust_c, "ERROR in get_mobility_tensor: Parameter acoust_C <=0 ! Not possible.");
    positive(v0, "ERROR in get_mobility_tensor: Parameter v0 <=0 ! Not possible.");
    positive(kappa, "ERROR in get_mobility_tensor: Parameter kappa_v <=0 ! Not possible.");
    positive(t0, "ERROR in get_mobility_tensor: Parameter T0 <=0 ! Not possible.");
    const double temp = physical_data::temperaturev;
    const double t = temp / 300.0;
    const double e_p = perpendicular_field(field_perp);
    const double mu_ac = (acoust_b * temp / e_p + acoust_c * std::pow(n, lambda) / std::cbrt(e_p)) / temp;
    const double mu_b = mu_0 + (mu_max * std::pow(t, -gamma) - mu_0) / (1.0 + std::pow(n / c_r, alpha)) -
                        mu_1 / (1.0 + std::pow(c_0 / n, beta));
    const double mu_sr = delta / (e_p * e_p);
    const double mu_low = 1.0 / (1.0 / mu_ac + 1.0 / mu_b + 1.0 / mu_sr);
    const double v_sat = v0 - (temp - t0) * d_v;
    if (v_sat < 0) stop("Error MobilityModel_Lombardi: v0 < 0. Mobility parameters seem to be wrong.");
    const double e = std::abs(field);
    // Without a driving field there is no saturation, also where v_sat is 0.
    if (e == 0.0) return mu_low;
    return mu_low / std::pow(1.0 + std::pow(mu_low * e / v_sat, kappa), 1.0 / kappa);
}

double mobilitymodel_darwish(const simple_drift_type& record, int point, std::string_view carrier,
                             double field, double doping, const mobility_inputs& inputs) {
    // Only the 2D current equations pass the densities and concentrations
    // the bulk term needs; without them the model has no value.
    if (!inputs.density || !inputs.density_total || !inputs.acceptors || !inputs.donors) {
        out::print(
            {"Error mobilitymodel_darwish: Mobility model mobility-model-dar needs the carrier densities "
             "and the donor and acceptor concentrations,"});
        out::print(
            {"which only the two-dimensional current equations pass. Choose another mobility model for "
             "this device."});
        stop();
    }
    const double n = at_least(doping, 1e15);
    const double n_d = at_least(*inputs.donors, 1e15);
    const double n_a = at_least(*inputs.acceptors, 1e15);
    const double c = at_least(*inputs.density, 1e10);
    const double s = *inputs.density;
    const double n_t = *inputs.density_total;

    row_buffer electron_row, hole_row;
    const auto p = carrier_parameters(family::darwish, record, point, carrier,
                                      carrier == "el" ? electron_row : hole_row);
    // The clustering of the dopants goes by dopant kind: donors take the
    // electron rows, acceptors the hole rows, whatever the carrier.
    const auto pe =
        carrier == "el" ? p : carrier_parameters(family::darwish, record, point, "el", electron_row);
    const auto ph = carrier == "hl" ? p : carrier_parameters(family::darwish, record, point, "hl", hole_row);
    const bool electrons = carrier == "el";
    const double m = electrons ? 1.0 : 1.258, m_other = electrons ? 1.258 : 1.0;

    const double acoust_b = p[0], acoust_c = p[1], lambda = p[2], kappa_ac = p[3], mu_min = p[4],
                 mu_max = p[5], n_ref1 = p[6], theta = p[7], alpha_1 = p[8], f_cw = p[9], f_bh = p[10],
                 p_cw0 = p[11], p_bh0 = p[12];
    const double* sv = &p[13]; // s_1 .. s_7
    const double* rv = &p[20]; // r_1 .. r_6
    const double delta = p[26], alpha_sr = p[27], eta = p[28], a_sr = p[29], a_e = p[30], b_e = p[31],
                 e_c = p[32];
    positive(acoust_b, "ERROR in 'get_mobility_tensor: parameter acoust_B <=0 ! not possible");
    positive(acoust_c, "ERROR in 'get_mobility_tensor: parameter acoust_C <=0 ! not possible");

    const double t = physical_data::temperaturev / 300.0;
    const double n_d_eff = n_d * (1.0 + 1.0 / (pe[33] + std::pow(pe[34] / n_d, 2)));
    const double n_a_eff = n_a * (1.0 + 1.0 / (ph[33] + std::pow(ph[34] / n_a, 2)));

    const double p_cw = p_cw0 * t * t / std::pow(n, 2.0 / 3.0);
    const double p_bh = p_bh0 * m * t * t / c;
    const double pp = 1.0 / (f_cw / p_cw + f_bh / p_bh);
    const double g = 1.0 - sv[0] / std::pow(sv[1] + pp * std::pow(t / m, sv[3]), sv[2]) +
                     sv[4] / std::pow(pp * std::pow(m / t, sv[6]), sv[5]);
    const double p_r6 = std::pow(pp, rv[5]);
    const double f = (rv[0] * p_r6 + rv[1] + rv[2] * m / m_other) / (p_r6 + rv[3] + rv[4] * m / m_other);
    const double minority = std::abs(n_t - s) / f;
    const double n_sc = electrons ? n_d_eff + g * n_a_eff + minority : n_a_eff + g * n_d_eff + minority;

    const double mu_l = mu_max * std::pow(t, -theta);
    const double mu_n = mu_max * mu_max / (mu_max - mu_min) * std::pow(t, 3.0 * alpha_1 - 1.5);
    const double mu_c = mu_max * mu_min / (mu_max - mu_min) * std::pow(t, -0.5);
    const double mu_i = mu_n * (n / n_sc) * std::pow(n_ref1 / n, alpha_1) + mu_c * c / n_sc;
    const double mu_b = 1.0 / (1.0 / mu_l + 1.0 / mu_i);

    const double e_p = perpendicular_field(inputs.field_perp);
    const double t_kappa = std::pow(t, kappa_ac);
    const double mu_ac =
        (acoust_b * t_kappa / e_p + acoust_c * std::pow(n, lambda) / std::cbrt(e_p)) / t_kappa;
    const double mu_sr = delta / std::pow(e_p, a_sr + alpha_sr * s / std::pow(n, eta));
    const double mu_low = 1.0 / (1.0 / mu_ac + 1.0 / mu_b + 1.0 / mu_sr);
    return mu_low / std::pow(1.0 + std::pow(std::abs(field) / e_c, a_e), b_e);
}

} // namespace sq3::get_mobility
