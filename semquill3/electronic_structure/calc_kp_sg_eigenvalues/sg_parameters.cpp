/*
 * Collects the coefficients of the one-band Schroedinger equation of one quantum cluster: a
 * potential energy per grid point, and a spacing and an effective mass per cell between
 * neighbouring points. The main routine checks the sizes of the caller's arrays, fills the
 * potential, then the spacings, and last the masses. Masses take two steps: they are first spread
 * from the material cells onto the octants of the cluster's points, then gathered again into one
 * value per cell. The potential likewise starts from octant energies, which are merged into one
 * value per point.
 */
#include "common/output.hpp"
#include "common/stop.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_sg_parameters.hpp"
#include "electronic_structure/calc_kp_sg_eigenvalues/mod_calculate_sg_eigenvalues.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"

#include <array>
#include <cstddef>

namespace sq3::mod_calculate_sg_eigenvalues {

namespace {

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

// Cluster and equation numbers are 1-based, and at() throws if either is out of range. Any carrier
// string other than "hl" selects the electron entry.
const quantum_models::data_sg& equation(int num_qc, int num_sg, std::string_view chargeC) {
    const int carrier = chargeC == "hl" ? 1 : 0;
    return quantum_models::def_quantum_modelsm.at(u(num_qc - 1)).sg_chargeV[u(carrier)].sg.at(u(num_sg - 1));
}

} // namespace

namespace detail {

// Needs octant tables with one point more than massv has cells, since cell i reads point i + 1. A
// cell with no marked octant on either side ends the run.
void cell_masses(const farray<char, 2>& inside, const farray<double, 2>& masses, std::span<double> massv) {
    for (int i = 1; i <= static_cast<int>(massv.size()); ++i) {
        // Cell i: the right octant of point i and the left octant of point i + 1.
        const bool R = inside(i, 2) != 0, L = inside(i + 1, 1) != 0;
        // With 0.06 on the right octant of point i and 0.08 on the left octant of point i + 1 the
        // cell gets 0.07. If one side is unmarked its table entry is the cleared 0, so averaging
        // it in would halve the mass; hence the separate branches.
        if (R && L)
            massv[u(i - 1)] = (masses(i, 2) + masses(i + 1, 1)) / 2;
        else if (R)
            massv[u(i - 1)] = masses(i, 2);
        else if (L)
            massv[u(i - 1)] = masses(i + 1, 1);
        else {
            out::write("(A)",
                       {" Error GetParametersForSchroedinger: Internal inconsistency for effective masses."});
            out::print({" quantum cluster grid_point with respect to material grid: i_qc_mat = ", i});
            out::print({" massLM(i_qc_mat  ,right octant) = ", R});
            out::print({" massLM(i_qc_mat+1,left  octant) = ", L});
            out::write("(A)",
                       {" ==> Both should not be .FALSE. ('F'), at least one of it should be .TRUE. ('T')."});
            out::write("(A)", {" It means that this point is not contained inside any the quantum cluster."});
            // Point 1 has no left neighbour, so the extra lines about the previous cell would read
            // index 0 of the tables.
            if (i > 1) {
                out::print({"i_qc_mat-1 = ", i - 1});
                out::print({"massLM(i_qc_mat-1,right octant) = ", inside(i - 1, 2) != 0,
                            ", mass = ", masses(i - 1, 2), " [m0]"});
                out::print({"massLM(i_qc_mat  ,left  octant) = ", inside(i, 1) != 0,
                            ", mass = ", masses(i, 1), " [m0]"});
            }
            stop();
        }
    }
}

} // namespace detail

namespace {

// The potential energy of point i (physical node x) of a one-dimensional
// cluster from the energies of its two octants and their addresses.
double potential_1d(int num_qc, int x, const std::array<int, 8>& adr, double left_energy,
                    double right_energy) {
    const double mean = (left_energy + right_energy) / 2;
    // Equal addresses mean that both octants belong to the same material point, so the question of
    // which side lies in the cluster does not arise.
    if (adr[0] == adr[1]) return mean;
    // A point on a material interface: one address per side.
    const auto [left, right] = structure_functions::octants_in_qc1d(num_qc, x);
    // An interface point with neither side in the cluster would be a cluster without a cell.
    if (!left && !right)
        stop("Error GetPotential: Schroedinger equation for one single point does not make sense.");
    // At an interface inside the cluster both materials count equally: 0.2 and 0.6 eV give 0.4 eV.
    // At the rim of the cluster the side within it counts alone, so the barrier outside does not
    // leak into the potential of the end point.
    if (left && right) return mean;
    return left ? left_energy : right_energy;
}

} // namespace

double getpotential(int num_qc, int num_sg, std::string_view chargeC, int i_qc,
                    std::span<const double> phiV) {
    const int dim = module_common_masks::domain_dimension;
    // A point has 2, 4 or 8 octants in one, two or three dimensions. The arrays hold 8, and the
    // spans pass on just the first no entries.
    const std::size_t no = u(1 << dim);
    const auto [i, j, k] = structure_functions::getphysicalgridpoint_from_iqr(num_qc, i_qc);
    std::array<int, 8> adr{}, bands{};
    std::array<double, 8> volumes{}, energies{};
    structure_functions::get_addresses_from_phys(i, j, k, std::span<int>(adr.data(), no));
    extract_sg_parameters::get_band_numbers(num_qc, num_sg, chargeC, std::span<const int>(adr.data(), no),
                                            std::span<int>(bands.data(), no));
    extract_sg_parameters::getpotentialenergy(
        std::span<const int>(adr.data(), no), std::span<const int>(bands.data(), no), phiV, chargeC,
        std::span<double>(volumes.data(), no), std::span<double>(energies.data(), no));
    // In two and three dimensions the octant energies are averaged with their volumes. A line uses
    // the rule of potential_1d instead and leaves the volumes aside.
    if (dim != 1)
        return structure_functions::averageparameterinquantumcluster(
            i, j, k, num_qc, std::span<const double>(volumes.data(), no),
            std::span<const double>(energies.data(), no));
    return potential_1d(num_qc, i, adr, energies[0], energies[1]);
}

// Turns the mass of each material cell p of the cluster, for degeneracy num_deg, into entries at
// the two points that bound it. The tables are indexed by the point number within the cluster and
// by octant (1 left, 2 right), and must already be allocated.
void mapmassesonoctants(int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                        farray<char, 2>& octants_for_masseslm, farray<double, 2>& mapmasses_on_octantsm) {
    // Clearing comes first because the caller reuses the tables: a mark left from an earlier
    // cluster would be taken for a valid mass.
    octants_for_masseslm.fill(0);
    mapmasses_on_octantsm.fill(0.0);
    const auto& cluster = gitter::map_qr_halvardv(num_qc);
    const auto& eq = equation(num_qc, num_sg, chargeC);
    for (int p = 1; p <= cluster.number_of_points; ++p) {
        if (module_common_masks::domain_dimension != 1)
            stop("Error MapMassesOnOctants: 3D not implemented yet.");
        const int m = cluster.halvard_grid_points(p);
        // Node m is the left node of cell m (the cell is its right octant),
        // node m + 1 the right node (the cell is its left octant).
        for (const auto& [node, octant] : {std::pair{m, 2}, std::pair{m + 1, 1}}) {
            const auto [qc, i_qc] = structure_functions::get_numqc_iqc_from_ijk_phys(node, 1, 1);
            // A bounding node can belong to another cluster. Its i_qc then counts points of that
            // cluster and would hit the wrong row here, so the node is skipped and the cell keeps
            // the mass of its other side.
            if (qc != num_qc) continue;
            octants_for_masseslm(i_qc, octant) = 1;
            mapmasses_on_octantsm(i_qc, octant) = eq.mass_quantizedm(num_deg, p);
        }
    }
}

void getparametersforschroedinger(int dim_qc, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                                  std::span<const double> phiV, std::span<double> potentialenergyv,
                                  std::span<double> massv, std::span<double> hv) {
    // Sizes are compared as int, so dim_qc = 0 gives an expected mass count of -1, which no span
    // can match, and the run stops instead of wrapping around.
    const auto size = [](auto s) { return static_cast<int>(s.size()); };
    if (size(potentialenergyv) != dim_qc) {
        out::print({"Error GetParametersForSchroedinger: SIZE(PotentialEnergyV) /= dim_qc  "});
        out::print({"SIZE(PotentialEnergyV) = ", size(potentialenergyv), ", dim_qc   = ", dim_qc});
        stop();
    }
    if (size(massv) != dim_qc - 1) {
        out::print({"Error GetParametersForSchroedinger: SIZE(massV)            /= dim_qc-1"});
        out::print({"SIZE(massV) = ", size(massv), ", dim_qc-1 = ", dim_qc - 1});
        stop();
    }
    if (size(hv) != size(massv)) {
        out::print({"Error GetParametersForSchroedinger: SIZE(hV)               /= dim_qc-1"});
        out::print({"SIZE(hV) = ", size(hv), ", dim_qc-1 = ", dim_qc - 1});
        stop();
    }
    if (size(phiV) != gitter::lengvecv) {
        out::print({"Error GetParametersForSchroedinger: phiV has wrong size."});
        out::print({"SIZE(phiV) = ", size(phiV), ", lengvecV = ", gitter::lengvecv});
        stop();
    }
    // This range check has to come before the next line, which uses num_qc to look up the cluster.
    if (num_qc < 1 || num_qc > gitter::num_qr_regions)
        stop("Error GetParametersForSchroedinger: num_qc out of range.");
    if (dim_qc != gitter::dim_qrv(num_qc)) stop("Error GetParametersForSchroedinger: dim_qc wrong.");

    // The octant tables keep their storage from one call to the next (every
    // quantum iteration asks for the same cluster), so that no call pays for
    // fresh pages; mapmassesonoctants clears them before it fills them.
    static thread_local farray<char, 2> inside;
    // Both tables are allocated together with the same extents, so testing one of them is enough.
    // Being thread_local, they are not shared between threads that solve different clusters.
    static thread_local farray<double, 2> masses;
    if (!inside.has_extents({dim_qc, 2})) {
        inside.allocate({dim_qc, 2});
        masses.allocate({dim_qc, 2});
    }
    if (module_common_masks::domain_dimension == 1) {
        // One pass: the octant energies of getpotential, their bands looked
        // up once per run of a material.
        extract_sg_parameters::octant_energies_1d energies(num_qc, num_sg, chargeC, phiV);
        std::array<int, 8> adr{};
        // This loop must give the same values as getpotential does point by point; both end in
        // potential_1d, so a change to the interface rule belongs there.
        for (int i = 1; i <= dim_qc; ++i) {
            const auto [x, y, z] = structure_functions::getphysicalgridpoint_from_iqr(num_qc, i);
            structure_functions::get_addresses_from_phys(x, y, z, std::span<int>(adr.data(), 2));
            const auto [left, right] = energies(std::span<const int, 2>(adr.data(), 2));
            potentialenergyv[u(i - 1)] = potential_1d(num_qc, x, adr, left, right);
        }
    } else {
        for (int i = 1; i <= dim_qc; ++i)
            potentialenergyv[u(i - 1)] = getpotential(num_qc, num_sg, chargeC, i, phiV);
    }
    // There is one cell fewer than points. The spacing is looked up with the physical node of the
    // cell's left point, not with its number in the cluster.
    for (int i = 1; i <= dim_qc - 1; ++i) {
        const int x = structure_functions::getphysicalgridpoint_from_iqr(num_qc, i)[0];
        // Metres to Angstrom. Off a line the last column of points has no
        // spacing along x; those clusters stop at the octant masses below.
        hv[u(i - 1)] = x < gitter::n_1 ? gitter::h_1v(x) * 1e10 : 0.0;
    }
    // The order matters: cell_masses reads the marks and masses that this call writes, and it
    // overwrites every entry of massv or stops.
    mapmassesonoctants(num_qc, num_sg, num_deg, chargeC, inside, masses);
    detail::cell_masses(inside, masses, massv);
}

} // namespace sq3::mod_calculate_sg_eigenvalues
