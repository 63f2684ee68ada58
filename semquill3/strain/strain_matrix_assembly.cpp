// The linear system of the octant-box strain scheme: the per-point
// elasticity matrices and the reference lattice, then a walk over all nodes
// that merges the stiffness and mismatch forces of the existing boxes around
// each node (across a periodic boundary, the boxes of the node at the
// opposite end), drops small coefficients, pins the nodes that touch the
// substrate cluster and stores the rows in real sparse matrix 1, directly or
// through linked list 1.
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "input_parser/strain_and_substrate/strain_info.hpp"
#include "numerical_library/sparse_matrices/SPARSKIT/sparskit.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_real.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "output/control_output.hpp"
#include "store_data/strain/strain_data.hpp"
#include "strain/elasticity_matrix.hpp"
#include "strain/strain_matrix.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

namespace sq3::strain_matrix {

namespace {

namespace ll = linkedlist_matrixelements;
namespace sr = sparse_matrix_rout_real;
using structure_functions::stencil_groups_2d;
using structure_functions::stencil_groups_3d;

int dim() {
    return module_common_masks::domain_dimension;
}

int node_number(int i, int j, int k) {
    return i + gitter::n_1 * (j - 1) + gitter::n_1 * gitter::n_2 * (k - 1);
}

// The penalty that pins a node's displacements to zero. In 3D the matrix
// entries are forces per length (about C h, 1e2 N/m at 1 nm), so 1e11
// dominates a row by nine orders. In 2D they are per unit length along z
// (about C, 1e11 Pa), where 1e11 would only double the diagonal: there the
// pin is 1e8 times the node's own diagonal.
double pinned(double diagonal) {
    return dim() == 3 ? diagonal + 1e11 : diagonal * (1 + 1e8);
}

// One assembly of the scheme: what setupstrainmatrix reads and the list it
// may write.
struct assembly {
    int reference = 1;
    bool symmetric = false;
    std::array<std::string, 3> codes{"neu", "neu", "neu"};
    bool periodic = false; // some axis is periodic
    result_stream* debug = nullptr;
};

enum class job { numb, save, list };

// Along a periodic axis nodes 1 and n of the axis are one node of the
// period: node 1 borrows the boxes below it from node n and node n those
// above it from node 1, so both rows hold the same whole box, one equation
// twice, and nothing tied the two displacements. The solution could jump at
// the period's end: a 4 nm InAs inclusion in GaAs on cells of 0.5 nm that
// touched the end of its period had 8.5 % less elastic energy than inside
// it. Every row takes node 1's columns in place of node n's: node 1's row
// then couples the whole box to node 1 alone, and node n's, whose own
// diagonal holds its lower boxes only, differs from it by D (u_n - u_1), so
// that u_n = u_1. The node whose columns a node's stand for: itself, or
// with the last index along every periodic axis taken back to 1.
std::array<int, 3> period_node(int i, int j, int k, const std::array<std::string, 3>& codes) {
    std::array<int, 3> node = {i, j, k};
    const std::array<int, 3> count = {gitter::n_1, gitter::n_2, gitter::n_3};
    for (int d = 1; d <= dim(); ++d)
        if (at1(codes, d) == "per" && at1(node, d) == at1(count, d) && at1(count, d) > 1) at1(node, d) = 1;
    return node;
}

// Whether node (i, j, k) of the period touches the substrate: node 1 of a
// periodic axis at its own boxes or at those of its twin at the axis's end
// (both rows of the node are pinned alike).
bool pinned_in_period(int i, int j, int k, const std::array<std::string, 3>& codes, int number) {
    std::array<int, 3> node = {i, j, k};
    const std::array<int, 3> count = {gitter::n_1, gitter::n_2, gitter::n_3};
    std::array<bool, 3> twin{};
    int twins = 0;
    for (int d = 1; d <= dim(); ++d) {
        at1(twin, d) = at1(codes, d) == "per" && at1(node, d) == 1 && at1(count, d) > 1;
        twins += at1(twin, d) ? 1 : 0;
    }
    if (twins == 0) return strain_dirichlet_to_zero(i, j, k, number);
    for (int mask = 0; mask < 8; ++mask) {
        std::array<int, 3> at = node;
        bool used = true;
        for (int d = 1; d <= 3; ++d)
            if ((mask >> (d - 1)) & 1) {
                used = used && at1(twin, d);
                at1(at, d) = at1(count, d);
            }
        if (used && strain_dirichlet_to_zero(at[0], at[1], at[2], number)) return true;
    }
    return false;
}

// The checks of a node's own diagonal entry.
void check_diagonal(double v, double tolerance) {
    if (v == 0) {
        out::line("Error define_strain_problem: Diagonal element is zero!");
        stop();
    }
    if (!(std::abs(v) > tolerance)) {
        out::line("Error (?) define_strain_problem: ABS(value) < SymmetryTolerance for diagonal part.");
        stop();
    }
}

// The column of stencil position s of the box of node (x, y, z), a node at
// a periodic axis's end taken as its node of the period.
int period_column(int x, int y, int z, int s, const std::array<std::string, 3>& codes) {
    const int g = (s - 1) / 3 + 1, c = (s - 1) % 3 + 1;
    const auto& o = dim() == 2 ? at1(stencil_groups_2d, g) : at1(stencil_groups_3d, g);
    const auto node = period_node(x + o[0], y + o[1], z + o[2], codes);
    return 3 * (node_number(node[0], node[1], node[2]) - 1) + c;
}

// Row r of a periodic system: its diagonal, then its off-diagonal entries.
void put_row(job what, int r, double diagonal, const std::vector<std::pair<int, double>>& merged,
             result_stream* debug, long long count) {
    if (what == job::list)
        ll::add_new_r(std::make_unique<ll::element>(diagonal, r, r), strain_data::head, strain_data::tail, 1);
    else
        sr::add_element_sparse_real(r, r, diagonal, false, true, 1);
    long long n = count - static_cast<long long>(merged.size());
    for (const auto& [col, v] : merged) {
        ++n;
        if (what == job::save) {
            if (debug) *debug << fortran_format::free_format({r, col, v, n}) << '\n';
            sr::add_element_sparse_real(r, col, v, false, true, 1);
        } else {
            ll::add_new_r(std::make_unique<ll::element>(v, r, col), strain_data::head, strain_data::tail, 1);
        }
    }
}

// The rows of every node; returns the number of off-diagonal elements met.
long long setupstrainmatrix(const assembly& a, job what) {
    switch (what) {
    case job::numb:
        out::line("Setup strain matrix: Only counting off-diagonal matrix elements.");
        break;
    case job::save:
        out::line("Setup strain matrix: Writing matrix elements.");
        break;
    case job::list:
        out::line("Setup strain matrix: Writing matrix elements into linked list.");
        break;
    }
    const bool counting = what == job::numb;
    const int d = dim();
    const int noct = 1 << d;
    const int L = face_stencil_length();
    const double tolerance = d == 2 ? 0.001 : 1e-11;
    const int centre = 3 * d; // s = c + 3 d is the node's own component c
    // Per-octant coefficient blocks and per-slot sums, one set for the whole
    // assembly.
    std::vector<double> octant_k(static_cast<std::size_t>(8 * 57 * 3)), slot_k(octant_k.size());
    std::array<std::array<int, 3>, 8> slot_key{};
    std::vector<std::pair<int, double>> merged; // a periodic row's off-diagonal columns and values
    long long count = 0;
    for (int k = 1; k <= gitter::n_3; ++k) {
        if (d == 3) out::print({k, gitter::n_3});
        for (int j = 1; j <= gitter::n_2; ++j)
            for (int i = 1; i <= gitter::n_1; ++i) {
                const auto list = get_relevant_octants(i, j, k, a.codes);
                std::array<double, 3> f{};
                std::array<bool, 8> flagged{};
                for (int n = 1; n <= noct; ++n) {
                    const auto& [x, y, z, o] = at1(list, n);
                    std::array<int, 8> strained{};
                    get_regions_strained(x, y, z, strained);
                    if (!at1(strained, o)) continue;
                    const matrix_view<double> K(octant_k.data() + static_cast<std::size_t>((n - 1) * 57 * 3),
                                                L, 3);
                    std::array<double, 3> force{};
                    set_box(o, x, y, z, K, force);
                    if (!counting)
                        for (int c = 1; c <= 3; ++c)
                            at1(f, c) += at1(force, c);
                    at1(flagged, n) = true;
                }
                // Slots: the flagged octants summed by reference node.
                int slots = 0;
                std::array<int, 8> slot_of{};
                for (int n = 1; n <= noct; ++n) {
                    if (!at1(flagged, n)) continue;
                    const auto& r = at1(list, n);
                    const std::array<int, 3> key = {r[0], r[1], r[2]};
                    int s = 1;
                    while (s <= slots && at1(slot_key, s) != key)
                        ++s;
                    if (s > slots) {
                        slots = s;
                        at1(slot_key, s) = key;
                        std::fill_n(slot_k.begin() + (s - 1) * 57 * 3, 57 * 3, 0.0);
                    }
                    at1(slot_of, n) = s;
                    const double* from = octant_k.data() + static_cast<std::size_t>((n - 1) * 57 * 3);
                    double* to = slot_k.data() + static_cast<std::size_t>((s - 1) * 57 * 3);
                    for (int e = 0; e < L * 3; ++e)
                        to[e] += from[e];
                }
                const int m = node_number(i, j, k);
                if (!counting) {
                    const auto g = set_right_handside(i, j, k);
                    for (int c = 1; c <= 3; ++c)
                        strain_data::b_strainv(3 * (m - 1) + c) = at1(g, c) + at1(f, c);
                }
                const auto period = period_node(i, j, k, a.codes);
                const bool pin = !counting && (a.periodic ? pinned_in_period(period[0], period[1], period[2],
                                                                             a.codes, a.reference)
                                                          : strain_dirichlet_to_zero(i, j, k, a.reference));
                if (a.periodic) {
                    // The columns of the nodes at a periodic axis's end are
                    // those of node 1 of the axis: entries that meet in one
                    // column are summed, those that meet on the diagonal
                    // join it.
                    for (int c = 1; c <= 3; ++c) {
                        const int r = 3 * (m - 1) + c;
                        merged.clear();
                        double diagonal = 0;
                        for (int s = 1; s <= L; ++s)
                            for (int slot = 1; slot <= slots; ++slot) {
                                const double v = slot_k[static_cast<std::size_t>((slot - 1) * 57 * 3 +
                                                                                 (c - 1) * L + s - 1)];
                                const auto& [x, y, z] = at1(slot_key, slot);
                                if (s == c + centre && x == i && y == j && z == k) {
                                    if (!counting) check_diagonal(v, tolerance);
                                    diagonal += v;
                                    continue;
                                }
                                if (!(std::abs(v) > tolerance)) continue;
                                const int col = period_column(x, y, z, s, a.codes);
                                if (col == r) {
                                    diagonal += v;
                                    continue;
                                }
                                auto at = std::find_if(merged.begin(), merged.end(),
                                                       [col](const auto& e) { return e.first == col; });
                                if (at == merged.end())
                                    merged.emplace_back(col, v);
                                else
                                    at->second += v;
                            }
                        count += static_cast<long long>(merged.size());
                        if (counting) continue;
                        put_row(what, r, pin ? pinned(diagonal) : diagonal, merged, a.debug, count);
                    }
                    continue;
                }
                for (int c = 1; c <= 3; ++c) {
                    const int r = 3 * (m - 1) + c;
                    for (int s = 1; s <= L; ++s)
                        for (int slot = 1; slot <= slots; ++slot) {
                            double v =
                                slot_k[static_cast<std::size_t>((slot - 1) * 57 * 3 + (c - 1) * L + s - 1)];
                            const auto& [x, y, z] = at1(slot_key, slot);
                            const bool above = std::abs(v) > tolerance;
                            const bool diagonal = s == c + centre && x == i && y == j && z == k;
                            if (diagonal) {
                                if (counting) continue;
                                check_diagonal(v, tolerance);
                                if (pin) v = pinned(v);
                                if (what == job::list)
                                    ll::add_new_r(std::make_unique<ll::element>(v, r, r), strain_data::head,
                                                  strain_data::tail, 1);
                                else
                                    sr::add_element_sparse_real(r, r, v, a.symmetric, true, 1);
                                continue;
                            }
                            if (!above) continue;
                            const int col = counting && !a.symmetric ? 0 : get_column(x, y, z, s);
                            if (a.symmetric && r >= col) continue;
                            ++count;
                            if (what == job::save) {
                                if (a.debug)
                                    *a.debug << fortran_format::free_format({r, col, v, count}) << '\n';
                                sr::add_element_sparse_real(r, col, v, a.symmetric, true, 1);
                            } else if (what == job::list) {
                                ll::add_new_r(std::make_unique<ll::element>(v, r, col), strain_data::head,
                                              strain_data::tail, 1);
                            }
                        }
                }
            }
    }
    out::line(counting ? "Counting of off-diagonal elements finished." : "Setup of strain matrix finished.");
    return count;
}

std::string code_of_axis(int d) {
    const std::string& c = d == 1   ? strain_info::bnd_strain_cond_xc
                           : d == 2 ? strain_info::bnd_strain_cond_yc
                                    : strain_info::bnd_strain_cond_zc;
    return std::string(fortran_text::trim(c));
}

} // namespace

void getsubstratelatticeconstants(int number, double& a, double& c) {
    // The reference is the substrate's own lattice, wherever the substrate
    // lies in the domain.
    const auto& clusters = mod_belongs_to_cluster::belongs_to_cluster;
    const auto first = std::find(clusters.begin(), clusters.end(), number);
    const int point = static_cast<int>(first - clusters.begin()) + 1;
    if (first == clusters.end() || point > define_geometry::n_material_points) {
        out::line("Error getsubstratelatticeconstants: The substrate cluster owns no material grid point.");
        out::print({"substrate-cluster-number =", number});
        out::line("Check 'substrate-cluster-number' in '$strain-minimization-model'.");
        stop();
    }
    get_lattice_const(point, a, c);
}

bool strain_dirichlet_to_zero(int i, int j, int k, int number) {
    const int n = 1 << dim();
    std::array<int, 8> points{};
    structure_functions::getmaterialgridnumofoctants(
        i, j, k, std::span<int>(points.data(), static_cast<std::size_t>(n)));
    for (int o = 1; o <= n; ++o)
        if (at1(mod_belongs_to_cluster::belongs_to_cluster, at1(points, o)) == number) return true;
    return false;
}

octant_references get_relevant_octants(int i, int j, int k, const std::array<std::string, 3>& codes) {
    octant_references list{};
    const int noct = 1 << dim();
    for (int o = 1; o <= noct; ++o)
        at1(list, o) = {i, j, k, o};
    const std::array<int, 3> node = {i, j, k};
    const std::array<int, 3> count = {gitter::n_1, gitter::n_2, gitter::n_3};
    for (int d = 1; d <= dim(); ++d) {
        const std::string& code = at1(codes, d);
        if (code == "neu") continue;
        if (code != "per") {
            out::line("Error get_relevant_octants: BndCondCV(" + std::to_string(d) + ") ill-defined.");
            stop();
        }
        const int p = at1(node, d), n = at1(count, d);
        for (int o = 1; o <= noct; ++o) {
            const bool plus = ((o - 1) >> (d - 1)) & 1;
            // Node 1 borrows the boxes below it from node n; node n those above it from node 1.
            if (p == 1 && !plus) at1(at1(list, o), d) = n;
            if (p == n && plus) at1(at1(list, o), d) = 1;
        }
    }
    return list;
}

void get_regions_strained(int i, int j, int k, std::span<int> strained) {
    const int d = dim();
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3) {
        out::line("Error get_regions_strained: Indices out of range.");
        out::print({"i = ", i, ", n_1 = ", gitter::n_1});
        out::print({"j = ", j, ", n_2 = ", gitter::n_2});
        out::print({"k = ", k, ", n_3 = ", gitter::n_3});
        stop();
    }
    std::fill(strained.begin(), strained.begin() + (d == 1 ? 2 : 1 << d), 0);
    if (d == 1) return;
    // An octant's box exists when the cell on its side exists along every axis.
    const std::array<int, 3> node = {i, j, k};
    const std::array<int, 3> count = {gitter::n_1, gitter::n_2, gitter::n_3};
    for (int o = 1; o <= (1 << d); ++o) {
        bool inside = true;
        for (int a = 1; a <= d; ++a) {
            const bool plus = ((o - 1) >> (a - 1)) & 1;
            inside = inside && (plus ? at1(node, a) < at1(count, a) : at1(node, a) > 1);
        }
        at1(strained, o) = inside ? 1 : 0;
    }
}

