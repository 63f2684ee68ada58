#include "interface_to_input_parser/gap_at_temperature.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/kp_parameters.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"
#include "interface_to_input_parser/material_point.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sq3::gap_at_temperature {

namespace {

namespace gp = mod_global_parameters;

// What the gap of one material at one alloy content takes besides the
// conduction bands: its crystal, its valence-band energy and splittings,
// none of which depends on the temperature.
struct valence_top {
    bool wurtzite = false;
    double e_v = 0.0;
    std::vector<double> splittings; // zincblende Delta_so; wurtzite Delta_1 .. Delta_3 (eV)
};

valence_top valence_of(int n, const band_parameters::alloy_content& x) {
    valence_top v;
    v.wurtzite = material_point::crystal_of_kind(band_parameters::model_kind(n)) == "wz";
    v.e_v = vb_energy(n, 1, x);
    const auto six = kp_6x6_params(n, x);
    const std::size_t first = v.wurtzite ? 6 : 3, count = v.wurtzite ? 3 : 1;
    for (std::size_t i = first; i < first + count; ++i)
        v.splittings.push_back(i < six.size() ? six[i] : 0.0);
    return v;
}

// The lowest conduction-band energy at temperature t, the run's temperature restored.
double lowest_cb(int n, const band_parameters::alloy_content& x, double t) {
    const double saved = gp::lattice_temp;
    gp::lattice_temp = t;
    double lowest = std::numeric_limits<double>::infinity();
    for (int b = 1; b <= num_cbands(n); ++b)
        lowest = std::min(lowest, cb_energy(n, b, x));
    gp::lattice_temp = saved;
    return lowest;
}

// The gap to the highest valence band: the program's own gap for wurtzite
// and for a zincblende spin-orbit splitting of 0 or more. A negative
// splitting puts the split-off band, at e_v - 2 Delta_so / 3, above the
// heavy and light holes at e_v + Delta_so / 3.
double gap_of(const valence_top& v, double e_c) {
    namespace kp = input_kp_parameters;
    const auto& d = v.splittings;
    if (v.wurtzite) return kp::get_band_gap_wz(e_c, v.e_v, d[0], d[1], d[2]);
    return d[0] >= 0.0 ? kp::get_band_gap_zb(e_c, v.e_v, d[0]) : e_c - (v.e_v - 2.0 * d[0] / 3.0);
}

// A material and alloy content whose gap closes within the run.
struct closing {
    int material = 0; // of the input's material list
    band_parameters::alloy_content x;
    double temperature = 0.0; // the largest at which the gap is open (bisection)
};

// The largest temperature below `closed` at which the gap is open: the gap
// falls with the temperature, so a bisection from 0 K, to the last double.
double open_below(int n, const band_parameters::alloy_content& x, const valence_top& v, double closed) {
    double open = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double mid = 0.5 * (open + closed);
        if (!(mid > open && mid < closed)) break;
        (gap_of(v, lowest_cb(n, x, mid)) > 0.0 ? open : closed) = mid;
    }
    return open;
}

// The gap of material number n (of the database) at alloy content x and
// temperature t [K]; the energies read the temperature of the run, which is
// restored.
double gap(int n, const band_parameters::alloy_content& x, double t) {
    return gap_of(valence_of(n, x), lowest_cb(n, x, t));
}

// A temperature [K] as the refusal states it: rounded down to eight
// significant digits, so that the stated value itself is below t.
std::string stated_below(double t) {
    if (!(t > 0.0)) return out::sformat("(F0.1)", {0.0});
    const int decimals = std::max(0, 7 - static_cast<int>(std::floor(std::log10(t))));
    const double scale = std::pow(10.0, decimals);
    return out::sformat("(F0." + std::to_string(decimals) + ")", {std::floor(t * scale) / scale});
}

[[noreturn]] void refuse(const closing& c, double t, bool sweep_end) {
    const auto& info = at1(module_type_material_info::material_info, c.material);
    const int n = info.material_number;
    const double g = gap(n, c.x, t);
    out::print({"Error $global-parameters: the lattice temperature closes the band gap of material " +
                std::to_string(c.material) + " '" + info.material_name + "'."});
    out::print({"lattice-temperature =", gp::lattice_temp, "[K]"});
    if (sweep_end) out::print({"The temperature sweep ends at", t, "[K]."});
    if (info.material_model_number == 2 || info.material_model_number == 4)
        out::print({"alloy content x =", c.x.front()});
    out::print({"gap =", g, "[eV] at", t, "[K]: the conduction-band minimum (with the Varshni shift"});
    out::print({"alpha T^2/(T + beta)) lies at or below the valence-band maximum."});
    out::print({"The gap is positive below T = " + stated_below(c.temperature) +
                " [K], the lowest temperature at which a material of the device closes its gap."});
    block_entries::place_lines(gp::lattice_temp_line,
                               gp::lattice_temp_from_input ? "$global-parameters"
                                                           : "$global-parameters (database)",
                               "lattice-temperature", block_entries::labels::compact);
    stop();
}

} // namespace

void check_gaps() {
    if (!control_numeric::varshniparametersonl) return;
    // The hottest step of the run: its start or the end of its sweep. The
    // gap falls with the temperature, so no step between closes one that
    // these keep open.
    double hottest = gp::lattice_temp;
    bool sweep_end = false;
    if (gp::temperaturesweepl && gp::temperaturesweepnumberofsteps > 0) {
        const double last =
            gp::lattice_temp + gp::temperaturesweepnumberofsteps * gp::temperaturesweepstepsize;
        if (last > hottest) {
            hottest = last;
            sweep_end = true;
        }
    }
    const auto& size = module_common_grid_conversion::grid_size;
    long long points = 1;
    for (int d = 0; d < module_common_masks::domain_dimension; ++d)
        points *= size[static_cast<std::size_t>(d)];
    // Each material and alloy content once; of those that close their gap,
    // the one that closes it at the lowest temperature.
    std::set<std::pair<int, double>> done;
    std::optional<closing> first;
    for (long long p = 1; p <= points; ++p) {
        const auto c = material_point::locate_content("check_gaps", static_cast<int>(p));
        const bool ternary = c.kind == 2 || c.kind == 4;
        const std::pair<int, double> key = {c.material, ternary ? c.x : 0.0};
        if (!done.insert(key).second) continue;
        if (material_point::crystal_of_kind(c.kind).empty()) continue;
        const band_parameters::alloy_content x = {key.second};
        const int n = at1(module_type_material_info::material_info, c.material).material_number;
        const valence_top v = valence_of(n, x);
        if (!(gap_of(v, lowest_cb(n, x, 0.0)) > 0.0)) continue;
        if (gap_of(v, lowest_cb(n, x, hottest)) > 0.0) continue;
        const double open = open_below(n, x, v, hottest);
        if (!first || open < first->temperature) first = closing{c.material, x, open};
    }
    if (first) refuse(*first, hottest, sweep_end);
}

} // namespace sq3::gap_at_temperature
