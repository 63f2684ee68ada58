// Density profiles of a 1D device, density fields of 2D and 3D devices, and
// integrated densities.
#include "profiles/density_output.hpp"

#include "bio/check_electrolyte.hpp"
#include "bio/electrolyte_data.hpp"
#include "bio/mod_ion_services.hpp"
#include "common/fortran_text.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "densities/add_interface_states.hpp"
#include "densities/densities.hpp"
#include "densities/density_dispatch.hpp"
#include "densities/dopant_density.hpp"
#include "densities/poisson_cluster_routines.hpp"
#include "densities/subband_density.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "output/control_output.hpp"
#include "output/get_control_output.hpp"
#include "output/out_avs.hpp"
#include "output/write_data1d.hpp"
#include "poisson_block/poisson_control.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "poisson_block/setup_poisson/poisson_functions.hpp"
#include "profiles/fermi_levels.hpp"
#include "setup_structure/material_data_block_3.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/polarizations.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::out_routines {

namespace gi = gitter;
namespace dn = densities;

// Integrates a density given at the unknowns over each region cluster. int_densv must already have
// one entry per cluster, that is, as many as the highest cluster number in the material points;
// another size stops the run. Results are first cleared and then summed, so earlier contents do
// not matter. A dimension other than 1D, 2D or 3D leaves zeros.
void density_int_out(std::span<const double> v, std::span<double> int_densv) {
    const auto& cluster = mod_belongs_to_cluster::belongs_to_cluster;
    int ncl = 0;
    const int np = define_geometry::n_material_points;
    // The cluster table is indexed by material cell, one-based in the code and zero-based in
    // storage. Both bounds are tested, so a table shorter than n_material_points is not read past
    // its end.
    for (int p = 1; p <= np && p <= static_cast<int>(cluster.size()); ++p)
        ncl = std::max(ncl, cluster[static_cast<std::size_t>(p - 1)]);
    if (static_cast<int>(int_densv.size()) != ncl)
        stop("ERROR in density_int_out: int_densV has wrong dimension!");
    std::fill(int_densv.begin(), int_densv.end(), 0.0);
    const std::string dim(grid_sources::dimensionc());
    // A cell whose cluster number is 0 or less belongs to no region cluster, and its share is
    // dropped.
    auto add = [&](int cell, double value) {
        const int c = cluster[static_cast<std::size_t>(cell - 1)];
        if (c >= 1) int_densv[static_cast<std::size_t>(c - 1)] += value;
    };
    if (dim == "1D") {
        // Trapezoidal rule, split by cell so that each half goes to the cluster of its own cell.
        // With cell widths 1 and 2 and a constant density of 4, cell 1 collects 2 from node 1 and
        // 2 from node 2, and cell 2 collects 4 from node 2 and 4 from node 3, giving 4 and 8
        // before the final factor.
        const int n1 = gi::n_1;
        for (int i = 1; i <= n1; ++i) {
            // Octant 1 looks towards -x, octant 2 towards +x; the second is
            // a separate address only at an interface node.
            const int a1 = gi::addressm(i, 1, 1);
            const int a2 = gi::pointinfom(i, 1, 1) != 0 ? a1 + 1 : a1;
            // The end nodes have a cell on one side, so each guard also keeps h_1v and the cluster
            // table from being read at cell 0 or n1.
            if (i != 1) add(i - 1, v[static_cast<std::size_t>(a1 - 1)] * gi::h_1v(i - 1) * 0.5);
            if (i != n1) add(i, v[static_cast<std::size_t>(a2 - 1)] * gi::h_1v(i) * 0.5);
        }
        // The factor is 0.01 for each direction that is not integrated: two in 1D give 0.0001, one
        // in 2D gives 0.01, and in 3D none is left, so that sum stays as it is.
        for (double& x : int_densv)
            x *= 0.0001;
    } else if (dim == "2D" || dim == "3D") {
        // Each node owns the octant of every adjoining cell that lies on its
        // side: a quarter cell in 2D, an eighth in 3D, with the value the
        // node has as seen from that cell.
        const bool two = dim == "2D";
        // n3 is 1 in 2D and h_3v is not touched there, so one node function serves both
        // dimensions.
        const int n1 = gi::n_1, n2 = gi::n_2, n3 = two ? 1 : gi::n_3;
        const int no = two ? 4 : 8;
        const double part = two ? 0.25 : 0.125;
        std::array<int, 8> addresses{}, cells{};
        const auto node = [&](int i, int j, int k) {
            const auto sub = std::span<int>(addresses.data(), static_cast<std::size_t>(no));
            structure_functions::get_addresses_from_phys(i, j, k, sub);
            structure_functions::getmaterialgridnumofoctants(
                i, j, k, std::span<int>(cells.data(), static_cast<std::size_t>(no)));
            for (int o = 0; o < no; ++o) {
                // Bits 0, 1 and 2 of the octant number choose the upper cell in x, y and z. Octant
                // 5 (binary 101) at node (i, j, k) lies in cell (i, j - 1, k). In 2D bit 2 stays
                // 0, and cz is not tested.
                const int cx = i - 1 + (o & 1), cy = j - 1 + ((o >> 1) & 1), cz = k - 1 + ((o >> 2) & 1);
                // Octants outside the grid are skipped before their address and cell entries are
                // used, so border nodes contribute just their inner parts.
                if (cx < 1 || cx >= n1 || cy < 1 || cy >= n2) continue;
                if (!two && (cz < 1 || cz >= n3)) continue;
                double w = gi::h_1v(cx) * gi::h_2v(cy) * part;
                if (!two) w *= gi::h_3v(cz);
                const auto o_ = static_cast<std::size_t>(o);
                add(cells[o_], v[static_cast<std::size_t>(addresses[o_] - 1)] * w);
            }
        };
        if (two) {
            for (int i = 1; i <= n1; ++i)
                for (int j = 1; j <= n2; ++j)
                    node(i, j, 1);
            for (double& x : int_densv)
                x *= 0.01;
        } else {
            for (int k = 1; k <= n3; ++k)
                for (int j = 1; j <= n2; ++j)
                    for (int i = 1; i <= n1; ++i)
                        node(i, j, k);
        }
    }
}

