/*
 * Writes quasi-Fermi levels, in joules, into the shared arrays of fermi_level: one classical value
 * per address and one value per quantum point. The central path is setnewfermilevel, which stores
 * a classical vector, then looks up the addresses behind each quantum point and stores their mean
 * there. The region-cluster setter and the imports build a full vector and go through that path.
 * The quantum-cluster setter writes both kinds of array directly, and the linear profile touches
 * the classical ones alone. Because the arrays are shared, a later call overrides an earlier one
 * wherever both write, so the order of the setters matters.
 */
#include "current_block/current_block_auxiliaries/modify_fermi_level.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/quantum_cluster/mod_qm_cluster_grid_points.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/text_util.hpp"
#include "output/mod_import_data.hpp"
#include "store_data/fermi_level.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::modify_fermi_level {

namespace {

namespace g = gitter;
using input_parser::rtrim;

// The magnitude is taken so that a level in eV keeps its sign in joules, whichever sign the stored
// electron charge has.
double e_charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// Copies of a node, one per adjoining octant: 2 in 1D, 4 in 2D and 8 in 3D. The fixed buffers of 8
// entries below rely on this upper bound.
std::size_t octants() {
    return static_cast<std::size_t>(1) << module_common_masks::domain_dimension;
}

// 1 for "el", 2 for "hl", 0 for anything else.
int carrier_index(std::string_view chargec) {
    // Trailing blanks are accepted here, whereas setnewfermilevel and modifyclassicalfermilevels
    // compare the text exactly.
    const std::string_view c = rtrim(chargec);
    return c == "el" ? 1 : c == "hl" ? 2 : 0;
}

// Returns the live array, so assignments through it take effect at once. Whatever is not 1 selects
// the holes, hence callers must reject carrier 0 beforehand.
array1<double>& classical_levels(int carrier) {
    return carrier == 1 ? fermi_level::fermi_nv : fermi_level::fermi_pv;
}

// Sets the entries of fermim whose last index lies in first .. last.
void set_points(array3<double>& fermim, int first, int last, double level) {
    // An array that was never allocated has no states to keep in step and is passed over.
    if (!fermim.allocated()) return;
    const int a = fermim.extent(1), b = fermim.extent(2);
    // The upper end is cut to the array's extent: point 7 of an array with 5 points writes
    // nothing. The lower end is taken as given and must be at least 1.
    for (int p = first; p <= std::min(last, fermim.extent(3)); ++p)
        for (int e = 1; e <= b; ++e)
            for (int d = 1; d <= a; ++d)
                fermim(d, e, p) = level;
}

// The quantum Fermi arrays of one carrier of one quantum cluster: one per
// single-band equation of the carrier (none when it has none) and, when the
// cluster treats the carrier with k.p, the k.p array.
struct quantum_arrays {
    // Non-owning pointers into fermi_level. They hold only as long as that storage is not resized,
    // which is why the struct is rebuilt on each use and not kept.
    std::vector<array3<double>*> fermim;
    void set(int first, int last, double level) const {
        for (array3<double>* a : fermim)
            set_points(*a, first, last, level);
    }
};

// Collects the targets by reference, so that the callers need not know whether a cluster is
// treated with single-band equations, with k.p, or with both.
quantum_arrays quantum_arrays_of(int carrier, int num_qc) {
    quantum_arrays r;
    int kp_el = 0, kp_hl = 0;
    mod_setup_kp_parameters::check_if_kp(num_qc, kp_el, kp_hl);
    const auto c = static_cast<std::size_t>(carrier - 1);
    const auto q = static_cast<std::size_t>(num_qc - 1);
    auto& sg = fermi_level::fermi_sgchargev[c].qcv;
    // Storage may hold fewer clusters than num_qc; the cluster then contributes no single-band
    // array, and the same test guards the k.p storage below.
    if (q < sg.size())
        for (auto& equation : sg[q].sgv)
            r.fermim.push_back(&equation.fermim);
    // The k.p array joins the list only when check_if_kp has set the flag of this carrier to 1;
    // electrons and holes of one cluster are decided separately.
    if ((carrier == 1 ? kp_el : kp_hl) == 1) {
        auto& kp = fermi_level::fermi_kpchargev[c].qcv;
        if (q < kp.size()) r.fermim.push_back(&kp[q].fermim);
    }
    return r;
}

// A region cluster out of range ends the run with the routine's message.
void check_region_cluster(int cluster_number, std::string_view routine) {
    if (cluster_number >= 1 && cluster_number <= g::num_region_clusters) return;
    out::print({"cluster_number      = ", cluster_number});
    out::print({"num_region_clusters = ", g::num_region_clusters});
    out::print({"Error " + std::string(routine) + ": cluster_number out of range."});
    print_stop_place();
    stop();
}

} // namespace

