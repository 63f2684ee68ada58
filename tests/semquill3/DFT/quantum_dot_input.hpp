// The input of a quantum dot that the program sets up itself: a GaAs box of
// half-widths bx (x, y) and bz (z) nm with 5 nm spacing, one quantum cluster
// of half-widths qx and qz nm inside it (box integration keeps the outer
// faces out of the cluster), single-band electrons and holes with all
// masses 0.1, the static dielectric constant 12.9 and the banded solver;
// "exchange-correlation = LSDA". set_up_dot reads such an input and runs the
// device set-up of outer step 0; then the many-body dot code can be called
// on it. Also the harmonic dot of 19^3 nodes: its input and its two
// confinements. Free of the test framework, for the tests and the benchmark.
#pragma once

#include "grid_and_geometry/generate_mesh.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/input_driver.hpp"
#include "main/outer_sweep.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "setup_structure/read_import_data.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/polarizations.hpp"

#include <string>

namespace dot_test {

inline const std::string dot_input_template = R"($global-settings
 output-directory = output/
 debug-level      = 0
$end_global-settings
$simulation-dimension
 dimension   = 3
 orientation = 1 1 1
$end_simulation-dimension
$domain-coordinates
 x-coordinates = -BXd0 BXd0
 y-coordinates = -BXd0 BXd0
 z-coordinates = -BZd0 BZd0
 pseudomorphic-on = GaAs
$end_domain-coordinates
$regions
 region-number = 1  base-geometry = cuboid  region-priority = 1  x-coordinates = -BXd0 BXd0  y-coordinates = -BXd0 BXd0  z-coordinates = -BZd0 BZd0
$end_regions
$grid-specification
 x-grid-lines = -BXd0 BXd0  x-nodes = NX  x-grid-factors = 1d0
 y-grid-lines = -BXd0 BXd0  y-nodes = NX  y-grid-factors = 1d0
 z-grid-lines = -BZd0 BZd0  z-nodes = NZ  z-grid-factors = 1d0
$end_grid-specification
$region-cluster
 cluster-number = 1  region-numbers = 1 2
$end_region-cluster
$material
 material-number = 1  material-name = GaAs  cluster-numbers = 1
$end_material
$binary-zb-default
 binary-type            = GaAs
 conduction-band-masses = 0.1d0 0.1d0 0.1d0  1.9d0 0.0754d0 0.0754d0  1.3d0 0.23d0 0.23d0
 valence-band-masses    = 0.1d0 0.1d0 0.1d0  0.1d0 0.1d0 0.1d0  0.1d0 0.1d0 0.1d0
$end_binary-zb-default
$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters
$simulation-flow-control
 flow-scheme        = 0
 strain-calculation = zero-strain-amorphous
$end_simulation-flow-control
$numeric-control
 simulation-dimension = 3
 zero-potential       = yes
 schroedinger-1band-ev-solv = laband
 schroedinger-masses-anisotropic = box
 exchange-correlation = LSDA
 exciton-iterations   = 20
$end_numeric-control
$quantum-regions
 region-number = 1  region-priority = 1  base-geometry = cuboid  x-coordinates = -QXd0 QXd0  y-coordinates = -QXd0 QXd0  z-coordinates = -QZd0 QZd0
$end_quantum-regions
$quantum-cluster
 cluster-number = 1  region-numbers = 1
$end_quantum-cluster
$quantum-model-electrons
 model-number = 1  cluster-numbers = 1  model-name = effective-mass
 conduction-band-numbers        = 1
 number-of-eigenvalues-per-band = 4
 separation-model               = eigenvalue
 boundary-condition-100 = Dirichlet  boundary-condition-010 = Dirichlet  boundary-condition-001 = Dirichlet
$end_quantum-model-electrons
$quantum-model-holes
 model-number = 1  cluster-numbers = 1  model-name = effective-mass
 valence-band-numbers           = 1
 number-of-eigenvalues-per-band = 4
 separation-model               = eigenvalue
 boundary-condition-100 = Dirichlet  boundary-condition-010 = Dirichlet  boundary-condition-001 = Dirichlet
$end_quantum-model-holes
)";

