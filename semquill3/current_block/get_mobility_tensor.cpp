#include "current_block/get_mobility_tensor.hpp"

#include "common/run_state.hpp"
#include "common/stop.hpp"

#include <cmath>
#include <string>

namespace sq3::get_mobility {

namespace {

std::optional<model_stand_in> stand_in;

} // namespace

void reset() {
    stand_in.reset();
}

namespace {
const run_state::registrar registered{reset};
}

void set_model_stand_in(model_stand_in model) {
    stand_in = std::move(model);
}

bool get_mobility_tensor(int cell, std::string_view chargeC, double field, double doping, matrix3& tensor,
                         const mobility_inputs& inputs) {
    tensor = {};
    const auto& clusters = mod_belongs_to_current_cluster::belongs_to_current_cluster;
    if (cell < 1 || static_cast<std::size_t>(cell) > clusters.size() ||
        clusters[static_cast<std::size_t>(cell - 1)] == 0)
        return false;
    if (!stand_in) not_available("get_mobility_tensor");
    const double mu = stand_in->mobility(cell, chargeC, field, doping, inputs);
    for (std::size_t a = 0; a < 3; ++a)
        tensor[a][a] = mu;
    return true;
}

double calculateconductivity(double density, double mobility) {
    return std::abs(density) * mobility;
}

} // namespace sq3::get_mobility
