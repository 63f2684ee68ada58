/*
 * Returns the mobility of one carrier along a grid edge, given as two neighbouring nodes with the
 * octant each end looks into. A shared step validates the edge, resolves both ends to addresses of
 * the same cell and derives the field along the edge and the mean doping; the tensor lookup then
 * turns these into a scalar. The 3D path passes nothing more, while the 2D path adds the field
 * across the edge, donor and acceptor means and carrier densities. Bad input ends the run.
 */
#include "current_block/mobility_services.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "current_block/get_mobility_tensor.hpp"
#include "current_block/present_densities.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "densities/densities.hpp"
#include "densities/dopant_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"
#include "poisson_block/poisson_control.hpp"
#include "store_data/potentials/potentials.hpp"

#include <array>
#include <cmath>
#include <cstdlib>
#include <span>
#include <string_view>

namespace sq3 {

namespace gi = gitter;

namespace current_functions {

namespace {

// Magnitude only, so that the density floor and the divisions by it keep their sign.
double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// The lookup fills one address per octant, 4 in 2D and 8 in 3D; octant counts from 1 and must not
// exceed that number.
int address_of(int dim, int i, int j, int k, int octant) {
    std::array<int, 8> list{};
    structure_functions::get_addresses_from_phys(
        i, j, k, std::span<int>(list.data(), static_cast<std::size_t>(1 << dim)));
    return list[static_cast<std::size_t>(octant - 1)];
}

double total_doping(int adr, double* donors = nullptr, double* acceptors = nullptr) {
    double t = 0;
    mod_dopant_density::getdopingdensity(adr, t, donors, acceptors);
    return t;
}

// What both dimensions derive from the two end nodes of an edge.
struct edge {
    // adr1 and adr2 keep the caller's order of the nodes, whichever of them is the lower one.
    int adr1 = 0, adr2 = 0, cell = 0, axis = 0; // axis 1, 2, 3
    // Magnitude of the field in V/cm and mean doping of the two ends in cm^-3.
    double field = 0, doping = 0;
};

edge edge_of(int dim, int i1, int j1, int k1, int oct1, int i2, int j2, int k2, int oct2,
             std::string_view chargeC) {
    // Only the first two characters select the carrier, so a longer name starting with "el" or
    // "hl" passes.
    if (chargeC.substr(0, 2) != "el" && chargeC.substr(0, 2) != "hl")
        stop("Error get_mobility: chargeC ill-defined.");
    const auto inside = [](int v, int n) { return v >= 1 && v <= n; };
    // Must precede the spacing and address lookups below, which index with these values.
    if (!inside(i1, gi::n_1) || !inside(i2, gi::n_1) || !inside(j1, gi::n_2) || !inside(j2, gi::n_2) ||
        !inside(k1, gi::n_3) || !inside(k2, gi::n_3))
        stop("Error get_mobility: Indices out of range.");
    const std::array<int, 3> d{i2 - i1, j2 - j1, k2 - k1};
    // Exactly one index may differ, and by one; identical nodes and diagonals are refused.
    if (std::abs(d[0]) + std::abs(d[1]) + std::abs(d[2]) != 1)
        stop("Error get_mobility: Points inconsistent.");
    edge e;
    e.axis = d[0] != 0 ? 1 : d[1] != 0 ? 2 : 3;
    // Octant minus 1 is a bit pattern: 1 for the upper x side, 2 for upper y, 4 for upper z.
    const int bit = 1 << (e.axis - 1);
    const bool first_lower = d[static_cast<std::size_t>(e.axis - 1)] > 0;
    // The lower node sees the cell on its upper side, the upper node the same
    // cell on its lower side.
    const int lower = first_lower ? oct1 : oct2, upper = first_lower ? oct2 : oct1;
    const int no = 1 << dim;
    // An x edge in 2D has bit 1, so lower/upper may be 2/1 or 4/3: 4 - 1 = 3 contains the bit and
    // 4 - 1 = 3 is the partner. A z step in 2D also stops here, since octants 1 to 4 never contain
    // bit 4.
    if (lower < 1 || lower > no || upper < 1 || upper > no || ((lower - 1) & bit) == 0 ||
        upper != lower - bit)
        stop(dim == 3 ? "error get_mobility: octant numbering inconsistent."
                      : "Error get_mobility: Octant numbering inconsistent.");
    // Spacing m lies between nodes m and m + 1, hence the smaller index of the two.
    const int m = e.axis == 1 ? std::min(i1, i2) : e.axis == 2 ? std::min(j1, j2) : std::min(k1, k2);
    const double h = e.axis == 1 ? gi::h_1v(m) : e.axis == 2 ? gi::h_2v(m) : gi::h_3v(m);
    e.adr1 = address_of(dim, i1, j1, k1, oct1);
    e.adr2 = address_of(dim, i2, j2, k2, oct2);
    const auto& phi = potentials::phiv;
    e.field = std::abs(phi(e.adr1) - phi(e.adr2)) / h * 0.01;
    e.doping = (total_doping(e.adr1) + total_doping(e.adr2)) * 0.5 * 1e-6;
    e.cell = gi::adjoining_coordm(oct1, i1, j1, k1);
    // Both ends must name one cell, because the material parameters are looked up for that cell
    // alone.
    if (e.cell != gi::adjoining_coordm(oct2, i2, j2, k2)) stop("Error get_mobility: Internal inconsistency.");
    return e;
}

double xx_of(const edge& e, std::string_view chargeC, const get_mobility::mobility_inputs& inputs = {}) {
    matrix3 tensor{};
    if (!get_mobility::get_mobility_tensor(e.cell, chargeC.substr(0, 2), e.field, e.doping, tensor, inputs))
        stop("Error get_mobility: No mobility defined.");
    return tensor[0][0];
}

} // namespace

double get_mobility3d(int i1, int j1, int k1, int oct1, int i2, int j2, int k2, int oct2,
                      std::string_view chargeC) {
    return xx_of(edge_of(3, i1, j1, k1, oct1, i2, j2, k2, oct2, chargeC), chargeC);
}

double get_mobility2d(int i1, int j1, int k1, int oct1, int i2, int j2, int k2, int oct2,
                      std::string_view chargeC) {
    const edge e = edge_of(2, i1, j1, k1, oct1, i2, j2, k2, oct2, chargeC);
    const std::string_view carrier = chargeC.substr(0, 2);
    get_mobility::mobility_inputs in;
    // Field across the edge, from P1 and its neighbour across the edge's
    // direction: the row above on the first row, else the row below.
    int pa = 0, pb = 0;
    double spacing = 0;
    if (e.axis == 1) {
        // With j1 = 1 the pair is rows 1 and 2; with j1 = 5 it is rows 4 and 5, and spacing 4 lies
        // between them.
        const int j = j1 == 1 ? j1 + 1 : j1 - 1;
        const int jl = std::min(j1, j), ju = std::max(j1, j);
        pa = address_of(2, i1, jl, 1, 3);
        pb = address_of(2, i1, ju, 1, 1);
        spacing = gi::h_2v(jl);
    } else {
        const int i = i1 == 1 ? i1 + 1 : i1 - 1;
        const int il = std::min(i1, i), iu = std::max(i1, i);
        // Octants 4 and 3 are the two ends of an x edge, as 3 and 1 above are those of a y edge,
        // so each difference is taken within one cell.
        pa = address_of(2, il, j1, 1, 4);
        pb = address_of(2, iu, j1, 1, 3);
        spacing = gi::h_1v(il);
    }
    in.field_perp = std::abs(potentials::phiv(pa) - potentials::phiv(pb)) / spacing * 0.01;
    double d1 = 0, a1 = 0, d2 = 0, a2 = 0;
    total_doping(e.adr1, &d1, &a1);
    total_doping(e.adr2, &d2, &a2);
    in.donors = (d1 + d2) * 0.5 * 1e-6;
    in.acceptors = (a1 + a2) * 0.5 * 1e-6;
    const double q = e_charge();
    // The density cache of the current matrices holds the carrier's densities
    // and the other carrier's while it is filled.
    namespace sc = shortcut_current;
    // The cache counts only when it was filled for this carrier; otherwise its two arrays would
    // swap the roles of carrier and other carrier.
    const bool cached = sc::use_densityl && sc::short_density_carrier() == carrier;
    const double n1 = cached ? sc::short_densityv(e.adr1) : present_densities::density_at(e.adr1, carrier);
    const double n2 = cached ? sc::short_densityv(e.adr2) : present_densities::density_at(e.adr2, carrier);
    double n = (std::abs(n1) + std::abs(n2)) * 0.5;
    // The densities carry a factor of the elementary charge, so the minimum is scaled by it before
    // the comparison.
    const double floor = mod_transport_models::getminimumdensity(carrier) * q;
    // NaN compares false with everything and needs its own test to reach the floor.
    if (std::isnan(n) || n < floor) n = floor;
    // Division by the charge leaves a number density, and 1e-6 takes it from m^-3 to cm^-3.
    n = n / q * 1e-6;
    const std::string_view other = carrier == "el" ? "hl" : "el";
    const double p1 =
        cached ? sc::short_other_densityv(e.adr1) : present_densities::density_at(e.adr1, other);
    const double p2 =
        cached ? sc::short_other_densityv(e.adr2) : present_densities::density_at(e.adr2, other);
    const double p = (std::abs(p1) + std::abs(p2)) * 0.5 / q * 1e-6;
    in.density = n;
    // The floor applies to the carrier's own share alone; the other carrier enters as found.
    in.density_total = n + p;
    return xx_of(e, carrier, in);
}

} // namespace current_functions

} // namespace sq3
