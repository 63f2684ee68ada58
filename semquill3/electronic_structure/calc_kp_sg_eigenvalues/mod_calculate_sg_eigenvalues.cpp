#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"

#include "common/stop.hpp"

namespace sq3::mod_calculate_sg_eigenvalues {

void calculate_sg_eigenvalues(int, int, int, int, int, int, std::string_view, std::span<const double>, double,
                              double, double, std::span<const std::string>, std::span<double>,
                              farray<std::complex<double>, 2>&) {
    not_available("calculate_sg_eigenvalues");
}

} // namespace sq3::mod_calculate_sg_eigenvalues
