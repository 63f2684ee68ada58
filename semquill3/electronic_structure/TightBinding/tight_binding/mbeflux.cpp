#include "electronic_structure/TightBinding/tight_binding/mbeflux.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::mbeflux {

namespace {

namespace pc = mod_physical_constants;

constexpr double wafer_radius = 0.05;                 // m
constexpr double cell_x = 0.05;                       // m, the cell stands above (0.05, 0)
constexpr double cell_height = 0.2;                   // m above the wafer plane
constexpr double cell_distance = 0.20615528128088306; // to the wafer centre, sqrt(0.05^2 + 0.2^2)
constexpr double cell_angle = 0.24497866312686414;    // atan(0.05 / 0.2)
constexpr int grid_points = 101;
constexpr double grid_step = 0.001; // m

void banner() {
    const std::string rule(62, '=');
    out::print({" "});
    out::print({rule});
    out::print({" MBE Flux"});
    out::print({rule});
    out::print({" "});
}

// Rounding can push a cosine argument just past +-1 (at the wafer centre the
// two distances coincide); such a value is clamped so that acos stays defined.
double safe_acos(double c) {
    return std::acos(std::clamp(c, -1.0, 1.0));
}

} // namespace

double wafer_flux(double x, double y) {
    const double r2 = x * x + y * y;
    if (std::sqrt(r2) > wafer_radius) return 0.0;
    const double d2 = (cell_x - x) * (cell_x - x) + y * y;
    const double h2 = cell_height * cell_height;
    const double big_r = std::sqrt(d2 + h2);
    const double l2 = cell_distance * cell_distance;
    const double theta = safe_acos((big_r * big_r + l2 - r2) / (2.0 * cell_distance * big_r));
    const double alpha = safe_acos((big_r * big_r + h2 - d2) / (2.0 * cell_height * big_r));
    const double ratio = cell_distance / big_r;
    return std::cos(alpha) * ratio * ratio * std::cos(theta) * std::cos(theta + cell_angle);
}

void calculatembe_flux() {
    banner();
    const double t = mod_global_parameters::lattice_temp;
    out::print({"gas temperature = ", t, " [K]"});
    const double kb = pc::boltzmann_constant;
    const double concentration = 1e-9 / (t * kb);
    out::print({"GasConcentration = ", concentration, " [m^-3]"});
    const double free_path = 1.0 / (concentration * 4.442882938158366 * 7.29e-20);
    out::print({" mean free path = ", free_path, " [m]"});
    // Below about 704 K the vapour pressure of the source lies under the
    // background pressure and the net rate is negative.
    const double rate = std::sqrt(pc::avogadro_number / (kb * 0.4380636796165608 * t)) *
                        (4e10 * std::pow(10.0, -13800.0 / t) - 1e-9);
    out::print({"MaximumEvaporationRate = ", rate, " [m^-2 s^-1]"});
    out::print({"EffusionCellDistance = ", cell_distance, " [m]"});
    out::print({"phi                  = ", cell_angle, " []"});

    std::vector<double> xv(grid_points);
    for (int i = 1; i <= grid_points; ++i)
        at1(xv, i) = (i - 51) * grid_step;
    const std::vector<double>& yv = xv;
    std::vector<double> flux(static_cast<std::size_t>(grid_points) * grid_points, 0.0);
    const matrix_view<double> n_p(flux.data(), grid_points, grid_points);
    for (int j = 1; j <= grid_points; ++j)
        for (int i = 1; i <= grid_points; ++i)
            n_p(i, j) = wafer_flux(at1(xv, i), at1(yv, j));
    out_avs::write2dmatrixavs_r(xv, yv, matrix_view<const double>(n_p), "N_P", "MBE_wafer_flux");
    banner();
}

} // namespace sq3::mbeflux
