// The selection of the mobility model by its name, the parameter row of a
// point, the bulk models (constant, Arora, Masetti, Minimos, SIMBA) and the
// conductivity functions. The surface models are in
// surface_mobility_models.cpp.
#include "current_block/get_mobility_tensor.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/mobility_models.hpp"
#include "current_block/transport_point.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/current_cluster/transport_parameter_tables.hpp"
#include "input_parser/d_read_and_analyze_input.hpp"
#include "input_parser/text_util.hpp"
#include "store_data/physical_data.hpp"

#include <array>
#include <cmath>
#include <span>
#include <string>

namespace sq3::get_mobility {

namespace {

using input_parser::cat;
using input_parser::rtrim;

struct model_name {
    std::string_view name;
    family f;
    int kind = 0;               // SIMBA: 0 .. 5
    bool perpendicular = false; // SIMBA: the reduction by the perpendicular field
};

constexpr std::array<model_name, 18> model_names = {{
    {"mobility-model-arora", family::arora},
    {"mobility-model-constant", family::constant},
    {"mobility-model-dar", family::darwish},
    {"mobility-model-lom", family::lombardi},
    {"mobility-model-masetti", family::masetti},
    {"mobility-model-minimos", family::minimos},
    {"mobility-model-simba-0", family::simba, 0, false},
    {"mobility-model-simba-0e", family::simba, 0, true},
    {"mobility-model-simba-1", family::simba, 1, false},
    {"mobility-model-simba-1e", family::simba, 1, true},
    {"mobility-model-simba-2", family::simba, 2, false},
    {"mobility-model-simba-2e", family::simba, 2, true},
    {"mobility-model-simba-3", family::simba, 3, false},
    {"mobility-model-simba-3e", family::simba, 3, true},
    {"mobility-model-simba-4", family::simba, 4, false},
    {"mobility-model-simba-4e", family::simba, 4, true},
    {"mobility-model-simba-5", family::simba, 5, false},
    {"mobility-model-simba-5e", family::simba, 5, true},
}};

// The parameter count of each family, both carriers.
int row_size(family f) {
    switch (f) {
    case family::constant:
        return 4;
    case family::arora:
        return 16;
    case family::masetti:
        return 20;
    case family::minimos:
        return 18;
    case family::simba:
        return 28;
    case family::lombardi:
        return 38;
    case family::darwish:
        return 70;
    }
    return 0;
}

// The name the bulk models give themselves in their messages.
std::string_view routine_word(family f) {
    switch (f) {
    case family::constant:
        return "constant";
    case family::arora:
        return "Arora";
    case family::masetti:
        return "Masetti";
    case family::minimos:
        return "Minimos";
    case family::lombardi:
        return "Lombardi";
    case family::darwish:
        return "Darwish";
    default:
        return "SIMBA";
    }
}

double temperature() {
    return physical_data::temperaturev;
}

// A SIMBA parameter that must be positive.
void positive(double value, std::string_view name) {
    if (!(value > 0)) stop(cat("ERROR in get_mobility_tensor: Parameter ", name, " <=0 ! Not possible."));
}

// The field laws of SIMBA kinds 1 to 5.
double field_dependence(int kind, double mu0, double e, double e0_t, double a_e, double b_e, double v0_t,
                        double kappa) {
    switch (kind) {
    case 1:
        return mu0 / std::pow(1.0 + std::pow(e / e0_t, a_e), b_e);
    case 2:
        return mu0 / std::pow(1.0 + std::pow(mu0 * e / v0_t, kappa), 1.0 / kappa);
    case 3:
        return (mu0 + v0_t * e * e * e / std::pow(e0_t, 4)) / std::pow(1.0 + std::pow(e / e0_t, a_e), b_e);
    case 4:
        return 2.0 * mu0 / (1.0 + std::pow(1.0 + std::pow(mu0 * e / v0_t, kappa), 1.0 / kappa));
    default: // 5
        return (mu0 + v0_t * std::pow(e, a_e - 1.0) / std::pow(e0_t, a_e)) /
               std::pow(1.0 + std::pow(e / e0_t, a_e), b_e);
    }
}

const model_name* model_named(std::string_view name) {
    for (const auto& candidate : model_names)
        if (candidate.name == name) return &candidate;
    return nullptr;
}

} // namespace

std::span<const double> carrier_parameters(family f, const simple_drift_type& record, int point,
                                           std::string_view carrier, row_buffer& buffer) {
    const bool surface = f == family::lombardi || f == family::darwish;
    const int row = transport_point::material_row_of(record, point);
    if (row == 0) {
        const std::string_view name = rtrim(transport_point::material_name(point));
        if (surface) {
            out::print({cat("material: ", name, " not specified in transport model")});
            out::print({"Error occured in module 'get_mobility'"});
        } else {
            out::print({cat("Material: ", name, " not specified in transport model.")});
            out::print({cat("Error MobilityModel_", routine_word(f), ".")});
        }
        stop();
    }
    if (surface && at1(record.is_alloyv, row)) {
        out::print({"Error occured in module 'get_mobility'"});
        out::print({"alloys are not yet allowed for mobility model lobardi!!"});
        stop();
    }
    if (carrier != "el" && carrier != "hl") {
        const std::string_view c = rtrim(carrier);
        if (surface)
            out::print({cat("chargeC: ", c, " not valid in module get mobility")});
        else if (f == family::simba)
            out::print({cat("Error MobilityModel_SIMBA: chargeC ", c, " not valid.")});
        else
            out::print(
                {cat("chargeC: ", c, " not valid in subroutine MobilityModel_", routine_word(f), ".")});
        stop();
    }
    const int n = row_size(f);
    // The reader sizes the matrix by the model's table, so only a record
    // built elsewhere can differ.
    if (record.num_mobility_parameters != n || record.mobility_parametersm.extent(2) != n)
        stop(cat("Error get_mobility_tensor: the parameter matrix of mobility model ",
                 rtrim(record.mobility_modelc), " does not hold ", std::to_string(n), " parameters."));
    const std::span<double> half(buffer.data(), static_cast<std::size_t>(n / 2));
    transport_point::parameter_row(record, record.mobility_parametersm, row, point, half,
                                   carrier == "el" ? 1 : n / 2 + 1);
    return half;
}

// The place of the entry of `material` in the mobility model's block of
// `from`: the line of `specifier` where the entry gives it, else that of
// its material name; line -1 when the block names no such material.
struct entry_place {
    int line = -1;
    std::string specifier = "material-name";
};
entry_place mobility_entry(std::string_view keyword, block_entries::source from, std::string_view material,
                           std::string_view specifier) {
    block_entries::entries e(keyword, from);
    while (e.next()) {
        std::string name;
        if (!e.get("material-name", name)) break;
        if (rtrim(name) != material) continue;
        entry_place p{e.line()};
        double value = 0;
        if (e.get(specifier, value)) p = {e.line(), std::string(specifier)};
        return p;
    }
    return {};
}

// The specifiers of the carrier's parameters in the table of the record's
// model, in the order of the row (the electron names, or the hole names).
std::span<const std::string> carrier_names(std::string_view mobility_model, bool electrons) {
    namespace tt = transport_parameter_tables;
    const tt::mobility_family* m = tt::family_of(mobility_model);
    if (!m) return {};
    const auto& names = tt::table(m->parameters).plain;
    const std::size_t half = names.size() / 2;
    return std::span<const std::string>(names).subspan(electrons ? 0 : half, half);
}

// A model that gives a mobility below 0 (or none) at a point drives the
// carriers up their quasi-Fermi levels' gradients: the current integration
// fails on it, or the mobility output writes it as a result. It stops,
// naming the material, the model, the value and where the entry stands: the
// line of each mobility parameter of the entry that is negative, else the
// line of the material's entry.
void refuse_negative_mobility(family f, const simple_drift_type& record, int point, std::string_view carrier,
                              double doping, double mu) {
    if (mu >= 0) return;
    const bool electrons = carrier == "el";
    const std::string material(rtrim(transport_point::material_name(point)));
    const std::string_view model = rtrim(record.mobility_modelc);
    out::write("(A,A,A,A,A,A,A,ES12.5,A,ES12.5,A)",
               {" Error MobilityModel_", routine_word(f), ": the ", electrons ? "electron" : "hole",
                " mobility of material '", material, "' is ", mu, " [cm^2/Vs] at the doping ", doping,
                " [cm^-3]; a mobility must not be negative."});
    row_buffer b;
    const auto p = carrier_parameters(f, record, point, carrier, b);
    const auto names = carrier_names(model, electrons);
    bool named = false;
    for (std::size_t k = 0; k < names.size() && k < p.size(); ++k) {
        // The mobilities among the parameters ("n-mu-min", "n-bulk-mu-max"), not their exponents.
        const bool mobility =
            names[k].find("-mu-") != std::string::npos && names[k].find("alpha") == std::string::npos;
        if (!(p[k] < 0) || !mobility) continue;
        out::write("(A,A,A,ES12.5,A)", {" Its parameter ", names[k], " = ", p[k], " is negative:"});
        place_mobility_entry(model, material, electrons, names[k]);
        named = true;
    }
    if (!named) place_mobility_entry(model, material, electrons, "material-name");
    stop();
}

// A negative mobility at the lattice temperature drives each carrier up
// its quasi-Fermi level's gradient: the current integration fails on it,
// and the mobility output writes it as a result. It stops, naming the
// material and its entry.
double mobilitymodel_constant(const simple_drift_type& record, int point, std::string_view carrier) {
    row_buffer b;
    const auto p = carrier_parameters(family::constant, record, point, carrier, b);
    if (p[0] < 0) {
        const std::string material(rtrim(transport_point::material_name(point)));
        out::write("(A,A,A,A,A,ES12.5,A)",
                   {" Error MobilityModel_constant: the ", carrier == "el" ? "electron" : "hole",
                    " mobility of material '", material, "' at the lattice temperature is ", p[0],
                    " [cm^2/Vs]; a mobility must not be negative."});
        place_mobility_entry(rtrim(record.mobility_modelc), material, carrier == "el");
        stop();
    }
    const double t = temperature() / 300.0;
    return p[0] * std::pow(t, -p[1]);
}

double mobilitymodel_arora(const simple_drift_type& record, int point, std::string_view carrier,
                           double doping) {
    row_buffer b;
    const auto p = carrier_parameters(family::arora, record, point, carrier, b);
    const double t = temperature() / 300.0;
    const double mu_min = p[0], alpha_min = p[1], mu_d = p[2], alpha_d = p[3], n0 = p[4], alpha_n0 = p[5],
                 a = p[6], alpha_a = p[7];
    return mu_min * std::pow(t, alpha_min) +
           mu_d * std::pow(t, alpha_d) /
               (1.0 + std::pow(doping / (n0 * std::pow(t, alpha_n0)), a * std::pow(t, alpha_a)));
}

double mobilitymodel_masetti(const simple_drift_type& record, int point, std::string_view carrier,
                             double doping) {
    row_buffer b;
    const auto p = carrier_parameters(family::masetti, record, point, carrier, b);
    const double t = temperature() / 300.0;
    const double mu_l = p[0], gamma = p[1], mu_min1 = p[2], mu_min2 = p[3], mu_1 = p[4], p_c = p[5],
                 c_r = p[6], c_s = p[7], alpha = p[8], beta = p[9];
    // Without a p_c the first term is mu_min1 at every doping, undoped
    // material included (exp(-0/0) would make it undefined there).
    const double first = p_c == 0.0 ? mu_min1 : mu_min1 * std::exp(-p_c / doping);
    return first + (mu_l * std::pow(t, -gamma) - mu_min2) / (1.0 + std::pow(doping / c_r, alpha)) -
           mu_1 / (1.0 + std::pow(c_s / doping, beta));
}

double mobilitymodel_minimos(const simple_drift_type& record, int point, std::string_view carrier,
                             double doping) {
    row_buffer b;
    const auto p = carrier_parameters(family::minimos, record, point, carrier, b);
    const double temp = temperature();
    const double t = temp / 300.0;
    const double mu_l = p[0], gamma = p[1], mu_min = p[2], alpha_min = p[3], alpha_min2 = p[4], n0 = p[5],
                 alpha_n0 = p[6], a = p[7], alpha_a = p[8];
    const double lattice = mu_l * std::pow(t, -gamma);
    // Below 200 K the minimum mobility follows its own exponent; both laws
    // meet at 200 K.
    const double minimum = temp >= 200.0
                               ? mu_min * std::pow(t, alpha_min)
                               : mu_min * std::pow(2.0 / 3.0, alpha_min) * std::pow(temp / 200.0, alpha_min2);
    const double n_ref = n0 * std::pow(t, alpha_n0);
    return minimum + (lattice - minimum) / (1.0 + std::pow(doping / n_ref, a * std::pow(t, alpha_a)));
}

double mobilitymodel_simba(const simple_drift_type& record, int point, std::string_view carrier, double field,
                           double doping, int kind, std::optional<double> field_perp) {
    row_buffer b;
    const auto p = carrier_parameters(family::simba, record, point, carrier, b);
    if (kind < 0 || kind > 5) stop("Error MobilityModel_SIMBA: Kind of SIMBA model not defined.");
    const double alpha = p[0], n_ref = p[1], mu_min = p[2], mu_d = p[3], gamma = p[4], e0 = p[5], t0 = p[6],
                 d_e = p[7], a_e = p[8], b_e = p[9], v0 = p[10], d_v = p[11], kappa = p[12], e_t = p[13];
    positive(alpha, "alpha_doping");
    positive(n_ref, "N_ref");
    positive(mu_min, "mu_min");
    positive(e0, "E0");
    positive(t0, "T0");
    positive(a_e, "a_E");
    positive(b_e, "b_E");
    positive(v0, "v0");
    positive(kappa, "kappa_v");
    positive(e_t, "ET_perp");
    const double temp = temperature();
    // The critical field and the saturation velocity, both referred to T0.
    const double e0_t = e0 - (temp - t0) * d_e;
    if (e0_t < 0) stop("Error MobilityModel_SIMBA: E0 < 0. Mobility parameters seem to be wrong.");
    const double v0_t = v0 - (temp - t0) * d_v;
    if (v0_t < 0) stop("Error MobilityModel_SIMBA: v0 < 0. Mobility parameters seem to be wrong.");
    const double perp = field_perp ? std::abs(*field_perp) : 0.0;
    const double mu0 = std::pow(temp / t0, -gamma) *
                       (mu_min + mu_d / (1.0 + std::pow(doping / n_ref, alpha))) /
                       std::sqrt(1.0 + perp / e_t);
    const double e = std::abs(field);
    // Kind 0 has no field law. Without a field kinds 1 to 4 give mu_0, also
    // where E0(T) or v0(T) is 0 and their field terms would be 0/0.
    const double mu = kind == 0 || (e == 0.0 && kind != 5)
                          ? mu0
                          : field_dependence(kind, mu0, e, e0_t, a_e, b_e, v0_t, kappa);
    // Kinds 3 and 5 describe velocity overshoot, which is not meant for high fields.
    if ((kind == 3 || kind == 5) && e > 1e4) {
        out::print({"E_field > 1*10^4 V/cm"});
        out::print({"ABS(E_field) =", e});
        out::print({cat("-> Check get_mobility_tensor for validity of SIMBA model no. ", std::to_string(kind),
                        ".")});
    }
    return mu;
}

bool get_mobility_tensor(int cell, std::string_view chargeC, double field, double doping, matrix3& tensor,
                         const mobility_inputs& inputs) {
    tensor = {};
    const transport_point::point_model pm = transport_point::model_of(cell);
    if (!pm.simple_drift) return false;
    const simple_drift_type& r = *pm.simple_drift;
    const std::string_view name = rtrim(r.mobility_modelc);
    const model_name* m = model_named(name);
    if (!m) {
        out::print({cat("Error get_mobility_tensor: Mobility model:", name, "not implemented.")});
        // The line above keeps its wording; this one says it again with its blanks, and where it stands.
        out::line(
            cat(" The mobility model '", name,
                "' is not implemented: the models are mobility-model-constant, -arora, -masetti, -minimos, "
                "-lom, -dar and -simba-0 .. -simba-5, -simba-0e .. -simba-5e."));
        for (block_entries::entries e("$simple-drift-models"); e.next();) {
            std::string given;
            if (!e.get("mobility-model", given) || rtrim(given) != name) continue;
            block_entries::place_lines(e, block_entries::labels::compact);
            break;
        }
        stop();
    }
    double mu = 0;
    switch (m->f) {
    case family::constant:
        mu = mobilitymodel_constant(r, cell, chargeC);
        break;
    case family::arora:
        mu = mobilitymodel_arora(r, cell, chargeC, doping);
        break;
    case family::masetti:
        mu = mobilitymodel_masetti(r, cell, chargeC, doping);
        break;
    case family::minimos:
        mu = mobilitymodel_minimos(r, cell, chargeC, doping);
        break;
    case family::simba:
        // Only the "e" names reduce by the perpendicular field, whatever the caller passed.
        mu = mobilitymodel_simba(r, cell, chargeC, field, doping, m->kind,
                                 m->perpendicular ? inputs.field_perp : std::nullopt);
        break;
    case family::lombardi:
        mu = mobilitymodel_lombardi(r, cell, chargeC, field, doping, inputs.field_perp);
        break;
    case family::darwish:
        mu = mobilitymodel_darwish(r, cell, chargeC, field, doping, inputs);
        break;
    }
    if (m->f != family::constant) refuse_negative_mobility(m->f, r, cell, chargeC, doping, mu);
    for (std::size_t a = 0; a < 3; ++a)
        tensor[a][a] = mu;
    return true;
}

bool mobility_is_constant(int cell) {
    const transport_point::point_model pm = transport_point::model_of(cell);
    return pm.simple_drift && rtrim(pm.simple_drift->mobility_modelc) == "mobility-model-constant";
}

bool mobility_reads_field(int cell) {
    const transport_point::point_model pm = transport_point::model_of(cell);
    if (!pm.simple_drift) return true;
    const model_name* m = model_named(rtrim(pm.simple_drift->mobility_modelc));
    return !m || m->f == family::simba || m->f == family::lombardi || m->f == family::darwish;
}

void place_mobility_entry(std::string_view model, std::string_view material, bool electrons,
                          std::string_view parameter) {
    std::string keyword = "$";
    keyword += model;
    const std::string specifier = !parameter.empty() ? std::string(parameter)
                                  : electrons        ? "n-mu-lattice-temp"
                                                     : "p-mu-lattice-temp";
    namespace be = block_entries;
    entry_place at = mobility_entry(keyword, be::source::input_file, material, specifier);
    const bool input = at.line > 0;
    if (!input) at = mobility_entry(keyword, be::source::database, material, specifier);
    out::line(" Its mobility model is '" + std::string(model) + "'; the entry of the material stands " +
              (input ? "in the input file:"
                     : "in the database " + std::string(rtrim(d_parameters::input_filenamec)) + ":"));
    be::place_lines(at.line, keyword, at.specifier, be::labels::compact);
}

double calculateconductivity(double density, double mobility) {
    return std::abs(density) * mobility;
}

double calculatetotalconductivity(double a, double b, double c, double d) {
    return std::abs(a) * b + std::abs(c) * d;
}

double calculateresistivity(double s) {
    return s == 0.0 ? 0.0 : 1.0 / s;
}

} // namespace sq3::get_mobility
