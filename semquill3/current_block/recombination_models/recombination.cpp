#include "current_block/recombination_models/recombination.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "current_block/get_transport_on_halv.hpp"
#include "current_block/present_densities.hpp"
#include "current_block/transport_point.hpp"
#include "densities/densities.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/gridpostprocessing.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/text_util.hpp"
#include "output/mod_import_data.hpp"
#include "output/mod_solar.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sq3::mod_recombination {

namespace {

using input_parser::cat;
using input_parser::rtrim;

double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// The point's simple-drift record when its transport model is
// "simple-drift-model"; null otherwise (no cluster, "deactivated", ...).
const simple_drift_type* drift_of(int i_material) {
    return transport_point::model_of(i_material).simple_drift;
}

// The mechanism's parameters of the point's material; a material the model
// does not list ends the run with the mechanism's line.
template <std::size_t N>
std::array<double, N> parameters(const simple_drift_type& r, const array2<double>& values, int i_material,
                                 std::string_view error_line) {
    const int row = transport_point::material_row_of(r, i_material);
    if (row == 0) {
        out::print({cat("material: ", rtrim(transport_point::material_name(i_material)),
                        " not specified in transport model")});
        out::print({error_line});
        stop();
    }
    std::array<double, N> c{};
    transport_point::parameter_row(r, values, row, i_material, c);
    return c;
}

// Whether the point can have a rate other than 0: its model is not
// "deactivated" and switches on a mechanism. An unknown model counts, so
// that get_recombination reports it.
bool contributes(int i_material) {
    const transport_point::point_model pm = transport_point::model_of(i_material);
    if (pm.cluster == 0 || rtrim(pm.model->transport_modelc) == "deactivated") return false;
    const simple_drift_type* r = pm.simple_drift;
    return !r || r->srh_recombinationl || r->auger_recombinationl || r->direct_recombinationl;
}

enum class kind_of_rate { srh, auger, direct, total };

kind_of_rate rate_kind(std::string_view kind) {
    const std::string_view k = rtrim(kind);
    if (k == "SRH") return kind_of_rate::srh;
    if (k == "Auger") return kind_of_rate::auger;
    if (k == "direct") return kind_of_rate::direct;
    if (k == "total") return kind_of_rate::total;
    out::print({"Error GetRecombinationRate: RecombinationTypeC not implemented yet."});
    out::print({cat("                            RecombinationTypeC = ", kind)});
    stop();
}

// The rate of a kind at an address, the densities (C/m^3) given by
// densities() only where a mechanism can act.
template <class Densities> double rate_with(int adr, kind_of_rate kind, const Densities& densities) {
    const int i_material = structure_functions::getmaterialgridpointfrom_adr(adr);
    if (!contributes(i_material)) return 0.0;
    const auto [n_signed, p_signed] = densities();
    const double n = std::abs(n_signed);
    const double p = std::abs(p_signed);
    const double ni = physical_data::intrinsicdensityv(adr);
    recombination_parts parts;
    const double total = get_recombination_input(i_material, adr, n, p, ni, &parts);
    switch (kind) {
    case kind_of_rate::srh:
        return parts.srh;
    case kind_of_rate::auger:
        return parts.auger;
    case kind_of_rate::direct:
        return parts.direct;
    case kind_of_rate::total:
        break;
    }
    return total;
}

double doping_at(int adr) {
    double total = 0.0;
    mod_dopant_density::getdopingdensity(adr, total);
    return total;
}

void check_point(int i_material, std::string_view message) {
    if (i_material >= 1 && i_material <= define_geometry::n_material_points) return;
    out::print({message});
    stop();
}

// The three mechanisms from their parameters (densities in m^-3): the rate,
// or with `derivative` its change for density changes dn, dp.
double direct_of(const std::array<double, 1>& c, double n, double p, double dn, double dp, double ni,
                 bool derivative) {
    const double coefficient = c[0] * 1e-6; // cm^3/s -> m^3/s
    if (derivative) return coefficient * (p * dn + n * dp);
    return coefficient * (n * p - ni * ni);
}

// The SRH lifetimes of electrons and holes at the doping.
std::array<double, 2> srh_lifetimes(const std::array<double, 4>& c, double doping) {
    return {c[1] / (1.0 + doping / (c[0] * 1e6)), c[3] / (1.0 + doping / (c[2] * 1e6))};
}

double srh_with(const std::array<double, 2>& tau, double n, double p, double dn, double dp, double ni,
                bool derivative) {
    const double tau_n = tau[0], tau_p = tau[1];
    const double excess = n * p - ni * ni;
    const double denominator = tau_p * (n + ni) + tau_n * (p + ni);
    if (!derivative) return excess / denominator;
    // dR/dn = (p D - A tau_p) / D^2, dR/dp = (n D - A tau_n) / D^2 for R = A / D.
    return (dn * (p * denominator - excess * tau_p) + dp * (n * denominator - excess * tau_n)) /
           (denominator * denominator);
}

double srh_of(const std::array<double, 4>& c, double doping, double n, double p, double dn, double dp,
              double ni, bool derivative) {
    return srh_with(srh_lifetimes(c, doping), n, p, dn, dp, ni, derivative);
}

double auger_of(const std::array<double, 2>& c, double n, double p, double dn, double dp, double ni,
                bool derivative) {
    const double cn = c[0] * 1e-12, cp = c[1] * 1e-12; // cm^6/s -> m^6/s
    if (derivative)
        return 2.0 * cn * n * p * dn + cn * n * n * dp + 2.0 * cp * n * p * dp + cp * p * p * dn -
               cn * ni * ni * dn - cp * ni * ni * dp;
    return (cn * n + cp * p) * (n * p - ni * ni);
}

// What the rates of an address read of its point, looked up once while a
// reuse scope of the present densities lives (present_densities::
// reuse_epoch): the point, whether a mechanism can act there and whether
// its model is the simple-drift model (else the rates take the general
// path, which reports the model), the switched-on mechanisms with their
// parameters and the doping of the address.
struct point_data {
    std::uint64_t epoch = 0;
    int i_material = 0;
    bool contributes = false, simple = false, srh = false, auger = false, direct = false;
    std::array<double, 4> srh_c{};
    std::array<double, 2> auger_c{};
    std::array<double, 1> direct_c{};
    double doping = 0.0;
    std::array<double, 2> srh_tau{}; // the SRH lifetimes at the doping
};
std::vector<point_data> points;

const run_state::registrar points_registered{[] { points.clear(); }};

void size_points() {
    if (points.size() < static_cast<std::size_t>(gitter::lengvecv))
        points.resize(static_cast<std::size_t>(gitter::lengvecv));
}

// The point data of address adr under the scope numbered epoch, the points
// sized (size_points).
const point_data& point_under(int adr, std::uint64_t epoch) {
    point_data& d = at1(points, adr);
    if (d.epoch == epoch) return d;
    d = {};
    d.epoch = epoch;
    d.i_material = structure_functions::getmaterialgridpointfrom_adr(adr);
    d.contributes = contributes(d.i_material);
    const transport_point::point_model pm = transport_point::model_of(d.i_material);
    const simple_drift_type* r = pm.simple_drift;
    d.simple = d.contributes && r && rtrim(pm.model->transport_modelc) == "simple-drift-model";
    if (!d.simple) return d;
    check_point(d.i_material, "Error get_recombination_input: i_material out of range.");
    d.srh = r->srh_recombinationl;
    d.auger = r->auger_recombinationl;
    d.direct = r->direct_recombinationl;
    if (d.srh) d.srh_c = parameters<4>(*r, r->srh_parametersm, d.i_material, "Error SRH_recombination.");
    if (d.auger)
        d.auger_c = parameters<2>(*r, r->auger_parametersm, d.i_material, "Error Auger_recombination.");
    if (d.direct)
        d.direct_c = parameters<1>(*r, r->direct_parametersm, d.i_material, "Error direct_recombination.");
    d.doping = doping_at(adr);
    if (d.srh) d.srh_tau = srh_lifetimes(d.srh_c, d.doping);
    return d;
}

// The point data of an address under the present scope; null where no
// scope lives.
const point_data* point_of(int adr) {
    const std::uint64_t epoch = present_densities::reuse_epoch();
    if (epoch == 0 || adr < 1 || adr > gitter::lengvecv) return nullptr;
    size_points();
    return &point_under(adr, epoch);
}

// get_recombination_input and get_deriv_recombination_input of a
// simple-drift point from its data, the same arithmetic.
double recombination_of(const point_data& d, double n, double p, double ni, recombination_parts& parts) {
    const double q = e_charge();
    n /= q, p /= q, ni /= q;
    parts = {d.srh ? srh_with(d.srh_tau, n, p, 0.0, 0.0, ni, false) : 0.0,
             d.auger ? auger_of(d.auger_c, n, p, 0.0, 0.0, ni, false) : 0.0,
             d.direct ? direct_of(d.direct_c, n, p, 0.0, 0.0, ni, false) : 0.0};
    return parts.srh + parts.auger + parts.direct;
}

// The same of densities, changes and intrinsic density already divided by |q|.
double deriv_recombination_scaled(const point_data& d, double n, double p, double dn, double dp, double ni) {
    return (d.srh ? srh_with(d.srh_tau, n, p, dn, dp, ni, true) : 0.0) +
           (d.auger ? auger_of(d.auger_c, n, p, dn, dp, ni, true) : 0.0) +
           (d.direct ? direct_of(d.direct_c, n, p, dn, dp, ni, true) : 0.0);
}

// The rates of every address at the present densities while a reuse scope
// of the present densities lives (present_densities::reuse_epoch): each
// evaluation of the current equations asks for a node's rate once per
// carrier, and its Jacobian and the checks of the step again at the same
// fields. An address keeps its rates under the scope's number with the bits
// of what its densities were computed from, as present_densities keys them
// (the potential, both quasi-Fermi levels and the classical switch), and of
// the intrinsic density; the lookup then asks for no density.
struct kept_rates {
    std::uint64_t epoch = 0, phi = 0, fermi_n = 0, fermi_p = 0, ni = 0;
    bool classical = false, valid = false;
    recombination_parts parts{};
    double total = 0.0;
};
std::vector<kept_rates> rates;

const run_state::registrar registered{[] { rates.clear(); }};

double part_of(const kept_rates& k, kind_of_rate kind) {
    switch (kind) {
    case kind_of_rate::srh:
        return k.parts.srh;
    case kind_of_rate::auger:
        return k.parts.auger;
    case kind_of_rate::direct:
        return k.parts.direct;
    case kind_of_rate::total:
        break;
    }
    return k.total;
}

// Whether a level holds an address up to `last`.
bool covers(const array1<double>& level, int last) {
    return level.allocated() && static_cast<int>(level.size()) >= last;
}

void size_rates() {
    if (rates.size() < static_cast<std::size_t>(gitter::lengvecv))
        rates.resize(static_cast<std::size_t>(gitter::lengvecv));
}

// The kept rate of a kind at address adr under the scope numbered epoch,
// the levels covering adr and the rates and points sized; densities()
// gives the address's electron and hole densities when they are needed.
template <class Densities>
double kept_rate_of_kind(int adr, kind_of_rate kind, std::uint64_t epoch, const Densities& densities) {
    kept_rates& k = at1(rates, adr);
    const point_data& d = point_under(adr, epoch);
    if (k.epoch != epoch) k = {epoch, 0, 0, 0, 0, false, false, {}, 0.0};
    if (!d.contributes) return 0.0;
    const double ni = physical_data::intrinsicdensityv(adr);
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    const std::uint64_t phi_bits = bits(potentials::phiv(adr)), fn_bits = bits(fermi_level::fermi_nv(adr)),
                        fp_bits = bits(fermi_level::fermi_pv(adr)), ni_bits = bits(ni);
    const bool classical = poisson_control::classl;
    if (!k.valid || k.phi != phi_bits || k.fermi_n != fn_bits || k.fermi_p != fp_bits || k.ni != ni_bits ||
        k.classical != classical) {
        const auto [n_signed, p_signed] = densities();
        k.total = d.simple ? recombination_of(d, std::abs(n_signed), std::abs(p_signed), ni, k.parts)
                           : get_recombination_input(d.i_material, adr, std::abs(n_signed),
                                                     std::abs(p_signed), ni, &k.parts);
        k = {epoch, phi_bits, fn_bits, fp_bits, ni_bits, classical, true, k.parts, k.total};
    }
    return part_of(k, kind);
}

double rate_of_kind(int adr, kind_of_rate kind) {
    const auto densities = [adr] {
        return std::pair{present_densities::unshifted_density_at(adr, "el"),
                         present_densities::unshifted_density_at(adr, "hl")};
    };
    const std::uint64_t epoch = present_densities::reuse_epoch();
    if (epoch == 0 || adr < 1 || adr > gitter::lengvecv || !covers(fermi_level::fermi_nv, adr) ||
        !covers(fermi_level::fermi_pv, adr))
        return rate_with(adr, kind, densities);
    size_rates();
    size_points();
    return kept_rate_of_kind(adr, kind, epoch, densities);
}

} // namespace

