/*
 * Returns one weight per node of a quantum cluster, the measure over which sums of its states run.
 * The boundary words come from the caller, from a single-band equation's codes or from the k.p
 * store, and any_periodic reads them to choose between the grid's node volumes and the boxes of
 * the assembly rows. For the boxes, the closing value then selects box_rows or difference_rows.
 * Nothing is cached: a call reads the grid, the run controls and the state stores anew, so these
 * must be set up before it.
 */
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"

#include "CBR/cbr_data.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace sq3::state_measures {

namespace {

// The three-letter word of axis d (1-based) of `words`; "---" beyond them.
std::string_view word_of(std::span<const std::string> words, int d) {
    // A list shorter than the number of axes is allowed: with one word, axis 2 reads "---", which
    // never matches "per". Longer words are cut, so "periodic" counts as "per".
    if (d > static_cast<int>(words.size())) return "---";
    const std::string_view w = fortran_text::trim(at1(words, d));
    return w.substr(0, 3);
}

const array1<double>& spacings(int d) {
    return d == 1 ? gitter::h_1v : d == 2 ? gitter::h_2v : gitter::h_3v;
}

int nodes(int d) {
    return d == 1 ? gitter::n_1 : d == 2 ? gitter::n_2 : gitter::n_3;
}

// Returns a copy, so a caller may change the result without touching the grid.
std::vector<double> node_volumes(int num_qc) {
    const auto& v = gitter::qcv(num_qc).norm_sgv;
    return {v.begin(), v.end()};
}

// The rows of box integration: its own spacings, those of get_hv_periodic.
std::vector<double> box_rows(int num_qc, std::span<const std::string> words) {
    const int dim = module_common_masks::domain_dimension;
    const std::array<std::string_view, 3> kinds{word_of(words, 1), word_of(words, 2), word_of(words, 3)};
    box_int_routines::int3 min{}, max{}, neumann{}, periodic{};
    box_int_routines::getperiodiclength(num_qc, kinds, false, min, max, neumann, periodic);
    std::vector<double> m(static_cast<std::size_t>(gitter::dim_qrv(num_qc)));
    for (int p = 1; p <= gitter::dim_qrv(num_qc); ++p) {
        const auto [i, j, k] = structure_functions::getphysicalgridpoint_from_iqr(num_qc, p);
        const auto h = box_int_routines::get_hv_periodic(i, j, k, periodic, neumann, min, max);
        // The half sums of the axes are multiplied together, with their factors gathered as 0.5,
        // 0.25 or 0.125. In 2D, spacings 2 and 4 along x and 1 and 1 along y give 6 * 0.25 * 2 =
        // 3. No 1e10 is applied here, unlike in difference_rows.
        double measure = (h[0][0] + h[1][0]) * 0.5;
        if (dim == 2) measure = (h[0][0] + h[1][0]) * 0.25 * (h[0][1] + h[1][1]);
        if (dim == 3) measure = (h[0][0] + h[1][0]) * 0.125 * (h[0][1] + h[1][1]) * (h[0][2] + h[1][2]);
        at1(m, p) = measure;
    }
    return m;
}

// The rows of finite differences: the spacings of get_hv (the end spacing
// mirrored at the end of the domain), a periodic axis closed over the mean
// of the cluster's end cells at both of its end nodes where `mean` says so.
std::vector<double> difference_rows(int num_qc, std::span<const std::string> words, bool mean) {
    const int dim = module_common_masks::domain_dimension;
    std::array<bool, 3> periodic{};
    std::array<std::array<int, 2>, 3> extent{};
    std::array<double, 3> closing{};
    for (int d = 1; d <= dim; ++d) {
        // With `mean` false all flags stay false, so the closing spacings keep their zeros and are
        // never read.
        at1(periodic, d) = mean && word_of(words, d) == "per";
        at1(extent, d) = structure_functions::getquclusterminmaxgridpoints(num_qc, d);
        if (at1(periodic, d)) at1(closing, d) = quantumregionsetup::get_h_periodic_outside(num_qc, d);
    }
    std::vector<double> m(static_cast<std::size_t>(gitter::dim_qrv(num_qc)));
    for (int p = 1; p <= gitter::dim_qrv(num_qc); ++p) {
        const auto node = structure_functions::getphysicalgridpoint_from_iqr(num_qc, p);
        double measure = 1.0;
        for (int d = 1; d <= dim; ++d) {
            const auto& h = spacings(d);
            const int c = at1(node, d), n = nodes(d);
            // Spacing i lies between nodes i and i + 1, so n nodes have n - 1 spacings. The clamps
            // mirror the end ones: with n = 5, node 1 takes h(1) twice and node 5 takes h(4)
            // twice.
            double lower = h(std::max(c - 1, 1)), upper = h(std::min(c, n - 1));
            if (at1(periodic, d)) {
                // These replacements must follow the clamped lookup. They act at the ends of the
                // cluster, which may lie inside the domain, where the lookup has taken the spacing
                // to a neighbour outside the cluster.
                if (c == at1(extent, d)[0]) lower = at1(closing, d);
                if (c == at1(extent, d)[1]) upper = at1(closing, d);
            }
            // The factor 1e10 is applied per axis, so the product comes out in Angstrom^dim:
            // spacings 2e-10 and 4e-10 contribute 3.
            measure *= (lower * 1e10 + upper * 1e10) * 0.5;
        }
        at1(m, p) = measure;
    }
    return m;
}

// The boundary words the stored k.p states of carrier 1 (electrons) or 2
// (holes) of cluster num_qc were solved with; none where the store holds no
// such cluster.
std::optional<std::vector<std::string>> kp_words(int num_qc, int carrier) {
    // Both ranges are checked before at1 indexes with them, so a missing cluster becomes an empty
    // optional that callers can test.
    if (carrier < 1 || carrier > 2) return std::nullopt;
    const auto& clusters = at1(quantum_solutions::kpchargev, carrier).qcv;
    if (num_qc < 1 || num_qc > static_cast<int>(clusters.size())) return std::nullopt;
    const auto& b = at1(clusters, num_qc).boundarycv;
    return std::vector<std::string>(b.begin(), b.end());
}

} // namespace

