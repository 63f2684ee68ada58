// The bound-state store and the reader of "$quantum-bound-states": three
// walks over the entries (count, check the numbering, read), then the check
// that each cluster, equation and carrier has at most one set.
#include "densities/special_densities/bound_states_1d.hpp"

#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "densities/special_densities/special_input_messages.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"

#include <algorithm>
#include <string_view>

namespace sq3::bound_states_1d {

int num_of_sets = 0;
std::vector<set_of_states> bound_states;
int max_num_qr = 0, max_num_sg = 0;
array2<set_to_qr_typ> set_to_qreg;

void reset() {
    num_of_sets = 0;
    bound_states.clear();
    max_num_qr = max_num_sg = 0;
    set_to_qreg.deallocate();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::bound_states_1d

namespace sq3::mod_read_bound_states {

namespace {

using block_entries::entries;
namespace bs = bound_states_1d;
namespace msg = special_input_messages;

constexpr std::string_view keyword = "$quantum-bound-states";

template <class T> void required(entries& e, std::string_view specifier, std::string_view message, T& value) {
    if (!e.get(specifier, value)) msg::missing(true, message, keyword, specifier, e.line());
}

// Bands of the carrier (1 electrons, 2 holes) that a single-band model of
// cluster q names. Each such valence band is one hole equation; a conduction
// band gives one equation per strain-split group of its minima, counted only
// once the band structure is set up, and none without such a band.
int single_band_bands(int q, int carrier) {
    std::vector<int> bands;
    for (const auto& m : mod_qm_models::qm_models)
        if (m.cluster_number == q && m.carrier == carrier && m.model_type == 1)
            bands.insert(bands.end(), m.bands.begin(), m.bands.end());
    std::sort(bands.begin(), bands.end());
    return static_cast<int>(std::unique(bands.begin(), bands.end()) - bands.begin());
}

} // namespace

void read_bound_states() {
    bs::reset();
    const int count = msg::numbered_entries(keyword, "set-number");
    if (count == 0) return;
    bs::num_of_sets = count;
    bs::bound_states.assign(static_cast<std::size_t>(count), bs::set_of_states{});

    for (entries e(keyword); e.next();) {
        int number = 0;
        if (!e.get("set-number", number)) continue;
        bs::set_of_states& s = at1(bs::bound_states, number);
        s.line = e.line();
        required(e, "quantum-region", "missing specifier for quantum region", s.quantum_region);
        required(e, "num-schroedinger-equation", "missing specifier for num-schroedinger-equation", s.num_sg);
        std::string charge;
        required(e, "charge", "missing specifier for charge", charge);
        if (charge == "el" || charge == "hl") {
            s.chargec = charge;
        } else {
            msg::asterisks();
            out::print({"wrong input for :"});
            msg::place(keyword, "charge", e.line());
            out::print({"input should be either 'el' or 'hl' !"});
            s.chargec = "  ";
        }
        required(e, "x-left", "missing specifier for x-left", s.x_left);
        required(e, "x-right", "missing specifier for x-right", s.x_right);
        required(e, "threshold", "missing specifier for threshold", s.threshold);
    }

    for (const bs::set_of_states& s : bs::bound_states) {
        bs::max_num_qr = std::max(bs::max_num_qr, s.quantum_region);
        bs::max_num_sg = std::max(bs::max_num_sg, s.num_sg);
    }
    // Cluster and equation index the table: numbers below 1 have no place in
    // it, a set names a quantum cluster of the run, and the largest equation
    // number sizes the table with the clusters: checked against the memory
    // before it does.
    const int clusters = gitter::num_qr_regions;
    for (const bs::set_of_states& s : bs::bound_states) {
        const bool region = s.quantum_region < 1;
        if (region || s.num_sg < 1) {
            msg::asterisks();
            out::print({region ? "quantum region must be at least 1: "
                               : "Schroedinger equation must be at least 1: ",
                        region ? s.quantum_region : s.num_sg});
            msg::place(keyword, region ? "quantum-region" : "num-schroedinger-equation", s.line);
            stop();
        }
        if (s.quantum_region > clusters) {
            msg::asterisks();
            out::print({"quantum region ", s.quantum_region, " is not a quantum cluster of this run: 1 ..",
                        clusters});
            msg::place(keyword, "quantum-region", s.line);
            stop();
        }
        // The equation number of a hole set counts the cluster's hole
        // equations, and that of a carrier without equations, whose set is
        // passed over, has 1 as its only number; an electron set of a
        // cluster with single-band electrons is checked once they are set up.
        if (s.chargec != "el" && s.chargec != "hl") continue;
        const bool holes = s.chargec == "hl";
        const int equations = single_band_bands(s.quantum_region, holes ? 2 : 1);
        if (!holes && equations > 0) continue;
        const int limit = std::max(equations, 1);
        if (s.num_sg > limit) {
            msg::asterisks();
            out::print({"Schroedinger equation does not exist: num-schroedinger-equation =", s.num_sg});
            out::print({"quantum cluster", s.quantum_region, "solves", equations,
                        holes ? "single-band hole equations: the number must lie within 1 .."
                              : "single-band electron equations: the number must lie within 1 ..",
                        limit});
            msg::place(keyword, "num-schroedinger-equation", s.line);
            stop();
        }
    }
    const double per_equation = static_cast<double>(bs::max_num_qr) * sizeof(bs::set_to_qr_typ);
    const auto table_bytes = [per_equation](long long n) { return per_equation * static_cast<double>(n); };
    if (!memorymanagement::can_hold(table_bytes(bs::max_num_sg))) {
        const auto widest = std::max_element(
            bs::bound_states.begin(), bs::bound_states.end(),
            [](const bs::set_of_states& l, const bs::set_of_states& r) { return l.num_sg < r.num_sg; });
        msg::asterisks();
        memorymanagement::too_large_lines(
            "num-schroedinger-equation", bs::max_num_sg, "the table of the sets of each cluster and equation",
            table_bytes(bs::max_num_sg), memorymanagement::largest_held(bs::max_num_sg, table_bytes));
        msg::place(keyword, "num-schroedinger-equation", widest->line);
        stop();
    }
    bs::set_to_qreg.allocate({bs::max_num_qr, bs::max_num_sg});
    for (int n = 1; n <= count; ++n) {
        const bs::set_of_states& s = at1(bs::bound_states, n);
        bs::set_to_qr_typ& t = bs::set_to_qreg(s.quantum_region, s.num_sg);
        int* slot = s.chargec == "el" ? &t.el_set : s.chargec == "hl" ? &t.hl_set : nullptr;
        if (!slot) continue;
        if (*slot != 0) {
            out::print({"ERROR in keyword '$quantum-bound-states'"});
            out::print({"FOR each quantum region, num_schroedinger and charge only"});
            out::print({"one set of bound states can be used!"});
            out::print({"Please check set_number:", n});
            msg::place(keyword, "set-number", s.line);
            stop();
        }
        *slot = n;
    }
}

} // namespace sq3::mod_read_bound_states
