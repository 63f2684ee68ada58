/*
 * Sorts model numbers into the six shared lists of mod_qmods_sorted and groups equivalent
 * conduction-band minima. sort_quantum_models drives it: the lists come first, which also rejects
 * unknown kinds, and then each effective-mass conduction-band model of an active cluster goes
 * through three stages. cluster_equivalence combines the matrices of the cluster's points,
 * classes_of_equivalent_minima turns the result into groups, and the print functions report both.
 * The lists are replaced on every call, while the classes are returned to the caller and touch no
 * shared state.
 */
#include "input_parser/quantum_cluster/mod_sort_quantum_models.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/quantum_cluster/mod_qmods_sorted.hpp"

namespace sq3::mod_sort_quantum_models {

using mod_equivalent_cb_valleys::equivalent_cb_valleys;
using mod_equivalent_cb_valleys::logical_matrix;

namespace {

// The index list of a band kind and model type.
std::vector<int>& list_of(int band_kind, int model_type) {
    namespace s = mod_qmods_sorted;
    // The returned reference is to the shared list itself, so a push_back by the caller changes
    // mod_qmods_sorted. Unknown combinations end in stop, which is why no return follows the last
    // message.
    if (band_kind == 1) {
        if (model_type == 1) return s::cb_efm_to_qm_modnum;
        if (model_type == 2) return s::cb_8kp_to_qm_modnum;
        out::print({"ERROR in subroutine sort_quantum_models"});
        out::print({"Model type number for c-band unknown."});
        stop();
    }
    if (band_kind == 2) {
        if (model_type == 1) return s::vb_efm_to_qm_modnum;
        if (model_type == 2) return s::vb_8kp_to_qm_modnum;
        if (model_type == 3) return s::vb_6kp_to_qm_modnum;
        if (model_type == 4) return s::vb_4kp_to_qm_modnum;
        out::print({"ERROR in subroutine sort_quantum_models"});
        out::print({"Model type number for v-band unknown."});
        stop();
    }
    out::print({"ERROR in subroutine sort_quantum_models"});
    out::print({"Don`t know whether you mean to quantize in c-band or v-band."});
    stop();
}

void fill_index_lists(std::span<const quantum_model> qm_models) {
    namespace s = mod_qmods_sorted;
    // Old contents go first, so a second call replaces the lists instead of appending to them.
    for (auto* l : {&s::cb_efm_to_qm_modnum, &s::cb_8kp_to_qm_modnum, &s::vb_efm_to_qm_modnum,
                    &s::vb_8kp_to_qm_modnum, &s::vb_6kp_to_qm_modnum, &s::vb_4kp_to_qm_modnum})
        l->clear();
    // Every model is checked before any list is filled, so an unknown kind
    // stops the run with the lists still empty.
    for (const auto& m : qm_models)
        list_of(m.band_kind, m.model_type);
    // Example: models 1, 2 and 3 with kind and type (1, 1), (2, 3) and (1, 1) give
    // cb_efm_to_qm_modnum = 1, 3 and vb_6kp_to_qm_modnum = 2.
    for (const auto& m : qm_models)
        list_of(m.band_kind, m.model_type).push_back(m.model_number);
    // Taken from the finished lists, so counts and list lengths agree.
    s::n_cb_efm = static_cast<int>(s::cb_efm_to_qm_modnum.size());
    s::n_cb_8kp = static_cast<int>(s::cb_8kp_to_qm_modnum.size());
    s::n_vb_efm = static_cast<int>(s::vb_efm_to_qm_modnum.size());
    s::n_vb_8kp = static_cast<int>(s::vb_8kp_to_qm_modnum.size());
    s::n_vb_6kp = static_cast<int>(s::vb_6kp_to_qm_modnum.size());
    s::n_vb_4kp = static_cast<int>(s::vb_4kp_to_qm_modnum.size());
}

[[noreturn]] void degeneracy_varies(int cluster) {
    out::print({"ERROR in SUBROUTINE sort_quantum_models"});
    out::print({"The degeneracy of a conduction band minimum to quantize varies across"});
    out::print({"quantum cluster no. ", cluster});
    out::print({"Don`t know how to handle such a situation within an effective mass model."});
    stop();
}

// The equivalence matrix of a model's band over all points of its cluster:
// two minima are equivalent only where they are equivalent at every point.
logical_matrix cluster_equivalence(const quantum_model& model, const quantum_cluster_data& data) {
    const std::vector<int> points = data.qm_cluster_grid_points(model.cluster_number);
    // Without points or bands there is nothing to compare; the 0 x 0 matrix later yields zero
    // classes.
    if (points.empty() || model.bands.empty()) return logical_matrix(0);
    const int band = model.bands.front();
    const int first_material = data.material_of_point(points.front());
    // The first point sets the reference: its degeneracy and matrix size must be met at every
    // other point, or the run stops.
    const int degeneracy = data.cb_degeneracy(first_material, band);
    logical_matrix e = equivalent_cb_valleys(
        first_material, band, data.alloy_content(points.front(), first_material), data.valleys);
    for (int p : points) {
        const int material = data.material_of_point(p);
        if (data.cb_degeneracy(material, band) != degeneracy) degeneracy_varies(model.cluster_number);
        const logical_matrix here =
            equivalent_cb_valleys(material, band, data.alloy_content(p, material), data.valleys);
        // a different number of minima is a varying degeneracy as well
        if (here.size() != e.size()) degeneracy_varies(model.cluster_number);
        // A pair stays true only while each point confirms it: true at two points but false at a
        // third ends as false. The size test above has to come first, since here is read with the
        // indices of e.
        for (int j = 1; j <= e.size(); ++j)
            for (int i = 1; i <= e.size(); ++i)
                e.set(i, j, e(i, j) && here(i, j));
    }
    return e;
}

void print_columns(const logical_matrix& e) {
    std::vector<out::item> column;
    column.reserve(static_cast<std::size_t>(e.size()));
    for (int j = 1; j <= e.size(); ++j) {
        column.clear();
        for (int i = 1; i <= e.size(); ++i)
            column.emplace_back(e(i, j));
        out::line(fortran_format::free_format(column));
    }
}

// position is the model's place in the list counted from 1, not its model_number.
void print_classes(int position, const equivalent_minima& classes) {
    out::print({"Number of inequivalent minimas handled by quantum model ", position,
                "is = ", classes.n_inequiv_minima});
    out::print({"Such inequivalent minimas may consist of groups of equivalent minimas."});
    out::print({"A representative minimum number for each of those groups is given by:"});
    std::vector<out::item> members;
    for (int c = 0; c < classes.n_inequiv_minima; ++c) {
        const auto& group = classes.equiv_minima_groupv[static_cast<std::size_t>(c)].minimav;
        out::print({"Inequivalent minimum number (group)  = ", c + 1});
        out::print({"Number of equivalent minima in group = ",
                    classes.n_equiv_minimav[static_cast<std::size_t>(c)]});
        members.clear();
        members.emplace_back("Equivalent minima numbers in group   = ");
        for (int k : group)
            members.emplace_back(k);
        out::line(fortran_format::free_format(members));
    }
}

} // namespace

equivalent_minima classes_of_equivalent_minima(const logical_matrix& e) {
    const int n = e.size();
    std::vector<bool> assigned(static_cast<std::size_t>(n), false);
    auto is_assigned = [&](int k) { return at1(assigned, k); };
    auto opens_class = [&](int i) {
        for (int k = 1; k <= n; ++k)
            if (is_assigned(k) && e(i, k)) return false;
        return true;
    };

    // The classes in the order of the minima that open them.
    std::vector<int> openers;
    int n_assigned = 0;
    // Works upward from the lowest minimum. With four minima where 1 matches 3 and 2 matches 4,
    // minimum 1 opens {1, 3} and minimum 2 opens {2, 4}; n_assigned is then 4 and the loop ends
    // without visiting 3.
    for (int i = 1; i <= n && n_assigned < n; ++i) {
        if (!opens_class(i)) continue;
        openers.push_back(i);
        for (int k = 1; k <= n; ++k) {
            if (e(i, k) && !is_assigned(k)) {
                at1(assigned, k) = true;
                ++n_assigned;
            }
        }
    }
    // Equivalence within a tolerance need not be transitive. If one component is 0, 0.8e-6 and
    // 1.6e-6 for three minima, 1 matches 2 and 2 matches 3, but 1 does not match 3. Minimum 1 then
    // takes 2, and 3 can neither open a class nor join one, which ends here.
    if (n_assigned < n) {
        out::print({"ERROR in determining equivalent minima in SUBROUTINE sort_quantum_models!"});
        out::print({"One of the minima was lost."});
        stop();
    }

    equivalent_minima classes;
    classes.n_inequiv_minima = static_cast<int>(openers.size());
    for (int i : openers) {
        equiv_minima_group group;
        for (int k = i; k <= n; ++k)
            if (e(i, k)) group.minimav.push_back(k);
        classes.n_equiv_minimav.push_back(static_cast<int>(group.minimav.size()));
        classes.equiv_minima_groupv.push_back(std::move(group));
    }
    return classes;
}

std::vector<equivalent_minima> sort_quantum_models(std::span<const quantum_model> qm_models,
                                                   const quantum_cluster_data& data) {
    fill_index_lists(qm_models);
    // One element per model from the start, so index m matches qm_models and skipped models keep
    // empty classes.
    std::vector<equivalent_minima> result(qm_models.size());
    for (std::size_t m = 0; m < qm_models.size(); ++m) {
        const quantum_model& model = qm_models[m];
        if (!data.cluster_active(model.cluster_number) || model.band_kind != 1 || model.model_type != 1)
            continue;
        const logical_matrix e = cluster_equivalence(model, data);
        print_columns(e);
        result[m] = classes_of_equivalent_minima(e);
        print_classes(static_cast<int>(m) + 1, result[m]);
    }
    return result;
}

} // namespace sq3::mod_sort_quantum_models
