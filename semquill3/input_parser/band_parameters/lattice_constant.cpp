#include "input_parser/band_parameters/lattice_constant.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/material_models/materialinterpolation.hpp"
#include "input_parser/mod_global_parameters.hpp"

namespace sq3 {

namespace bp = band_parameters;

namespace {

constexpr double reference_temperature = 300.0; // K, the temperature of the database constants

void require_coefficients(int n, const binary_record& r) {
    if (r.lattice_constants_temp_coeff.size() < r.lattice_constants.size())
        bp::undefined_number("lattice_co", n, "temperature coefficient of lattice constant",
                             static_cast<int>(r.lattice_constants.size()),
                             r.binary_type + " gives " +
                                 std::to_string(r.lattice_constants_temp_coeff.size()) + " coefficients");
}

std::vector<double> shifted(int n, const binary_record& r) {
    std::vector<double> latco = r.lattice_constants;
    if (control_numeric::latticeconstantstempcoeffonl) require_coefficients(n, r);
    latticeconsttemperaturedepp(mod_global_parameters::lattice_temp, r.lattice_constants_temp_coeff, latco);
    return latco;
}

} // namespace

void latticeconsttemperaturedep(double temperature, std::span<const double> coefficients,
                                std::span<double> lattice_constants) {
    if (!control_numeric::latticeconstantstempcoeffonl) return;
    for (std::size_t i = 0; i < lattice_constants.size(); ++i)
        lattice_constants[i] += (temperature - reference_temperature) * coefficients[i];
}

void latticeconsttemperaturedepp(double temperature, const std::vector<double>& coefficients,
                                 std::vector<double>& lattice_constants) {
    if (!control_numeric::latticeconstantstempcoeffonl) return;
    std::vector<double> next(lattice_constants.size());
    for (std::size_t i = 0; i < next.size(); ++i)
        next[i] = lattice_constants[i] + (temperature - reference_temperature) * coefficients[i];
    lattice_constants = std::move(next);
}

std::vector<double> lattice_co(int material_number, const bp::alloy_content& alloyc) {
    return bp::by_kind(
        material_number, [&](int, const binary_record& r) { return shifted(material_number, r); },
        [&](int, const auto& t) {
            const double x = bp::alloy_x("lattice_co", material_number, alloyc);
            const auto latco1 = shifted(material_number, t.binary_x);
            const auto latco2 = shifted(material_number, t.binary_1mx);
            if (latco2.size() < latco1.size() || t.bow_lattice_co.size() < latco1.size())
                bp::undefined_number("lattice_co", material_number, "lattice constant",
                                     static_cast<int>(latco1.size()),
                                     "binary(1-x) or the bowing list holds fewer values than binary(x)");
            return materialinterpolation::interpolateinclbowingv(x, latco1, latco2, t.bow_lattice_co);
        },
        [](int) -> std::vector<double> {
            out::print({"Can`t use material model - not implemented yet."});
            bp::trouble_banner("lattice_co");
            stop();
        });
}

double getprimitiveunitcellvolume(std::string_view crystaltypec, double a, double c) {
    while (!crystaltypec.empty() && crystaltypec.back() == ' ')
        crystaltypec.remove_suffix(1);
    if (crystaltypec == "wurtzite" || crystaltypec == "wz") return a * a * c * 1.7320508075688772 * 0.5;
    if (crystaltypec == "zb" || crystaltypec == "zincblende") return a * a * a * 0.25;
    stop("Error GetPrimitiveUnitCellVolume: CrystalTypeC ill-defined.");
}

} // namespace sq3
