#include "electronic_structure/schroedinger_equation/mod_setup_sg_mat.hpp"

#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/flow_control.hpp"
#include "numerical_library/sparse_matrices/SPARSKIT/sparskit.hpp"
#include "output/control_output.hpp"

#include "control_routines/control_numeric.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/schroedinger_equation/discretize_sg_box.hpp"
#include "electronic_structure/schroedinger_equation/hamiltonian_memory.hpp"
#include "electronic_structure/schroedinger_equation/mod_discretize_sg.hpp"
#include "electronic_structure/schroedinger_equation/stencil_row.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include <fstream>

#include <memory>

namespace sq3::lapack_mat {

farray<std::complex<double>, 2> lapack_fullm;

void reset() {
    lapack_fullm = {};
}

namespace {
const run_state::registrar registered{reset};
}

} // namespace sq3::lapack_mat

namespace sq3::mod_setup_sg_mat {

namespace {

namespace g = gitter;
namespace ll = linkedlist_matrixelements;
using cplx = std::complex<double>;

struct assembly {
    int id = 0;
    std::string form;
    farray<cplx, 2> matrixM;
    int kd = 0;
    std::unique_ptr<ll::element_complex> head;
    ll::element_complex* tail = nullptr;
};

// One element (r, c), c >= r, in mode "list" or "save".
void set_matrix(assembly& a, bool save, int r, int c, cplx v) {
    if (!save) {
        ll::add_new_c(std::make_unique<ll::element_complex>(v, r, c), a.head, a.tail, a.id);
    } else if (a.form == "lapack") {
        a.matrixM(r, c) = v;
    } else if (a.form == "laband") {
        a.matrixM(a.kd + 1 + r - c, c) = v;
    } else {
        sparse_matrix_rout::add_element_sparse(r, c, v, true, a.id);
    }
}

// The stop of a point whose neighbour along axis d (1 = x) lies at
// position, outside the grid: the four lines of the point, its offset and
// the position in the names of the axis, the reason, the remedy, and the
// line of the grid that puts the cluster on the border.
[[noreturn]] void stop_at_border(int num_qc, int p, const std::array<int, 3>& node,
                                 const std::array<int, 3>& offset, int d, int position) {
    static constexpr std::array<const char*, 3> node_line{
        "                grid point:   i   = ", "                grid point:   j   = ",
        "                grid point:   k   = "};
    static constexpr std::array<const char*, 3> offset_line{
        "                              i1  = ", "                              i2  = ",
        "                              i3  = "};
    static constexpr std::array<const char*, 3> position_line{
        "                i_point = i + i1  = ", "                j_point = j + i2  = ",
        "                k_point = k + i3  = "};
    out::print({"quantum cluster grid point:   iqr = ", p});
    out::print({at1(node_line, d), at1(node, d)});
    out::print({at1(offset_line, d), at1(offset, d)});
    out::print({at1(position_line, d), position});
    out::line(" Error write_elements: Array bounds exceeded of quantum_gridM.");
    out::line(" Solution: Exclude boundary points of simulation domain from quantum cluster.");
    block_entries::place_cluster_at_border(num_qc, d, position > 0);
    stop();
}

// The banded form is stored directly in one dimension only; in two and
// three dimensions it takes the one-pass mode. The stop names the two
// settings that led there.
[[noreturn]] void laband_beyond_one_dimension() {
    stop_at("Error write_elements: laband not implemented for 2D.", [] {
        namespace gn = get_control_numeric;
        out::print({gn::eigenvalue_solver_origin("schroedinger-1band-ev-solv", "laband",
                                                 "its banded matrix in two and three dimensions only from "
                                                 "'discretize-only-once' = yes, the default")});
        out::print({"The matrix is set up in two passes by 'discretize-only-once' = no " +
                    gn::text_setting_place("discretize-only-once") + "."});
    });
}

// The box coefficients of point p whose neighbours are points of the
// cluster, in mode 0 "list", 1 "numb" or 2 "save"; the Arnoldi shift goes
// to the point's own diagonal.
void write_elements(assembly& a, int mode, int num_qc, int p, const std::array<cplx, 27>& coefficients,
                    double shift, long long& offdiag, int& kd) {
    namespace br = mod_box_int_routines;
    const int dim = module_common_masks::domain_dimension;
    const auto [i, j, k] = structure_functions::getphysicalgridpoint_from_iqr(num_qc, p);
    const int r = p;
    const int n3 = dim == 3 ? 1 : 0, n2 = dim >= 2 ? 1 : 0;
    stencil_row::row_elements<cplx> row;
    for (int i3 = -n3; i3 <= n3; ++i3)
        for (int i2 = -n2; i2 <= n2; ++i2)
            for (int i1 = -1; i1 <= 1; ++i1) {
                const cplx v0 = coefficients[static_cast<std::size_t>(13 + i1 + 3 * i2 + 9 * i3)];
                std::array<int, 3> q{i + i1, j + i2, k + i3};
                for (std::size_t d = 0; d < 3; ++d)
                    if (br::periodiclv[d] == 1) {
                        if (q[d] == br::min_pointv[d] - 1)
                            q[d] = br::max_pointv[d];
                        else if (q[d] == br::max_pointv[d] + 1)
                            q[d] = br::min_pointv[d];
                    }
                if (q[0] == 0) stop_at_border(num_qc, p, {i, j, k}, {i1, i2, i3}, 1, q[0]);
                // A Dirichlet border of the cluster on any other border of
                // the domain would take the box octants beyond the grid,
                // which hold no material (no mass, a band edge of 0 eV):
                // stop there as on the first x node. A periodic axis has
                // wrapped the position into the cluster; a Neumann axis has
                // no octants beyond.
                const std::array<int, 3> extent{g::n_1, g::n_2, g::n_3};
                for (int d = 1; d <= dim; ++d) {
                    const int x = at1(q, d);
                    if ((x < 1 || x > at1(extent, d)) && at1(br::neumannlv, d) != 1)
                        stop_at_border(num_qc, p, {i, j, k}, {i1, i2, i3}, d, x);
                }
                // Positions outside the grid are outside the cluster: the wave function vanishes there.
                if (q[0] > g::n_1 || q[1] < 1 || q[1] > g::n_2 || q[2] < 1 || q[2] > g::n_3) continue;
                if (g::quantum_gridm(q[0], q[1], q[2]) != num_qc) continue;
                const int c = g::quantumreg_numm(q[0], q[1], q[2]);
                if (c < r) continue;
                const bool significant = std::abs(v0) > 1e-10;
                if (!significant && c != r) continue;
                cplx v = significant ? v0 : cplx(0);
                if (i1 == 0 && i2 == 0 && i3 == 0) v += shift;
                row.add(c, v);
            }
    for (int e = 0; e < row.count; ++e) {
        const auto [c, v] = row.elements[static_cast<std::size_t>(e)];
        if (mode == 1) {
            if (c > r) {
                ++offdiag;
                kd = std::max(kd, c - r);
            }
        } else {
            if (mode == 2 && a.form == "laband" && dim != 1) laband_beyond_one_dimension();
            set_matrix(a, mode == 2, r, c, v);
        }
    }
}

// The finite differences wrap periodic direction d (from 1) around at the
// ends of the grid: the last node couples to the first over one spacing, the
// mean of the two end spacings. A quantum cluster that reaches both ends is
// periodic over its own nodes. One that does not would be solved as a closed
// region, its neighbours beyond its ends dropped, while its K values take the
// period of its own nodes: such a run stops, as the isotropic finite
// differences stop on it.
void periodic_finite_differences(int num_qc, int d) {
    const auto [lo, hi] = structure_functions::getquclusterminmaxgridpoints(num_qc, d);
    const int n = d == 1 ? g::n_1 : d == 2 ? g::n_2 : g::n_3;
    if (lo == 1 && hi == n) {
        out::write("(A,I1,A)", {"   The finite differences are periodic along direction #", d,
                                ": the last grid node couples to the first over the mean of the two end "
                                "spacings."});
        return;
    }
    out::line("   Quantum cluster " + std::to_string(num_qc) + " takes grid nodes " + std::to_string(lo) +
              " to " + std::to_string(hi) + " of 1 to " + std::to_string(n) +
              " along it, and the finite differences close a period only at the ends of the grid: the run "
              "stops.");
    static constexpr const char* axes[] = {"x", "y", "z"};
    stop_at("Error Setup_sg_Matrix: When using periodic boundary conditions for quantum-models with "
            "anisotropic masses, quantum cluster must extend over whole " +
                std::string(at1(axes, d)) + " direction.",
            [num_qc, d] {
                out::print({"The boundary of quantum cluster " + std::to_string(num_qc) +
                            " is periodic along the axis, which the cluster's grid points do not span; it "
                            "stands at:"});
                getboundarycondschroed::place_periodic_entries(num_qc, d);
            });
}

} // namespace

double arnoldi_shift() {
    const int dim = module_common_masks::domain_dimension;
    if (!control_numeric::boxintegrationl ||
        getcontrols::get1bandeigenvaluesolver(dim).substr(0, 6) != "arpack")
        return 0.0;
    return dim == 1 ? control_numeric::disturb_arnoldi1d
                    : (dim == 3 ? control_numeric::disturb_arnoldi3d : control_numeric::disturb_arnoldi2d);
}

void setup_sg_matrix(int id, int num_qc, int num_sg, int num_deg, std::string_view chargeC,
                     std::span<const double> phiV, double k1, double k2, double k3,
                     std::span<const std::string> boundaryCV, std::string_view matrix_formC, bool printl,
                     std::span<double> diag_sgv, double& reference_energy) {
    const int dim = module_common_masks::domain_dimension;
    const bool box = control_numeric::boxintegrationl;
    // A periodic direction of the finite differences prints the set-up's
    // warning and then what this assembly does along it.
    mod_setup_kp_mat::check_boundary_words(boundaryCV, dim, !box, "   Direction #",
                                           [num_qc](int d) { periodic_finite_differences(num_qc, d); });
    const bool one_pass = control_numeric::discretize_only_oncel;
    assembly a;
    a.id = id;
    a.form = std::string(matrix_formC);
    if (one_pass) {
        ll::init_list_c(a.head, a.tail, id);
        if (printl) out::line("Setup Schroedinger matrix: Writing matrix elements into linked list.");
    }
    if (static_cast<int>(phiV.size()) != g::lengvecv) stop("Error Setup_sg_Matrix: phiV wrong size.");
    const int N = mod_setup_kp_mat::get_kp_type_info("1x1").N;
    const int points = g::dim_qrv(num_qc), n = N * points;
    auto& info = ll::linkedlistv(id);
    if (a.form == "laband") {
        if (printl) out::line("lapack solver, banded matrix");
        info.count_diagonall = true;
        info.max_diagonal = 0;
    } else if (a.form == "lapack" || a.form == "iterat") {
        if (printl)
            out::line(a.form == "lapack" ? "lapack solver, full matrix" : "iterative solver, sparse matrix");
        info.count_diagonall = false;
    } else {
        stop("Error Setup_kp_Matrix: matrix_formC is ill-defined.");
    }
    const bool electrons = chargeC == "el";
    reference_energy = electrons ? 1e10 : -1e10;
    const std::string title = " Setup " + std::to_string(N) + "x" + std::to_string(N) +
                              " Schroedinger matrix (" + std::string(chargeC) + "): ";
    if (printl) out::line(title + "(counting elements...)");
    if (box) {
        discretize_sg_box::edge_sb = reference_energy;
        std::array<std::string_view, 3> kinds{"dir", "dir", "dir"};
        for (int d = 0; d < dim; ++d)
            kinds[static_cast<std::size_t>(d)] =
                std::string_view(boundaryCV[static_cast<std::size_t>(d)]).substr(0, 3);
        box_int_routines::setperiodiclength_global(num_qc, kinds, false);
    }
    const double shift = arnoldi_shift();
    // The Bloch vector in the order of the grid axes, in one dimension as
    // in two and three: the driver hands a superlattice K of a 1D cluster
    // in k1, along its grid axis x, and the stencils' first component acts
    // along x (taken as (k3, k1, k2), K became a transverse component and
    // the minibands of box integration rose as free electrons).
    const double kx = k1, ky = k2, kz = k3;
    long long offdiag = 0;
    int kd = 0;
    // One pass over the points: "list" appends, "numb" counts, "save" stores.
    const auto pass = [&](int mode) {
        for (int p = 1; p <= points; ++p) {
            if (box) {
                const auto b = discretize_sg_box::get_differential_sg_box(p, num_qc, chargeC, num_sg, num_deg,
                                                                          {kx, ky, kz}, phiV);
                diag_sgv[static_cast<std::size_t>(p - 1)] = b.diagonal_factor;
                write_elements(a, mode, num_qc, p, b.coefficients, shift, offdiag, kd);
                continue;
            }
            const auto row =
                mod_discretize_sg::get_differential_sg(p, num_qc, chargeC, num_sg, num_deg, kx, ky, kz, phiV);
            const int r = row.neighbours[3];
            reference_energy = electrons ? std::min(reference_energy, row.potential_energy)
                                         : std::max(reference_energy, row.potential_energy);
            diag_sgv[static_cast<std::size_t>(p - 1)] = row.diagonal_factor;
            if (mode == 1) {
                for (std::size_t j = 0; j < 19; ++j)
                    if (row.neighbours[j] > r && row.coefficients[j] != cplx(0)) {
                        ++offdiag;
                        kd = std::max(kd, row.neighbours[j] - r);
                    }
                continue;
            }
            set_matrix(a, mode == 2, r, r, row.coefficients[3]);
            for (std::size_t j = 0; j < 19; ++j)
                if (row.neighbours[j] > r && row.coefficients[j] != cplx(0))
                    set_matrix(a, mode == 2, r, row.neighbours[j], row.coefficients[j]);
        }
    };
    pass(one_pass ? 0 : 1);
    if (box) reference_energy = discretize_sg_box::edge_sb;
    if (one_pass) {
        ll::count_whole_list_c(a.head.get());
        out::print({"Total number of matrix elements stored        = ", info.num_elements});
        offdiag = info.num_offdiag;
        kd = info.max_diagonal;
    }
    out::print({"Number of off-diagonal matrix elements stored = ", static_cast<int>(offdiag)});
    const hamiltonian_memory::matrix_shape shape{
        a.form, n, kd, num_qc, "schroedinger-1band-ev-solv", getcontrols::get1bandeigenvaluesolver(dim)};
    if (a.form == "laband") {
        a.kd = kd;
        out::print({"Maximal diagonal number                = ", kd});
        memorymanagement::printrequiredmemory(static_cast<std::int64_t>(kd + 1) * n, "COMPLEX",
                                              "Allocate Hamiltonian matrix:");
        hamiltonian_memory::allocate_or_stop(shape, false, "", [&] {
            a.matrixM.allocate({kd + 1, n}, cplx(0));
        });
    } else if (a.form == "lapack") {
        memorymanagement::printrequiredmemory(static_cast<std::int64_t>(n) * n, "COMPLEX",
                                              "Allocate Hamiltonian matrix:");
        hamiltonian_memory::allocate_or_stop(
            shape, false, "Error Setup_kp_Matrix: Allocation of 'matrixM' failed. (1)", [&] {
                a.matrixM.allocate({n, n}, cplx(0));
            });
    } else {
        sparse_matrix_rout::setup_sparse_matrix(n, static_cast<int>(offdiag), id);
    }
    if (printl) out::write("(A,I8)", {title + "dim = ", n});
    if (one_pass) {
        if (a.form == "iterat")
            ll::put_list_into_sparse_matrix_c(a.head.get(), true, id);
        else
            ll::put_list_into_full_matrix(a.head.get(), a.form == "laband" ? "banded" : "full", id,
                                          a.matrixM);
        ll::delete_whole_list_c(a.head, a.tail, id);
    } else {
        pass(2);
    }
    const std::string dump =
        control_output::debugdirectoryc + std::string(dimension::dimensionc) + "sparse_matrix_1x1kp";
    if (a.form == "iterat") {
        sparse_matrix_rout::check_sparse_matrix(sparse_matrix::sparsev(id).ija);
        if (system_specific_module::debuglevel > 199)
            sparskit_complex::print_sparse_matrix_complex(n, dump, true, id);
    } else {
        if (system_specific_module::debuglevel > 199)
            mod_setup_kp_mat::write_dense_matrix_dump(dump, a.form, a.matrixM);
        lapack_mat::lapack_fullm = std::move(a.matrixM);
    }
}

} // namespace sq3::mod_setup_sg_mat