void get_elasticity_materialgrid(farray<double, 3>& E) {
    E.fill(0.0);
    for (int p = 1; p <= define_geometry::n_material_points; ++p) {
        auto C = mod_get_elasticity::get_elasticity(p);
        mod_transform_elasticity::transform_elasticity(
            C, rotations::rotate_crystal2calculation(at1(define_geometry::material_gridv, p)));
        for (int a = 1; a <= 6; ++a)
            for (int b = 1; b <= 6; ++b)
                E(a, b, p) = at1(at1(C, a), b);
    }
}

std::array<double, 3> set_right_handside(int i, int j, int k) {
    if (i < 1 || i > gitter::n_1 || j < 1 || j > gitter::n_2 || k < 1 || k > gitter::n_3) {
        out::line("Error set_right_handside: Indices out of range.");
        stop();
    }
    if (dim() != 2 && dim() != 3) {
        out::line("Error set_right_handside: domain_dimension ill-defined.");
        stop();
    }
    // No external loads act on the faces of the node's box: the load term of
    // its rows is zero, and the mismatch forces of the boxes carry the system.
    return {};
}

int get_column(int x, int y, int z, int s) {
    const int L = face_stencil_length();
    if (s < 1 || s > L) {
        out::line("Error get_column: ind_hor ill-defined.");
        stop();
    }
    const int g = (s - 1) / 3 + 1, c = (s - 1) % 3 + 1;
    const auto& o = dim() == 2 ? at1(stencil_groups_2d, g) : at1(stencil_groups_3d, g);
    return 3 * (node_number(x + o[0], y + o[1], z + o[2]) - 1) + c;
}