double direct_recombination(int i_material, double n, double p, double dn, double dp, double ni,
                            bool derivative) {
    const simple_drift_type* r = drift_of(i_material);
    if (!r || !r->direct_recombinationl) return 0.0;
    const auto c = parameters<1>(*r, r->direct_parametersm, i_material, "Error direct_recombination.");
    return direct_of(c, n, p, dn, dp, ni, derivative);
}

double srh_recombination(int i_material, double doping, double n, double p, double dn, double dp, double ni,
                         bool derivative) {
    const simple_drift_type* r = drift_of(i_material);
    if (!r || !r->srh_recombinationl) return 0.0;
    const auto c = parameters<4>(*r, r->srh_parametersm, i_material, "Error SRH_recombination.");
    return srh_of(c, doping, n, p, dn, dp, ni, derivative);
}

double auger_recombination(int i_material, double n, double p, double dn, double dp, double ni,
                           bool derivative) {
    const simple_drift_type* r = drift_of(i_material);
    if (!r || !r->auger_recombinationl) return 0.0;
    const auto c = parameters<2>(*r, r->auger_parametersm, i_material, "Error Auger_recombination.");
    return auger_of(c, n, p, dn, dp, ni, derivative);
}

double get_recombination(int i_material, double doping, double n, double p, double ni,
                         recombination_parts* parts) {
    if (parts) *parts = {};
    const transport_point::point_model pm = transport_point::model_of(i_material);
    if (pm.cluster == 0) return 0.0;
    const std::string_view name = rtrim(pm.model->transport_modelc);
    if (name == "deactivated") return 0.0;
    if (name != "simple-drift-model") {
        out::print({"Error get_recombination: transport_modelC ill-defined."});
        out::print({cat("transport_modelC = ", name)});
        stop();
    }
    const recombination_parts r{srh_recombination(i_material, doping, n, p, 0.0, 0.0, ni, false),
                                auger_recombination(i_material, n, p, 0.0, 0.0, ni, false),
                                direct_recombination(i_material, n, p, 0.0, 0.0, ni, false)};
    if (parts) *parts = r;
    return r.srh + r.auger + r.direct;
}

