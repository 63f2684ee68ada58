// A quantum dot set up by the program itself from its input: a GaAs box of
// half-widths bx (x, y) and bz (z) nm with 5 nm spacing, one quantum cluster
// of half-widths qx and qz nm inside it (box integration keeps the outer
// faces out of the cluster), single-band electrons and holes with all
// masses 0.1, the static dielectric constant 12.9 and the banded solver;
// "exchange-correlation = LSDA". The device set-up of outer step 0 is run;
// then the many-body dot code can be called on it.
#pragma once

#include "common/run_state.hpp"
#include "grid_and_geometry/generate_mesh.hpp"
#include "input_parser/input_driver.hpp"
#include "main/outer_sweep.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "setup_structure/read_import_data.hpp"

#include "sq3_reader_fixture.hpp"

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

class QuantumDot : public sq3_reader_fixture {
  protected:
    QuantumDot() : sq3_reader_fixture("dft_dot_") {}

    // Reads `input`, builds the mesh and runs the device set-up of outer step 0.
    void set_up(const std::string& input) {
        for (const char* name : {"keywords.in", "db_keys.in", "database.in"})
            write(name, shipped_data_file(name));
        write("dot.in", input);
        const auto r = test_support::run_captured([] {
            sq3::input_driver_module::input_driver("dot.in", true, "", false);
            sq3::linkedlist_matrixelements::allocatelinkedlist(1, 1);
            sq3::sparse_matrix::allocatesparse(1, 1);
            sq3::sparse_matrix_real::allocatesparse_real(1, 1);
            sq3::generate_mesh_module::generate_mesh();
            sq3::read_import_data::import_data();
            auto s = sq3::main_program::prepare_outer_sweep();
            sq3::main_program::set_up_outer_step(s, 0);
        });
        ASSERT_FALSE(r.stopped()) << r.message << "\n"
                                  << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    }
};

} // namespace dot_test
