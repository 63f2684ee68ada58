// Doping set-up of a 3D device of about 10^6 unknowns: a 99^3-cell cube
// with a box-shaped inclusion of another material (so the interface copies
// are part of the count), a donor and an acceptor, and three doping
// functions (a constant background, a gauss-1d profile and a step-1d
// profile confined to a region). Prints the time of setup_doping and of the
// total doping of the material grid.
#include "common/output.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "sq3_cube_device.hpp"

#include <chrono>
#include <cstdio>
#include <vector>

using bench_support::install_cube;

namespace {

sq3::type_doping_function function(int imp, double c, int b, std::vector<double> params) {
    sq3::type_doping_function f;
    f.impurity_number = imp;
    f.concentration = c;
    f.concentration_given = true;
    f.base_functionv = {b, 1, 1};
    f.base_paramsv = {{std::move(params)}, {}, {}};
    if (b != 1) f.positionv = std::vector<double>{50.0, 50.0, 50.0};
    return f;
}

} // namespace

int main() {
    const int n = 99;
    install_cube(n);
    {
        sq3::out::capture cap;
        sq3::generate_mesh_module::generate_mesh();
    }
    sq3::mod_impurity_param::para_impurities = {bench_support::impurity(1, 1), bench_support::impurity(2, 2)};
    std::vector<sq3::type_doping_function> f = {function(1, 0.01, 1, {}),
                                                function(2, 1.0, 2, {50.0, 10.0, 0.0, 1.0}),
                                                function(1, 0.5, 3, {30.0, 5.0, 0.0, 1.0})};
    f[2].only_regionv = std::vector<double>{0.0, 60.0, 0.0, 99.0, 0.0, 99.0};
    sq3::mod_doping_file::doping_file_infov.assign(f.size(), {});
    sq3::mod_para_doping_func::para_doping_func = std::move(f);

    std::printf("%12s %12s %12s %10s\n", "cells", "addresses", "functions", "seconds");
    for (int repeat = 0; repeat < 3; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        {
            sq3::out::capture cap;
            sq3::material_data_block_three::setup_doping();
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%12d %12d %12d %10.3f  setup_doping\n", n * n * n, sq3::gitter::lengvecv, 3, seconds);
        sq3::material_data_block_three::deallocate_doping();
    }
    std::vector<double> total(static_cast<std::size_t>(n) * n * n);
    const auto start = std::chrono::steady_clock::now();
    sq3::material_data_block_three::gettotaldopingformaterialgrid(total);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%12d %12s %12d %10.3f  gettotaldopingformaterialgrid\n", n * n * n, "", 3, seconds);
    return 0;
}
