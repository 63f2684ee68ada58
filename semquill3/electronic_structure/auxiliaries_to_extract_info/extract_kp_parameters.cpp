/*
 * Turns the k.p sets stored per material grid cell into uniform vectors of 21 numbers and combines
 * them around a node of the physical grid. A lookup asks the store for a cell's set and lays it
 * out by kind. A cell outside the clusters takes either the mean of the octants inside or its own
 * set, computed with the kind of a k.p neighbour. The node functions then subtract the
 * electrostatic potential from the band edges at positions 17 and 18. That potential has to be in
 * pass_over_mod before they read it; inconsistent input ends the run through stop.
 */
#include "electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/setup_and_storage_of_data/kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "poisson_block/nonlinear_poisson/pass_over_mod.hpp"

#include <vector>

namespace sq3::extract_kp_parameters {

namespace ks = mod_setup_kp_parameters;

// The check takes n, the rows in use, and not the 8 rows allocated, so n has to be set before a
// row is asked for.
par_vector& octant_parameters::row(int o) {
    bounds::check("octant_parameters::row", 0, o, n);
    return at1(rows, o);
}
const par_vector& octant_parameters::row(int o) const {
    bounds::check("octant_parameters::row", 0, o, n);
    return at1(rows, o);
}

namespace {

// parV of a point that lies in a k.p cluster, with the store's kind.
bool stored_parameters(int i, par_vector& parv, std::string* kind) {
    // Clearing first gives the caller an all-zero vector on false. kind is written on success only
    // and may be null.
    parv.fill(0.0);
    const ks::kp_lookup k = ks::check_kp(i);
    if (k.kp_flag == 0) return false;
    const auto& cluster = kp_parameters::kp_parametersv(k.num_qc);
    parv = map_kp_parameters_on_parv(k.kind, cluster.set(k.index));
    if (kind) *kind = k.kind;
    return true;
}

double phi_at(int adr) {
    return at1(pass_over_mod::phi_kpv, adr);
}

void add_row(par_vector& sum, const par_vector& row) {
    for (std::size_t p = 0; p < sum.size(); ++p)
        sum[p] += row[p];
}

// Mean of the rows listed (octant numbers).
par_vector mean_of(const octant_parameters& par_octm, std::initializer_list<int> octants) {
    // Octants have equal weight here, whatever the size of their cells. The list must not be
    // empty, as its length is the divisor.
    par_vector m{};
    for (int o : octants)
        add_row(m, par_octm.row(o));
    for (double& v : m)
        v /= static_cast<double>(octants.size());
    return m;
}

} // namespace

// All positions start at 0, so what a kind lacks stays 0: positions 10 to 12 and 15 to 17 for
// 6x6_wz, the same and 19 for 6x6_zb.
par_vector map_kp_parameters_on_parv(std::string_view kind, std::span<const double> s) {
    par_vector v{};
    const auto set = [&](int from, int to, double value) {
        for (int p = from; p <= to; ++p)
            at1(v, p) = value;
    };
    const auto at = [&](int n) { return at1(s, n); };
    if (kind == "8x8_wz") {
        for (int p = 1; p <= 21; ++p)
            at1(v, p) = at(p);
    } else if (kind == "6x6_wz") {
        // The 6-band set is packed without gaps, so from entry 10 on its numbering departs from
        // parV: entries 10 to 13 go to positions 18 to 21, entries 14 and 15 to positions 13 and
        // 14.
        for (int p = 1; p <= 9; ++p)
            at1(v, p) = at(p);
        set(13, 13, at(14));
        set(14, 14, at(15));
        set(18, 18, at(10));
        set(19, 19, at(11));
        set(20, 20, at(12));
        set(21, 21, at(13));
    } else if (kind == "8x8_zb" || kind == "6x6_zb") {
        set(1, 2, at(1));
        set(3, 5, at(2));
        set(6, 7, at(3));
        set(8, 9, at(4));
        set(13, 14, at(7));
        set(18, 18, at(6));
        set(20, 21, at(5) / 3);
        // Both zincblende kinds share entries 1 to 7; entries 8 to 10 are read for the 8-band kind
        // alone. Entry 5 was divided by three above, so 0.3 puts 0.1 at each of positions 20 and
        // 21.
        if (kind == "8x8_zb") {
            set(10, 12, at(8));
            set(15, 16, at(9));
            set(17, 17, at(10));
        }
    } else {
        stop("Error Map_kp_Parameters_on_parV: kind_kpC ill-defined.");
    }
    return v;
}

bool get_kp_parameters(int i, par_vector& parv) {
    return stored_parameters(i, parv, nullptr);
}

// The span ends at kind_length, so entries of w beyond the length of this kind are not passed on
// to the mapping.
par_vector get_kp_paramsforextramatpoint(std::string_view kind, int i) {
    const auto w = ks::get_kp_paramsformatpoint(kind, i);
    return map_kp_parameters_on_parv(kind,
                                     std::span<const double>(w.data(), kp_parameters::kind_length(kind)));
}

// The neighbour lends its kind only; the values are computed at i. The first k.p point in list
// order decides: with {0, 7, 9, 0}, 7 outside and 9 inside a cluster, the kind is that of point 9.
par_vector get_kp_parameters2(int i, std::span<const int> octant_points) {
    const int noct = grid_sources::noct();
    for (int j = 1; j <= noct; ++j) {
        const int m = at1(octant_points, j);
        if (m == 0) continue;
        const ks::kp_lookup k = ks::check_kp(m);
        if (k.kp_flag == 1) return get_kp_paramsforextramatpoint(k.kind, i);
    }
    // Reached when no octant point lies in a cluster. noct + 1 is the value j has once the loop
    // has run out. stop must not return, as there is no vector to hand back.
    out::print({"Error Get_kp_parameters2: Something went wrong."});
    out::print({"j              = ", noct + 1});
    out::print({"i              = ", i});
    std::vector<fortran_format::item> items{"i_materialV(:) = "};
    for (int j = 1; j <= noct; ++j)
        items.emplace_back(at1(octant_points, j));
    out::line(fortran_format::free_format(items));
    stop();
}

double getelectrostaticpotential(int i, int j, int k) {
    if (!pass_over_mod::phi_kpv_set()) {
        out::print({"Error GetElectrostaticPotential: phi_kpV in pass_over_mod not defined."});
        stop();
    }
    // pointinfom gives 0 for a node with a single value. Otherwise the copies lie at consecutive
    // addresses from a, and the node's kind tells how many there are. Two copies at 0.10 and 0.14
    // V give 0.12 V.
    const int a = gitter::addressm(i, j, k);
    const int t = gitter::pointinfom(i, j, k);
    if (t == 0) return phi_at(a);
    const int dim = grid_sources::dim();
    const auto mean = [&](int copies) {
        double s = 0;
        for (int c = 0; c < copies; ++c)
            s += phi_at(a + c);
        return s / copies;
    };
    if (dim == 1) return mean(2);
    const char kind = gitter::punktartcv(t);
    if (kind == '-' || kind == '|') return mean(2);
    if (kind == '/') {
        if (dim == 2) stop("Error GetElectrostaticPotential: punktartC='/' not possible for 2D.");
        return mean(2);
    }
    if (kind == 'a') return mean(dim == 2 ? 4 : 8);
    stop("Error GetElectrostaticPotential: punktartC ill-defined.");
}

par_vector averageparametersoveroctants(const octant_parameters& par_octm) {
    par_vector m{};
    const int dim = grid_sources::dim();
    // The rows must fit the dimension of the run: 2 in 1D, 4 in 2D, 8 in 3D. A smaller n would
    // silently leave octants out of the mean.
    if (par_octm.n != 1 << dim) {
        out::print({"Error AverageParametersOverOctants: SIZE(par_octM(:,1) /= 2**domain_dimension."});
        stop();
    }
    if (dim < 1 || dim > 3) {
        out::print({"Error AverageParametersOverOctants: domain_dimension ill-defined."});
        stop();
    }
    for (int o = 1; o <= par_octm.n; ++o)
        add_row(m, par_octm.row(o));
    for (double& v : m)
        v /= par_octm.n;
    return m;
}

node_parameters get_kp_materialparameters(int i, int j, int k) {
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3) {
        out::print({"Error Get_kp_MaterialParameters: Index out of range."});
        out::print({"i_phys = ", i});
        out::print({"j_phys = ", j});
        out::print({"k_phys = ", k});
        stop();
    }
    node_parameters r;
    const int noct = grid_sources::noct();
    r.octants.n = noct;
    std::array<int, 8> cells{};
    structure_functions::getmaterialgridnumofoctants(i, j, k, std::span<int>(cells.data(), noct));
    std::array<bool, 8> kp{};
    int n_kp = 0;
    for (int o = 1; o <= noct; ++o) {
        // Octants outside the clusters leave a zero row here and are marked in kp, so that they
        // can be kept out of the mean.
        at1(kp, o) = get_kp_parameters(at1(cells, o), r.octants.row(o));
        if (at1(kp, o)) ++n_kp;
    }
    if (n_kp == noct) {
        r.parv = averageparametersoveroctants(r.octants);
    } else if (n_kp > 0) {
        // The divisor is n_kp and not noct, as the zero rows must not pull the mean towards 0.
        // With three of four octants in a cluster and -10, -12 and -14 at some position, parv gets
        // -12.
        for (int o = 1; o <= noct; ++o)
            if (at1(kp, o)) add_row(r.parv, r.octants.row(o));
        for (double& v : r.parv)
            v /= n_kp;
        // The mean is complete before it is copied, so filling does not change it. Afterwards
        // get_kp_materialparameters_between finds a usable row in every octant.
        for (int o = 1; o <= noct; ++o)
            if (!at1(kp, o)) r.octants.row(o) = r.parv;
    } else {
        namespace br = mod_box_int_routines;
        std::array<int, 8> around{};
        box_int_routines::adjoining_mat_points(i, j, k, br::periodiclv, br::neumannlv, br::min_pointv,
                                               br::max_pointv, false, std::span<int>(around.data(), noct));
        for (int o = 1; o <= noct; ++o)
            r.octants.row(o) = get_kp_parameters2(at1(cells, o), std::span<const int>(around.data(), noct));
        out::print({"Error Get_kp_MaterialParameters: k.p invoked where there is no k.p."});
        stop();
    }
    // A potential of phi volts moves both band edges by -phi in eV. The rows in r.octants are
    // already final, so they keep unshifted edges. For a 6-band kind position 17 goes from 0 to
    // -phi, so a nonzero value there does not prove a conduction band.
    const double phi = getelectrostaticpotential(i, j, k);
    at1(r.parv, 17) -= phi;
    at1(r.parv, 18) -= phi;
    return r;
}

