#include "interface_to_input_parser/gap_at_temperature.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/material_point.hpp"

#include <algorithm>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace sq3::gap_at_temperature {

namespace {

namespace gp = mod_global_parameters;

// The gap of material n at alloy content x and temperature t; the energies
// read the temperature of the run, which is restored.
double gap(int n, const band_parameters::alloy_content& x, double t) {
    const double saved = gp::lattice_temp;
    gp::lattice_temp = t;
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -std::numeric_limits<double>::infinity();
    for (int b = 1; b <= num_cbands(n); ++b)
        lowest = std::min(lowest, cb_energy(n, b, x));
    for (int b = 1; b <= num_vbands(n); ++b)
        highest = std::max(highest, vb_energy(n, b, x));
    gp::lattice_temp = saved;
    return lowest - highest;
}

[[noreturn]] void refuse(int m, const band_parameters::alloy_content& x, double t, double g, bool sweep_end) {
    const auto& info = at1(module_type_material_info::material_info, m);
    const int n = info.material_number;
    // The gap falls with the temperature from 0 K on: the largest temperature
    // of an open gap, by bisection.
    double open = 0.0, closed = t;
    for (int i = 0; i < 200 && closed - open > 1e-9 * closed; ++i) {
        const double mid = 0.5 * (open + closed);
        (gap(n, x, mid) > 0.0 ? open : closed) = mid;
    }
    out::print({"Error $global-parameters: the lattice temperature closes the band gap of material " +
                std::to_string(m) + " '" + info.material_name + "'."});
    if (sweep_end) out::print({"The temperature sweep ends at", t, "[K]."});
    out::print({"lattice-temperature =", t, "[K]"});
    if (info.material_model_number == 2 || info.material_model_number == 4)
        out::print({"alloy content x =", x.front()});
    out::print(
        {"gap =", g, "[eV]: the lowest conduction band (with the Varshni shift alpha T^2/(T + beta))"});
    out::print({"lies below the highest valence band. The gap is positive below T =", open, "[K]."});
    block_entries::place_lines(gp::lattice_temp_line,
                               gp::lattice_temp_from_input ? "$global-parameters"
                                                           : "$global-parameters (database)",
                               "lattice-temperature", block_entries::labels::compact);
    stop();
}

} // namespace

void check_gaps() {
    if (!control_numeric::varshniparametersonl) return;
    std::vector<std::pair<double, bool>> temperatures = {{gp::lattice_temp, false}};
    if (gp::temperaturesweepl && gp::temperaturesweepnumberofsteps > 0)
        temperatures.emplace_back(
            gp::lattice_temp + gp::temperaturesweepnumberofsteps * gp::temperaturesweepstepsize, true);
    const auto& size = module_common_grid_conversion::grid_size;
    long long points = 1;
    for (int d = 0; d < module_common_masks::domain_dimension; ++d)
        points *= size[static_cast<std::size_t>(d)];
    // Each material and alloy content once.
    std::set<std::pair<int, double>> done;
    band_parameters::alloy_content x = {0.0};
    for (long long p = 1; p <= points; ++p) {
        const auto c = material_point::locate_content("check_gaps", static_cast<int>(p));
        const bool ternary = c.kind == 2 || c.kind == 4;
        const std::pair<int, double> key = {c.material, ternary ? c.x : 0.0};
        if (!done.insert(key).second) continue;
        x = {key.second};
        const int n = at1(module_type_material_info::material_info, c.material).material_number;
        if (!(gap(n, x, 0.0) > 0.0)) continue;
        for (const auto& [t, sweep_end] : temperatures) {
            const double g = gap(n, x, t);
            if (!(g > 0.0)) refuse(c.material, x, t, g, sweep_end);
        }
    }
}

} // namespace sq3::gap_at_temperature
