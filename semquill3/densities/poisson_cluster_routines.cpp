/*
 * Blanks vector entries at contact unknowns and finds the Poisson cluster an unknown lies in. The
 * two functions draw on different data: the blanking reads a mark per unknown, the search goes
 * from the unknown to its grid node, then to material points, then to the cluster lists. Both
 * check their input first and stop on a mismatch.
 */
#include "densities/poisson_cluster_routines.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"

#include <algorithm>
#include <array>

namespace sq3::poisson_cluster_routines {

void set_vec_poissonclstr_to_zero(std::span<double> vecv) {
    if (vecv.size() != static_cast<std::size_t>(gitter::lengvecv)) {
        out::print({"Error set_vec_poissonclstr_to_zero: vecV has wrong size."});
        stop();
    }
    for (int adr = 1; adr <= gitter::lengvecv; ++adr)
        if (gitter::poissonclusterpointsv(adr) != 0) at1(vecv, adr) = 0.0;
}

cluster_of_point get_cluster_from_adr(int adr) {
    if (adr < 1 || adr > gitter::lengvecv) {
        out::print({"Error get_cluster_from_adr: Point 'adr' out of range."});
        stop();
    }
    const int dim = module_common_masks::domain_dimension;
    const auto [i, j, k] = structure_functions::getphysicalgridpointfrom_adr(adr);
    std::array<int, 8> addresses{};
    const int noct = 1 << dim;
    structure_functions::get_addresses_from_phys(i, j, k, std::span<int>(addresses.data(), noct));
    for (int o = 1; o <= noct; ++o) {
        // Octants of one node can belong to different unknowns, so those owned by another are
        // passed over.
        if (at1(addresses, o) != adr) continue;
        int m = 0;
        // With n_1 = 10, node 1 gives cell 1 on both sides and node 10 gives cell 9.
        if (dim == 1)
            m = o == 1 ? std::max(i - 1, 1) : std::min(i, gitter::n_1 - 1);
        else
            m = gitter::adjoining_coordm(o, i, j, k);
        for (int c = 1; c <= poisson::num_poisson_clusters; ++c) {
            const auto& points = poisson::cluster(c).grid_pointsv;
            if (std::find(points.begin(), points.end(), m) != points.end()) return {1, c};
        }
    }
    return {};
}

} // namespace sq3::poisson_cluster_routines