namespace {

// The name is appended directly to the trimmed directory, so the directory has to bring its own
// trailing separator. With a step, "_ind" and the zero-padded number come before the extension;
// without one, a later call for the same profile gets the same name.
std::string step_name(std::string_view directory, const std::string& name, std::optional<int> step) {
    const std::string d(fortran_text::trim(directory));
    std::string f =
        d + (step ? name + "_ind" + zero_padded_integer::int_to_char999(*step) + ".dat" : name + ".dat");
    if (f.size() > 987) f.resize(987);
    return f;
}

// Column headers have a fixed width of 20 characters: shorter text is filled with blanks and
// longer text loses its end. "don_imp", three digits and "[1e18/cm3]" fill the width exactly, so a
// longer prefix would cut into the unit.
std::string padded(std::string s) {
    s.resize(20, ' ');
    return s;
}

// Row i of donorm the density of donor type i at every unknown and the last
// row that of all donors together; acceptorm likewise for the acceptors. The
// matrices have one row more than there are types and one column per unknown.
void dopant_rows(std::span<const double> phi, matrix<double>& donorm, matrix<double>& acceptorm) {
    const int n = gi::lengvecv;
    const int donors = doping::numberofdonors, acceptors = doping::numberofacceptors;
    // One work vector takes the result of each dopant_density call in turn, so it must be copied
    // into its row before the next call.
    std::vector<double> work(static_cast<std::size_t>(n));
    const auto fill_row = [&](matrix<double>& m, int row) {
        for (int a = 1; a <= n; ++a)
            m(row, a) = work[static_cast<std::size_t>(a - 1)];
    };
    // i counts the donor types and picks the row, while dopant_density wants the impurity number,
    // hence the map. The acceptors below work the same way.
    for (int i = 1; i <= donors; ++i) {
        mod_dopant_density::dopant_density(phi, work, "donor", doping::mapdonortoimpuritynumv(i));
        fill_row(donorm, i);
    }
    // Without an impurity number the call covers all donors. The last row is thus computed by its
    // own call and not by adding up the rows above.
    mod_dopant_density::dopant_density(phi, work, "donor");
    fill_row(donorm, donors + 1);
    for (int i = 1; i <= acceptors; ++i) {
        mod_dopant_density::dopant_density(phi, work, "acceptor", doping::mapacceptortoimpuritynumv(i));
        fill_row(acceptorm, i);
    }
    mod_dopant_density::dopant_density(phi, work, "acceptor");
    fill_row(acceptorm, acceptors + 1);
}

// The kind of charge a 1D profile is of, with the counts and the sign that
// its set-up fixes.
struct profile_kind {
    // A view of the caller's text, not a copy, so the kind must not outlive the string passed to
    // kind_of.
    std::string_view code;
    // At most one of these flags is set. The code "if" passes the check in kind_of but sets none,
    // and density_output1d returns before using its kind.
    bool el = false, hl = false, sp = false, py = false, pz = false, dp = false, fb = false;
    // polarization is also set for the space charge "sp", because that sum needs both the piezo
    // and the pyro charge. classical and spin come from global settings and are set for
    // non-carriers too, so they are tested together with carrier.
    bool carrier = false, classical = false, spin = false, polarization = false;
    // header_count includes the position column: a carrier with three bands has 4.
    int bands = 1, header_count = 2, donors = 0, acceptors = 0;
    double s = 1.0; // the sign of a carrier's density
};

// The work arrays of a 1D profile. Only the vectors that the kind of
// density fills or writes get storage.
struct profile_arrays {
    std::vector<double> densv, densv_qm, densv_cl, dopantdensv, piezov, pyrov, spin_up, spin_down;
    matrix<double> bandm, donorm, acceptorm;
    std::vector<std::string> headercv;
};

// Steps 1 and 2: the code check, the numbers of bands, the sign and the
// header count.
profile_kind kind_of(std::string_view chargec) {
    // Decides everything about a 1D profile that depends on its code, once, so that the
    // allocation, the grid loop and the writers agree on sizes and signs.
    static const std::array<std::string_view, 8> codes = {"el", "hl", "sp", "py", "pz", "if", "dp", "fb"};
    if (std::find(codes.begin(), codes.end(), chargec) == codes.end())
        stop("Error out_routines: chargeC ill-defined.");
    profile_kind k;
    k.code = chargec;
    k.el = chargec == "el", k.hl = chargec == "hl", k.dp = chargec == "dp", k.sp = chargec == "sp";
    k.fb = chargec == "fb", k.py = chargec == "py", k.pz = chargec == "pz";
    k.carrier = k.el || k.hl;
    // Electron densities arrive with the sign of their charge, so the factor -1 makes the electron
    // profile positive; holes keep the factor 1.
    if (k.el) {
        k.bands = physical_data::max_cond;
        k.s = -1.0;
    } else if (k.hl) {
        k.bands = physical_data::max_valence;
        // The hole files have fixed columns for hh, lh and so, and header_count is fixed at 4 for
        // holes, so another number of bands would not match the headers.
        if (k.bands != 3)
            stop("Error density_output1D: NumberOfBands is expected to be equal to three for holes.");
    }
    // At least one band, because bandm is allocated and scaled for kinds without bands as well.
    k.bands = std::max(k.bands, 1);
    k.header_count = k.carrier ? (k.el ? k.bands + 1 : 4) : 2;
    k.donors = doping::numberofdonors, k.acceptors = doping::numberofacceptors;
    k.classical = poisson_control::classl;
    k.spin = control_output::spinupspindownkpdensitiesl;
    k.polarization = k.py || k.pz || k.sp;
    return k;
}

// Allocates by the same flags that node_density and grid_loop branch on. A vector that is not
// needed has length 0, so a new write in one of those branches also needs its condition changed
// here.
profile_arrays arrays_for(const profile_kind& k) {
    const int n = gi::lengvecv;
    const auto nv = static_cast<std::size_t>(n);
    const auto sized = [nv](bool used) { return std::vector<double>(used ? nv : 0); };
    profile_arrays p;
    p.densv.assign(nv, 0.0);
    p.densv_qm = sized(k.carrier && !k.classical);
    p.densv_cl = sized(k.carrier && !k.classical);
    p.dopantdensv = sized(k.sp || k.dp);
    p.piezov = sized(k.polarization);
    p.pyrov = sized(k.polarization);
    p.spin_up = sized(k.carrier && k.spin);
    p.spin_down = sized(k.carrier && k.spin);
    p.bandm = matrix<double>(k.bands, n);
    // One header list serves all files of the kind and must fit the longest: position, one column
    // per impurity and the sum make donors + 2 or acceptors + 2, and the main carrier file needs
    // 4. With 1 donor, 6 acceptors and kind "dp" the length is max(3, 8, 4, 2) = 8.
    p.headercv.assign(static_cast<std::size_t>(std::max({k.donors + 2, k.acceptors + 2, 4, k.header_count})),
                      padded(""));
    if (k.dp) {
        p.donorm = matrix<double>(k.donors + 1, n);
        p.acceptorm = matrix<double>(k.acceptors + 1, n);
    }
    return p;
}

// The parts of a carrier's density at a node serve all its requests there,
// which go in one call: the full density, then the quantum and classical
// parts (or, purely classical, the density alone), then those of each band.
std::vector<dn::density_part> carrier_parts(const profile_kind& k) {
    // The order of the parts is a contract with node_density, which reads the values by position.
    // With quantum densities and 3 bands there are 9 parts: total, qm, cl, then qm and cl of bands
    // 1, 2 and 3. Classical with 3 bands there are 4: total, then one per band.
    std::vector<dn::density_part> parts;
    if (!k.carrier) return parts;
    const auto option = k.classical ? std::optional<std::string_view>("class") : std::nullopt;
    parts.push_back({0, option});
    if (!k.classical) parts.push_back({0, "qm_pt"}), parts.push_back({0, "cl_pt"});
    for (int b = 1; b <= k.bands; ++b) {
        if (k.classical) {
            parts.push_back({b, "class"});
        } else {
            parts.push_back({b, "qm_pt"});
            parts.push_back({b, "cl_pt"});
        }
    }
    return parts;
}

// The density of the kind at unknown a (potential p) outside an electrolyte.
void node_density(const profile_kind& k, int a, double p, density_dispatch::node_memo& memo,
                  const std::vector<dn::density_part>& parts, std::vector<double>& part_values,
                  profile_arrays& d) {
    // a is the one-based number of the unknown, used by the matrices and density calls; u is the
    // same place in the zero-based vectors.
    const auto u = static_cast<std::size_t>(a - 1);
    const std::string_view chargec = k.code;
    const double s = k.s;
    // The classical case is tested before the spin setting. It must not write densv_qm or
    // densv_cl, which have length 0 here.
    if (k.carrier && k.classical) {
        dn::density_parts(memo, a, p, 0.0, chargec, 0, "BothSpin", parts, part_values);
        d.densv[u] = std::abs(part_values[0]);
        // Value 1 is the total, so band b sits at one-based position b + 1.
        for (int b = 1; b <= k.bands; ++b)
            d.bandm(b, a) = std::abs(at1(part_values, b + 1));
    } else if (k.carrier && !k.spin) {
        dn::density_parts(memo, a, p, 0.0, chargec, 0, "BothSpin", parts, part_values);
        // Total and quantum part get the carrier's sign factor, so a value of unexpected sign
        // stays visible; the classical part is stored as its absolute value.
        d.densv[u] = s * part_values[0];
        d.densv_qm[u] = s * part_values[1];
        d.densv_cl[u] = std::abs(part_values[2]);
        // Three values come first and each band takes two, so band b has its qm part at 2b + 2 and
        // its cl part at 2b + 3: positions 4 and 5 for band 1, 8 and 9 for band 3.
        for (int b = 1; b <= k.bands; ++b)
            d.bandm(b, a) = s * (at1(part_values, 2 * b + 2) + at1(part_values, 2 * b + 3));
    } else if (k.carrier) {
        // With spin densities requested, each part is asked for on its own, since the two spin
        // directions need calls with another spin argument than "BothSpin". The memo is passed to
        // all of these calls.
        d.densv[u] = s * dn::getdensity_for_multiple_grid(memo, a, chargec);
        d.densv_qm[u] = s * dn::density(memo, a, p, 0.0, chargec, 0, 0, "BothSpin", "qm_pt");
        d.densv_cl[u] = std::abs(dn::density(memo, a, p, 0.0, chargec, 0, 0, "BothSpin", "cl_pt"));
        if (k.spin) {
            d.spin_up[u] = s * dn::density(memo, a, p, 0.0, chargec, 0, 0, "Spin_Up_", "qm_pt");
            d.spin_down[u] = s * dn::density(memo, a, p, 0.0, chargec, 0, 0, "SpinDown", "qm_pt");
        }
        for (int b = 1; b <= k.bands; ++b)
            d.bandm(b, a) = s * (dn::density(memo, a, p, 0.0, chargec, b, 0, "BothSpin", "qm_pt") +
                                 dn::density(memo, a, p, 0.0, chargec, b, 0, "BothSpin", "cl_pt"));
    } else if (k.sp) {
        // The space charge adds signed charges, so electrons and holes enter without the factor s.
        // The dopant, piezo and pyro vectors must have been filled before the grid loop.
        d.densv[u] = dn::getdensity_for_multiple_grid(a, "el") + dn::getdensity_for_multiple_grid(a, "hl") +
                     d.dopantdensv[u] + d.piezov[u] + d.pyrov[u];
    }
}

// Steps 4-6: the Poisson boundary clusters, the loop over the grid points
// and the release of the clusters. A node outside the device, or the side of
// an interface node without a free octant, keeps no density.
void grid_loop(const profile_kind& k, profile_arrays& d) {
    const auto& phiv = potentials::phiv;
    // The clusters have to exist before irregular_boundary is asked about a node, and they are
    // released after the loop. They are therefore defined anew for each profile.
    mod_define_poisson_clusters::define_poisson_clusters(false);
    // Two octants in 1D: the first towards -x, the second towards +x.
    const int noct = 1 << grid_sources::dim();
    std::string position;
    std::vector<int> free_octants(static_cast<std::size_t>(noct));
    array2<double> bnd_oct({noct, grid_sources::dim()}, 0.0);
    density_dispatch::node_memo memo;
    const std::vector<dn::density_part> parts = carrier_parts(k);
    std::vector<double> part_values(parts.size());
    for (int i = 1; i <= gi::n_1; ++i) {
        poisson_functions::irregular_boundary("Poisson", i, 1, 1, position, free_octants, bnd_oct);
        const bool interface = gi::pointinfom(i, 1, 1) != 0;
        // An interface node has two unknowns at consecutive addresses, one per side, and o picks
        // both the address and the octant. Another node has one unknown and is judged by its first
        // octant.
        for (int o = 1; o <= (interface ? 2 : 1); ++o) {
            const int a = gi::addressm(i, 1, 1) + o - 1;
            const auto u = static_cast<std::size_t>(a - 1);
            // The last node is accepted unless it lies on a boundary. Every other node must be an
            // interface node or lie inside. Even then the side needs a free octant.
            const bool eligible = i == gi::n_1 ? position != "on" : interface || position == "in";
            if (!eligible || free_octants[static_cast<std::size_t>(o - 1)] == 0) {
                d.densv[u] = 0.0;
                // dopant_rows has already filled these matrices for all unknowns, so the columns
                // of excluded unknowns must be cleared here or the impurity files would show
                // dopants there.
                if (k.dp) {
                    for (int r = 1; r <= k.donors + 1; ++r)
                        d.donorm(r, a) = 0.0;
                    for (int r = 1; r <= k.acceptors + 1; ++r)
                        d.acceptorm(r, a) = 0.0;
                }
                continue;
            }
            // The allocation test comes first because the array need not exist without an
            // electrolyte. At an electrolyte unknown, carriers and space charge keep their 0,
            // while the dopant, background and polarization kinds below are still filled in.
            const bool electrolyte =
                gi::electrolyte_presentm.allocated() && gi::electrolyte_presentm(a, 1) == 1;
            if (!electrolyte) node_density(k, a, phiv(a), memo, parts, part_values, d);
            // These four kinds need no density evaluation by node_density: the dopant and
            // polarization charges were computed for the whole grid beforehand, and the background
            // is fetched per unknown.
            if (k.dp) d.densv[u] = d.dopantdensv[u];
            if (k.fb) d.densv[u] = dn::fullbandbackgrounddensity_multiple(a);
            if (k.py) d.densv[u] = d.pyrov[u];
            if (k.pz) d.densv[u] = d.piezov[u];
        }
    }
    // Map and count are reset together, so no later code finds a count without its clusters.
    poisson::poisson_clusterm.clear();
    poisson::num_poisson_clusters = 0;
}

// Steps 7 and 10: every profile divided by f.
void scale_profiles(const profile_kind& k, profile_arrays& d, double f) {
    // Called twice by density_output1d: first with the elementary charge, which turns charge
    // densities into number densities, then with n3d0 for the unit of the files. Vectors without
    // storage are empty and pass through. dopantdensv, piezov and pyrov stay unscaled, as their
    // values are already in densv.
    for (auto* v : {&d.densv, &d.densv_qm, &d.densv_cl, &d.spin_up, &d.spin_down})
        for (double& x : *v)
            x /= f;
    for (int a = 1; a <= gi::lengvecv; ++a) {
        for (int b = 1; b <= k.bands; ++b)
            d.bandm(b, a) /= f;
        if (k.dp) {
            for (int r = 1; r <= k.donors + 1; ++r)
                d.donorm(r, a) /= f;
            for (int r = 1; r <= k.acceptors + 1; ++r)
                d.acceptorm(r, a) /= f;
        }
    }
}

// Steps 11 and 12: the main file of the kind (the "dp" profile goes with its
// companions).
void write_main_file(const profile_kind& k, profile_arrays& d, const std::string& file1) {
    // Sets the position header, which the later writers keep, so this must run before them. That
    // holds for "dp" too, although nothing is written for it here.
    const int n = gi::lengvecv;
    const std::string code(k.code);
    std::vector<std::string>& headercv = d.headercv;
    headercv[0] = padded("position[nm]");
    headercv[1] = padded(code + "[1e18/cm3]");
    // With quantum densities a carrier file has three columns after the position: total, quantum
    // and classical part. A classical carrier has just the total and takes the branch below.
    if (k.carrier && !k.classical) {
        headercv[2] = padded(code + "_qm[1e18/cm3]");
        headercv[3] = padded(code + "_cl[1e18/cm3]");
        matrix<double> m3(3, n);
        for (int a = 1; a <= n; ++a) {
            const auto u = static_cast<std::size_t>(a - 1);
            m3(1, a) = d.densv[u], m3(2, a) = d.densv_qm[u], m3(3, a) = d.densv_cl[u];
        }
        write_data1d::write_vectors(file1, m3.view(), std::span<const std::string>(headercv.data(), 4));
    } else if (!k.dp) {
        // The vector is viewed as a matrix of one row, without copying it.
        write_data1d::write_vectors(file1, matrix_view<const double>(d.densv.data(), 1, n),
                                    std::span<const std::string>(headercv.data(), 2));
    }
}

// Entry 0, the position column, is kept. Blanking the rest stops labels of the previous file from
// showing up in a file with fewer columns.
void blank_from_2(std::vector<std::string>& headercv) {
    for (std::size_t h = 1; h < headercv.size(); ++h)
        headercv[h] = padded("");
}

// Header entries 2 .. count + 2 of an impurity file: one per impurity of
// the type, numbered as the impurities are (number(i)), then their sum.
template <class F>
void impurity_headers(std::vector<std::string>& headercv, const std::string& prefix, int count,
                      const F& number, const std::string& sum) {
    // The list must hold count + 2 entries, which arrays_for ensures for donors and acceptors.
    // With 2 impurities, entries 1 and 2 name them, entry 3 the sum, and any further ones stay
    // blank.
    blank_from_2(headercv);
    for (int i = 1; i <= count; ++i)
        headercv[static_cast<std::size_t>(i)] =
            padded(prefix + zero_padded_integer::int_to_char999(number(i)) + "[1e18/cm3]");
    headercv[static_cast<std::size_t>(count + 1)] = padded(sum);
}

// Step 13: the net dopants, then every donor and every acceptor impurity
// with their sums.
void write_dopant_files(const profile_kind& k, profile_arrays& d, std::string_view directory,
                        std::optional<int> step, const std::string& file1) {
    // Uses the header list three times in a row, so each set of labels has to be written out
    // before the next is made.
    const int n = gi::lengvecv;
    std::vector<std::string>& headercv = d.headercv;
    blank_from_2(headercv);
    headercv[1] = padded("dopants[1e18/cm3]");
    write_data1d::write_vectors(file1, matrix_view<const double>(d.densv.data(), 1, n), headercv);
    impurity_headers(
        headercv, "don_imp", k.donors, [](int i) { return doping::mapdonortoimpuritynumv(i); },
        "donors[1e18/cm3]");
    write_data1d::write_vectors(step_name(directory, "density1Ddonors_ionized", step), d.donorm.view(),
                                headercv);
    impurity_headers(
        headercv, "acc_imp", k.acceptors, [](int i) { return doping::mapacceptortoimpuritynumv(i); },
        "acceptors[1e18/cm3]");
    // Acceptor densities are written as absolute values. The net dopant profile is a separate
    // vector, already written above, and keeps its sign.
    for (int a = 1; a <= n; ++a)
        for (int r = 1; r <= k.acceptors + 1; ++r)
            d.acceptorm(r, a) = std::abs(d.acceptorm(r, a));
    write_data1d::write_vectors(step_name(directory, "density1Dacceptors_ionized", step), d.acceptorm.view(),
                                headercv);
}

// The valley names of the electron bands.
std::vector<std::string> band_suffixes(int bands) {
    // The names follow the order of the bands, so entry b - 1 labels row b of bandm. A number of
    // bands without its own case gets three names.
    switch (bands) {
    case 1:
        return {"_Gamma"};
    case 2:
        return {"_Gamma", "_L"};
    case 3:
        return {"_Gamma", "_L", "_X"};
    case 4:
        return {"_Gamma", "_L", "_X_1", "_X_2"};
    case 8:
        return {"_Gamma", "_L_1", "_L_2", "_L_3", "_L_4", "_X_1", "_X_2", "_X_3"};
    default:
        return {"_Gamma", "_L", "_X"};
    }
}

// Step 14: the densities of every band and, on request, of both spins.
void write_carrier_files(const profile_kind& k, profile_arrays& d, std::string_view directory,
                         std::optional<int> step) {
    const int n = gi::lengvecv;
    std::vector<std::string>& headercv = d.headercv;
    // Overwrites the labels of the main file from entry 1 on, so it must run after
    // write_main_file.
    if (k.hl) {
        headercv[1] = padded("hl_hh[1e18/cm3]");
        headercv[2] = padded("hl_lh[1e18/cm3]");
        headercv[3] = padded("hl_so[1e18/cm3]");
    } else {
        const std::vector<std::string> suffixes = band_suffixes(k.bands);
        // Bands beyond the list of names get a blank header instead of reading past its end: with
        // 5 bands the columns are Gamma, L, X and two without a name.
        for (int b = 1; b <= k.bands; ++b)
            headercv[static_cast<std::size_t>(b)] =
                b <= static_cast<int>(suffixes.size())
                    ? padded("el" + suffixes[static_cast<std::size_t>(b - 1)] + "[1e18/cm3]")
                    : padded("");
    }
    write_data1d::write_vectors(
        step_name(directory, k.el ? "density1DGamma_L_X" : "density1Dhh_lh_so", step), d.bandm.view(),
        std::span<const std::string>(headercv.data(), static_cast<std::size_t>(k.header_count)));
    if (!k.spin) return;
    // Rows are spin up, spin down and their sum. This sum holds the quantum parts alone, so it
    // need not equal the total of the main file.
    matrix<double> m3(3, n);
    for (int a = 1; a <= n; ++a) {
        const auto u = static_cast<std::size_t>(a - 1);
        m3(1, a) = d.spin_up[u], m3(2, a) = d.spin_down[u], m3(3, a) = d.spin_up[u] + d.spin_down[u];
    }
    write_data1d::write_vectors(
        step_name(directory, "density1D" + std::string(k.code) + "_kpSpinUpSpinDown", step), m3.view());
}

// The file stem of the main file of a kind.
std::string main_stem(const profile_kind& k) {
    // Carriers have no name of their own here and fall through to the code, as in "density1Del".
    if (k.sp) return "density1Dspace_charge";
    if (k.py) return "density1Dpyro";
    if (k.pz) return "density1Dpiezo";
    if (k.fb) return "density1DFullBandBackground";
    if (k.dp) return "density1Ddopants_ionized";
    return "density1D" + std::string(k.code);
}

} // namespace

