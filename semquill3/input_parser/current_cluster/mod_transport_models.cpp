/*
 * Holds the two global lists of current-cluster and simple-drift models and answers questions
 * about them. The carrier and density accessors go through first_record, which ends the run when
 * the list is empty, and so speak for model 1 alone. Each list has its own reset, handed to
 * run_state by a static registrar.
 */
#include "input_parser/current_cluster/mod_transport_models.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/text_util.hpp"

namespace sq3::mod_current_model {

std::vector<current_model_type> current_model;

void reset() {
    current_model.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_current_model

namespace sq3::mod_transport_models {

std::vector<simple_drift_type> simple_drift;

namespace {

// Every current cluster reads its settings through its own record; the two
// accessors below read the first one, which exists once a current cluster does.
const simple_drift_type& first_record(std::string_view routine) {
    if (simple_drift.empty())
        stop(
            input_parser::cat("Error ", routine, ": No simple-drift model is defined (no current cluster)."));
    // front() on an empty vector is undefined, so this line relies on stop() not returning.
    return simple_drift.front();
}

} // namespace

const std::string& getchargecarriersc() {
    return first_record("GetChargeCarriersC").charge_carriersc;
}

double getminimumdensity(std::string_view chargeC) {
    if (chargeC != "el" && chargeC != "hl")
        stop(input_parser::cat("Error GetMinimumDensity: chargeC ill-defined. chargeC = ", chargeC));
    const auto& densities = first_record("GetMinimumDensity").minimum_densityv;
    return chargeC == "el" ? densities[0] : densities[1];
}

int material_row(const simple_drift_type& record, std::string_view name) {
    const std::string_view n = input_parser::rtrim(name);
    for (std::size_t i = 0; i < record.material_namesv.size(); ++i)
        if (input_parser::rtrim(record.material_namesv[i]) == n) return static_cast<int>(i + 1);
    return 0;
}

void reset() {
    simple_drift.clear();
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::mod_transport_models