double get_deriv_recombination(int i_material, double doping, double n, double p, double dn, double dp,
                               double ni) {
    const transport_point::point_model pm = transport_point::model_of(i_material);
    if (pm.cluster == 0) return 0.0;
    if (!pm.simple_drift) {
        out::print({"Error get_deriv_recombination: transport_modelC ill-defined."});
        stop();
    }
    return srh_recombination(i_material, doping, n, p, dn, dp, ni, true) +
           auger_recombination(i_material, n, p, dn, dp, ni, true) +
           direct_recombination(i_material, n, p, dn, dp, ni, true);
}

double get_recombination_input(int i_material, int adr, double n, double p, double ni,
                               recombination_parts* parts) {
    check_point(i_material, "Error get_recombination_input: i_material out of range.");
    const double q = e_charge();
    return get_recombination(i_material, doping_at(adr), n / q, p / q, ni / q, parts);
}

double get_deriv_recombination_input(int i_material, int adr, double n, double p, double dn, double dp,
                                     double ni) {
    check_point(i_material, "Error get_deriv_recombination_input: i_material out of range.");
    const double q = e_charge();
    return get_deriv_recombination(i_material, doping_at(adr), n / q, p / q, dn / q, dp / q, ni / q);
}

double getrecombinationrate(int adr, std::string_view kind) {
    return rate_of_kind(adr, rate_kind(kind));
}