// Touches no quantum level, so a caller that needs both kinds in step goes through
// setnewfermilevel. The span must hold exactly one value with an address and exactly lengvecv
// values without; any other size ends the run before anything is written.
void modifyclassicalfermilevels(std::string_view chargec, std::span<const double> levels,
                                std::optional<int> adr) {
    const auto n = static_cast<int>(levels.size());
    if (adr && n != 1) {
        out::print({"SIZE(FermiLevelV) = ", n});
        out::print({"Error SetNewFermiLevel: FermiLevelV has wrong size."});
        stop();
    }
    if (!adr && n != g::lengvecv) {
        out::print({"SIZE(FermiLevelV) = ", n});
        out::print({"lengvecV          = ", g::lengvecv});
        out::print({"Error SetNewFermiLevel: FermiLevelV has wrong size."});
        stop();
    }
    const int carrier = chargec == "el" ? 1 : chargec == "hl" ? 2 : 0;
    if (carrier == 0) {
        out::print({"Error ModifyClassicalFermiLevels: chargeC ill-defined."});
        stop();
    }
    array1<double>& target = classical_levels(carrier);
    if (adr) {
        // The address is 1-based and must lie in 1 .. lengvecv.
        target(*adr) = levels[0];
        return;
    }
    std::copy(levels.begin(), levels.end(), target.begin());
}

void modifyfermilevelquantumpoints(int carrier, int num_qc, double level, std::optional<int> i_qc) {
    const quantum_arrays arrays = quantum_arrays_of(carrier, num_qc);
    // With i_qc both ends of the range are that point; without it the range runs from 1 to the
    // cluster's point count.
    const int first = i_qc.value_or(1);
    arrays.set(first, i_qc.value_or(g::dim_qrv(num_qc)), level);
}

void setnewfermilevel(std::span<const double> levels, std::string_view chargec, std::optional<int> adr) {
    const int carrier = chargec == "el" ? 1 : chargec == "hl" ? 2 : 0;
    if (carrier == 0) {
        out::print({"Error SetNewFermiLevel: chargeC ill-defined."});
        stop();
    }
    // Comes first because it also checks the size of the vector, on which the lookups by address
    // below depend.
    modifyclassicalfermilevels(chargec, levels, adr);
    if (g::num_qr_regions < 1) return;
    const std::size_t no = octants();
    // Buffers of one point, made once per call.
    std::array<int, 8> addresses{};
    std::array<double, 8> values{}, weights{};
    const std::span<int> adr_list(addresses.data(), no);
    for (int num_qc = 1; num_qc <= g::num_qr_regions; ++num_qc) {
        const quantum_arrays arrays = quantum_arrays_of(carrier, num_qc);
        for (int i_qc = 1; i_qc <= g::dim_qrv(num_qc); ++i_qc) {
            structure_functions::get_addresses_from_iqc(num_qc, i_qc, adr_list);
            if (adr) {
                // Single-address mode: the point takes levels[0] as it is, with no averaging over
                // the node's other copies, and the search ends at the first match. If no quantum
                // point holds the address, only the classical entry has changed.
                for (std::size_t o = 0; o < no; ++o) {
                    if (addresses[o] != *adr) continue;
                    arrays.set(i_qc, i_qc, levels[0]);
                    return;
                }
                continue;
            }
            for (std::size_t o = 0; o < no; ++o) {
                // The copies of one node can differ, for instance at a cluster boundary, but a
                // quantum point has one level. In 1D, copies with levels 2 and 4 and volumes 1 and
                // 3 give (2*1 + 4*3) / 4 = 3.5.
                values[o] = at1(levels, addresses[o]);
                weights[o] = g::multiplepointsgridvolumev(addresses[o]);
            }
            const double mean = structure_functions::averageparameter(
                std::span<const double>(values.data(), no), std::span<const double>(weights.data(), no));
            arrays.set(i_qc, i_qc, mean);
        }
    }
}

