/*
 * Passes a switched-on input field on unchanged; otherwise reads the potential at the two end
 * nodes of a line through the cluster and divides the difference by the summed grid spacings
 * between them.
 */
#include "profiles/quantum_cluster_field.hpp"

#include "control_routines/control_magnetic.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "store_data/potentials/potentials.hpp"

#include <array>

namespace sq3::out_routines3d {

void getelectricfield(int num_qc, double& field) {
    namespace ce = control_electricfield;
    // Three characters decide, so text or blanks after "yes" do not matter.
    if (ce::electric_field_onc.substr(0, 3) == "yes") {
        field = ce::electric_field_strength;
        return;
    }
    const int d = grid_sources::dim();
    // Across the field the line runs through the middle node of the cluster.
    std::array<int, 3> near{1, 1, 1};
    int lo = 1, hi = 1;
    for (int a = 1; a <= d; ++a) {
        const auto range = structure_functions::getquclusterminmaxgridpoints(num_qc, a);
        // Integer division picks a node, not a coordinate: nodes 3 to 8 give node 5.
        if (a < d)
            near[static_cast<std::size_t>(a - 1)] = (range[0] + range[1]) / 2;
        else {
            lo = range[0];
            hi = range[1];
        }
    }
    std::array<int, 3> far = near;
    near[static_cast<std::size_t>(d - 1)] = lo;
    far[static_cast<std::size_t>(d - 1)] = hi;
    const array1<double>& h = d == 1 ? gitter::h_1v : d == 2 ? gitter::h_2v : gitter::h_3v;
    double length = 0.0;
    // h(i) is the spacing from node i to i + 1, so nodes 3 to 8 add h(3) to h(7) and a single node
    // leaves the sum at exactly 0.
    for (int i = lo; i <= hi - 1; ++i)
        length += h(i);
    if (length == 0.0) {
        field = 0.0;
        return;
    }
    const double phi_near = potentials::phiv(gitter::addressm(near[0], near[1], near[2]));
    const double phi_far = potentials::phiv(gitter::addressm(far[0], far[1], far[2]));
    field = (phi_far - phi_near) / length;
}

} // namespace sq3::out_routines3d
