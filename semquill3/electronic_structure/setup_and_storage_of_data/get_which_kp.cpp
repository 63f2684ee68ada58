/*
 * Reduces the per-band model names of a cluster's materials to one k.p size and a carrier code.
 * get_which_kp scans the electron names first and the hole names second, because the hole pass
 * reads the result of the electron pass to detect a clash or to merge both carriers. check_if_kp
 * turns the carrier code into two flags, and check_if_any_kp folds those into one, so both inherit
 * its range check and its stops.
 */
#include "electronic_structure/setup_and_storage_of_data/get_which_kp.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <string_view>

namespace sq3::mod_setup_kp_parameters {

namespace {

// Whether band model names of material i (row i of the table) hold `model`
// among the first `bands` columns; only the first 5 characters count.
bool has_model(const array2<std::string>& names, int i, int bands, std::string_view model) {
    if (!names.allocated()) return false;
    const int n = bands < names.extent(2) ? bands : names.extent(2);
    for (int b = 1; b <= n; ++b)
        if (std::string_view(names(i, b)).substr(0, 5) == model) return true;
    return false;
}

// An unallocated or too short count array gives 0 bands, which makes has_model false for that
// material.
int count_of(const array1<int>& counts, int i) {
    return counts.allocated() && i <= counts.extent(1) ? counts(i) : 0;
}

} // namespace

which_kp get_which_kp(int num_qc) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) {
        out::print({"num_qc         = ", num_qc});
        out::print({"num_qr_regions = ", gitter::num_qr_regions});
        stop("Error get_which_kp: Number of quantum region out of range.");
    }
    which_kp w;
    // A valid cluster number without a stored model entry yields the defaults, which callers read
    // as no k.p.
    if (num_qc > static_cast<int>(quantum_models::def_quantum_modelsm.size())) return w;
    const auto& m = quantum_models::def_quantum_modelsm[static_cast<std::size_t>(num_qc - 1)];
    for (int i = 1; i <= m.num_mat_qc; ++i)
        if (has_model(m.treat_elc, i, count_of(m.num_condv, i), "kp_8b")) {
            if (i == 1) {
                w = {1, "8x8", "el"};
            } else if (w.kind_kpc != "8x8") {
                // Reached when a later material has 8x8 electrons but material 1 does not; a later
                // material without k.p passes unchecked.
                stop("Error get_which_kp: Inconsistency with k.p models (8x8 / electrons).");
            }
        }
    const auto add_holes = [&](std::string_view size) {
        w.kind_kpc = size;
        w.kpl = 1;
        // Must run after the electron loop: "el" left by it becomes "bo", while the default "--"
        // becomes "hl".
        w.chargec = w.chargec == "el" ? "bo" : "hl";
    };
    for (int j = 1; j <= m.num_mat_qc; ++j) {
        const int nv = count_of(m.num_valv, j);
        if (has_model(m.treat_hlc, j, nv, "kp_8b")) {
            if (j == 1)
                add_holes("8x8");
            else if (w.kind_kpc != "8x8")
                stop("Error get_which_kp: Inconsistency with k.p models (8x8 / holes).");
        }
        if (has_model(m.treat_hlc, j, nv, "kp_6b")) {
            // With 8x8 electrons in material 1, 6x6 holes there fail this test and end the run in
            // the next branch.
            if (j == 1 && w.kind_kpc != "8x8" && w.kind_kpc != "4x4")
                add_holes("6x6");
            else if (j == 1 || w.kind_kpc != "6x6")
                stop("Error get_which_kp: Inconsistency with k.p models (6x6 / holes).");
        }
        if (has_model(m.treat_hlc, j, nv, "kp_4b")) {
            if (j == 1 && w.kind_kpc != "8x8" && w.kind_kpc != "6x6")
                add_holes("4x4");
            else if (j == 1 || w.kind_kpc != "4x4")
                stop("Error get_which_kp: Inconsistency with k.p models (4x4 / holes).");
        }
    }
    return w;
}

kp_carriers check_if_kp(int num_qc) {
    const which_kp w = get_which_kp(num_qc);
    if (w.kpl == 0) return {};
    if (w.chargec == "el") return {1, 0};
    if (w.chargec == "hl") return {0, 1};
    if (w.chargec == "bo") return {1, 1};
    return {};
}

int check_if_any_kp(int num_qc) {
    const kp_carriers k = check_if_kp(num_qc);
    return k.electrons == 1 || k.holes == 1 ? 1 : 0;
}

} // namespace sq3::mod_setup_kp_parameters
