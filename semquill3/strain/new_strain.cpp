/*
 * Sets up the reference data of the box-integration strain scheme and turns solved node
 * displacements into strain tensors at material points. The routines communicate through
 * namespace-level state, so call order matters: periodiclv must be set before the node ranges, and
 * wz_lat_constantsv before a hexagonal material's lattice constants are looked up. The air cluster
 * list feeds both the node tests and the extraction, which returns zeros inside air. Extraction
 * adds up the displacement gradient, the misfit between the reference lattice and the point's own
 * lattice, the solved shears and the substrate's off-diagonal pre-strain, all in calculation axes,
 * and rotates only the finished sum.
 */
#include "strain/new_strain.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "discretization/box_int_routines.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/elastic_constants/elastic_constants.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/orientation/material_orientation.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/strain_and_substrate/strain_minimization_model.hpp"
#include "interface_to_input_parser/input_block_one.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/strain_matrix.hpp"
#include "strain/voigt.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace sq3::new_strain {

matrix3 rotm{};
std::array<bool, 3> periodiclv{}, neumannlv{};
std::array<int, 3> min_pointv{}, max_pointv{};
int num_add_lat_const = 0, num_add_shears = 0, num_add = 0;
std::array<std::array<bool, 3>, 3> add_variableslm{};
farray<int, 2> add_var_indexesm;
farray<int, 1> add_var_lumpindexv;
farray<double, 2> add_um;
std::array<double, 3> a_refv{};
std::array<double, 3> latticeconstantsresultv{};
matrix3 eps_off_diag_resm{};
matrix3 eps_substrate_off_diagm{};
farray<int, 1> air_clustersv;
std::array<int, 3> wz_lat_constantsv{1, 1, 1};

// Puts all the state above back to its initial value. wz_lat_constantsv returns to ones, not
// zeros, because 1 is the code for the a lattice constant.
void reset() {
    rotm = {};
    periodiclv = neumannlv = {};
    min_pointv = max_pointv = {};
    num_add_lat_const = num_add_shears = num_add = 0;
    add_variableslm = {};
    add_var_indexesm.deallocate();
    add_var_lumpindexv.deallocate();
    add_um.deallocate();
    a_refv = latticeconstantsresultv = {};
    eps_off_diag_resm = eps_substrate_off_diagm = {};
    air_clustersv.deallocate();
    wz_lat_constantsv = {1, 1, 1};
}

