/*
 * Answers geometric questions about single nodes from the spacings in the grid store, and releases
 * the mesh arrays at the end. The look-ups read the node counts and spacings directly, so they
 * need a finished mesh and must not be called after deallocategrid. Box volumes are built from
 * half-spacings per axis, first split by octant and then summed.
 */
#include "grid_and_geometry/gridpostprocessing.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"

#include <string>

namespace sq3::gridpostprocessing {

using namespace sq3::gitter;
namespace src = sq3::grid_sources;

namespace {

// The allocation test comes first so that a mesh step that was skipped, or a second release, is
// reported under the array's name.
template <class A> void release(A& a, const char* name) {
    if (!a.allocated()) stop(std::string("Error deallocategrid: ") + name + " is not allocated.");
    a.deallocate();
}

// Lower and upper half-spacing of node p along an axis with n nodes.
void half_spacings(const array1<double>& h, int n, int p, double& lower, double& upper) {
    // The missing side at a domain end gets 0, which makes every octant product containing it
    // vanish. Spacings 2 below and 4 above give 1 and 2.
    lower = p > 1 ? 0.5 * h(p - 1) : 0.0;
    upper = p < n ? 0.5 * h(p) : 0.0;
}

} // namespace

// Which arrays are expected depends on the dimension: spacings of axes 2 and 3 only where those
// axes are simulated, the per-address coordinates only in 1D. Node and address counts keep their
// values.
void deallocategrid() {
    const int dim = src::dim();
    release(pointinfom, "pointinfoM");
    release(addressm, "addressM");
    release(phys_gridm, "phys_gridM");
    release(coord_mult_pointsm, "coord_mult_pointsM");
    release(mat_numberv, "mat_numberV");
    release(materialgridpointv, "materialgridpointV");
    release(poissonclusterpointsv, "poissonclusterpointsV");
    release(adjoining_coordm, "adjoining_coordM");
    release(punktartcv, "punktartCV");
    release(h_1v, "h_1V");
    if (dim >= 2) release(h_2v, "h_2V");
    if (dim == 3) release(h_3v, "h_3V");
    release(materialgridvolumev, "materialgridvolumeV");
    release(multiplepointsgridvolumev, "multiplepointsgridvolumeV");
    release(xgridv, "xgridV");
    release(ygridv, "ygridV");
    release(zgridv, "zgridV");
    release(xgridv_nm, "xgridV_nm");
    release(ygridv_nm, "ygridV_nm");
    release(zgridv_nm, "zgridV_nm");
    if (dim == 1) release(xmultigridv_nm, "xmultigridV_nm");
}

std::array<double, 3> getdevicelength() {
    std::array<double, 3> l{};
    for (int d = 1; d <= src::dim(); ++d)
        at1(l, d) = at1(simulationlengthv, d);
    return l;
}

std::array<double, 6> get_hv(int i, int j, int k) {
    const int dim = src::dim();
    if (i < 1 || i > n_1 || j < 1 || j > n_2 || k < 1 || k > n_3) stop("Error get_hV: Indices out of range.");
    std::array<double, 6> hv{};
    // Clamping the index repeats the existing spacing at a domain end: for i = 1 both entries read
    // h_1v(1), for i = n_1 both read h_1v(n_1 - 1).
    hv[0] = h_1v(std::max(i - 1, 1));
    hv[1] = h_1v(std::min(i, n_1 - 1));
    if (dim >= 2) {
        hv[2] = h_2v(std::max(j - 1, 1));
        hv[3] = h_2v(std::min(j, n_2 - 1));
    }
    if (dim == 3) {
        hv[4] = h_3v(std::max(k - 1, 1));
        hv[5] = h_3v(std::min(k, n_3 - 1));
    }
    for (double& h : hv)
        h *= 1e10;
    return hv;
}

double getextragridspacingperiodic(int direction) {
    // An axis the domain does not have has no spacings to close.
    switch (direction <= src::dim() ? direction : 0) {
    case 1:
        return (h_1v(1) + h_1v(n_1 - 1)) / 2.0;
    case 2:
        return (h_2v(1) + h_2v(n_2 - 1)) / 2.0;
    case 3:
        return (h_3v(1) + h_3v(n_3 - 1)) / 2.0;
    default:
        out::print({"Error GetExtraGridSpacingPeriodic: direction ill-defined. direction = ", direction});
        stop();
    }
}

void getphysicalgridvolumes(std::span<double> volumes, int i, int j, int k) {
    if (i < 1 || i > n_1 || j < 1 || j > n_2 || k < 1 || k > n_3)
        stop("Error GetPhysicalGridVolume: Indices out of range.");
    const int dim = src::dim();
    double l[3] = {1.0, 1.0, 1.0}, u[3] = {1.0, 1.0, 1.0};
    half_spacings(h_1v, n_1, i, l[0], u[0]);
    if (dim >= 2) half_spacings(h_2v, n_2, j, l[1], u[1]);
    if (dim == 3) half_spacings(h_3v, n_3, k, l[2], u[2]);
    const int noct = 1 << dim;
    for (int o = 0; o < noct; ++o) {
        double v = 1.0;
        // Bit d of the 0-based octant number selects the upper or lower half along axis d + 1. In
        // 2D, o = 2 is binary 10 and gives l[0] * u[1].
        for (int d = 0; d < dim; ++d)
            v *= (o >> d) & 1 ? u[d] : l[d];
        volumes[static_cast<std::size_t>(o)] = v;
    }
}

double getphysicalgridvolume(int i, int j, int k) {
    // Sized for 3D; in lower dimensions only the first 2^dim entries are written, and the sum
    // reads no further.
    double v[8];
    getphysicalgridvolumes(v, i, j, k);
    double sum = 0.0;
    for (int o = 0; o < src::noct(); ++o)
        sum += v[o];
    return sum;
}

} // namespace sq3::gridpostprocessing
