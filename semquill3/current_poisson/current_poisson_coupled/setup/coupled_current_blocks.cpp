#include "current_poisson/current_poisson_coupled/setup/coupled_current_blocks.hpp"

#include "common/stop.hpp"

namespace sq3::setup_currentmatrix1d {
void dirichlet_coupled1d(int, int, int, double, int) {
    not_available("dirichlet_coupled1d");
}
} // namespace sq3::setup_currentmatrix1d

namespace sq3::setup_currentmatrix3d {
void dirichlet_coupled(int, int, int, double, int) {
    not_available("dirichlet_coupled");
}
} // namespace sq3::setup_currentmatrix3d

namespace sq3::setup_currentmatrix3d_aniso {
void dirichlet_coupled3d_aniso(int, int, int, double, int) {
    not_available("dirichlet_coupled3d_aniso");
}
void currentmatrix_for_coupled_aniso(int, std::string_view, std::string_view) {
    not_available("currentmatrix_for_coupled_aniso");
}
std::vector<double> extract_current_aniso(int, int, int, int, std::string_view) {
    not_available("extract_current_aniso");
}
} // namespace sq3::setup_currentmatrix3d_aniso
