#include "interface_to_input_parser/gap_at_temperature.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"
#include "input_parser/band_parameters/band_parameters_common.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/band_parameters/kp_parameters.hpp"
#include "input_parser/band_parameters/record_places.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace sq3::gap_at_temperature {

namespace {

namespace gp = mod_global_parameters;

// The run's temperature set to t for the life of the guard; the energies
// read it. The run's own temperature is put back at the end, also when an
// accessor stops.
class temperature_at {
  public:
    explicit temperature_at(double t) : saved_(gp::lattice_temp) { gp::lattice_temp = t; }
    ~temperature_at() { gp::lattice_temp = saved_; }
    temperature_at(const temperature_at&) = delete;
    temperature_at& operator=(const temperature_at&) = delete;

  private:
    double saved_;
};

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

// The lowest conduction-band energy at temperature t.
double lowest_cb(int n, const band_parameters::alloy_content& x, double t) {
    const temperature_at at(t);
    double lowest = std::numeric_limits<double>::infinity();
    for (int b = 1; b <= num_cbands(n); ++b)
        lowest = std::min(lowest, cb_energy(n, b, x));
    return lowest;
}

// The highest valence band: the program's own for wurtzite and for a
// zincblende spin-orbit splitting of 0 or more (the heavy and light holes at
// e_v + Delta_so / 3). A negative splitting puts the split-off band, at
// e_v - 2 Delta_so / 3, above them.
double top_of(const valence_top& v) {
    namespace kp = input_kp_parameters;
    const auto& d = v.splittings;
    if (v.wurtzite) return -kp::get_band_gap_wz(0.0, v.e_v, d[0], d[1], d[2]);
    return d[0] >= 0.0 ? -kp::get_band_gap_zb(0.0, v.e_v, d[0]) : v.e_v - 2.0 * d[0] / 3.0;
}

// The gap to the highest valence band.
double gap_of(const valence_top& v, double e_c) {
    namespace kp = input_kp_parameters;
    const auto& d = v.splittings;
    if (v.wurtzite) return kp::get_band_gap_wz(e_c, v.e_v, d[0], d[1], d[2]);
    return d[0] >= 0.0 ? kp::get_band_gap_zb(e_c, v.e_v, d[0]) : e_c - top_of(v);
}

// A material and alloy content whose gap is 0 or below at a temperature of the run.
struct closing {
    int material = 0; // of the input's material list
    band_parameters::alloy_content x;
    double closed = 0.0;    // the run's temperature at which it is closed [K]
    bool sweep_end = false; // that temperature is the end of the sweep
    bool open_at_0 = false; // the gap is open at 0 K
    // The largest temperature below `closed` at which the gap is open (a
    // bisection from 0 K); 0 for a gap closed at 0 K.
    double temperature = 0.0;
    double gap = 0.0; // at `closed` [eV]
};

// Whether a names its material before b: the lower temperature below which
// the gap is open, and of gaps closed at 0 K the lowest gap.
bool before(const closing& a, const closing& b) {
    if (a.temperature != b.temperature) return a.temperature < b.temperature;
    return !a.open_at_0 && a.gap < b.gap;
}

// The largest temperature below `closed` at which the gap is open, from an
// open gap at 0 K: a bisection to the last double.
double open_below(int n, const band_parameters::alloy_content& x, const valence_top& v, double closed) {
    double open = 0.0;
    for (int i = 0; i < 2000; ++i) {
        const double mid = 0.5 * (open + closed);
        if (!(mid > open && mid < closed)) break;
        (gap_of(v, lowest_cb(n, x, mid)) > 0.0 ? open : closed) = mid;
    }
    return open;
}

// A temperature [K] as the refusal states it: rounded down to eight
// significant digits, so that the stated value itself is below t.
std::string stated_below(double t) {
    if (!(t > 0.0)) return out::sformat("(F0.1)", {0.0});
    const int decimals = std::max(0, 7 - static_cast<int>(std::floor(std::log10(t))));
    const double scale = std::pow(10.0, decimals);
    return out::sformat("(F0." + std::to_string(decimals) + ")", {std::floor(t * scale) / scale});
}

// The valence-band maximum as the refusal explains it.
std::string top_text(const valence_top& v) {
    if (v.wurtzite)
        return "the highest edge of the splittings Delta_1 .. Delta_3 above the valence-band energy";
    if (v.splittings[0] >= 0.0) return "the heavy and light holes, Delta_so/3 above the valence-band energy";
    return "the split-off band, -2 Delta_so/3 above the valence-band energy (Delta_so below 0)";
}

// The lines of the input or the database that give the gap: the band
// energies, the Varshni parameters where the law is on, and the splittings.
void place_gap_values(int n) {
    using band_parameters::record_item;
    std::vector<record_item> items = {{"conduction-band-energies", "bow-conduction-band-energies"}};
    if (control_numeric::varshniparametersonl) items.push_back({"varshni-parameters", ""});
    items.push_back({"valence-band-energies", "bow-valence-band-energies"});
    items.push_back({"6x6kp-parameters", "bow-6x6kp-parameters"});
    out::print({"The gap follows from these values:"});
    band_parameters::place_record_values(n, items);
}

[[noreturn]] void refuse(const closing& c) {
    const auto& info = at1(module_type_material_info::material_info, c.material);
    const int n = info.material_number;
    const valence_top v = valence_of(n, c.x);
    const double e_c = lowest_cb(n, c.x, c.closed);
    const double g = gap_of(v, e_c);
    const bool ternary = info.material_model_number == 2 || info.material_model_number == 4;
    if (c.open_at_0) {
        out::print({"Error $global-parameters: the lattice temperature closes the band gap of material " +
                    std::to_string(c.material) + " '" + info.material_name + "'."});
        out::print({"lattice-temperature =", gp::lattice_temp, "[K]"});
        if (c.sweep_end) out::print({"The temperature sweep ends at", c.closed, "[K]."});
        if (ternary) out::print({"alloy content x =", c.x.front()});
        out::print(
            {"gap =", g, "[eV] at", c.closed, "[K]: the conduction-band minimum (with the Varshni shift"});
        out::print({"alpha T^2/(T + beta)) lies at or below the valence-band maximum."});
        out::print({"The gap is positive below T = " + stated_below(c.temperature) +
                    " [K], the lowest temperature at which a material of the device closes its gap."});
        block_entries::place_lines(gp::lattice_temp_line,
                                   gp::lattice_temp_from_input ? "$global-parameters"
                                                               : "$global-parameters (database)",
                                   "lattice-temperature", block_entries::labels::compact);
    } else {
        // Closed at 0 K too: the values of the material, not the temperature, close it.
        out::print({"Error check_gaps: the band gap of material " + std::to_string(c.material) + " '" +
                    info.material_name + "' is 0 or below at the run's temperature and at 0 K."});
        out::print({"lattice-temperature =", gp::lattice_temp, "[K]"});
        if (c.sweep_end) out::print({"The temperature sweep ends at", c.closed, "[K]."});
        if (ternary) out::print({"alloy content x =", c.x.front()});
        out::print(
            {"gap =", g, "[eV] at", c.closed, "[K] and", gap_of(v, lowest_cb(n, c.x, 0.0)), "[eV] at 0 [K]"});
        out::print({"conduction-band minimum =", e_c, "[eV] at", c.closed, "[K]"});
        out::print({"valence-band maximum =", top_of(v), "[eV]: " + top_text(v)});
        if (!v.wurtzite) out::print({"Delta_so =", v.splittings[0], "[eV]"});
    }
    place_gap_values(n);
    stop();
}

// Per quantum cluster (element q - 1 for cluster q): whether its k.p set-up
// takes a conduction band at or below the valence band with its warning and
// goes on (E_separate at the top of the valence band), as the set-up of 4-
// and 6-band hole models does; an 8-band model of the cluster stops on it.
std::vector<bool> clusters_that_warn_of_a_closed_gap() {
    std::vector<bool> four_or_six, eight;
    for (const type_qm_model& m : mod_qm_models::qm_models) {
        if (m.cluster_number < 1) continue;
        const auto c = static_cast<std::size_t>(m.cluster_number);
        if (four_or_six.size() < c) {
            four_or_six.resize(c, false);
            eight.resize(c, false);
        }
        if (m.model_type == 2) at1(eight, m.cluster_number) = true;
        if (m.model_type == 3 || m.model_type == 4) at1(four_or_six, m.cluster_number) = true;
    }
    for (std::size_t c = 0; c < four_or_six.size(); ++c)
        four_or_six[c] = four_or_six[c] && !eight[c];
    return four_or_six;
}

// Whether material grid point p lies in a quantum cluster of `warned`.
bool in_warned_cluster(const std::vector<bool>& warned, int p) {
    const auto& belongs = mod_belongs_to_quantum_cluster::belongs_to_quantum_cluster;
    if (p < 1 || p > static_cast<int>(belongs.size())) return false;
    const int c = at1(belongs, p);
    return c >= 1 && c <= static_cast<int>(warned.size()) && at1(warned, c);
}

} // namespace