void density_output1d(std::string_view chargec, std::string_view directory, std::optional<int> step,
                      std::span<double> integrated, bool integrate) {
    const profile_kind k = kind_of(chargec);
    // The code is checked first, so an unknown one still stops the run. For "if" there is no 1D
    // profile: no file is written and integrated is left as it was.
    if (chargec == "if") return;
    profile_arrays d = arrays_for(k);
    // 3. The fields the grid loop reads.
    const std::span<const double> phi(potentials::phiv.data(), static_cast<std::size_t>(gi::lengvecv));
    // All three fill steps must come before grid_loop, which reads the polarization and dopant
    // vectors and clears the columns of excluded unknowns in the matrices.
    if (k.polarization) dn::get_piezo_pyro_charge(d.piezov, d.pyrov);
    if (k.sp || k.dp) mod_dopant_density::dopant_density(phi, d.dopantdensv);
    if (k.dp) dopant_rows(phi, d.donorm, d.acceptorm);
    grid_loop(k, d);
    scale_profiles(k, d, std::abs(mod_physical_constants::electron_charge));
    // 8. With an integrated vector: no file.
    if (integrate) {
        // Integration takes the number densities after the first scaling and before the division
        // by n3d0. For the kinds "fb", "py" and "pz" the vector is left untouched.
        if (k.carrier || k.sp || k.dp) density_int_out(d.densv, integrated);
        return;
    }
    // 9. The Debye screening length of a carrier.
    if (system_specific_module::debuglevel >= 2 && k.carrier)
        profiles::output_debyescreeninglength(
            d.densv, step_name(directory, "DebyeScreeningLength1D_" + std::string(chargec), step));
    scale_profiles(k, d, mod_input_scaling::n3d0);
    const std::string file1 = step_name(directory, main_stem(k), step);
    write_main_file(k, d, file1);
    if (k.dp) write_dopant_files(k, d, directory, step, file1);
    if (k.carrier) write_carrier_files(k, d, directory, step);
}