// The level arrives in eV and is converted once here; the functions called below expect joules.
void applyfermitoquantumcluster(int cluster_number, std::string_view chargec, double level,
                                std::string_view qm_or_allc) {
    const double e = e_charge() * level;
    if (cluster_number < 1 || cluster_number > g::num_qr_regions) {
        out::print({"cluster_number = ", cluster_number});
        out::print({"num_qr_regions = ", g::num_qr_regions});
        out::print({"Error ApplyFermiToQuantumCluster: cluster_number out of range."});
        print_stop_place();
        stop();
    }
    const int carrier = carrier_index(chargec);
    if (carrier == 0) {
        out::print({"Error ApplyFermiToQuantumCluster: chargeC ill-defined."});
        stop();
    }
    // Done in both modes, before the mode is looked at; "quantum-Fermi-level" then returns with
    // the classical levels unchanged.
    modifyfermilevelquantumpoints(carrier, cluster_number, e);
    if (qm_or_allc == "quantum-Fermi-level") return;
    if (qm_or_allc != "all-Fermi-levels") {
        out::print({"Error ApplyFermiToQuantumCluster: qm_or_allC ill-defined."});
        out::print({"qm_or_allC = ", qm_or_allc});
        stop();
    }
    // Every quantum cluster, not only this one, takes the level classically.
    const std::size_t no = octants();
    std::array<int, 8> addresses{};
    const std::array<double, 1> one{e};
    // Rebuilt from the carrier index, since chargec may carry trailing blanks that
    // modifyclassicalfermilevels would reject.
    const std::string_view word = carrier == 1 ? "el" : "hl";
    for (int num_qc = 1; num_qc <= g::num_qr_regions; ++num_qc)
        for (int i_qc = 1; i_qc <= g::dim_qrv(num_qc); ++i_qc) {
            structure_functions::get_addresses_from_iqc(num_qc, i_qc, std::span<int>(addresses.data(), no));
            for (std::size_t o = 0; o < no; ++o)
                modifyclassicalfermilevels(word, one, addresses[o]);
        }
}

void applyfermileveltoquantumclusters() {
    const auto& given = mod_qm_cluster_grid_points::fermilevelconstantchargev;
    for (int b = 1; b <= g::num_qr_regions; ++b)
        for (int c = 0; c < 2; ++c) {
            const auto& v = given[static_cast<std::size_t>(c)].fermi_levelv;
            // A list shorter than b means that the input gave no level for this cluster.
            if (static_cast<int>(v.size()) < b) continue;
            const double level = at1(v, b);
            // Zero stands for "not set", so such a cluster keeps the levels it already has.
            if (level == 0.0) continue;
            out::write("(A,A,A,I3,A,F12.6,A)", {" Fermi level of ", c == 0 ? "electrons" : "holes    ",
                                                " in quantum-cluster =", b, " set to ", level, " eV."});
            applyfermitoquantumcluster(b, c == 0 ? "el" : "hl", level, "all-Fermi-levels");
        }
}

void applyfermitoregioncluster(int cluster_number, double level, std::string_view chargec) {
    const double e = e_charge() * level;
    check_region_cluster(cluster_number, "ApplyFermiToRegionCluster");
    std::vector<double> levels(static_cast<std::size_t>(g::lengvecv), 0.0);
    const std::size_t no = octants();
    std::array<int, 8> addresses{}, cells{};
    const auto& owner = mod_belongs_to_cluster::belongs_to_cluster;
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                // Both lookups use the same octant order, so copy o of the node lies in cell o.
                // That lets a node on a cluster boundary take the level on one side only: if the
                // cluster is cell 2 of a 1D grid, the second copy of node 2 and the first copy of
                // node 3 get it.
                structure_functions::get_addresses_from_phys(i, j, k, std::span<int>(addresses.data(), no));
                structure_functions::getmaterialgridnumofoctants(i, j, k, std::span<int>(cells.data(), no));
                for (std::size_t o = 0; o < no; ++o)
                    if (at1(owner, cells[o]) == cluster_number) at1(levels, addresses[o]) = e;
            }
    // Text of blanks alone counts as empty and selects both carriers, which then receive the same
    // vector.
    const std::string_view c = rtrim(chargec);
    if (c.empty() || c == "el") setnewfermilevel(levels, "el");
    if (c.empty() || c == "hl") setnewfermilevel(levels, "hl");
}

void applyfermileveltoregionclusters() {
    namespace cg = mod_cluster_grid_points;
    // A missing entry reads as 0, the same value that means "not set", so one comparison below
    // covers both cases.
    const auto level_of = [](const std::vector<double>& v, int n) {
        return static_cast<int>(v.size()) >= n ? at1(v, n) : 0.0;
    };
    for (int n = 1; n <= g::num_region_clusters; ++n) {
        if (const double el = level_of(cg::fermilevel_el_clusterv, n); el != 0.0) {
            out::write("(A,I4,A,F12.6,A)",
                       {" Fermi level of electrons in region-cluster =", n, " set to ", el, " eV."});
            applyfermitoregioncluster(n, el, "el");
        }
        if (const double hl = level_of(cg::fermilevel_hl_clusterv, n); hl != 0.0) {
            out::write("(A,I4,A,F12.6,A)",
                       {" Fermi level of holes     in region-cluster =", n, " set to ", hl, " eV."});
            applyfermitoregioncluster(n, hl, "hl");
        }
    }
}

