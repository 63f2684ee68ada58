#include "current_block/matrix_vector_multiplication/current_routines.hpp"

#include "common/stop.hpp"

namespace sq3::current_routines {

void current_matvec(double, std::span<const double>, double, std::span<double>) {
    not_available("current_matvec");
}

void psolve_jac_current(std::span<double>, std::span<const double>) {
    not_available("psolve_jac_current");
}

} // namespace sq3::current_routines
