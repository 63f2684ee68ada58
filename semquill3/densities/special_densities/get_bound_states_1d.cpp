/*
 * Picks out the eigenstates that are concentrated in a given interval of a one-dimensional quantum
 * cluster and stores them per bound-state set. Control enters at get_em_all, which first turns
 * interval ends in nm into cluster-local points, then sizes work arrays from the current solution,
 * lets get_bound_state fill them, and copies the result trimmed into the set. The located points
 * are kept in the set, while the states are replaced on each refill. Sets, models, solutions and
 * grid are shared namespace data, so they must be set up before the call.
 */
#include "densities/special_densities/get_bound_states_1d.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "densities/special_densities/bound_states_1d.hpp"
#include "densities/special_densities/special_input_messages.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/block_entries.hpp"
#include "interface_to_input_parser/input_block_one.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>

namespace sq3::get_bound_states_1d {

namespace {

namespace bs = bound_states_1d;
constexpr std::string_view keyword = "$quantum-bound-states";

// Cluster-local point nearest to x (nm): the walk over the material points
// stops where the distance starts to grow. 0 when the point lies in no
// cluster or the distance never grows.
int locate(double x) {
    const int n = grid_sources::n_material_points();
    // The walk starts from the distance to the origin and relies on ascending coordinates. With
    // points at 1, 2, 3 and 4 nm, x = 2.2 gives distances 1.2, 0.2, 0.8 and stops at the third, so
    // node 2 is taken. An equal distance does not stop it: x = 2.5 yields node 3.
    double previous = std::abs(0.0 - x);
    for (int m = 1; m <= n; ++m) {
        const double d = std::abs(input_block_one::material_coordinates(m)[0] - x);
        if (d > previous) {
            // Nearer to the origin than to the first point: the first point is the nearest there is.
            const int node = std::max(m - 1, 1);
            return gitter::quantumreg_numm(node, 1, 1);
        }
        previous = d;
    }
    return 0;
}

// The stop's own lines, then the end of the set that lies in no quantum cluster
// and where it stands.
[[noreturn]] void boundary_stop(const bs::set_of_states& s, int set, bool left) {
    out::print({"Wrong boundaries 'x_right' or 'x_left' set for "});
    out::print({"$quantum-bound-states "});
    out::print({"no quantum-region defined here"});
    const std::string_view specifier = left ? "x-left" : "x-right";
    out::print({std::string(specifier) + " =", left ? s.x_left : s.x_right, "[nm] of set", set,
                "lies in no quantum cluster; it stands at:"});
    special_input_messages::place(keyword, specifier, value_line(set, specifier, s.line));
    stop();
}

[[noreturn]] void out_of_range(const bs::set_of_states& s, std::string_view what, std::string_view specifier,
                               int value, int limit) {
    special_input_messages::asterisks();
    out::print({what, value});
    out::print({"allowed: 1 ..", limit});
    special_input_messages::place(keyword, specifier, s.line);
    stop();
}

// Box width (units of 1e-10 m) of local point i of cluster num_qc.
double box_width(int num_qc, int i) {
    // The grid spacings are indexed by global node, hence the step from local to global number;
    // h_1v(g) is the spacing to the right of g. An inner point owns half of both neighbouring
    // spacings, an end point only the half inside the cluster: spacings of 2 and 4 (1e-10 m) give
    // an inner width of 3, and a first point before a spacing of 2 gets 1.
    const int g = gitter::inv_quantumreg_numm(num_qc, i, 1);
    const int last = gitter::dim_qrv(num_qc);
    if (i == 1) return 1e10 * 0.5 * gitter::h_1v(g);
    if (i == last) return 1e10 * 0.5 * gitter::h_1v(g - 1);
    return 1e10 * 0.5 * (gitter::h_1v(g) + gitter::h_1v(g - 1));
}

} // namespace

void get_bound_state(int num_qc, int num_sg, int num_variants, double threshold, std::string_view chargec,
                     int i_left, int i_right, array1<int>& counts, array2<double>& energies,
                     array2<int>& numbers, array3<double>& psi2, int set) {
    // A carrier other than "el" or "hl" stops here; this is where a set left blank by the reader
    // ends if its equation exists.
    int charge = 0;
    if (chargec == "el") charge = 1;
    if (chargec == "hl") charge = 2;
    if (charge == 0) {
        out::print({"Error get_bound_state: chargeC ill-defined."});
        stop();
    }
    const auto& clusters = at1(quantum_solutions::sgchargev, charge).qcv;
    // These early returns leave the out arrays untouched, so the zeros the caller put in them
    // stand for no bound states.
    if (static_cast<int>(clusters.size()) < num_qc) return;
    const auto& equations = at1(clusters, num_qc).sgv;
    if (static_cast<int>(equations.size()) < num_sg) return;
    const auto& s = at1(equations, num_sg);
    if (s.num_ev == 0) return;
    const auto& scale =
        at1(at1(at1(quantum_models::def_quantum_modelsm, num_qc).sg_chargeV, charge).sg, num_sg).scalev;
    const int points = gitter::dim_qrv(num_qc);
    // Box widths depend only on the point, so they are computed once for all states and variants.
    // An interval with i_right below i_left gives an empty vector and a probability of 0 for each
    // state.
    std::vector<double> width(static_cast<std::size_t>(std::max(i_right - i_left + 1, 0)));
    for (int i = i_left; i <= i_right; ++i)
        width[static_cast<std::size_t>(i - i_left)] = box_width(num_qc, i);
    // Wave functions are stored either complex or real; std::norm is already the squared
    // magnitude, so both branches return |psi|^2.
    const auto psi2_at = [&](int i, int j, int v) {
        return s.psi_complexm.allocated() ? std::norm(s.psi_complexm(i, j, v, 1))
                                          : s.psi_realm(i, j, v, 1) * s.psi_realm(i, j, v, 1);
    };
    for (int v = 1; v <= num_variants; ++v) {
        int count = 0;
        for (int j = 1; j <= s.num_ev; ++j) {
            double p = 0.0;
            for (int i = i_left; i <= i_right; ++i)
                p += psi2_at(i, j, v) * width[static_cast<std::size_t>(i - i_left)];
            // The sum of |psi|^2 times box width becomes a probability only after division by the
            // variant's scale, so the threshold must be compared after this line.
            p /= scale(v);
            out::print({"int:", j, p});
            // Written as a negated comparison so that a NaN probability is skipped too; a
            // probability equal to the threshold is not kept.
            if (!(p > threshold)) continue;
            // Tested before the count grows: state 1000 is still stored and a further one stops
            // the run before it could write past the last column.
            if (count == bs::max_kept_states) {
                out::print({"Error get_bound_state: more than", bs::max_kept_states,
                            "states above the threshold in set", set});
                out::print({"variant:", v, " state:", j, " threshold:", threshold});
                out::print({"Raise 'threshold' or narrow 'x-left' .. 'x-right' of $quantum-bound-states."});
                stop();
            }
            ++count;
            energies(v, count) = s.eigenvaluesv(j, v, 1);
            // Kept states are packed to the front, and the solver's own number is remembered.
            // Probabilities 0.9, 0.2, 0.6 with threshold 0.5 give a count of 2 and the numbers 1
            // and 3.
            numbers(v, count) = j;
            // The density is copied over the whole cluster, not just the interval that selected
            // the state.
            for (int i = 1; i <= points; ++i)
                psi2(v, count, i) = psi2_at(i, j, v);
        }
        counts(v) = count;
    }
}

int value_line(int set, std::string_view specifier, int entry_line) {
    // Walks the input block afresh, since a set keeps only the line of its entry and not one for
    // each value.
    block_entries::entries e(keyword);
    while (e.next()) {
        int number = 0;
        double value = 0.0;
        if (e.get("set-number", number) && number == set && e.get(specifier, value)) return e.line();
    }
    return entry_line;
}

void get_em_all() {
    if (bs::num_of_sets == 0) return;
    // One set without located ends makes the loop below locate all of them again; once every end
    // is nonzero, later calls skip the search.
    const bool unlocated =
        std::any_of(bs::bound_states.begin(), bs::bound_states.end(),
                    [](const bs::set_of_states& s) { return s.i_left == 0 || s.i_right == 0; });
    if (unlocated)
        for (int n = 1; n <= static_cast<int>(bs::bound_states.size()); ++n) {
            bs::set_of_states& s = at1(bs::bound_states, n);
            s.i_left = locate(s.x_left);
            s.i_right = locate(s.x_right);
            if (s.i_left == 0 || s.i_right == 0) boundary_stop(s, n, s.i_left == 0);
        }

    const auto& models = quantum_models::def_quantum_modelsm;
    for (int n = 1; n <= bs::num_of_sets; ++n) {
        bs::set_of_states& s = at1(bs::bound_states, n);
        if (models.empty()) continue;
        // Checked before the number is used as an index into the models.
        if (s.quantum_region > gitter::num_qr_regions)
            out_of_range(s, "quantum region does not exist:", "quantum-region", s.quantum_region,
                         gitter::num_qr_regions);
        const auto& model = at1(models, s.quantum_region);
        // A blank carrier is looked up as electrons here, but the skip below does not apply to it,
        // so it runs into one of the stops instead of being passed over.
        const int charge = s.chargec == "hl" ? 2 : 1;
        const int num_sg = at1(model.sg_chargeV, charge).num_sg;
        // The set is left as it was, because nothing has been written to its results yet.
        if ((s.chargec == "el" || s.chargec == "hl") && num_sg == 0) continue;
        if (s.num_sg > num_sg)
            out_of_range(s, "Schroedinger equation does not exist:", "num-schroedinger-equation", s.num_sg,
                         num_sg);
        const int variants = at1(at1(model.sg_chargeV, charge).sg, s.num_sg).num_deg;
        const int points = gitter::dim_qrv(s.quantum_region);
        // Room for every state the equation has, up to the most one update keeps.
        const auto& clusters = at1(quantum_solutions::sgchargev, charge).qcv;
        // At least one column is allocated even when there is no solution for this equation or it
        // has no states; the count then stays 0.
        int num_ev = 1;
        if (static_cast<int>(clusters.size()) >= s.quantum_region &&
            static_cast<int>(at1(clusters, s.quantum_region).sgv.size()) >= s.num_sg)
            num_ev = std::max(at1(at1(clusters, s.quantum_region).sgv, s.num_sg).num_ev, 1);
        const int width = std::min(num_ev, bs::max_kept_states);
        array1<int> counts({variants}, 0);
        array2<double> energies({variants, width}, 0.0);
        array2<int> numbers({variants, width}, 0);
        array3<double> psi2({variants, width, points}, 0.0);
        get_bound_state(s.quantum_region, s.num_sg, variants, s.threshold, s.chargec, s.i_left, s.i_right,
                        counts, energies, numbers, psi2, n);
        // The stored arrays are cut to the fullest variant. Counts of 3 and 1 give three columns,
        // and the second variant holds zeros in columns 2 and 3, so readers must go by
        // num_bound_states.
        int n_max = 0;
        for (int v = 1; v <= variants; ++v)
            n_max = std::max(n_max, counts(v));
        s.num_variants = variants;
        s.num_bound_states = counts;
        s.num_ev.allocate({variants, n_max}, 0);
        s.e_val.allocate({variants, n_max}, 0.0);
        s.psi.allocate({variants, n_max, points}, 0.0);
        for (int v = 1; v <= variants; ++v)
            for (int k = 1; k <= n_max; ++k) {
                s.num_ev(v, k) = numbers(v, k);
                s.e_val(v, k) = energies(v, k);
                for (int i = 1; i <= points; ++i)
                    s.psi(v, k, i) = psi2(v, k, i);
            }
        // One line per variant with its number and the kept state numbers, padded with zeros up to
        // n_max.
        for (int v = 1; v <= variants; ++v) {
            std::string line = " bound_states:" + s.chargec + out::sformat("(I11)", {v});
            for (int k = 1; k <= n_max; ++k)
                line += out::sformat("(I11)", {s.num_ev(v, k)});
            out::line(line);
        }
    }
}

} // namespace sq3::get_bound_states_1d
