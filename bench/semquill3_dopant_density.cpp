// Ionised dopant charge and its derivative over the unknowns of the 3D test
// device (99^3 cells, about 10^6 unknowns with the interface copies), with a
// donor and an acceptor of one level each on every unknown and two
// conduction and three valence bands. Prints the time of dopant_density
// plus deriv_dopant_density (best of five).
#include "common/output.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "sq3_cube_device.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

// Base function 1 with empty parameter lists in all three directions makes the profile uniform, so
// c holds on every unknown and no position has to be set.
sq3::type_doping_function constant(int imp, double c) {
    sq3::type_doping_function f;
    f.impurity_number = imp;
    f.concentration = c;
    f.concentration_given = true;
    f.base_functionv = {1, 1, 1};
    f.base_paramsv = {{}, {}, {}};
    return f;
}

} // namespace

// Order matters here: the cube must be installed before the mesh is generated, and the unknown
// count is read only after that, because every array below is sized by it.
int main() {
    namespace pd = sq3::physical_data;
    const int n = 99;
    const double q = 1.602176634e-19;
    bench_support::install_cube(n);
    // The charge is set in both modules to the same q, so that the energies below, written as eV
    // times q, are in joules.
    sq3::mod_physical_constants::electron_charge = q;
    sq3::mod_input_scaling::e0 = q;
    {
        sq3::out::capture cap;
        sq3::generate_mesh_module::generate_mesh();
    }
    sq3::mod_impurity_param::para_impurities = {bench_support::impurity(1, 1), bench_support::impurity(2, 2)};
    // One entry per doping function, so this count must follow the list on the next line.
    sq3::mod_doping_file::doping_file_infov.assign(2, {});
    sq3::mod_para_doping_func::para_doping_func = {constant(1, 1.0), constant(2, 0.5)};
    {
        sq3::out::capture cap;
        sq3::material_data_block_three::setup_doping();
    }
    const int len = sq3::gitter::lengvecv;
    // Inverse thermal energy in 1/J for kT = 25.852 meV, matching band edges and Fermi levels in
    // joules.
    pd::betav = 1.0 / (0.025852 * q);
    pd::max_cond = 2;
    pd::max_valence = 3;
    pd::num_cond_bandsv.allocate({len}, 2);
    pd::num_val_bandsv.allocate({len}, 3);
    // Both conduction bands lie 1.5 eV above the three valence bands, with the two Fermi levels
    // equal at 0.7 eV.
    pd::e_cm.allocate({2, len}, 1.5 * q);
    pd::e_vm.allocate({3, len}, 0.0);
    sq3::fermi_level::fermi_nv.allocate({len}, 0.7 * q);
    sq3::fermi_level::fermi_pv.allocate({len}, 0.7 * q);
    std::vector<double> phi(static_cast<std::size_t>(len)), rho(phi.size()), deriv(phi.size());
    // A sawtooth from 0 to just under 0.8 that repeats every 97 unknowns, so neighbours differ in
    // ionisation; unknown 12345 has remainder 26 and gets about 0.214.
    for (std::size_t u = 0; u < phi.size(); ++u)
        phi[u] = 0.8 * static_cast<double>(u % 97) / 97.0;

    double best = 1e300, check = 0;
    for (int repeat = 0; repeat < 5; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        sq3::mod_dopant_density::dopant_density(phi, rho);
        sq3::mod_dopant_density::deriv_dopant_density(phi, deriv);
        best =
            std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        // Printing one element of each result keeps the calls from being optimised away and shows
        // a changed result; the index needs more than 12345 unknowns, which 99^3 cells exceed.
        check = rho[12345] + deriv[12345];
    }
    std::printf("%12s %12s %10s\n", "unknowns", "dopants", "seconds");
    std::printf("%12d %12d %10.3f  dopant_density + deriv_dopant_density (check %.3e)\n", len, 2, best,
                check);
    return 0;
}