void total_rates(std::span<double> totalv) {
    const int n = gitter::lengvecv;
    const std::uint64_t epoch = present_densities::reuse_epoch();
    if (epoch == 0 || !covers(fermi_level::fermi_nv, n) || !covers(fermi_level::fermi_pv, n)) {
        for (int a = 1; a <= n; ++a)
            at1(totalv, a) = rate_of_kind(a, kind_of_rate::total);
        return;
    }
    size_rates();
    size_points();
    const present_densities::unshifted_pass pass;
    for (int a = 1; a <= n; ++a)
        at1(totalv, a) = kept_rate_of_kind(a, kind_of_rate::total, epoch, [&pass, a] {
            return std::pair{pass.at(a, false), pass.at(a, true)};
        });
}

double getrecombinationrate_from(int adr, double n, double p) {
    return rate_with(adr, kind_of_rate::total, [n, p] { return std::pair{n, p}; });
}

namespace {

// The addresses the octants of a node see and the octants' volumes.
struct octant_set {
    std::array<int, 8> adr{};
    std::array<double, 8> volume{};
};

// The octants of each node of a 1D grid while a reuse scope of the present
// densities lives (present_densities::reuse_epoch): every evaluation of the
// current equations and every Jacobian integrate each node's rates. A node
// keeps them under the scope's number; the grid does not change within a
// scope.
struct kept_octants {
    std::uint64_t epoch = 0;
    octant_set set;
};
std::vector<kept_octants> node_octants;

const run_state::registrar octants_registered{[] { node_octants.clear(); }};

// The octants of node (i, j, k), kept (see kept_octants) or in `own`.
const octant_set& octants_of(int i, int j, int k, octant_set& own) {
    const auto octants = static_cast<std::size_t>(1 << module_common_masks::domain_dimension);
    const std::uint64_t epoch = present_densities::reuse_epoch();
    octant_set* set = &own;
    if (epoch != 0 && module_common_masks::domain_dimension == 1 && i >= 1 && i <= gitter::n_1) {
        if (node_octants.size() < static_cast<std::size_t>(gitter::n_1))
            node_octants.resize(static_cast<std::size_t>(gitter::n_1));
        kept_octants& kept = at1(node_octants, i);
        if (kept.epoch == epoch) return kept.set;
        kept.epoch = epoch;
        set = &kept.set;
    }
    structure_functions::get_addresses_from_phys(i, j, k, std::span<int>(set->adr.data(), octants));
    gridpostprocessing::getphysicalgridvolumes(std::span<double>(set->volume.data(), octants), i, j, k);
    return *set;
}

// The sum over the octants of node (i, j, k) of the octant's volume times
// value(address the octant sees); an address that several octants share is
// evaluated once. Octants outside the domain have no volume.
template <class F> double octant_integral(int i, int j, int k, const F& value) {
    const auto octants = static_cast<std::size_t>(1 << module_common_masks::domain_dimension);
    octant_set own;
    const octant_set& set = octants_of(i, j, k, own);
    const std::array<int, 8>& adr = set.adr;
    const std::array<double, 8>& volume = set.volume;
    std::array<double, 8> at{};
    double sum = 0.0;
    for (std::size_t o = 0; o < octants; ++o) {
        if (volume[o] == 0.0) continue;
        std::size_t seen = 0;
        while (seen < o && (adr[seen] != adr[o] || volume[seen] == 0.0))
            ++seen;
        at[o] = seen < o ? at[seen] : value(adr[o]);
        sum += volume[o] * at[o];
    }
    return sum;
}

} // namespace