namespace {

// Constructing this object registers reset with run_state at static initialisation.
const run_state::registrar registered{reset};
namespace smm = strain_minimization_model;

constexpr double angstrom_per_metre = 1e10;

int dim() {
    return module_common_masks::domain_dimension;
}

std::array<int, 3> flags(const std::array<bool, 3>& b) {
    return {b[0] ? 1 : 0, b[1] ? 1 : 0, b[2] ? 1 : 0};
}

// The material points of the octants of node (i, j, k), 0 where the octant
// has no material cell; `count` gets 2^dim.
std::array<int, 8> octant_points(int i, int j, int k, int& count) {
    std::array<int, 8> p{};
    // Two octants in 1D, four in 2D, eight in 3D. The span below is cut to this count, so the
    // remaining entries of p keep their 0.
    count = 1 << dim();
    box_int_routines::adjoining_mat_points(i, j, k, flags(periodiclv), flags(neumannlv), min_pointv,
                                           box_last_nodes(), true,
                                           std::span<int>(p.data(), static_cast<std::size_t>(count)));
    return p;
}

// p is a 1-based point number. Octant entries of 0 have to be filtered out before this look-up, as
// the node tests below do.
int cluster_of_point(int p) {
    return at1(mod_belongs_to_cluster::belongs_to_cluster, p);
}

// An unallocated list means that there is no air, so it has to be tested before extent is asked
// for.
bool is_air_cluster(int cluster) {
    if (!air_clustersv.allocated()) return false;
    for (int n = 1; n <= air_clustersv.extent(1); ++n)
        if (air_clustersv(n) == cluster) return true;
    return false;
}

void print_list(std::string_view text, const std::vector<int>& values) {
    std::vector<fortran_format::item> items = {text};
    for (int v : values)
        items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// A 3 x 3 tensor on one free-format line, row by row.
void print_tensor(const matrix3& t) {
    std::vector<fortran_format::item> items;
    for (const auto& row : t)
        for (double v : row)
            items.emplace_back(v);
    out::line(fortran_format::free_format(items));
}

// The factor converts units: a stiffness is divided by prs0, while a compliance, being its
// inverse, is multiplied by it.
void print_matrix6(const mod_get_elasticity::matrix6& m, double factor) {
    std::vector<fortran_format::item> items;
    for (std::size_t b = 0; b < 6; ++b)
        for (std::size_t a = 0; a < 6; ++a)
            items.emplace_back(m[a][b] * factor);
    out::line(fortran_format::free_format(items));
}

// Reads the diagonal and the upper triangle only, so the tensor is taken to be symmetric. Dividing
// by prs0 turns the stored values into GPa.
void print_stress(const matrix3& s) {
    const double p = mod_input_scaling::prs0;
    constexpr std::array<std::pair<const char*, std::array<int, 2>>, 6> parts = {{{"sigma_xx = ", {1, 1}},
                                                                                  {"sigma_yy = ", {2, 2}},
                                                                                  {"sigma_zz = ", {3, 3}},
                                                                                  {"sigma_xy = ", {1, 2}},
                                                                                  {"sigma_xz = ", {1, 3}},
                                                                                  {"sigma_yz = ", {2, 3}}}};
    for (const auto& [label, ij] : parts)
        out::print({label, at1(at1(s, ij[0]), ij[1]) / p, " [GPa]"});
}

// The strain of the substrate from its stress (simulation axes) by the
// compliance of its elasticity matrix; the stress is turned into crystal
// axes in place and the strain (simulation axes) goes to
// strain_epsilon_substratem.
void strain_from_stress(int point, int material) {
    out::line("The substrate is subject to external stress.");
    out::line(" ");
    out::line("The stress tensor components read (simulation coordinate system):");
    print_stress(smm::stress_sigma_substratem);
    // get_elasticity gives the matrix in crystal axes, so the stress has to be in the same axes
    // before the two are combined. The tensor must hold simulation axes on entry and holds crystal
    // axes from here on.
    smm::stress_sigma_substratem =
        rotations::rotate_tensor(rotations::rotate_sim2crystal(material), smm::stress_sigma_substratem);
    out::line(" ");
    out::line("The stress tensor components read (crystal coordinate system):");
    print_stress(smm::stress_sigma_substratem);
    const auto C = mod_get_elasticity::get_elasticity(point);
    out::line(" ");
    out::line("ElasticityMatrixM of substrate in units of [GPa] (crystal system) =");
    print_matrix6(C, 1 / mod_input_scaling::prs0);
    // The closed-form inverse holds for cubic and hexagonal matrices, the two forms that
    // get_elasticity builds.
    const auto S = mod_get_elasticity::getcompliancematrix(C);
    out::line(" ");
    out::line("The compliance matrix 'S' is the inverse of the elasticity matrix 'E'.");
    out::line("ComplianceMatrixM of substrate in units of [1/GPa] =");
    print_matrix6(S, mod_input_scaling::prs0);
    const auto& s = smm::stress_sigma_substratem;
    // Voigt order is xx, yy, zz, yz, xz, xy. Stresses enter without a factor of 2, but the
    // resulting strains are engineering shears: with C44 = 50 GPa and sigma_yz = 1 GPa, e[3] = 1 /
    // 50 = 0.02, which stands for a tensor strain e_yz of 0.01.
    const std::array<double, 6> sigma = {s[0][0], s[1][1], s[2][2], s[1][2], s[0][2], s[0][1]};
    voigt::voigt_vector e{};
    for (std::size_t a = 0; a < 6; ++a)
        for (std::size_t b = 0; b < 6; ++b)
            e[a] += S[a][b] * sigma[b];
    voigt::convert_voigt_to_tensor(e, smm::strain_epsilon_substratem);
    out::line(" ");
    out::line("strain_epsilon_substrateM (crystal coordinate system) = ");
    print_tensor(smm::strain_epsilon_substratem);
    // Back to simulation axes, because define_a_ref applies the simulation-to-calculation rotation
    // to this tensor whether it was read as strain or derived from stress.
    smm::strain_epsilon_substratem =
        rotations::rotate_tensor(rotations::rotate_crystal2sim(material), smm::strain_epsilon_substratem);
    out::line(" ");
    out::line("strain_epsilon_substrateM (simulation coordinate system) = ");
    print_tensor(smm::strain_epsilon_substratem);
    out::line("The substrate is strained. The stress tensor is specified in the input file.");
    out::line("The strain tensor has been calculated from the stress tensor.");
}

} // namespace

// One rotation, that of material 1, serves all points; extract_new_strain_for_halvard uses its
// transpose to return to crystal axes.
void init_rotm() {
    rotm = rotations::rotate_crystal2calculation_new(1);
}

void init_min_max_point() {
    neumannlv = {true, true, true};
    min_pointv = {1, 1, 1};
    max_pointv = {gitter::n_1, gitter::n_2, gitter::n_3};
    // Only simulated axes are shortened. A periodic axis with 11 nodes keeps nodes 1 to 10 as
    // independent unknowns, since node 11 repeats node 1.
    for (int d = 1; d <= dim(); ++d)
        if (at1(periodiclv, d)) at1(max_pointv, d) -= 1;
}

std::array<int, 3> box_last_nodes() {
    auto last = max_pointv;
    // Undoes the subtraction of init_min_max_point on a copy, 10 becoming 11 again, so periodiclv
    // must not change between the two calls.
    for (int d = 1; d <= dim(); ++d)
        if (at1(periodiclv, d)) at1(last, d) += 1;
    return last;
}

// Runs in two passes: with store false it only counts, with store true it also writes, and then
// air_clustersv must already be allocated to the counted size. The constants are printed in both
// passes.
void determineaircluster(bool store, int& count) {
    count = 0;
    const auto& clusters = mod_belongs_to_cluster::belongs_to_cluster;
    // The highest cluster number in use bounds the loop. An empty list is handled apart, because
    // max_element would then return end, which must not be dereferenced.
    const int last = clusters.empty() ? 0 : *std::max_element(clusters.begin(), clusters.end());
    const auto& to_material = module_cluster_to_material::cluster_to_material;
    const auto& info = module_type_material_info::material_info;
    for (int c = 1; c <= last; ++c) {
        // A cluster without an entry in the table gets material 0 and is skipped by the range test
        // that follows.
        const int m = c <= static_cast<int>(to_material.size()) ? at1(to_material, c) : 0;
        if (m < 1 || m > static_cast<int>(info.size())) continue;
        const int model = at1(info, m).material_model_number;
        // Alloys are never air.
        if (model != 1 && model != 3) continue;
        const auto constants = elastic_constants(m, {});
        std::vector<fortran_format::item> items = {" cluster ", c, ": elastic constants = "};
        for (double v : constants)
            items.emplace_back(v);
        out::line(fortran_format::free_format(items));
        // The comparison with zero is exact: a single nonzero constant, however small, makes the
        // cluster solid.
        if (std::all_of(constants.begin(), constants.end(), [](double v) { return v == 0; })) {
            ++count;
            // Clusters are visited in increasing order in both passes, so the list comes out
            // sorted.
            if (store) air_clustersv(count) = c;
        }
    }
}

void init_air_cluster() {
    // A later outer-sweep step (or a raw read after a calculation) builds the
    // list afresh.
    air_clustersv.deallocate();
    // The first pass finds the size for the allocation, the second fills it. With no air the array
    // stays unallocated, which the other routines read as "no air".
    int count = 0;
    determineaircluster(false, count);
    if (count <= 0) {
        out::print({"There are no air clusters."});
    } else {
        air_clustersv.allocate({count});
        determineaircluster(true, count);
        std::vector<int> list;
        for (int n = 1; n <= count; ++n)
            list.push_back(air_clustersv(n));
        if (count == 1) {
            out::print({"There is ", count, "air cluster in the simulation domain."});
            print_list("The cluster number is: ", list);
        } else {
            out::print({"There are ", count, "air clusters in the simulation domain."});
            print_list("These cluster numbers are: ", list);
        }
    }
    out::print({"An air cluster is defined as a material where all elastic constants are zero."});
}

bool inside_the_airl(int i, int j, int k) {
    if (!air_clustersv.allocated()) return false;
    int count = 0;
    const auto points = octant_points(i, j, k, count);
    // One solid octant is enough to return false, so a node on the surface between air and solid
    // is not inside the air. Octants without a cell have no say.
    for (int o = 0; o < count; ++o)
        if (points[static_cast<std::size_t>(o)] != 0 &&
            !is_air_cluster(cluster_of_point(points[static_cast<std::size_t>(o)])))
            return false;
    return true;
}

bool mat_point_inside_the_airl(int p) {
    return air_clustersv.allocated() && is_air_cluster(cluster_of_point(p));
}

// One octant in the cluster suffices, so nodes on the cluster's boundary belong to it, whereas
// inside_the_airl needs all existing octants to agree.
bool belongs_to_substrate(int i, int j, int k, int cluster) {
    if (!smm::grownonsubstratel) return false;
    int count = 0;
    const auto points = octant_points(i, j, k, count);
    for (int o = 0; o < count; ++o)
        if (points[static_cast<std::size_t>(o)] != 0 &&
            cluster_of_point(points[static_cast<std::size_t>(o)]) == cluster)
            return true;
    return false;
}

void make_wz_lat_constants() {
    namespace mo = mod_material_orientation;
    std::array<int, 3> w = {1, 1, 1};
    const std::array<const std::optional<std::vector<int>>*, 3> miller = {&mo::miller1wzv, &mo::miller2wzv,
                                                                          &mo::miller3wzv};
    // The axis lies along c when its first three indices vanish, as in 0 0 0 1 of the four-index
    // hexagonal notation. The optional is dereferenced unchecked, so the caller must first make
    // sure that it has a value.
    const auto c_axis = [&](int axis) {
        const auto& v = *at1(miller, axis);
        return v->size() >= 3 && (*v)[0] == 0 && (*v)[1] == 0 && (*v)[2] == 0;
    };
    constexpr std::array<std::array<int, 3>, 3> pairs = {{{1, 2, 3}, {1, 3, 2}, {2, 3, 1}}};
    // Two given axes settle the third: if neither is along c, the remaining one is taken to be.
    // Indices 1 0 -1 0 for axis 1 and -1 2 -1 0 for axis 2 give w = {1, 1, 2}. Without a complete
    // pair w stays {1, 1, 1} and the a constant applies everywhere.
    for (const auto& [first, second, third] : pairs) {
        if (!at1(miller, first)->has_value() || !at1(miller, second)->has_value()) continue;
        if (c_axis(first))
            at1(w, first) = 2;
        else if (c_axis(second))
            at1(w, second) = 2;
        else
            at1(w, third) = 2;
    }
    const auto& o = module_common_masks::simulation_orientation;
    const auto flag = [&](int axis) { return axis <= static_cast<int>(o.size()) ? at1(o, axis) : 0; };
    // So far w follows the simulation axes; here it is reordered so that simulated directions come
    // first. For {1, 1, 2}, a 1D domain along axis 3 gives {2, 1, 1}, and a 2D domain in axes 1
    // and 3 gives {1, 2, 1}. A 3D domain needs no reordering.
    if (dim() == 1) {
        if (flag(3) == 1) w = {w[2], w[0], w[1]};
        if (flag(2) == 1) w = {w[1], w[2], w[0]};
    } else if (dim() == 2) {
        if (flag(1) == 0) w = {w[1], w[2], w[0]};
        if (flag(2) == 0) std::swap(w[1], w[2]);
    }
    wz_lat_constantsv = w;
    for (int d = 1; d <= 3; ++d)
        if (at1(w, d) == 2) out::line("hexagonal c axis along direction #" + std::to_string(d));
}

// For "wz" the result depends on wz_lat_constantsv, so make_wz_lat_constants must have run: codes
// {2, 1, 1} give {c, a, a}. For "zb" the c value is ignored.
std::array<double, 3> get_calc_lattice_constants(int p) {
    double a = 0, c = 0;
    std::string lattice;
    strain_matrix::get_lattice_const(p, a, c, &lattice);
    a *= angstrom_per_metre;
    c *= angstrom_per_metre;
    if (lattice == "zb") return {a, a, a};
    if (lattice != "wz") {
        out::line("Error in get_calc_lattice_constants: lattice_typeC ill-defined.");
        stop();
    }
    std::array<double, 3> r{};
    for (int d = 1; d <= 3; ++d)
        at1(r, d) = at1(wz_lat_constantsv, d) == 2 ? c : a;
    return r;
}

void define_a_ref() {
    // Stays zero without a pre-strain, so that the scaling of a_refv below multiplies by 1.
    matrix3 E{};
    make_wz_lat_constants();
    const int cluster = smm::substrate_cluster;
    const auto& clusters = mod_belongs_to_cluster::belongs_to_cluster;
    const auto first = std::find(clusters.begin(), clusters.end(), cluster);
    // The 1-based number of the cluster's first material point; if the cluster has none, it is one
    // past the end of the list and the test below stops the run.
    const int point = static_cast<int>(first - clusters.begin()) + 1;
    // The reference lattice is the substrate's: a substrate cluster without
    // any material grid point has none.
    if (first == clusters.end() || point > define_geometry::n_material_points) {
        out::line("Error define_a_ref: The substrate cluster owns no material grid point.");
        out::print({"substrate-cluster-number =", cluster});
        out::line("Check 'substrate-cluster-number' in '$strain-minimization-model'.");
        stop();
    }
    const int material = at1(module_cluster_to_material::cluster_to_material, cluster);
    a_refv = get_calc_lattice_constants(point);
    // A given stress must be converted first, as strain_from_stress fills the strain tensor that
    // the rotation below reads.
    if (smm::substratestressorstrainl) {
        if (smm::inputsubstratestressl)
            strain_from_stress(point, material);
        else if (smm::inputsubstratestrainl)
            out::line("The substrate is strained. The strain tensor is specified in the input file.");
        out::line("strain tensor =");
        print_tensor(smm::strain_epsilon_substratem);
        E = rotations::rotate_tensor(rotations::rotate_sim2calculation_new(), smm::strain_epsilon_substratem);
        out::line("eps_substrateM (calculation coordinate system) = ");
        print_tensor(E);
    }
    // Three lattice constants can carry only the diagonal strain: 5.65 with a strain of 0.01
    // becomes 5.7065. The shears are kept apart and added during extraction; clearing them first
    // keeps a repeated call from inheriting old values.
    eps_substrate_off_diagm = {};
    for (int d = 1; d <= 3; ++d)
        at1(a_refv, d) *= 1 + at1(at1(E, d), d);
    if (smm::substratestressorstrainl)
        for (int i = 1; i <= 3; ++i)
            for (int j = 1; j <= 3; ++j)
                if (i != j) at1(at1(eps_substrate_off_diagm, i), j) = at1(at1(E, i), j);
}

void extract_new_strain_for_halvard(int p, int rotate, matrix3& strain, matrix3* distortion) {
    const int np = define_geometry::n_material_points;
    if (p < 1 || p > np) {
        out::line("Error extract_new_strain_for_halvard: Number of point out of range.");
        out::print({"i_material = ", p});
        out::print({"Must lie within the range: 1 <= ", np});
        stop();
    }
    // The outputs are zeroed before the air test, so the early return already delivers valid
    // results.
    strain = {};
    if (distortion) *distortion = {};
    if (mat_point_inside_the_airl(p)) return;
    const auto [i, j, k] = input_block_one::i_j_k_2_ijk(p);
    const int d = dim();
    const auto& u = strain_data::um;
    // The width is 0 along directions that are not simulated. It is never divided by, because the
    // derivative loop runs only to d.
    const std::array<double, 3> h = {gitter::h_1v(i) * angstrom_per_metre,
                                     d >= 2 ? gitter::h_2v(j) * angstrom_per_metre : 0.0,
                                     d >= 3 ? gitter::h_3v(k) * angstrom_per_metre : 0.0};
    // G(c, e) = du_c/dx_e at the cell centre from its 2^d corner nodes.
    matrix3 G{};
    const int corners = 1 << d;
    // One over the number of node pairs along a direction: 1 pair in 1D, 2 in 2D and 4 in 3D, so
    // the derivative is the mean of the edge differences.
    const double weight = d == 1 ? 1.0 : d == 2 ? 0.5 : 0.25;
    for (int e = 1; e <= d; ++e)
        for (int c = 1; c <= 3; ++c) {
            double sum = 0;
            for (int n = 0; n < corners; ++n) {
                // The bits of n select the corner: n = 5 gives (1, 0, 1), node (i + 1, j, k + 1).
                // In lower dimensions the unused bits stay 0.
                const int bi = n & 1, bj = (n >> 1) & 1, bk = (n >> 2) & 1;
                const int upper = e == 1 ? bi : e == 2 ? bj : bk;
                const double value = u(c, i + bi, j + bj, k + bk);
                sum += upper ? value : -value;
            }
            // In 1D, displacements of 0.00 and 0.02 at the two nodes of a cell of width 2 give
            // 0.01. Columns of G beyond d remain zero.
            at1(at1(G, c), e) = weight * sum / at1(h, e);
        }
    const auto a = get_calc_lattice_constants(p);
    const auto& L = latticeconstantsresultv;
    const bool substrate = smm::substratestressorstrainl;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c) {
            // Displacements are measured from the reference lattice L, so the diagonal also needs
            // the misfit to the point's own lattice: L = 5.65 and a = 6.05 add -0.4 / 6.05, about
            // -0.066. Off the diagonal the gradient is symmetrised.
            double s = r == c ? at1(at1(G, r), r) + (at1(L, r) - at1(a, r)) / at1(a, r)
                              : (at1(at1(G, r), c) + at1(at1(G, c), r)) / 2;
            s += at1(at1(eps_off_diag_resm, r), c);
            if (substrate) s += at1(at1(eps_substrate_off_diagm, r), c);
            at1(at1(strain, r), c) = s;
            if (distortion) {
                // Differs from the strain only in keeping the gradient unsymmetrised: G(1, 2) =
                // 0.02 with G(2, 1) = 0 contributes 0.02 and 0 here, but 0.01 to both strain
                // elements. The diagonals agree.
                double g = at1(at1(G, r), c);
                if (r == c) g += (at1(L, r) - at1(a, r)) / at1(a, r);
                g += at1(at1(eps_off_diag_resm, r), c);
                if (substrate) g += at1(at1(eps_substrate_off_diagm, r), c);
                at1(at1(*distortion, r), c) = g;
            }
        }
    // Any value other than 1 leaves the result in calculation axes. The transpose of a rotation is
    // its inverse, so it leads back from calculation to crystal axes.
    if (rotate == 1) {
        const matrix3 back = rotations::transpose(rotm);
        strain = rotations::rotate_tensor(back, strain);
        if (distortion) *distortion = rotations::rotate_tensor(back, *distortion);
    }
}

// Only prints; it does not examine the geometry. periodiclv and air_clustersv must be set
// beforehand, as they decide which paragraphs appear.
void print_advise() {
    if (!smm::grownonsubstratel) return;
    const std::string rule(61, '-');
    out::line(rule);
    out::line("IMPORTANT:");
    out::line("Be sure that the substrate cluster is a simply connected set.");
    out::line("Otherwise, the results may not reproduce the real physics. ");
    out::line("");
    bool periodic = false;
    for (int d = 1; d <= dim(); ++d)
        periodic = periodic || at1(periodiclv, d);
    if (periodic) {
        out::line("Be sure that the cluster remains to be a simply connected set");
        out::line("being repeated periodically.");
    }
    if (air_clustersv.allocated()) {
        out::line("");
        out::line("There are air clusters in the simulation domain.");
        out::line("Be sure that the simulation domain is a connected set.");
    }
    out::line("");
    out::line("In future we plan to do the check inside the code.   ");
    out::line(rule);
}

} // namespace sq3::new_strain
