#include "densities/graphene_density.hpp"

#include "common/stop.hpp"

namespace sq3::graphene_density {

double calculate_class_dens_graphene(int, double, std::string_view, int, double, bool, int) {
    not_available("calculate_class_dens_graphene");
}

} // namespace sq3::graphene_density