// o - 1 in binary gives the side of octant o on each axis, x in the lowest bit. Octant 6 has 5 =
// 101, that is high x, low y, high z, and so enters f[1], f[2] and f[5] in 3D.
std::array<par_vector, 6> get_kp_materialparameters_between(const octant_parameters& p) {
    std::array<par_vector, 6> f{};
    switch (grid_sources::dim()) {
    case 1:
        f[0] = p.row(1);
        f[1] = p.row(2);
        break;
    case 2:
        f[0] = mean_of(p, {1, 3});
        f[1] = mean_of(p, {2, 4});
        f[2] = mean_of(p, {1, 2});
        f[3] = mean_of(p, {3, 4});
        break;
    case 3:
        f[0] = mean_of(p, {1, 3, 5, 7});
        f[1] = mean_of(p, {2, 4, 6, 8});
        f[2] = mean_of(p, {1, 2, 5, 6});
        f[3] = mean_of(p, {3, 4, 7, 8});
        f[4] = mean_of(p, {1, 2, 3, 4});
        f[5] = mean_of(p, {5, 6, 7, 8});
        break;
    default:
        break;
    }
    return f;
}

// In contrast to get_kp_materialparameters, the rows are not averaged over the octants, and each
// one carries its own potential shift.
octant_parameters get_kp_material_parameters(int i, int j, int k, bool no_potential, std::string& crystal) {
    namespace br = mod_box_int_routines;
    const int dim = grid_sources::dim();
    const int noct = grid_sources::noct();
    octant_parameters r;
    r.n = noct;
    std::array<int, 8> points{};
    box_int_routines::adjoining_mat_points(i, j, k, br::periodiclv, br::neumannlv, br::min_pointv,
                                           br::max_pointv, false, std::span<int>(points.data(), noct));
    if (!no_potential && !pass_over_mod::phi_kpv_set())
        stop("Error get_kp_material_parameters: phi_kpV in pass_over_mod not defined.");
    for (int o = 1; o <= noct; ++o) {
        const int m = at1(points, o);
        par_vector& row = r.row(o);
        // Leaving early keeps the row at 0; the shift below would otherwise put -v at positions 17
        // and 18.
        if (m == 0) {
            row.fill(0.0);
            continue;
        }
        std::string kind;
        if (stored_parameters(m, row, &kind)) {
            // The crystal is the end of the kind, so 6x6_wz gives wz. Each k.p octant overwrites
            // crystal, and the last one stands.
            const std::string type = kind.substr(kind.size() - 2);
            if (type != "zb" && type != "wz")
                stop("Error get_kp_material_parameters: Crystal structure different from 'zb' and 'wz'.");
            crystal = type;
        } else {
            // The cells around the same node are the candidates for the kind; if none of them is
            // k.p, the run ends in this call.
            row = get_kp_parameters2(m, std::span<const int>(points.data(), noct));
        }
        double v = 0;
        // v is the mean over the corner nodes of cell m and not the value at node (i, j, k), so
        // the rows of one node can be shifted by different amounts. With no_potential it stays 0.
        if (!no_potential) {
            std::array<int, 8> iv{}, jv{}, kv{};
            structure_functions::getoctantsformaterialgridpoint(m, std::span<int>(iv.data(), noct),
                                                                std::span<int>(jv.data(), noct),
                                                                std::span<int>(kv.data(), noct));
            for (int c = 1; c <= noct; ++c)
                v += phi_at(gitter::addressm(at1(iv, c), at1(jv, c), at1(kv, c)));
            v /= 1 << dim;
        }
        at1(row, 17) -= v;
        at1(row, 18) -= v;
    }
    return r;
}

} // namespace sq3::extract_kp_parameters