void check_gaps() {
    if (control_numeric::brokengapl) return;
    // The coldest and the hottest step of the run: its start and the end of
    // its sweep. A conduction band shifts with the temperature one way (the
    // sign of its alpha), so no step between closes a gap that both keep open.
    double coldest = gp::lattice_temp, hottest = gp::lattice_temp;
    bool cold_end = false, hot_end = false;
    if (gp::temperaturesweepl && gp::temperaturesweepnumberofsteps > 0) {
        const double last =
            gp::lattice_temp + gp::temperaturesweepnumberofsteps * gp::temperaturesweepstepsize;
        if (last > hottest) {
            hottest = last;
            hot_end = true;
        } else if (last < coldest) {
            // A step below the lowest lattice temperature runs at that one.
            coldest = std::max(last, limits::temp_limit);
            cold_end = true;
        }
    }
    const auto& size = module_common_grid_conversion::grid_size;
    long long points = 1;
    for (int d = 0; d < module_common_masks::domain_dimension; ++d)
        points *= size[static_cast<std::size_t>(d)];
    // Each material and alloy content once, within the quantum clusters whose
    // k.p set-up warns of a closed gap and elsewhere; of those whose gap is
    // closed at a temperature of the run, the one that closes it at the lowest
    // temperature (0 K for a gap closed there already, then the lowest gap).
    // Within such a cluster a gap that the material's values close at 0 K
    // too goes on to that warning; one that a temperature of the run closes
    // is refused there as well.
    const std::vector<bool> warned = clusters_that_warn_of_a_closed_gap();
    std::set<std::tuple<int, double, bool>> done;
    std::optional<closing> first;
    for (long long p = 1; p <= points; ++p) {
        const auto c = material_point::locate_content("check_gaps", static_cast<int>(p));
        const bool ternary = c.kind == 2 || c.kind == 4;
        const double content = ternary ? c.x : 0.0;
        const bool warns = in_warned_cluster(warned, static_cast<int>(p));
        if (!done.insert({c.material, content, warns}).second) continue;
        if (material_point::crystal_of_kind(c.kind).empty()) continue;
        const band_parameters::alloy_content x = {content};
        const int n = at1(module_type_material_info::material_info, c.material).material_number;
        const valence_top v = valence_of(n, x);
        closing found{c.material, x};
        found.gap = gap_of(v, lowest_cb(n, x, hottest));
        if (!(found.gap > 0.0)) {
            found.closed = hottest;
            found.sweep_end = hot_end;
        } else {
            found.gap = gap_of(v, lowest_cb(n, x, coldest));
            if (found.gap > 0.0) continue;
            found.closed = coldest;
            found.sweep_end = cold_end;
        }
        found.open_at_0 = gap_of(v, lowest_cb(n, x, 0.0)) > 0.0;
        if (!found.open_at_0 && warns) continue;
        if (found.open_at_0) found.temperature = open_below(n, x, v, found.closed);
        if (!first || before(found, *first)) first = found;
    }
    if (first) refuse(*first);
}

} // namespace sq3::gap_at_temperature
