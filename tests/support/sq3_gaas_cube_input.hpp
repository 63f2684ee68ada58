// The input of a GaAs cube in 3D for the quantum runs: a cube of side `side`
// nm from the origin, `nodes` grid nodes along each axis between its faces,
// one material, zero potential, flow scheme 3 at 300 K, and one quantum
// region inset 0.5 nm from every face. `numeric` holds further lines of
// $numeric-control (each with its leading blank and newline); the carriers'
// model sections are appended by the caller.
#pragma once

#include <sstream>
#include <string>

namespace test_support {

inline std::string gaas_cube_input(double side, int nodes, const std::string& numeric = {}) {
    const auto nm = [](double v) {
        std::ostringstream s;
        s << v << "d0";
        return s.str();
    };
    const std::string span = "0d0 " + nm(side);
    const std::string inner = "0.5d0 " + nm(side - 0.5);
    const std::string n = std::to_string(nodes);
    return R"($global-settings
 output-directory           = output/
 debug-level                = 0
 number-of-parallel-threads = 1
$end_global-settings

$simulation-dimension
 dimension   = 3
 orientation = 1 1 1
$end_simulation-dimension

$domain-coordinates
 x-coordinates = )" +
           span + "\n y-coordinates = " + span + "\n z-coordinates = " + span + R"(
 pseudomorphic-on = GaAs
$end_domain-coordinates

$regions
 region-number = 1  base-geometry = cuboid  region-priority = 1  x-coordinates = )" +
           span + "  y-coordinates = " + span + "  z-coordinates = " + span + R"(
$end_regions

$grid-specification
 x-grid-lines   = )" +
           span + "\n x-nodes        = " + n + "\n x-grid-factors = 1d0\n y-grid-lines   = " + span +
           "\n y-nodes        = " + n + "\n y-grid-factors = 1d0\n z-grid-lines   = " + span +
           "\n z-nodes        = " + n + R"(
 z-grid-factors = 1d0
$end_grid-specification

$region-cluster
 cluster-number = 1  region-numbers = 1 2
$end_region-cluster

$material
 material-number = 1  material-name = GaAs  cluster-numbers = 1
$end_material

$global-parameters
 lattice-temperature = 300.0d0
$end_global-parameters

$simulation-flow-control
 flow-scheme        = 3
 strain-calculation = zero-strain-amorphous
$end_simulation-flow-control

$numeric-control
 simulation-dimension = 3
 zero-potential       = yes
)" + numeric +
           R"($end_numeric-control

$quantum-regions
 region-number = 1  region-priority = 1  base-geometry = cuboid  x-coordinates = )" +
           inner + "  y-coordinates = " + inner + "  z-coordinates = " + inner + R"(
$end_quantum-regions

$quantum-cluster
 cluster-number = 1  region-numbers = 1
$end_quantum-cluster
)";
}

} // namespace test_support