void applyfermitoregionclusterlinear(int cluster_number, double left, double right, int direction) {
    check_region_cluster(cluster_number, "ApplyFermiToRegionClusterLinear");
    if (rtrim(dimension::dimensionc) != "1D") {
        out::print({"Error ApplyFermiToRegionClusterLinear: So far only 1D implemented!"});
        stop();
    }
    if (direction != 1) {
        out::print({"Error ApplyFermiToRegionClusterLinear: In 1D only direction 1 possible."});
        stop();
    }
    // The first cell of the cluster and the first cell after it; of several
    // separate runs of cells the last start and the last end count.
    const auto& owner = mod_belongs_to_cluster::belongs_to_cluster;
    const int cells = define_geometry::n_material_points;
    const auto in = [&](int i) { return at1(owner, i) == cluster_number; };
    // Zero marks "not found", which works because cells count from 1. With owners 1 2 2 1 and
    // cluster 2, the loop gives first = 2 and past = 4. Cell c lies between nodes c and c + 1, so
    // past is also the number of the node at the cluster's upper end.
    int first = 0, past = 0;
    if (cells >= 1 && in(1)) first = 1;
    for (int i = 2; i <= cells; ++i) {
        if (in(i) && !in(i - 1)) first = i;
        if (in(i - 1) && !in(i)) past = i;
    }
    // The loop sees an end only where another cell follows. A cluster that reaches the last cell
    // ends at the grid's last node, cells + 1.
    if (cells >= 1 && in(cells)) past = cells + 1;
    if (first == 0 || past == 0) {
        out::print({"cluster_number      = ", cluster_number});
        out::print({"Error ApplyFermiToRegionClusterLinear: The region cluster holds no cell."});
        stop();
    }
    const double q = e_charge();
    const double e_l = q * left, e_r = q * right;
    double length = 0.0;
    // Sums the widths of the cluster's own cells, so the slope is per unit of length and an uneven
    // grid still gets a straight line.
    for (int c = first; c <= past - 1; ++c)
        length += g::h_1v(c);
    const double slope = (e_r - e_l) / length;
    std::array<int, 2> adr{};
    auto& n = fermi_level::fermi_nv;
    auto& p = fermi_level::fermi_pv;
    // The copy of node `first` on the cluster side is its second one.
    structure_functions::get_addresses_from_phys(first, 1, 1, adr);
    n(adr[1]) = p(adr[1]) = e_l;
    double x = 0.0;
    // Inner nodes have both neighbouring cells in the cluster, so both copies are set. With first
    // = 2, past = 4, widths 2 and 3, left 0 and right 1 eV, node 3 has x = 2 and gets 2/5 = 0.4
    // eV. A cluster of one cell skips this loop.
    for (int j = first + 1; j <= past - 1; ++j) {
        x += g::h_1v(j - 1);
        structure_functions::get_addresses_from_phys(j, 1, 1, adr);
        for (int a : adr)
            n(a) = p(a) = e_l + slope * x;
    }
    structure_functions::get_addresses_from_phys(past, 1, 1, adr);
    // Only the copy on the cluster side, the first one, is written; the second belongs to the next
    // cell. The end value is assigned directly and so carries no rounding from the summed widths.
    n(adr[0]) = p(adr[0]) = e_r;
}

void setfermilevelsmanually() {
    namespace d = mod_import_data;
    const double q = e_charge();
    const auto imported = [q](array2<double>& data, std::string_view carrier) {
        std::vector<double> levels(static_cast<std::size_t>(g::lengvecv), 0.0);
        // Takes the first column, in eV. Addresses beyond the imported rows keep 0, and surplus
        // rows are ignored.
        for (int a = 1; a <= g::lengvecv && a <= data.extent(1); ++a)
            at1(levels, a) = q * data(a, 1);
        setnewfermilevel(levels, carrier);
        data.deallocate();
    };
    // The data are consumed: a second call finds them released.
    if (d::import_fermi_el_datal && d::fermi_el_datam.allocated()) {
        out::line(" Fermi level of electrons imported from file and interpolated onto simulation grid.");
        imported(d::fermi_el_datam, "el");
    }
    if (d::import_fermi_hl_datal && d::fermi_hl_datam.allocated()) {
        out::line(" Fermi level of holes imported from file and interpolated onto simulation grid.");
        imported(d::fermi_hl_datam, "hl");
    }
    // The quantum clusters must come last: the region step goes through setnewfermilevel, which
    // rewrites the quantum levels too and would replace constants set before it.
    applyfermileveltoregionclusters();
    applyfermileveltoquantumclusters();
}

} // namespace sq3::modify_fermi_level
