/*
 * Splits the bulk conduction bands of each material into new bands whose minima stay equal in
 * energy under strain. group_point groups the valleys of one point by energy, fill_old records the
 * result per bulk band, and merge intersects it with what earlier points of the material gave,
 * until one grouping fits them all. gen_new_band_struc drives this over the material grid, after
 * which gen_band_struc turns the map from old to new bands around into the lists that
 * cb_new_energy reads. Material data come from valleys_of, whose cache holds one alloy content and
 * temperature per material.
 */
#include "model_solid_theory/mod_new_band_struc.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/alloy_profile/mod_alloy.hpp"
#include "input_parser/band_parameters/deformation_potentials/deformation_potentials.hpp"
#include "input_parser/band_parameters/degeneracies/cb_vb_degeneracy.hpp"
#include "input_parser/band_parameters/energy/cb_vb_energy.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/grid/module_common_grid_conversion.hpp"
#include "input_parser/material_parameters/cb_vb_masses/valleys.hpp"
#include "input_parser/material_parameters/energies/num_cb_vb_min.hpp"
#include "input_parser/mod_global_parameters.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "store_data/potentials/mod_default.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <span>

namespace sq3::mod_new_band_struc {

// Both pointers are null until gen_new_band_struc has run. The old structure gives the new band
// for a bulk minimum, the new one the bulk minima of a new band; both have one element per
// material.
std::unique_ptr<old_material_band_struc> old_mat_band_struc;
std::unique_ptr<new_material_band_struc> new_mat_band_struc;

namespace {

std::vector<material_valleys> cache; // element m - 1: material m

} // namespace

// Clearing the cache also invalidates references handed out by valleys_of.
void reset() {
    old_mat_band_struc.reset();
    new_mat_band_struc.reset();
    cache.clear();
}

const run_state::registrar registered{reset};

// The first content of the profile is the one used, and an empty result counts as 0. Coordinates
// fill the first domain_dimension places of r.
double alloy_at_point(int i, int m) {
    const auto& info = module_type_material_info::material_info[static_cast<std::size_t>(m - 1)];
    if (info.alloy_function_number == 0) return 0; // no profile: the content is 0
    std::array<double, 3> r{};
    const auto dim = static_cast<std::size_t>(module_common_masks::domain_dimension);
    module_common_grid_conversion::get_geo_coordinates(std::span<double>(r.data(), dim), i);
    const auto x = alloy(info.alloy_function_number, info.alloy_function_instance,
                         std::span<const double>(r.data(), dim));
    return x.empty() ? 0 : x.front();
}

// Returns the cached data of material m, or refills the entry when alloy content or lattice
// temperature has changed. The reference points into the cache: a later call for the same material
// with another x overwrites the data behind it, so finish with it before asking again.
const material_valleys& valleys_of(int m, double x, const char* routine) {
    const auto& materials = module_type_material_info::material_info;
    // Sized for all materials at once, so that calls for further materials do not move the entries
    // already handed out.
    if (cache.size() < materials.size()) cache.resize(materials.size());
    auto& mv = cache[static_cast<std::size_t>(m - 1)];
    const double t = mod_global_parameters::lattice_temp;
    // The comparison is exact: in a graded alloy a change of x from point to point means a refill,
    // while repeated calls with the same x cost nothing more.
    if (mv.material == m && mv.x == x && mv.temperature == t) return mv;
    const int kind = materials[static_cast<std::size_t>(m - 1)].material_model_number;
    const std::vector<double> xv{x};
    mv.material = 0; // not valid until complete
    mv.x = x;
    mv.temperature = t;
    mv.wurtzite = kind == 3 || kind == 4;
    mv.bands = num_cbands(m);
    const auto n = static_cast<std::size_t>(mv.bands);
    mv.a = abs_defpot_cbs(m, xv);
    mv.xi = uniax_cb_defpots(m, xv);
    // In wurtzite the list a holds one potential per axis instead of one per band, and
    // valley_energy reads its third element, so three are needed even with fewer bands.
    if (mv.a.size() < n || mv.xi.size() < n || (mv.wurtzite && mv.a.size() < 3)) {
        out::print({"Error " + std::string(routine) + ": material " + band_parameters::material_name(m) +
                        " has fewer conduction-band deformation potentials than conduction bands:",
                    static_cast<int>(mv.a.size()), static_cast<int>(mv.xi.size()), mv.bands});
        stop();
    }
    mv.energy.resize(n);
    mv.minima.resize(n);
    mv.first.resize(n);
    mv.spin_degeneracy.resize(n);
    int total = 0;
    for (int b = 1; b <= mv.bands; ++b) {
        const auto u = static_cast<std::size_t>(b - 1);
        mv.energy[u] = cb_energy(m, b, xv);
        mv.minima[u] = num_cb_min(m, b);
        // first is the running sum of the minima: bands with 1, 4 and 3 minima start at 0, 1 and
        // 5, eight valleys in all. A band without minima takes no place and gets spin degeneracy
        // 0, which avoids a division by zero.
        mv.first[u] = total;
        // The band's degeneracy counts minima and spin together: 8 spread over 4 minima leaves 2.
        mv.spin_degeneracy[u] = mv.minima[u] > 0 ? cb_degeneracy(m, b) / mv.minima[u] : 0;
        total += std::max(mv.minima[u], 0);
    }
    mv.direction.resize(static_cast<std::size_t>(total));
    for (int b = 1; b <= mv.bands; ++b)
        for (int s = 1; s <= mv.minima[static_cast<std::size_t>(b - 1)]; ++s) {
            auto k = cb_c_kxyz(m, b, s, xv);
            // A minimum at k = 0 has no direction to normalise; its vector stays zero.
            if (k[0] * k[0] + k[1] * k[1] + k[2] * k[2] > 0) generalmath::normalizevector_r(k);
            mv.direction[static_cast<std::size_t>(mv.first[static_cast<std::size_t>(b - 1)] + s - 1)] = k;
        }
    mv.material = m;
    return mv;
}

// b is the bulk band counted from 1, v the 0-based place in direction, that is first[b - 1] plus
// the minimum number less 1. The direction must be a unit vector or zero for the projection to
// hold.
double valley_energy(const material_valleys& mv, int b, int v, const strain_access::tensor& e) {
    const auto u = static_cast<std::size_t>(b - 1);
    const auto& k = mv.direction[static_cast<std::size_t>(v)];
    double e0 = mv.energy[u];
    if (!mv.wurtzite)
        e0 += mv.a[u] * (e[0][0] + e[1][1] + e[2][2]);
    else if (b == 1)
        e0 += mv.a[0] * (e[0][0] + e[1][1]) + mv.a[2] * e[2][2];
    const double third = 0.3333333333333333;
    // With xi = 9 eV and strain diag(0.01, 0.01, -0.01), a valley along z gets 9 x (-0.0133) =
    // -0.12 eV and one along x or y 9 x 0.0067 = 0.06 eV. The three shifts add up to 0, so this
    // term splits the valleys without moving their mean. The factor 2 covers both halves of the
    // symmetric strain tensor.
    return e0 + mv.xi[u] * ((k[0] * k[0] - third) * e[0][0] + (k[1] * k[1] - third) * e[1][1] +
                            (k[2] * k[2] - third) * e[2][2] + 2 * k[0] * k[1] * e[0][1] +
                            2 * k[0] * k[2] * e[0][2] + 2 * k[1] * k[2] * e[1][2]);
}

// The wurtzite conditions, checked where the energies are formed.
void check_wurtzite_valleys(const material_valleys& mv, const char* routine) {
    if (!mv.wurtzite) return;
    // valley_energy applies a[0] to e11 and e22 alike, so a different a2 would be ignored without
    // notice. Written as a negated equality, the test also stops on NaN.
    if (!(mv.a[0] == mv.a[1]))
        stop("Error " + std::string(routine) +
             ": Absolute deformation potentials for a1 and a2 axes must be equal in wurtzite.");
    for (int b = 0; b < mv.bands; ++b)
        if (mv.xi[static_cast<std::size_t>(b)] != 0)
            stop("Error " + std::string(routine) +
                 ": Uniaxial deformation potentials in wurtzite should be zero in database so far.");
}

namespace {

// Work storage of the grouping, kept across points so that no point allocates.
struct grouping_work {
    // e, appointed, band_of and min_of are indexed by the 0-based valley; count and band_energy by
    // the new band number, which starts at 1, so their element 0 stays unused.
    std::vector<double> e;
    std::vector<char> appointed;
    std::vector<int> band_of, min_of, count;
    std::vector<double> band_energy;
    std::vector<int> members; // members[c * N + q]
};

// Groups the valleys of material m at alloy content x and strain eps; fills
// the per-valley new band and new minimum numbers and returns the number of
// new bands.
int group_point(int m, double x, const strain_access::tensor& eps, grouping_work& w) {
    const int kind =
        module_type_material_info::material_info[static_cast<std::size_t>(m - 1)].material_model_number;
    if (kind < 1 || kind > 4) stop("Error cb_new_bands: Internal error.");
    const auto& mv = valleys_of(m, x, "cb_new_bands");
    check_wurtzite_valleys(mv, "cb_new_bands");
    const int n_total = static_cast<int>(mv.direction.size());
    const auto nn = static_cast<std::size_t>(n_total);
    w.e.resize(nn);
    for (int b = 1; b <= mv.bands; ++b)
        for (int s = 0; s < mv.minima[static_cast<std::size_t>(b - 1)]; ++s) {
            const int v = mv.first[static_cast<std::size_t>(b - 1)] + s;
            // The offset b x 1e-5 eV keeps minima of different bulk bands apart.
            w.e[static_cast<std::size_t>(v)] = valley_energy(mv, b, v, eps) + b * 1e-5;
        }
    w.appointed.assign(nn, 0);
    w.band_of.assign(nn, 0);
    w.min_of.assign(nn, 0);
    w.count.assign(nn + 1, 0);
    w.band_energy.assign(nn + 1, 0);
    // Valley a gathers itself and all later valleys of equal energy that have no group yet.
    // Energies 0.06, 0.06, -0.12 give band_of 1, 1, 2, min_of 1, 2, 1 and counts 2 and 1. The
    // second valley is already taken when its turn comes and finds no partner, so q stays 1 and c
    // does not advance.
    int c = 1;
    for (int a = 0; a < n_total; ++a) {
        int q = 1;
        // The tolerance of 1e-12 eV allows for rounding between equivalent valleys and lies far
        // below the offset between bulk bands.
        for (int j = a; j < n_total; ++j)
            if (std::abs(w.e[static_cast<std::size_t>(a)] - w.e[static_cast<std::size_t>(j)]) < 1e-12 &&
                !w.appointed[static_cast<std::size_t>(j)]) {
                // This energy still contains the offset b x 1e-5 eV, which the result of
                // cb_new_energy does not.
                w.band_energy[static_cast<std::size_t>(c)] = w.e[static_cast<std::size_t>(a)];
                w.count[static_cast<std::size_t>(c)] = q;
                w.appointed[static_cast<std::size_t>(j)] = 1;
                w.band_of[static_cast<std::size_t>(j)] = c;
                w.min_of[static_cast<std::size_t>(j)] = q;
                ++q;
            }
        if (q > 1) ++c;
    }
    return c - 1;
}

// The per-point old structure from a grouping (new-band lists left empty).
void fill_old(const material_valleys& mv, const grouping_work& w, old_band_struc& old) {
    old.num_old_bands = mv.bands;
    old.old_band.resize(static_cast<std::size_t>(mv.bands));
    for (int b = 0; b < mv.bands; ++b) {
        auto& ob = old.old_band[static_cast<std::size_t>(b)];
        ob.num_minima = mv.minima[static_cast<std::size_t>(b)];
        ob.spin_degeneracy = mv.spin_degeneracy[static_cast<std::size_t>(b)];
        ob.minima.resize(static_cast<std::size_t>(std::max(ob.num_minima, 0)));
        // merge supplies the count and the list. gen_band_struc sums these counts, so a structure
        // must pass through merge before it is stored. Clearing is needed because
        // gen_new_band_struc reuses one structure for all points.
        ob.num_new_bands = 0;
        ob.new_bands.clear();
        for (int s = 0; s < ob.num_minima; ++s) {
            const auto v = static_cast<std::size_t>(mv.first[static_cast<std::size_t>(b)] + s);
            ob.minima[static_cast<std::size_t>(s)] = {w.band_of[v], w.min_of[v]};
        }
    }
}

struct merge_work {
    std::vector<int> t, c;
};

// The common refinement of struc1 and struc2 into result (storage reused).
void merge(const old_band_struc& s1, const old_band_struc& s2, old_band_struc& result, merge_work& w) {
    if (s1.num_old_bands != s2.num_old_bands) {
        // The bulk band count belongs to the material; two counts mean the
        // structures are not of one material, and pairing their bands would
        // read past the shorter one.
        stop("Error check_consistency: Inconsistent number of bulk bands.");
    }
    int max1 = 0, max2 = 0;
    for (int i = 0; i < s1.num_old_bands; ++i) {
        const auto& b1 = s1.old_band[static_cast<std::size_t>(i)];
        const auto& b2 = s2.old_band[static_cast<std::size_t>(i)];
        if (b1.num_minima != b2.num_minima) {
            out::print({"Error check_consistency: Inconsistent number of minima of bulk band", i + 1, ":",
                        b1.num_minima, b2.num_minima});
            stop();
        }
        for (const auto& mn : b1.minima)
            max1 = std::max(max1, mn.new_band_no);
        for (const auto& mn : b2.minima)
            max2 = std::max(max2, mn.new_band_no);
    }
    // Tables keyed by the new band numbers of both inputs, as large as they are.
    const auto cols = static_cast<std::size_t>(max2 + 1);
    // Entry (n1, n2) of t is the result band of minima that lie in band n1 of s1 and band n2 of
    // s2, 0 while the pair is unseen; c is the next free minimum number in that band.
    w.t.assign(static_cast<std::size_t>(max1 + 1) * cols, 0);
    w.c.assign(static_cast<std::size_t>(max1 + 1) * cols, 0);
    result.num_old_bands = s1.num_old_bands;
    result.old_band.resize(static_cast<std::size_t>(s1.num_old_bands));
    // t numbers the result bands through all bulk bands, so that a number is unique within the
    // material; t0 is its value before the current bulk band.
    int t = 0, t0 = 0;
    for (int i = 0; i < s1.num_old_bands; ++i) {
        const auto& b1 = s1.old_band[static_cast<std::size_t>(i)];
        const auto& b2 = s2.old_band[static_cast<std::size_t>(i)];
        auto& rb = result.old_band[static_cast<std::size_t>(i)];
        rb.num_minima = b1.num_minima;
        if (b1.spin_degeneracy != b2.spin_degeneracy) {
            out::print({"Error check_consistency: Unequal spin degeneracy."});
            out::print({"struc1%old_band(i)%spin_degeneracy = ", b1.spin_degeneracy});
            out::print({"struc2%old_band(i)%spin_degeneracy = ", b2.spin_degeneracy});
            stop();
        }
        rb.spin_degeneracy = b1.spin_degeneracy;
        rb.minima.resize(b1.minima.size());
        for (std::size_t s = 0; s < b1.minima.size(); ++s) {
            // Two minima share a result band when they share a band in both inputs: 1, 1, 2
            // against 1, 2, 2 gives the pairs (1,1), (1,2), (2,2) and thus bands 1, 2, 3. What one
            // input keeps apart is not joined again, so the final split does not depend on the
            // order of the points.
            const auto at = static_cast<std::size_t>(b1.minima[s].new_band_no) * cols +
                            static_cast<std::size_t>(b2.minima[s].new_band_no);
            if (w.t[at] != 0) {
                rb.minima[s] = {w.t[at], w.c[at]};
                ++w.c[at];
            } else {
                ++t;
                w.t[at] = t;
                rb.minima[s] = {t, 1};
                w.c[at] = 2;
            }
        }
        // The bands t0 + 1 to t were opened by this bulk band: t0 = 1 and t = 3 give the list 2,
        // 3.
        rb.num_new_bands = t - t0;
        rb.new_bands.resize(static_cast<std::size_t>(t - t0));
        std::iota(rb.new_bands.begin(), rb.new_bands.end(), t0 + 1);
        t0 = t;
    }
}

std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

// When crystal_of_kind gives no name the label is looked up under "zb", so the report still gets a
// band name.
std::string band_label(int m, int b) {
    const int kind =
        module_type_material_info::material_info[static_cast<std::size_t>(m - 1)].material_model_number;
    const auto crystal = material_point::crystal_of_kind(kind);
    return trimmed(getbandname(crystal.empty() ? "zb" : crystal, "el", b, "long"));
}

void material_header(int j) {
    out::line(" " + std::string(66, '-'));
    out::print({"material-number = ", j});
    out::print(
        {"material-name   = " +
         trimmed(module_type_material_info::material_info[static_cast<std::size_t>(j - 1)].material_name)});
    out::line(" ");
}

void report_header(const char* title) {
    out::line(" ");
    out::line(" " + std::string(66, '-'));
    out::line(title);
    out::line(" " + std::string(66, '-'));
    out::line(" ");
}

void print_old() {
    report_header(" Old conduction band structure:");
    const auto& mats = old_mat_band_struc->material;
    for (int j = 1; j <= static_cast<int>(mats.size()); ++j) {
        material_header(j);
        const auto& o = mats[static_cast<std::size_t>(j - 1)];
        for (int b = 1; b <= o.num_old_bands; ++b) {
            out::print({"conduction band: " + band_label(j, b) + " =", b});
            for (const auto& mn : o.old_band[static_cast<std::size_t>(b - 1)].minima)
                out::print({"   new band no. =", mn.new_band_no, "   new minimum no. =", mn.new_min_no});
            out::line(" ");
        }
    }
}

void print_new() {
    report_header(" New conduction band structure:");
    const auto& mats = new_mat_band_struc->material;
    for (int j = 1; j <= static_cast<int>(mats.size()); ++j) {
        material_header(j);
        const auto& nb = mats[static_cast<std::size_t>(j - 1)];
        for (int k = 1; k <= nb.num_new_bands; ++k) {
            out::write("(A,I2)", {" => new conduction band no. =", k});
            for (const auto& mn : nb.new_band[static_cast<std::size_t>(k - 1)].minima) {
                out::write("(A,I2,A,A)", {"    old conduction band no. =", mn.old_band_no, "       ",
                                          band_label(j, mn.old_band_no)});
                out::write("(A,I2,A,I2,A)", {"    old minimum no.         =", mn.old_min_no,
                                             "                (spin degeneracy =", mn.spin_degeneracy, ")"});
            }
            out::line(" ");
        }
    }
}

} // namespace

// Groups the valleys of point i alone and leaves the structures of the module untouched. Without
// the merging over the material its band numbers can differ from those that cb_new_energy expects.
// The new-band lists in old_struc stay empty.
void cb_new_bands(int i, new_band_struc& new_struc, old_band_struc& old_struc) {
    const int m = material_point::material_of_point("cb_new_bands", i);
    grouping_work w;
    const double x = alloy_at_point(i, m);
    const int count = group_point(m, x, getstraintensor_cxyz(i), w);
    const auto& mv = valleys_of(m, x, "cb_new_bands");
    fill_old(mv, w, old_struc);
    new_struc.num_new_bands = count;
    new_struc.new_band.assign(static_cast<std::size_t>(count), {});
    for (int b = 1; b <= mv.bands; ++b)
        for (int s = 1; s <= mv.minima[static_cast<std::size_t>(b - 1)]; ++s) {
            const auto v = static_cast<std::size_t>(mv.first[static_cast<std::size_t>(b - 1)] + s - 1);
            // group_point has finished counting, so the first minimum to arrive gives the list its
            // full size, and the same assignments at its later members change nothing. This lets
            // the minima be placed directly by number.
            auto& nb = new_struc.new_band[static_cast<std::size_t>(w.band_of[v] - 1)];
            nb.num_minima = w.count[static_cast<std::size_t>(w.band_of[v])];
            nb.energy = w.band_energy[static_cast<std::size_t>(w.band_of[v])];
            nb.minima.resize(static_cast<std::size_t>(nb.num_minima));
            nb.minima[static_cast<std::size_t>(w.min_of[v] - 1)] = {
                b, s, mv.spin_degeneracy[static_cast<std::size_t>(b - 1)]};
        }
}

// Gives merge fresh storage and returns the refinement by value. The run stops when the inputs
// differ in the number of bulk bands, in their minima or in spin degeneracy.
old_band_struc check_consistency(const old_band_struc& struc1, const old_band_struc& struc2) {
    old_band_struc r;
    merge_work w;
    merge(struc1, struc2, r, w);
    return r;
}

// Rebuilds both structures from the present strain, alloy and material data. It must run again
// after these change and before cb_new_energy is asked, whose check on equal energies otherwise
// can fail.
void gen_new_band_struc() {
    const int n_mat = gitter::num_materials;
    old_mat_band_struc = std::make_unique<old_material_band_struc>();
    new_mat_band_struc = std::make_unique<new_material_band_struc>();
    old_mat_band_struc->material.assign(static_cast<std::size_t>(std::max(n_mat, 0)), {});
    new_mat_band_struc->material.assign(static_cast<std::size_t>(std::max(n_mat, 0)), {});
    cache.clear(); // database values may have changed since the last step
    std::vector<char> first_point(static_cast<std::size_t>(std::max(n_mat, 0)), 1);
    grouping_work gw;
    merge_work mw;
    old_band_struc point, merged;
    // A point of the material, alloy content and strain (bit for bit) of the
    // point before it groups its valleys as that point did, and merging a
    // grouping into a structure that already holds it changes nothing: such a
    // point is passed over.
    int last_m = 0;
    double last_x = 0;
    strain_access::tensor last_eps{};
    for (int i = 1; i <= define_geometry::n_material_points; ++i) {
        const int m = material_point::material_of_point("gen_new_band_struc", i);
        // The per-material arrays have n_mat elements, so this test has to come before m is used
        // as an index into them.
        if (m > n_mat) {
            out::print({"Error gen_new_band_struc: material grid point", i, "holds material", m, "of only",
                        n_mat, "materials."});
            stop();
        }
        const double x = alloy_at_point(i, m);
        const auto eps = getstraintensor_cxyz(i);
        // Material numbers start at 1, so last_m = 0 lets the first point through. Compared by
        // bits, 0 and -0 differ, which merely costs a repeated grouping.
        if (m == last_m && std::memcmp(&x, &last_x, sizeof x) == 0 &&
            std::memcmp(&eps, &last_eps, sizeof eps) == 0)
            continue;
        last_m = m;
        last_x = x;
        last_eps = eps;
        group_point(m, x, eps, gw);
        // group_point has just asked for the same m and x, so the cache returns the valley data
        // the grouping was made from.
        fill_old(valleys_of(m, x, "cb_new_bands"), gw, point);
        auto& stored = old_mat_band_struc->material[static_cast<std::size_t>(m - 1)];
        // The first point of a material is merged with itself: this keeps its grouping and fills
        // in the new-band counts and lists. Later points are merged with the stored result, which
        // can gain bands but not lose them.
        merge(point, first_point[static_cast<std::size_t>(m - 1)] ? point : stored, merged, mw);
        first_point[static_cast<std::size_t>(m - 1)] = 0;
        std::swap(stored, merged); // both keep their storage for the next point
    }
    print_old();
    gen_band_struc();
}

// Counts the minima of each new band, sizes the lists, then writes each bulk minimum at its new
// minimum number. Minima mapped to (1,1), (1,2), (2,1) give band 1 the minima 1 and 2 and band 2
// the minimum 3. Energies are not set, since they vary from point to point within a material. A
// material without points ends with no new bands.
void gen_band_struc() {
    if (!old_mat_band_struc) stop("Error gen_band_struc: the old band structure has not been built.");
    new_mat_band_struc = std::make_unique<new_material_band_struc>();
    const auto& olds = old_mat_band_struc->material;
    new_mat_band_struc->material.assign(olds.size(), {});
    for (std::size_t m = 0; m < olds.size(); ++m) {
        const auto& o = olds[m];
        auto& nb = new_mat_band_struc->material[m];
        // merge numbers the new bands from 1 without gaps, so the sum of the counts is also the
        // highest number, and the numbers less 1 serve as indices below.
        int total = 0;
        for (const auto& ob : o.old_band)
            total += ob.num_new_bands;
        nb.num_new_bands = total;
        nb.new_band.assign(static_cast<std::size_t>(total), {});
        for (const auto& ob : o.old_band)
            for (const auto& mn : ob.minima)
                ++nb.new_band[static_cast<std::size_t>(mn.new_band_no - 1)].num_minima;
        for (auto& b : nb.new_band)
            b.minima.resize(static_cast<std::size_t>(b.num_minima));
        for (int b = 1; b <= o.num_old_bands; ++b) {
            const auto& ob = o.old_band[static_cast<std::size_t>(b - 1)];
            for (int s = 1; s <= ob.num_minima; ++s) {
                const auto& mn = ob.minima[static_cast<std::size_t>(s - 1)];
                nb.new_band[static_cast<std::size_t>(mn.new_band_no - 1)]
                    .minima[static_cast<std::size_t>(mn.new_min_no - 1)] = {b, s, ob.spin_degeneracy};
            }
        }
    }
    print_new();
}

void cb_new_bands_error() {
    out::print({"Wrong band number in subroutine cb_new_bands."});
    stop();
}

// Returns a position counted from 1. The strict comparison keeps the first of several equal
// maxima; an empty vector also gives 1, so the caller must know that it has elements.
int get_max_array(const std::vector<double>& v) {
    int best = 1;
    for (int i = 2; i <= static_cast<int>(v.size()); ++i)
        if (v[static_cast<std::size_t>(i - 1)] > v[static_cast<std::size_t>(best - 1)]) best = i;
    return best;
}

// Returns the positions, counted from 1, in order of rising value and leaves v as it is: 3, 1, 2
// gives 2, 3, 1. The stable sort keeps equal energies in their given order, so degenerate entries
// do not change places.
std::vector<int> energy_sort(const std::vector<double>& v) {
    std::vector<int> idx(v.size());
    std::iota(idx.begin(), idx.end(), 1);
    std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
        return v[static_cast<std::size_t>(a - 1)] < v[static_cast<std::size_t>(b - 1)];
    });
    return idx;
}

} // namespace sq3::mod_new_band_struc