bool any_periodic(std::span<const std::string> words) {
    // Words beyond the simulated axes are ignored: in a 1D run a "per" in second place does not
    // count.
    const int dim = module_common_masks::domain_dimension;
    for (int d = 1; d <= dim; ++d)
        if (word_of(words, d) == "per") return true;
    return false;
}

std::vector<double> row_boxes(int num_qc, std::span<const std::string> words, closing c) {
    return c == closing::last_cell ? box_rows(num_qc, words)
                                   : difference_rows(num_qc, words, c == closing::mean_of_end_cells);
}

std::vector<double> closed_states(int num_qc) {
    return node_volumes(num_qc);
}

std::vector<double> of_states(int num_qc, std::span<const std::string> words, closing c) {
    if (!any_periodic(words)) return node_volumes(num_qc);
    return row_boxes(num_qc, words, c);
}

bool periodic_single_band(int num_qc, std::span<const std::string> words) {
    // The cluster number matters only while a CBR calculation is switched on; otherwise the words
    // alone decide.
    const bool cbr_main = control_cbr::calculatecbr_l && num_qc == control_cbr::main_qr_num;
    return !cbr_main && any_periodic(words);
}

std::vector<double> single_band_states(int num_qc, std::span<const std::string> words) {
    // This test has to come before of_states, which looks at the words alone and would give the
    // main region of a CBR run periodic boxes.
    if (!periodic_single_band(num_qc, words)) return node_volumes(num_qc);
    return of_states(num_qc, words,
                     control_numeric::boxintegrationl ? closing::last_cell : closing::mean_of_end_cells);
}

std::vector<double> single_band(int num_qc, int carrier, int num_sg, int num_deg) {
    const auto& models = quantum_models::def_quantum_modelsm;
    // Indices without a stored equation fall back to the node volumes, so num_qc must still name a
    // cluster of the grid.
    if (num_qc < 1 || num_qc > static_cast<int>(models.size()) || carrier < 1 || carrier > 2)
        return node_volumes(num_qc);
    const auto& equations = at1(at1(models, num_qc).sg_chargeV, carrier).sg;
    if (num_sg < 1 || num_sg > static_cast<int>(equations.size())) return node_volumes(num_qc);
    const auto& codes = at1(equations, num_sg).boundary_codes;
    std::vector<std::string> words;
    // An axis without entry num_deg still adds a word, "---", so that position d in `words` stays
    // axis d.
    for (const auto& axis : codes)
        words.push_back(num_deg >= 1 && num_deg <= static_cast<int>(axis.size()) ? at1(axis, num_deg)
                                                                                 : "---");
    return single_band_states(num_qc, words);
}

std::vector<double> kp(int num_qc, int carrier) {
    const auto words = kp_words(num_qc, carrier);
    return words ? of_states(num_qc, *words, kp_closing()) : node_volumes(num_qc);
}

closing kp_closing() {
    const std::string scheme(
        fortran_text::trim(getcontrols::getkpdiscretization(module_common_masks::domain_dimension)));
    // The names must match exactly; any other scheme takes no closing cell.
    return scheme == "box-integration"      ? closing::last_cell
           : scheme == "finitedifference1D" ? closing::mean_of_end_cells
                                            : closing::own_end_cells;
}

bool kp_periodic(int num_qc, int carrier) {
    const auto words = kp_words(num_qc, carrier);
    return words && any_periodic(*words);
}

std::vector<double> kp_node_scales(int num_qc, int carrier) {
    if (!kp_periodic(num_qc, carrier)) return {};
    std::vector<double> scale = kp(num_qc, carrier);
    const auto& volumes = gitter::qcv(num_qc).norm_sgv;
    // The factor is measure over node volume: an end node of volume 1 whose closed box measures 2
    // gets 2. Both run in the cluster's node order, and the volumes must not be zero.
    for (int i = 1; i <= static_cast<int>(scale.size()); ++i)
        at1(scale, i) /= volumes(i);
    return scale;
}

} // namespace sq3::state_measures