namespace {

// The profiles of electrolyte 1 on a 2D or 3D grid: ionic strength, pH and,
// with a buffer, its pKa values and buffer-ion concentrations. The names
// go into the electrolyte's own directory and end with tail (dimension and
// step). Nothing without an electrolyte.
void electrolyte_fields(const std::string& tail, bool resolution) {
    if (mod_params_electrolyte::params_electrolyte.empty()) return;
    namespace ep = mod_electrolyte_present;
    namespace ei = mod_electrolyteinquiryfuncs;
    const std::string e(fortran_text::trim(ei::electrolytedirectoryc(1)));
    const auto n = static_cast<std::size_t>(gi::lengvecv);
    std::vector<double> vectorv(n, 0.0);
    const auto write = [&](const std::string& name, const std::string& label) {
        out_avs::write_vector_avs(vectorv, resolution, label, name + tail, e);
    };
    // Clears the shared buffer first, so a field that is not allocated is written as zeros and a
    // shorter one is filled up with zeros.
    const auto copy = [&](const array1<double>& v) {
        std::fill(vectorv.begin(), vectorv.end(), 0.0);
        if (v.allocated()) std::copy_n(v.flat().begin(), std::min(n, v.flat().size()), vectorv.begin());
    };
    const auto copy_row = [&](const array2<double>& m, int r) {
        for (int a = 1; a <= gi::lengvecv && a <= m.extent(2); ++a)
            vectorv[static_cast<std::size_t>(a - 1)] = m(r, a);
    };
    copy(ep::ionicstrengthv);
    write("IonicStrength_vs_distance", "IonicStrength");
    copy(ep::ph_gridv);
    write("pH_vs_distance", "pH");
    if (!ei::includebuffer(1)) return;
    // The allocation test in the loop condition comes before the extent is read; without the array
    // the loop writes no file.
    for (int b = 1; ep::pkam.allocated() && b <= ep::pkam.extent(1); ++b) {
        copy_row(ep::pkam, b);
        write("pKa" + zero_padded_integer::int_to_char9(b) + "_vs_distance", "pKa");
    }
    for (int b = 1; ep::bufferionconcentrationm.allocated() && b <= ep::bufferionconcentrationm.extent(1);
         ++b) {
        copy_row(ep::bufferionconcentrationm, b);
        write("BufferIonConc" + zero_padded_integer::int_to_char9(b) + "_vs_distance",
              "concentration of buffer ion");
    }
}

// The density of a 2D or 3D device at every unknown, integrated per region
// cluster or written as fields "density" + dimension + kind (+ "_ind" and
// the step) in units of n3d0.
void density_fields(std::string_view chargec, std::string_view directory, std::optional<int> step,
                    std::span<double> integrated, bool integrate) {
    const std::string code(chargec);
    const bool el = code == "el", hl = code == "hl", sp = code == "sp", dp = code == "dp";
    const bool ions = code == "io" || code == "ie" || code == "ih";
    // The electrolyte ions are counted by the electrolyte model.
    const int n_ions = ions ? mod_ion_services::number_of_all_ions() : 0;
    const int n = gi::lengvecv;
    const auto nv = static_cast<std::size_t>(n);
    const int donors = doping::numberofdonors, acceptors = doping::numberofacceptors;
    std::vector<double> densv(nv), dopantdensv(nv), work(nv);
    matrix<double> donorm, acceptorm;
    // Ion densities by (kind, unknown): kind 1 all negative ions, 2 all
    // positive ions, 2 + m ion species m.
    matrix<double> ionm;
    // Two rows more than ion species, for the sums of the negative and positive ions; species m is
    // therefore found in row m + 2.
    if (ions) ionm = matrix<double>(n_ions + 2, n);
    const auto& phiv = potentials::phiv;
    const std::span<const double> phi(phiv.data(), nv);
    if (sp || dp) mod_dopant_density::dopant_density(phi, dopantdensv);
    if (dp) {
        donorm = matrix<double>(donors + 1, n);
        acceptorm = matrix<double>(acceptors + 1, n);
        dopant_rows(phi, donorm, acceptorm);
    }
    const double s = el ? -1.0 : 1.0;
    const bool classical = poisson_control::classl;
    const bool electrolytes = gi::electrolyte_presentm.allocated();
    for (int a = 1; a <= n; ++a) {
        const auto u = static_cast<std::size_t>(a - 1);
        if (el || hl) {
            const double d = dn::getdensity_for_multiple_grid(a, chargec);
            densv[u] = classical ? std::abs(d) : s * d;
            // In an electrolyte the "el" and "hl" densities stand for the negative and positive
            // ions, as the ion branch below uses them, so they must not appear in a carrier field.
            if (electrolytes && gi::electrolyte_presentm(a, 1) == 1) densv[u] = 0.0;
        } else if (sp) {
            // A sum of signed charges as in 1D, but the polarization charges are not part of it
            // here.
            densv[u] = dn::getdensity_for_multiple_grid(a, "el") + dn::getdensity_for_multiple_grid(a, "hl") +
                       dopantdensv[u];
        } else if (dp) {
            densv[u] = dopantdensv[u];
        } else if (ions && electrolytes && gi::electrolyte_presentm(a, 1) == 1) {
            ionm(1, a) = std::abs(dn::getdensity_for_multiple_grid(a, "el"));
            ionm(2, a) = std::abs(dn::getdensity_for_multiple_grid(a, "hl"));
            // Both sums were made positive above, so the difference is the net ion charge: 3
            // positive and 5 negative give -2.
            densv[u] = ionm(2, a) - ionm(1, a);
            for (int m = 1; m <= n_ions; ++m)
                ionm(m + 2, a) = mod_check_electrolyte::calc_class_dens_single_ion(a, phiv(a), m);
        }
    }
    const double q = std::abs(mod_physical_constants::electron_charge);
    // The integrated values are number densities, divided by the charge but not by n3d0, as in 1D.
    // Kinds outside this list leave the vector untouched, and no file is written in either case.
    if (integrate) {
        if (el || hl || sp || dp || ions) {
            poisson_cluster_routines::set_vec_poissonclstr_to_zero(densv);
            for (double& x : densv)
                x /= q;
            // "ie" and "ih" integrate the negative and the positive ions.
            if (code == "ie" || code == "ih")
                for (int a = 1; a <= n; ++a)
                    densv[static_cast<std::size_t>(a - 1)] = ionm(code == "ie" ? 1 : 2, a) / q;
            density_int_out(densv, integrated);
        }
        return;
    }
    if (code == "if" || code == "py" || code == "pz") {
        // The interface charge of each multiple point (C/m^2 per octant face)
        // spread over its box as a volume charge, plus the background charge
        // of the polarizations.
        const int dim = grid_sources::dim();
        // Sizes by dimension: 4 octants with 4 faces in 2D, 8 octants with 12 faces in 3D. nextra
        // is one less than the number of octants, the count of further addresses after the first.
        const int nface = dim == 2 ? 4 : 12, nextra = dim == 2 ? 3 : 7, no = 1 << dim;
        array2<double> states;
        if (code == "if") {
            states.allocate({nface, gi::num_mult_points}, 0.0);
            mod_interfacedensity::interfacedensity(potentials::phiv.flat(), 0, states);
        }
        // states has storage for "if" alone; the two polarization kinds read the stored interface
        // charges instead, laid out by face and multiple point in the same way.
        const auto& faces = code == "if"   ? states
                            : code == "py" ? polarizations::interface_pyrov
                                           : polarizations::interface_piezov;
        std::vector<double> local(nv, 0.0);
        mod_define_poisson_clusters::define_poisson_clusters(false);
        // The loop reads skarhom and skasigmam, so the Poisson matrix is set up before it and must
        // not be released until it ends.
        mod_deallocate_poisson::poissonmatrix();
        for (int k = 1; k <= gi::n_3; ++k)
            for (int j = 1; j <= gi::n_2; ++j)
                for (int i = 1; i <= gi::n_1; ++i) {
                    const int mp = gi::pointinfom(i, j, k);
                    if (mp == 0) continue;
                    double w = 0, charge = 0;
                    // The octant weights are summed to the size of the box, and the face charges,
                    // each times its face weight, to its charge. Weights 1, 1, 1, 1 and a total
                    // charge of 2 give a density of 0.5.
                    for (int o = 1; o <= no; ++o)
                        w += poisson::skarhom(o, mp);
                    // A point without any octant weight would otherwise divide by zero.
                    if (w == 0) w = 1;
                    for (int l = 1; l <= nface; ++l)
                        charge += poisson::skasigmam(l, mp) * faces(l, mp);
                    const int adr = gi::addressm(i, j, k);
                    // All unknowns of a point get the same value, and the loop runs from 0 to
                    // copies inclusive. In 2D a point marked 'a' fills 4 consecutive addresses and
                    // another multiple point fills 2; in 3D an 'a' point fills 8.
                    const int copies = gi::punktartcv(mp) == 'a' ? nextra : 1;
                    for (int c = 0; c <= copies; ++c)
                        local[static_cast<std::size_t>(adr - 1 + c)] = charge / w;
                }
        mod_deallocate_poisson::deallocate_poisson();
        for (int a = 1; a <= n; ++a)
            densv[static_cast<std::size_t>(a - 1)] = local[static_cast<std::size_t>(a - 1)];
        if (code != "if") {
            const auto& background =
                code == "py" ? polarizations::background_pyrov : polarizations::background_piezov;
            for (int a = 1; a <= n; ++a)
                densv[static_cast<std::size_t>(a - 1)] += background(a);
        }
    }
    // Does in one step what the 1D path does with two scalings: charge to number density, then to
    // the unit of the files.
    const double f = q * mod_input_scaling::n3d0;
    for (double& x : densv)
        x /= f;
    if (dp)
        for (int a = 1; a <= n; ++a) {
            for (int r = 1; r <= donors + 1; ++r)
                donorm(r, a) /= f;
            for (int r = 1; r <= acceptors + 1; ++r)
                acceptorm(r, a) /= f;
        }
    if (code == "io")
        for (int a = 1; a <= n; ++a)
            for (int r = 1; r <= n_ions + 2; ++r)
                ionm(r, a) /= f;
    // Unknowns in a Poisson cluster are shown with density 0. The helper clears densv, so the
    // impurity matrices, which are written as fields of their own, are cleared here by the same
    // point list.
    if (el || hl || sp || dp) {
        poisson_cluster_routines::set_vec_poissonclstr_to_zero(densv);
        if (dp)
            for (int a = 1; a <= n; ++a)
                if (gi::poissonclusterpointsv(a) != 0) {
                    for (int r = 1; r <= donors + 1; ++r)
                        donorm(r, a) = 0.0;
                    for (int r = 1; r <= acceptors + 1; ++r)
                        acceptorm(r, a) = 0.0;
                }
    }

    const std::string dim(grid_sources::dimensionc());
    int resolution = 0;
    get_control_output::getresolution(dim, resolution);
    const std::string suffix = step ? "_ind" + zero_padded_integer::int_to_char999(*step) : "";
    const std::string d(fortran_text::trim(directory));
    // Joins the parts of the name without separators: kind "space_charge" in 2D without a step
    // gives "density2Dspace_charge".
    const auto write = [&](std::span<const double> v, const std::string& kind, const std::string& label) {
        out_avs::write_vector_avs(v, resolution != 0, label, "density" + dim + kind + suffix, d);
    };
    std::string kind = code;
    if (sp) kind = "space_charge";
    if (dp) kind = "dopants_ionized";
    if (code == "pz") kind = "piezo";
    if (code == "py") kind = "pyro";
    if (code == "io") kind = "ion_total";
    write(densv, kind, "density[1e18/cm3]");
    // Returns a view of the shared work vector, valid until the next call of row, so each row has
    // to be written before the next is fetched.
    const auto row = [&](matrix<double>& m, int r, bool absolute) {
        for (int a = 1; a <= n; ++a)
            work[static_cast<std::size_t>(a - 1)] = absolute ? std::abs(m(r, a)) : m(r, a);
        return std::span<const double>(work);
    };
    if (code == "io") {
        write(row(ionm, 1, false), "ion_total_neg", "density");
        write(row(ionm, 2, false), "ion_total_pos", "density");
        for (int m = 1; m <= n_ions; ++m)
            write(row(ionm, m + 2, false), "ion" + zero_padded_integer::int_to_char999(m), "density");
        electrolyte_fields(dim + suffix, resolution != 0);
    }
    if (!dp) return;
    // With a single donor type its field would repeat the sum written below, so fields per
    // impurity start at two types. The acceptors follow the same rule, as absolute values.
    if (donors > 1)
        for (int i = 1; i <= donors; ++i) {
            const std::string number = zero_padded_integer::int_to_char999(doping::mapdonortoimpuritynumv(i));
            write(row(donorm, i, false), "donor_impurity" + number + "_ionized",
                  "density_donor_impurity" + number + "[1e18/cm3]");
        }
    write(row(donorm, donors + 1, false), "donors_ionized", "density_donors[1e18/cm3]");
    if (acceptors > 1)
        for (int i = 1; i <= acceptors; ++i) {
            const std::string number =
                zero_padded_integer::int_to_char999(doping::mapacceptortoimpuritynumv(i));
            write(row(acceptorm, i, true), "acceptor_impurity" + number + "_ionized",
                  "density_acceptor_impurity" + number + "[1e18/cm3]");
        }
    write(row(acceptorm, acceptors + 1, true), "acceptors_ionized", "density_acceptors[1e18/cm3]");
}

} // namespace

