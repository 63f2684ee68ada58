// The consistency checks of the quantum-model working tables and the
// records of mod_qm_models built from them.
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/quantum_cluster/mod_qm_models.hpp"
#include "input_parser/quantum_cluster/quantum_model_tables.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/text_util.hpp"

#include <algorithm>
#include <unordered_map>

namespace sq3::mod_get_quantum_models {

namespace {

namespace qm = mod_qm_cluster_grid_points;

// Prints the label and the values as one output line. An empty label is left out altogether, so
// that line starts with the first value.
template <class T> void values_line(std::string_view label, const std::vector<T>& values) {
    std::vector<out::item> items;
    if (!label.empty()) items.emplace_back(std::string(label));
    for (const T& v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// Check 1 (electrons) or 4 (holes): the model types fit the bands.
void check_types(const carrier_tables& t, bool electrons) {
    // The tests below work per cluster on the whole list of band types. Later steps rely on the
    // outcome: build_qm_models counts k.p bands in complete groups of two or three, and
    // check_integration_method takes the type of band 1 as that of the group.
    for (int c = 1; c <= qm::n_qm_clusters_defined; ++c) {
        const std::vector<int>& types = at1(t.types_for_cluster, c);
        // A cluster with no band of this carrier has nothing to check, and types[0] below needs at
        // least one element.
        if (types.empty()) continue;
        std::vector<bool> meaningful(types.size());
        // Types 0 and 1 treat each band on its own, so they fit at any band number. Other types
        // stay false here unless the carrier's own rule below admits them.
        for (std::size_t b = 0; b < types.size(); ++b)
            meaningful[b] = types[b] == 0 || types[b] == 1;
        if (electrons) {
            // Type 2 is accepted for electrons at band 1 alone: {2, 1} passes, while {1, 2} yields
            // true, false and ends in the error.
            if (types[0] == 2) meaningful[0] = true;
        } else {
            auto all = [&](int v) {
                return std::all_of(types.begin(), types.end(), [v](int x) { return x == v; });
            };
            // A hole k.p type is accepted only when it fills the whole list with its exact group
            // size. {4, 4} and {3, 3, 3} pass; {3, 3}, {2, 2, 3} and {4, 4, 0} do not, since in
            // each of them at least one k.p entry keeps its false mark.
            if ((types.size() == 2 && all(4)) || (types.size() == 3 && (all(2) || all(3))))
                meaningful.assign(types.size(), true);
        }
        if (std::all_of(meaningful.begin(), meaningful.end(), [](bool m) { return m; })) continue;
        entry_error_head();
        if (electrons) {
            out::print({"Quantum model type does not fit to the c-band number it "});
            out::print({"should be applied to. "});
        } else {
            out::print({"Quantum model type does not fit to the valence band"});
            out::print({"numbers it should be applied to. "});
        }
        out::print({"cluster-number : ", c});
        out::print({electrons ? "model type numbers for bands:" : "Model type numbers for valence bands:"});
        values_line("", types);
        values_line("Meaningful: ", std::vector<bool>(meaningful));
        out::print({electrons ? "Positions of model type numbers represent the cb number."
                              : "Positions of model type numbers represent the vb number."});
        out::print({"Whether the type numbers seem meaningful or not is"});
        out::print({"given by the logical array >meaningful<."});
        if (electrons) {
            out::print({"Original model type were:"});
            out::print({"don`t quantize        -> 0"});
            out::print({"simple effective mass -> 1"});
            out::print({"8x8kp used for Gamma  -> 2"});
            out::print({"Note that '2' is only allowed for Gamma (cb-number = 1)."});
        } else {
            out::print({"Original model types were:"});
            out::print({"don`t quantize        -> 0"});
            out::print({"simple effective mass -> 1"});
            out::print({"8x8 k.p               -> 2"});
            out::print({"6x6 k.p               -> 3"});
            out::print({"4x4 k.p               -> 4"});
            out::print({"tight binding         -> 5"});
            out::print({"Note that 6x6/8x8 k.p must be applied to valence band"});
            out::print({"numbers 1, 2 and 3."});
            out::print({"Note that 4x4 k.p must be applied to valence band"});
            out::print({"numbers 1 and 2 only."});
        }
        stop();
    }
}

// Check 2 or 5: a quantized periodic direction needs superlattice k points.
void check_superlattice_points(const carrier_tables& t, bool electrons) {
    for (int c = 1; c <= qm::n_qm_clusters_defined; ++c) {
        const auto& bcon = at1(t.bcon, c);
        for (std::size_t b = 0; b < bcon.size(); ++b)
            for (std::size_t j = 0; j < 3; ++j) {
                // All three conditions must hold for one band and one axis: the axis is switched
                // on in dirs, its boundary condition is 3, and its k point count is still 0. An
                // axis with dirs 0 may therefore carry condition 3 without any k points.
                if (!(at1(t.dirs, c)[b][j] == 1.0 && bcon[b][j] == 3 && at1(t.num_ks, c)[b][j] == 0))
                    continue;
                if (electrons) {
                    out::print({"Error check_for_unique_clustering:"});
                    out::print({"SUBROUTINE: get_quantum_models"});
                    out::print({"For each superlattice direction has to exist a num-ks-xxx > 0"});
                    out::print({"quantum cluster:", c});
                    out::print({"Conduction band"});
                } else {
                    out::print({"Error check_for_unique_clustering: SUBROUTINE get_quantum_models"});
                    out::print({"For each superlattice direction has to exist a num-ks-xxx > 0"});
                    out::print({"quantum cluster = ", c});
                    out::print({"Valence band"});
                }
                stop();
            }
    }
}

// Check 3 or 6: k.p models of one- and two-dimensional runs need an
// integration method.
void check_integration_method(const carrier_tables& t, bool electrons) {
    // Runs with three dimensions leave here, so their integration method may stay unset.
    if (module_common_masks::domain_dimension > 2) return;
    for (int c = 1; c <= qm::n_qm_clusters_defined; ++c) {
        const auto& types = at1(t.types_for_cluster, c);
        // The type of band 1 stands for the cluster. For electrons no other band can hold type 2,
        // and for holes a value above 1 there means a complete k.p group; both follow from
        // check_types, which check_tables runs first.
        if (types.empty() || !(electrons ? types[0] == 2 : types[0] > 1)) continue;
        // A number below 1 counts as no method given. The entry of band 1 is the one examined, in
        // line with the type test above.
        if (at1(t.int_meth, c)[0] >= 1) continue;
        out::print({"Error check_for_unique_clustering:"});
        out::print({"SUBROUTINE: get_quantum_models"});
        out::print({electrons ? "For 8x8 k.p in Gamma band, an integration method"
                              : "For k.p in valence band, an integration method"});
        out::print({"is needed for Brillouin zone integration (1D and 2D only)!"});
        out::print({electrons ? "Keyword:   quantum-model-electrons" : "Keyword:   quantum-model-holes"});
        out::print({"Specifier: method-of-brillouin-zone-integration"});
        stop();
    }
}

// Fills the fields of a record that depend on one band of one cluster. The caller sets model
// number, carrier, type, cluster and band list itself. Both c and b count from 1, and b must lie
// within the tables of cluster c.
void copy_band(type_qm_model& r, const carrier_tables& t, int c, int b) {
    r.eigv = at1(at1(t.eigv, c), b);
    r.emax = at1(at1(t.emax, c), b);
    r.occupancy_max = at1(at1(t.occupancy_max, c), b);
    r.occupancy_min = at1(at1(t.occupancy_min, c), b);
    r.sep_mod = at1(at1(t.sep_mod, c), b);
    const auto& dirs = at1(at1(t.dirs, c), b);
    // The working table keeps the axis switches as doubles and the record keeps them as integers;
    // the cast drops any fraction, so 1.0 becomes 1.
    for (std::size_t d = 0; d < 3; ++d)
        r.dirs[d] = static_cast<int>(dirs[d]);
    r.bcon = at1(at1(t.bcon, c), b);
    r.num_ks = at1(at1(t.num_ks, c), b);
    r.num_kpar = at1(at1(t.num_kpar, c), b);
    r.num_kpar_line = at1(at1(t.num_kpar_line, c), b);
    r.int_meth = at1(at1(t.int_meth, c), b);
    r.k_range_meth = at1(at1(t.k_range_meth, c), b);
    r.k_range = at1(at1(t.k_range, c), b);
}

} // namespace

// Check 7: every requested band exists in every material of a cluster. The
// band counts are asked once per material. The check runs before the tables
// are sized by the band numbers, so it covers inactive clusters as well: an
// input band number never sizes a table past what a material defines.
void check_band_counts(const carrier_tables& e, const carrier_tables& h) {
    const auto& belongs = mod_belongs_to_cluster::belongs_to_cluster;
    const auto& to_material = module_cluster_to_material::cluster_to_material;
    const auto& info = module_type_material_info::material_info;
    // Maps a material number to its conduction and valence band counts. Many grid points share a
    // material, so the cache keeps the loop over points from asking for the same counts again.
    std::unordered_map<int, std::pair<int, int>> counts;
    auto counts_of = [&](int m) {
        auto found = counts.find(m);
        if (found == counts.end()) found = counts.emplace(m, std::pair{num_cbands(m), num_vbands(m)}).first;
        return found->second;
    };
    // Where the band number stands in the input.
    auto place = [&](bool conduction, int c) {
        const carrier_words& w = conduction ? electron_words : hole_words;
        out::print({input_parser::cat("Keyword        : ", w.keyword)});
        out::print({input_parser::cat("Specifier      : ", w.band_specifier)});
        out::print({"Line           : ", at1((conduction ? e : h).max_line, c)});
    };
    for (int c = 1; c <= qm::n_qm_clusters_defined; ++c) {
        const int cb = at1(e.max_min, c), vb = at1(h.max_min, c);
        // A highest band number of 0 for both carriers means that the cluster requests nothing, so
        // any material satisfies it.
        if (cb == 0 && vb == 0) continue;
        const auto& points = at1(qm::qm_cluster_grid_points, c).grid_points;
        if (points.empty()) {
            // No material of its own: the most bands any material of the input defines.
            int ncb = 0, nvb = 0;
            for (std::size_t m = 1; m <= info.size(); ++m) {
                // The loop index is a position in the material list, whereas the counts are asked
                // by the material_number stored there; the two need not be equal.
                const auto [mc, mv] = counts_of(at1(info, static_cast<int>(m)).material_number);
                ncb = std::max(ncb, mc);
                nvb = std::max(nvb, mv);
            }
            // The conduction band is tested first and decides the whole message. With cb = 2, vb =
            // 4 and maxima of 1 and 3, both requests are too high but the error names conduction
            // band 2. The two maxima may come from different materials.
            const bool conduction = ncb < cb;
            if (!conduction && nvb >= vb) continue;
            entry_error_head();
            out::print({"Quantum cluster number ", c, " holds no grid point; for it"});
            out::print(
                {conduction ? "a conduction band number " : "a valence band number ", conduction ? cb : vb});
            out::print({"is requested. However, in the input file (or database),"});
            out::print({"no material defines more than ", conduction ? ncb : nvb, " bands."});
            place(conduction, c);
            stop();
        }
        for (int p : points) {
            // Three look-ups lead from a grid point to its material: the point gives a cluster
            // index, that gives a position in the material list, and the entry there holds the
            // material number. The cluster index from belongs is separate from c, the quantum
            // cluster.
            const int m = at1(info, at1(to_material, at1(belongs, p))).material_number;
            const auto [ncb, nvb] = counts_of(m);
            const bool conduction = ncb < cb;
            // Both carriers must fit, so the loop goes on only if ncb >= cb and nvb >= vb. The
            // first point that fails determines which material the message names.
            if (!conduction && nvb >= vb) continue;
            entry_error_head();
            out::print({"For material number ", m, ", contained in quantum cluster "});
            out::print({"number ", c, conduction ? ", a conduction band number " : ", a valence band number ",
                        conduction ? cb : vb});
            out::print({"is requested. However, in the input file (or database),"});
            out::print({"only ", conduction ? ncb : nvb, " bands are defined for this material."});
            out::print({"Any idea how to solve this problem?"});
            place(conduction, c);
            stop();
        }
    }
}

// Within each carrier the type check has to come first, because the integration check reads band 1
// as representative of its group. Electrons are checked completely before holes, so an electron
// error is the one reported when both blocks are faulty.
void check_tables(const carrier_tables& e, const carrier_tables& h) {
    check_types(e, true);
    check_superlattice_points(e, true);
    check_integration_method(e, true);
    check_types(h, false);
    check_superlattice_points(h, false);
    check_integration_method(h, false);
}

// Turns the band types into numbered records, electrons first and holes after them, with numbers
// running from 1 without gaps. It expects tables that passed check_tables, since the group
// divisions below come out even only for complete k.p groups.
void build_qm_models(const carrier_tables& e, const carrier_tables& h) {
    const int n = qm::n_qm_clusters_defined;
    std::array<int, 5> he{}, hh{}; // bands per model type, electrons and holes
    for (int c = 1; c <= n; ++c) {
        for (int t : at1(h.types_for_cluster, c))
            if (t >= 1 && t <= 4) ++hh[static_cast<std::size_t>(t)];
        for (int t : at1(e.types_for_cluster, c))
            if (t >= 1 && t <= 2) ++he[static_cast<std::size_t>(t)];
    }
    auto& models = mod_qm_models::qm_models;
    models.clear();
    // Electron bands of type 1 or 2 and hole bands of type 1 give one record each; hole types 2
    // and 3 give one per three bands and type 4 one per two. For example, six hole bands of type 3
    // spread over two clusters count as 6 / 3 = 2 records.
    models.reserve(static_cast<std::size_t>(he[1] + he[2] + hh[1] + hh[2] / 3 + hh[3] / 3 + hh[4] / 2));

    int last = 0;
    // Running counts of bands per type, indexed by the type number; element 0 stays unused because
    // type 0 is not counted.
    std::array<int, 5> g{};
    for (int c = 1; c <= n; ++c) {
        const auto& types = at1(e.types_for_cluster, c);
        for (int b = 1; b <= static_cast<int>(types.size()); ++b) {
            const int t = at1(types, b);
            if (t == 1 || t == 2) ++g[static_cast<std::size_t>(t)];
            // A band of type 0 leaves the sum unchanged and so gets no record. For types {1, 0, 1}
            // the sum runs 1, 1, 2, which creates records 1 and 2 for bands 1 and 3.
            if (g[1] + g[2] <= last) continue;
            last = g[1] + g[2];
            type_qm_model r;
            r.model_number = last;
            r.carrier = 1;
            r.model_type = t;
            r.cluster_number = c;
            r.num_bands = 1;
            r.bands = {b};
            copy_band(r, e, c, b);
            models.push_back(std::move(r));
        }
    }
    const int electron_records = last;
    // The counters start again for the holes, but last keeps its value, so hole numbers continue
    // after the electron records.
    g = {};
    for (int c = 1; c <= n; ++c) {
        const auto& types = at1(h.types_for_cluster, c);
        for (int b = 1; b <= static_cast<int>(types.size()); ++b) {
            const int t = at1(types, b);
            if (t >= 1 && t <= 4) ++g[static_cast<std::size_t>(t)];
            // Integer division holds a k.p record back until its group is complete. With two
            // electron records and hole types {3, 3, 3}, g[3] runs 1, 2, 3 and total runs 2, 2, 3,
            // so record 3 appears at band 3. The counters are not reset between clusters; complete
            // groups leave no remainder to spill into the next one.
            const int total = electron_records + g[1] + g[2] / 3 + g[3] / 3 + g[4] / 2;
            if (total <= last) continue;
            last = total;
            type_qm_model r;
            r.model_number = last;
            r.carrier = 2;
            r.model_type = t;
            r.cluster_number = c;
            // A k.p group starts at band 1 and fills its cluster's list, as check_types ensures,
            // so its band list can be written out as constants.
            r.bands = t == 1   ? std::vector<int>{b}
                      : t == 4 ? std::vector<int>{1, 2}
                               : std::vector<int>{1, 2, 3};
            r.num_bands = static_cast<int>(r.bands.size());
            // For a k.p group b is the band that completes it, 2 for type 4 and 3 for types 2 and
            // 3, and the record takes its values from that band.
            copy_band(r, h, c, b);
            models.push_back(std::move(r));
        }
    }
}

// A k.p record stores a single eigenvalue count and a single energy maximum for its whole group,
// so differing inputs for the bands could not all be represented. This check stops the run in that
// case.
void check_hole_kp_models(const carrier_tables& h) {
    for (int c = 1; c <= qm::n_qm_clusters_defined; ++c) {
        const auto& types = at1(h.types_for_cluster, c);
        if (types.empty()) continue;
        const int s = types[0];
        // Bands of type 0 or 1 are independent of each other and may differ in both values.
        if (s < 2 || s > 4) continue;
        const std::size_t bands = s == 4 ? 2 : 3;
        const auto& eigv = at1(h.eigv, c);
        const auto& emax = at1(h.emax, c);
        bool equal = true;
        // Each further band is compared with band 1, and the energies must match exactly, without
        // a tolerance. For type 3, counts of {10, 10, 12} fail at the third band.
        for (std::size_t b = 1; b < bands; ++b)
            equal = equal && eigv[b] == eigv[0] && emax[b] == emax[0];
        if (equal) continue;
        entry_error_head();
        out::print({"The number of eigenvalues must be the same for each of"});
        out::print({s == 4 ? "the bands in a k.p model for the valence bands 1 and 2."
                           : "the bands in a k.p model for the valence bands 1, 2 and 3."});
        out::print({"The same is required for the value of the energy maximum"});
        out::print({"in each band."});
        out::print({"What I have found for the inconsistent quantum model"});
        std::string found = "is the following:";
        // Pads the text with blanks to a fixed width of 55 characters.
        found.resize(55, ' ');
        out::print({found});
        out::print({"model type number = ", s});
        out::print({"cluster_number    = ", c});
        values_line("number of eigenvalues for valence bands = ",
                    std::vector<int>(eigv.begin(), eigv.begin() + static_cast<long>(bands)));
        values_line("energy maximum for valence bands        = ",
                    std::vector<double>(emax.begin(), emax.begin() + static_cast<long>(bands)));
        stop();
    }
}

} // namespace sq3::mod_get_quantum_models