double getintegratedrecombination(int i, int j, int k, std::optional<bool> average) {
    if (average && !*average) {
        out::print({"Error GetIntegratedRecombination: Internal error."});
        stop();
    }
    const double sum = octant_integral(i, j, k, [](int a) { return rate_of_kind(a, kind_of_rate::total); });
    if (average) return sum / gridpostprocessing::getphysicalgridvolume(i, j, k);
    return sum * e_charge();
}

double generation_at(int adr, std::string_view chargec) {
    const int i_material = structure_functions::getmaterialgridpointfrom_adr(adr);
    return getgenerationrate(i_material) +
           get_transport_on_halv::get_quant_gen(chargec, gitter::phys_gridm(adr, 1));
}

bool generation_on() {
    return mod_import_data::import_generation_datal || mod_solar::calculatesolarcelll ||
           get_transport_on_halv::quantum_generation_on();
}

double getintegratednetrate(int i, int j, int k, std::string_view chargec) {
    const double sum = octant_integral(i, j, k, [chargec](int a) {
        return rate_of_kind(a, kind_of_rate::total) - generation_at(a, chargec);
    });
    return sum * e_charge();
}

double getintegratedrecombination_derivative(int i, int j, int k, int option) {
    double value = 0.0;
    getintegratedrecombination_derivatives(i, j, k, std::span<const int>(&option, 1),
                                           std::span<double>(&value, 1));
    return value;
}