// Entry point for all dimensions: checks the code, passes the request on by dimension, and may add
// the subband densities. With integrate set the result goes to integrated, which needs one entry
// per region cluster wherever density_int_out is reached.
void density_output(std::string_view chargec, std::string_view directory, std::optional<int> step,
                    std::span<double> integrated, bool integrate) {
    static const std::array<std::string_view, 11> codes = {"el", "hl", "sp", "dp", "fb", "io",
                                                           "ie", "ih", "if", "py", "pz"};
    if (std::find(codes.begin(), codes.end(), chargec) == codes.end())
        stop("Error density_output: chargeC ill-defined.");
    if (grid_sources::dimensionc() == "1D") {
        // In 1D "ie" and "ih" exist as integrals. Without integrate they go to density_output1d,
        // whose own shorter list of codes stops the run.
        if (chargec == "io" || (integrate && (chargec == "ie" || chargec == "ih")))
            ion_output1d(chargec, directory, step, integrated, integrate);
        else
            density_output1d(chargec, directory, step, integrated, integrate);
    } else {
        density_fields(chargec, directory, step, integrated, integrate);
    }
    // Subband densities accompany the carrier files in each dimension, but not an integration,
    // which is meant to write no files.
    if (control_output::subbanddensity_outl && !integrate && (chargec == "el" || chargec == "hl"))
        densities::subbanddensity(chargec, directory, step);
}

} // namespace sq3::out_routines