void define_strain_problem(bool& symmetric) {
    const int N = 3 * gitter::n_1 * gitter::n_2 * gitter::n_3;
    const double l0 = mod_input_scaling::l0;
    assembly a;
    a.reference = strain_info::buffer_matnumber;
    getsubstratelatticeconstants(a.reference, a_ref, c_ref);
    out::write("(A,I3)",
               {" material number of substrate material (reference material) for strain = ", a.reference});
    out::write("(A,F14.6,A)", {" lattice constants of substrate: a = ", a_ref / l0, " [nm]"});
    out::write("(A,F14.6,A)", {"                                 c = ", c_ref / l0, " [nm]"});

    std::string used;
    bool periodic = false;
    for (int d = 1; d <= dim(); ++d) {
        at1(a.codes, d) = code_of_axis(d);
        used += " " + at1(a.codes, d);
        periodic = periodic || at1(a.codes, d) == "per";
    }
    out::line(" Boundary conditions for strain:" + used);
    if (periodic) {
        if (symmetric) {
            out::line("define_strain_problem: Periodic boundary conditions are used for strain.");
            out::line("                   ==> Setting 'strain-symm-sparse-matrix = no'.");
        }
        symmetric = false;
    }
    a.symmetric = symmetric;
    a.periodic = periodic;

    const bool debug = system_specific_module::debuglevel > 10;
    result_stream unit18;
    if (debug) {
        unit18.open(std::string(fortran_text::trim(control_output::debugdirectoryc)) +
                    (symmetric ? "spars.dat" : "spnsy.dat"));
        unit18.stop_unless_open("define_strain_problem");
        a.debug = &unit18;
    }

    out::write("(A)", {" Get elasticity matrix for each material grid point."});
    const int np = define_geometry::n_material_points;
    memorymanagement::printrequiredmemory(36LL * np, "REAL",
                                          "Allocate array ElasticityMatrix_MaterialGridM:");
    elasticitymatrix_materialgridm.allocate({6, 6, np});
    get_elasticity_materialgrid(elasticitymatrix_materialgridm);

    strain_data::b_strainv.deallocate();
    strain_data::b_strainv.allocate({N}, 0.0);

    long long count = 0;
    if (control_numeric::discretize_only_oncel) {
        ll::init_list_r(strain_data::head, strain_data::tail, 1);
        ll::linkedlistv(1).only_upperl = symmetric;
        count = setupstrainmatrix(a, job::list);
        ll::count_whole_list_r(strain_data::head.get());
    } else {
        count = setupstrainmatrix(a, job::numb);
    }
    out::print({"Number of off-diagonal elements = ", count});
    sr::setup_sparse_matrix_real(N, static_cast<int>(count), 1);
    if (control_numeric::discretize_only_oncel) {
        ll::put_list_into_sparse_matrix_r(strain_data::head.get(), true, 1);
        ll::delete_whole_list_r(strain_data::head, strain_data::tail, 1);
    } else {
        const long long saved = setupstrainmatrix(a, job::save);
        if (saved != count) {
            out::line("Error define_strain_problem: Inconsistency");
            out::line("num_counted_off_diag /= num_offdiagonal_MatrixElements");
            out::print({"num_counted_off_diag           = ", saved});
            out::print({"num_offdiagonal_MatrixElements = ", count});
            stop();
        }
    }
    sr::check_sparse_matrix_real(1);

    if (control_output::elasticenergydensityout_l) {
        out::print({"ElasticityMatrix_MaterialGridM has not been deallocated because of"});
        out::print({"calculation of elastic energy."});
    } else {
        elasticitymatrix_materialgridm.deallocate();
        out::print({"ElasticityMatrix_MaterialGridM has been deallocated."});
    }

    if (system_specific_module::debuglevel >= 11) {
        if (symmetric)
            for (const char* part : {"DUpper", "DLower", "Diagon", "LoDiUp"})
                sr::write2file_sparse_matrix_real(N, part);
        sparskit_real::print_sparse_matrix_real(
            N,
            std::string(fortran_text::trim(control_output::debugdirectoryc)) +
                std::string(fortran_text::trim(dimension::dimensionc)) +
                (symmetric ? "symmetric_strain" : "nonsymmetric_strain"),
            symmetric, 1);
    }
}

} // namespace sq3::strain_matrix