void getintegratedrecombination_derivatives(int i, int j, int k, std::span<const int> options,
                                            std::span<double> values) {
    constexpr std::size_t most = 3;
    for (const int option : options)
        if (option < 1 || option > 3 || options.size() > most) {
            out::print({"ERROR IN ROUTINE 'd_recombination_d_pot' only optionC can only be 1,2,or 3"});
            stop();
        }
    const bool any_n = std::any_of(options.begin(), options.end(), [](int o) { return o != 3; });
    const bool any_p = std::any_of(options.begin(), options.end(), [](int o) { return o != 2; });
    // The derivatives of the options at address a, the address's densities
    // and their changes looked up once for all of them.
    const auto at_address = [&](int a) {
        std::array<double, most> v{};
        const point_data* d = point_of(a);
        const int i_material = d ? d->i_material : structure_functions::getmaterialgridpointfrom_adr(a);
        if (!(d ? d->contributes : contributes(i_material))) return v;
        const double n = std::abs(present_densities::unshifted_density_at(a, "el"));
        const double p = std::abs(present_densities::unshifted_density_at(a, "hl"));
        const double dn_all = any_n ? -present_densities::deriv_density_at(a, "el") : 0.0;
        const double dp_all = any_p ? present_densities::deriv_density_at(a, "hl") : 0.0;
        const double ni = physical_data::intrinsicdensityv(a);
        const double q = e_charge();
        const double nq = n / q, pq = p / q, dnq = dn_all / q, dpq = dp_all / q, niq = ni / q;
        for (std::size_t m = 0; m < options.size(); ++m) {
            const int option = options[m];
            const double dn = option == 3 ? 0.0 : dn_all;
            const double dp = option == 2 ? 0.0 : dp_all;
            v[m] = d && d->simple ? deriv_recombination_scaled(*d, nq, pq, option == 3 ? 0.0 : dnq,
                                                               option == 2 ? 0.0 : dpq, niq)
                                  : get_deriv_recombination_input(i_material, a, n, p, dn, dp, ni);
        }
        return v;
    };
    // The octant integral of octant_integral, for every option at once.
    const auto octants = static_cast<std::size_t>(1 << module_common_masks::domain_dimension);
    octant_set own;
    const octant_set& set = octants_of(i, j, k, own);
    std::array<std::array<double, most>, 8> at{};
    std::array<double, most> sum{};
    for (std::size_t o = 0; o < octants; ++o) {
        if (set.volume[o] == 0.0) continue;
        std::size_t seen = 0;
        while (seen < o && (set.adr[seen] != set.adr[o] || set.volume[seen] == 0.0))
            ++seen;
        at[o] = seen < o ? at[seen] : at_address(set.adr[o]);
        for (std::size_t m = 0; m < options.size(); ++m)
            sum[m] += set.volume[o] * at[o][m];
    }
    for (std::size_t m = 0; m < options.size(); ++m)
        values[m] = sum[m] * e_charge();
}

double getgenerationrate(int i_material) {
    check_point(i_material, "Error GetGenerationRate: i_material out of range.");
    double g = 0.0;
    // Both sources are filled at start-up: the imported rate by the data
    // import, the light by the solar-cell model.
    if (mod_import_data::import_generation_datal) {
        const auto& data = mod_import_data::generation_datam;
        if (!data.allocated() || data.extent(1) < i_material || data.extent(2) < 1)
            stop("Error GetGenerationRate: imported generation rate missing.");
        g += data(i_material, 1) * mod_input_scaling::n3d0;
    }
    if (mod_solar::calculatesolarcelll) {
        const auto& light = mod_solar::generationratelightmatgridv;
        if (!light.allocated() || light.extent(1) < i_material)
            stop("Error GetGenerationRate: light generation rate missing.");
        g += light(i_material);
    }
    return g;
}

} // namespace sq3::mod_recombination
