/*
 * Derives the k.p model of a cluster from the model words of its bands and tests zincblende
 * parameter sets for plausibility. get_which_kp reads the records in def_quantum_modelsm,
 * electrons first and holes second, and the carrier queries reduce its answer to 0/1 flags.
 * Nothing is cached, so each query scans the records again and can stop the run on contradicting
 * models. The two parameter checks are independent of this and work on their arguments alone.
 */
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <cmath>

namespace sq3::mod_setup_kp_parameters {

namespace {

// Only the first five characters count, so longer words with the same prefix match too. The second
// limit keeps b inside the table when bands exceeds its width.
bool uses(const array2<std::string>& words, int i, int bands, const char* word) {
    for (int b = 1; b <= bands && b <= words.extent(2); ++b)
        if (words(i, b).substr(0, 5) == word) return true;
    return false;
}

} // namespace

void get_which_kp(int num_qc, int& kp_flag, std::string& kp_size, std::string& carrier) {
    if (num_qc < 1 || num_qc > gitter::num_qr_regions) {
        out::print({"num_qc         = ", num_qc});
        out::print({"num_qr_regions = ", gitter::num_qr_regions});
        out::print({"Error get_which_kp: Number of quantum region out of range."});
        stop();
    }
    // Set before the early returns below, so a cluster whose model record does not exist or is not
    // filled yet reads as one without k.p.
    kp_flag = 0;
    kp_size = "---";
    carrier = "--";
    const auto& models = quantum_models::def_quantum_modelsm;
    if (static_cast<std::size_t>(num_qc) > models.size()) return;
    const auto& r = models[static_cast<std::size_t>(num_qc - 1)];
    if (r.num_mat_qc < 1 || !r.treat_elc.allocated() || !r.treat_hlc.allocated()) return;
    for (int i = 1; i <= r.num_mat_qc; ++i)
        if (uses(r.treat_elc, i, r.num_condv(i), "kp_8b")) {
            if (i == 1) {
                kp_size = "8x8";
                kp_flag = 1;
                carrier = "el";
            } else if (kp_size != "8x8") {
                stop("Error get_which_kp: Inconsistency with k.p models (8x8 / electrons).");
            }
        }
    // Relies on the electron loop having run: "el" becomes "bo", anything else "hl". Only material
    // 1 calls it, so later materials never change the carrier.
    const auto holes = [&] { carrier = carrier == "el" ? "bo" : "hl"; };
    for (int j = 1; j <= r.num_mat_qc; ++j) {
        const int nv = r.num_valv(j);
        if (uses(r.treat_hlc, j, nv, "kp_8b")) {
            if (j == 1) {
                kp_size = "8x8";
                kp_flag = 1;
                holes();
            } else if (kp_size != "8x8") {
                stop("Error get_which_kp: Inconsistency with k.p models (8x8 / holes).");
            }
        }
        if (uses(r.treat_hlc, j, nv, "kp_6b")) {
            if (j == 1) {
                // kp_size may already be "8x8" here from the electrons or from another valence
                // band of this same material.
                if (kp_size == "8x8" || kp_size == "4x4")
                    stop("Error get_which_kp: Inconsistency with k.p models (6x6 / holes).");
                kp_size = "6x6";
                kp_flag = 1;
                holes();
            } else if (kp_size != "6x6") {
                stop("Error get_which_kp: Inconsistency with k.p models (6x6 / holes).");
            }
        }
        if (uses(r.treat_hlc, j, nv, "kp_4b")) {
            if (j == 1) {
                if (kp_size == "8x8" || kp_size == "6x6")
                    stop("Error get_which_kp: Inconsistency with k.p models (4x4 / holes).");
                kp_size = "4x4";
                kp_flag = 1;
                holes();
            } else if (kp_size != "4x4") {
                stop("Error get_which_kp: Inconsistency with k.p models (4x4 / holes).");
            }
        }
    }
}

void check_if_kp(int num_qc, int& kp_el, int& kp_hl) {
    int flag = 0;
    std::string size, carrier;
    get_which_kp(num_qc, flag, size, carrier);
    kp_el = kp_hl = 0;
    if (flag == 0) return;
    if (carrier == "el" || carrier == "bo") kp_el = 1;
    if (carrier == "hl" || carrier == "bo") kp_hl = 1;
}

int check_if_any_kp(int num_qc) {
    int el = 0, hl = 0;
    check_if_kp(num_qc, el, hl);
    return el == 1 || hl == 1 ? 1 : 0;
}

kp_convexity check_kp_parameters(double L, double M, double Np, double Nm, std::optional<double> S) {
    kp_convexity r;
    const double t[5] = {M + 1 - Nm, M + 1 + Nm, L + 1 - Np, L + 1 + 2 * Np, S.value_or(0.0)};
    // A flag is true when its term is negative. For M = -4 and N- = -2 the first two terms are -1
    // and -5, so both flags are true.
    for (int k = 0; k < 4; ++k)
        r.flags[k] = t[k] < 0;
    r.flags[4] = !S || *S > 0;
    if (system_specific_module::debuglevel > 5) {
        out::write("(A)", {" M+1-N-'<0       M+1+N-'<0       L'+1-N+'<0      L'+1+2N+'<0     S>0"});
        out::write("(5(\" \", F9.3))", {t[0], t[1], t[2], t[3], t[4]});
    }
    const double w[4] = {3, 3, 2, 1};
    double p = 0, q = 0;
    // Weighted terms are split by sign, the non-negative into p and the negative into q. Terms 1,
    // -7, -3, -12 give p = 3 and q = -21 - 6 - 12 = -39, a ratio of about 0.077.
    for (int k = 0; k < 4; ++k)
        (t[k] >= 0 ? p : q) += w[k] * t[k];
    r.nonconvexity = std::abs(p / q); // infinite without a violated condition; only reported
    return r;
}

kp_cartoixa check_kp_parameters_cartoixa(double gamma1, double gamma2) {
    kp_cartoixa r;
    r.lower = -0.3660254037844386 * gamma1;
    r.upper = 1.3660254037844386 * gamma1;
    // Both bounds are exclusive. For gamma1 = 10 the window is about -3.66 to 13.66, so gamma2 = 3
    // passes; for gamma1 <= 0 the window is empty and nothing passes.
    r.passed = r.lower < gamma2 && gamma2 < r.upper ? 1 : 0;
    return r;
}

} // namespace sq3::mod_setup_kp_parameters
