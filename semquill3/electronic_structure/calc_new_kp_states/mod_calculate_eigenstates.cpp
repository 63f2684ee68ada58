/*
 * Walks the quantum clusters at a given potential and hands each one to the k.p and single-band
 * updates. The three public entries share one worker and differ only in the carrier range and in
 * whether k.p updates may run. The worker checks the potential's size and the carrier word before
 * the first update, so a bad argument stops the run with the stored states untouched.
 */
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_kp.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_sg.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"

#include <string>

namespace sq3::mod_calculate_eigenstates {

namespace {

void update_states(std::span<const double> phiv, std::optional<std::string_view> chargec, bool kp_states) {
    if (static_cast<int>(phiv.size()) != gitter::lengvecv) {
        out::print({"Error calculate_eigenstates: Potential phiV  has wrong size."});
        stop();
    }
    // Carriers run as an index range, 1 for electrons and 2 for holes: "el" narrows it to 1..1,
    // "hl" to 2..2, and "bo" or no argument keeps 1..2.
    int first = 1, last = 2;
    if (chargec && *chargec != "bo") {
        if (*chargec == "el") {
            last = 1;
        } else if (*chargec == "hl") {
            first = 2;
        } else {
            // Callers pass only the three words; another one is a fault of the caller.
            out::print(
                {"Error calculate_eigenstates: chargeC ill-defined. chargeC = " + std::string(*chargec)});
            stop();
        }
    }
    for (int num_qc = 1; num_qc <= gitter::num_qr_regions; ++num_qc) {
        int kp_flag = 0;
        std::string kp_size, kp_carrier;
        mod_setup_kp_parameters::get_which_kp(num_qc, kp_flag, kp_size, kp_carrier);
        for (int c = first; c <= last; ++c) {
            const std::string_view carrier = c == 1 ? "el" : "hl";
            // A cluster whose k.p carrier is "hl" passes this test for c = 2 only, while "bo"
            // passes it twice.
            if (kp_states && kp_flag == 1 && (kp_carrier == carrier || kp_carrier == "bo"))
                mod_update_kp::update_kp(num_qc, phiv, carrier);
            mod_update_sg::update_sg(num_qc, phiv, carrier);
        }
    }
}

} // namespace

void calculate_eigenstates(std::span<const double> phiv, std::optional<std::string_view> chargec) {
    update_states(phiv, chargec, true);
}

void calculate_single_band_states(std::span<const double> phiv) {
    update_states(phiv, std::nullopt, false);
}

void calculate_states_of_the_step(std::span<const double> phiv) {
    update_states(phiv, std::nullopt, !flow_control::raw_kp_eigenstates_inl);
}

} // namespace sq3::mod_calculate_eigenstates