inline std::string dot_input(int bx, int bz, int qx, int qz) {
    std::string s = dot_input_template;
    const auto put = [&s](const std::string& key, int value) {
        const std::string v = std::to_string(value);
        for (auto p = s.find(key); p != std::string::npos; p = s.find(key, p + v.size()))
            s.replace(p, key.size(), v);
    };
    put("BX", bx);
    put("BZ", bz);
    put("QX", qx);
    put("QZ", qz);
    put("NX", 2 * bx / 5 - 1);
    put("NZ", 2 * bz / 5 - 1);
    return s;
}

// Reads the input file `name` (the data files in the working directory),
// builds the mesh and runs the device set-up of outer step 0.
inline void set_up_dot(const std::string& name) {
    sq3::input_driver_module::input_driver(name, true, "", false);
    sq3::linkedlist_matrixelements::allocatelinkedlist(1, 1);
    sq3::sparse_matrix::allocatesparse(1, 1);
    sq3::sparse_matrix_real::allocatesparse_real(1, 1);
    sq3::generate_mesh_module::generate_mesh();
    sq3::read_import_data::import_data();
    auto s = sq3::main_program::prepare_outer_sweep();
    sq3::main_program::set_up_outer_step(s, 0);
}

// Effective atomic units of mass 0.1 and permittivity 12.9 (CODATA 2018),
// and the confinement hbar w = Ha*/2 of the harmonic dot.
namespace harmonic {
constexpr double hartree_star = 27.211386245988 * 0.1 / (12.9 * 12.9); // eV
constexpr double hbar_omega = 0.5 * hartree_star;                      // eV
constexpr double hbar_ev_s = 6.582119569e-16;
constexpr double e_charge = 1.602176634e-19;
constexpr double eps0 = 8.8541878128e-12;
constexpr double m0 = 9.1093837015e-31;
constexpr double omega = hbar_omega / hbar_ev_s; // 1/s
constexpr double spacing = 5e-9;                 // m
} // namespace harmonic

// The harmonic dot: a cube of -45 .. 45 nm (19^3 nodes, a 17^3 cluster),
// Jacobi-Davidson eigen solves, finite differences with the potential
// energy at the nodes.
inline std::string harmonic_dot_input() {
    std::string s = dot_input(45, 45, 40, 40);
    const auto swap = [&s](const std::string& from, const std::string& to) {
        s.replace(s.find(from), from.size(), to);
    };
    swap("laband", "Jacobi-Davidson");
    swap(" schroedinger-masses-anisotropic = box\n", "");
    return s;
}

// The middle node of the harmonic dot along each axis.
inline int harmonic_centre() {
    return (sq3::gitter::n_1 + 1) / 2;
}

// A ball of uniform positive background charge filling the box: inside it
// -e phi = m w^2 r^2 / 2 about the middle node, which needs the density
// rho = 3 eps m w^2 / e (on the nodes within 45 nm).
inline void harmonic_background_ball() {
    using namespace harmonic;
    namespace g = sq3::gitter;
    const double rho = 3.0 * eps0 * 12.9 * 0.1 * m0 * omega * omega / e_charge;
    const int c = harmonic_centre();
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i)
                if ((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c) <= 81)
                    sq3::polarizations::background_pyrov(g::addressm(i, j, k)) = rho;
}

// Band edges on the unknowns that rise (conduction) and fall (valence) as
// m w^2 r^2 / 2 about the point `z_shift` (m) above the middle node.
inline void harmonic_band_edges(double z_shift) {
    using namespace harmonic;
    namespace g = sq3::gitter;
    namespace pd = sq3::physical_data;
    const int c = harmonic_centre();
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                const double x = (i - c) * spacing, y = (j - c) * spacing, z = (k - c) * spacing - z_shift;
                const double u = 0.5 * 0.1 * m0 * omega * omega * (x * x + y * y + z * z); // J
                const int a = g::addressm(i, j, k);
                for (int b = 1; b <= pd::e_cm.extent(1); ++b)
                    pd::e_cm(b, a) += u;
                for (int b = 1; b <= pd::e_vm.extent(1); ++b)
                    pd::e_vm(b, a) -= u;
            }
}

} // namespace dot_test
