/*
 * Builds the k.p Hamiltonian of one quantum cluster as a dense, banded or sparse matrix, together
 * with one scale factor per row. The setup routine validates model, discretization and boundary
 * words, then walks the cluster's points, turning the small band-by-band blocks of each point into
 * matrix elements on and above the diagonal. Either one walk fills a linked list that is copied
 * into the store, or a counting walk sizes the store and a second one fills it. An assembly object
 * carries the state of these walks, while periodicity, list records and sparse matrices are
 * globals that must be set before they are read.
 */
#include "electronic_structure/setup_kp_hamiltonian/mod_setup_kp_mat.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_numeric.hpp"
#include "control_routines/flow_control.hpp"
#include "control_routines/get_control_numeric.hpp"
#include "control_routines/getcontrols.hpp"
#include "discretization/box_int_routines.hpp"
#include "electronic_structure/schroedinger_equation/hamiltonian_memory.hpp"
#include "electronic_structure/schroedinger_equation/mod_sg_1d.hpp"
#include "electronic_structure/setup_and_storage_of_data/mod_setup_kp_parameters.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp_box.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/block_entries.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "numerical_library/sparse_matrices/SPARSKIT/sparskit.hpp"
#include "numerical_library/sparse_matrices/linkedlist_matrixelements.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix.hpp"
#include "numerical_library/sparse_matrices/sparse_matrix_rout.hpp"
#include "output/control_output.hpp"

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

namespace sq3::mod_setup_kp_mat {

// The triple holds the number of bands, then the first and last band in the 8-band numbering that
// the blocks use. 6x6 gives bands 3 to 8 and 4x4 bands 3 to 6, so a smaller model reads a window
// of the same 8-band block.
kp_type_info get_kp_type_info(std::string_view band_kpC) {
    if (band_kpC == "1x1") return {1, 1, 1};
    if (band_kpC == "4x4") return {4, 3, 6};
    if (band_kpC == "6x6") return {6, 3, 8};
    if (band_kpC == "8x8") return {8, 1, 8};
    stop("Error get_kp_type_info: band_kpC ill-defined. band_kpC = " + std::string(band_kpC));
}

namespace {

namespace g = gitter;
namespace ll = linkedlist_matrixelements;
namespace dk = mod_discretize_kp;
namespace kb = discretize_kp_box;
using cplx = std::complex<double>;

// The cluster's model; stops when it has none.
std::string cluster_model(int num_qc, const char* routine) {
    // The callers rely on the stop, since they go on to size a matrix from the returned model
    // name.
    int kp_flag = 0;
    std::string kp_size, carrier;
    mod_setup_kp_parameters::get_which_kp(num_qc, kp_flag, kp_size, carrier);
    if (kp_flag != 1) stop(std::string("Error ") + routine + ": No k.p done in this region.");
    return kp_size;
}

// Drops trailing blanks only; a string of nothing but blanks becomes empty. The result is a view
// into the argument, so a caller that needs it beyond the current statement copies it into a
// std::string.
std::string_view trimmed(std::string_view s) {
    const auto end = s.find_last_not_of(' ');
    return s.substr(0, end == std::string_view::npos ? 0 : end + 1);
}

// An exact comparison with zero, without tolerance: a value of 1e-300 still counts as an element.
// Box integration uses its own threshold instead.
bool present(cplx v) {
    return v.real() != 0.0 || v.imag() != 0.0;
}

void bad_mode() {
    stop("Error set_matrix: modeC ill-defined.");
}

// Held while a k.p matrix is written to the debug files.
std::mutex dump_lock;

// The Arnoldi shift each sparse matrix was assembled with, and where.
std::mutex shifts_lock;
// Keyed by the sparse matrix id. An entry is replaced when the same id is assembled again, and the
// lock above guards each access because assemblies may run on several threads.
std::unordered_map<int, arnoldi_shift_pattern> assembled_shifts;
// Hands run_state a callback that empties the map, so that shifts of earlier assemblies can be
// forgotten together with other run state.
const run_state::registrar shifts_registered{[] {
    const std::lock_guard<std::mutex> hold(shifts_lock);
    assembled_shifts.clear();
}};

// A one-pass assembly uses `list` alone. A two-pass assembly runs `count` to size the store and
// then `save` to fill it, so both must select the same elements.
enum class task { list, count, save };
enum class scheme { finite_differences, finitedifference1d, box };

// The state of one assembly that its writers share.
struct assembly {
    int id = 0;
    std::string form;
    scheme kind = scheme::finite_differences;
    kp_type_info t;                // the bands placed
    // Cluster points are numbered from 1 to this value, and the last one is where the periodic
    // coupling of the 1D scheme is handled.
    int npoints = 0;               // points of the cluster
    bool periodic1 = false;        // the first direction is periodic
    // Cleared for the 1D scheme, which writes a point's whole diagonal block before its couplings
    // and so returns to rows it has already left.
    bool restricted = true;        // elements arrive row by row
    arnoldi_shift_pattern arnoldi; // the shift of an "arpack" solve and its bands
    // Known only after the first pass, because it is measured there; the band storage cannot be
    // addressed before that.
    int kd = 0;                    // superdiagonals of the band storage
    // Owns the list elements of a one-pass assembly; the raw tail pointer beside it only marks
    // where to append.
    std::unique_ptr<ll::element_complex> head;
    ll::element_complex* tail = nullptr;
    farray<cplx, 2>* m = nullptr;
    // Counting pass.
    std::int64_t offdiag = 0;
    // Largest column-minus-row distance met while counting. It becomes kd for the banded form.
    int counted_kd = 0;

    // All matrix indices go through this one mapping of point and band, so rows and columns agree
    // between schemes and passes.
    int row(int p, int b) const { return kp_row(t, p, b); }

    // One element (r, c), c >= r, into the list or the store.
    void put(task what, int r, int c, cplx v) {
        // In the list pass the matrix form does not matter yet. In a save pass the banded form
        // puts the diagonal in storage row kd + 1 and higher diagonals above it: with kd = 15,
        // element (3, 7) lands in storage row 15 + 1 + 3 - 7 = 12 of column 7. The dense and
        // banded stores assign rather than add, so an element put twice keeps the last value.
        if (what == task::list) {
            try {
                ll::add_new_c(std::make_unique<ll::element_complex>(v, r, c), head, tail, id);
            } catch (const std::bad_alloc&) {
                // An exhausted heap while the list grows ends the run with a message instead of an
                // exception leaving the assembly.
                stop("Allocation would exceed memory limit");
            }
        } else if (form == "lapack") {
            (*m)(r, c) = v;
        } else if (form == "laband") {
            (*m)(kd + 1 + r - c, c) = v;
        } else {
            // Needs the sparse store to be set up for this id with its element count beforehand.
            sparse_matrix_rout::add_element_sparse(r, c, v, restricted, id);
        }
    }
    // The counting pass measures the band width too.
    void count(int r, int c) {
        // Diagonal elements are left out because the sparse store is sized by its off-diagonal
        // count, with the diagonal covered by the matrix dimension.
        if (c > r) {
            ++offdiag;
            counted_kd = std::max(counted_kd, c - r);
        }
    }
};

// Finite differences: band row b of block B of point p towards point q.
void set_matrix(assembly& a, task what, int p, int q, const dk::kp_block& B, bool diagonal, int b) {
    // Bands outside the model's window have no row in the matrix, so they are passed over before a
    // row is computed.
    if (b < a.t.first || b > a.t.last) return;
    const int r = a.row(p, b);
    // Within a point's own block only the upper triangle is taken. Towards a neighbour the whole
    // block is, since the caller passes only q > p and the complete block then lies above the
    // diagonal.
    for (int c = diagonal ? b : a.t.first; c <= a.t.last; ++c) {
        cplx v = B(b, c);
        if (!present(v)) continue;
        // The test looks at the bands alone, so a coupling between equal bands of two points
        // carries the shift as well. The recorded pattern notes this as `couplings` for this
        // scheme, which lets the shift be accounted for after the solve.
        if (c == b && a.arnoldi.shifts(b)) v += a.arnoldi.shift;
        if (what == task::count)
            a.count(r, a.row(q, c));
        else
            a.put(what, r, a.row(q, c), v);
    }
}

// Finite differences in 1D: the point's own block or its coupling to the
// next point (across the periodic end at the last point).
void set_matrix1d(assembly& a, task what, int p, const dk::kp_block& B, bool diagonal) {
    const kp_type_info& t = a.t;
    // When saving straight into the dense matrix, both triangles and the zeros are written,
    // because this scheme hands over the full Hermitian matrix. The list pass stores the upper
    // triangle, and the caller mirrors it afterwards.
    const bool dense_save = a.form == "lapack" && what == task::save;
    if (diagonal) {
        // A dense save starts the columns at the first band, the other cases at the diagonal, so
        // that list and count see each Hermitian pair once.
        for (int b = t.first; b <= t.last; ++b)
            for (int c = dense_save ? t.first : b; c <= t.last; ++c) {
                cplx v = B(b, c);
                if (dense_save) {
                    (*a.m)(a.row(p, b), a.row(p, c)) = v;
                    continue;
                }
                if (!present(v)) continue;
                // Restricted to the sparse form here, since the list pass of a dense matrix also
                // comes through this line.
                if (c == b && a.form == "iterat" && a.arnoldi.shifts(b)) v += a.arnoldi.shift;
                if (what == task::count)
                    a.count(a.row(p, b), a.row(p, c));
                else
                    a.put(what, a.row(p, b), a.row(p, c), v);
            }
        return;
    }
    // The last point has no next point. Its coupling leads back to point 1 if the direction is
    // periodic, and is dropped otherwise.
    const bool corner = p == a.npoints;
    if (corner && !a.periodic1) return;
    for (int b = t.first; b <= t.last; ++b)
        for (int c = t.first; c <= t.last; ++c) {
            // With 100 points, the coupling from band b of point 100 to band c of point 1 would
            // lie below the diagonal. It is stored at the row of (1, c) and the column of (100, b)
            // as its complex conjugate, which describes the same Hermitian matrix.
            const cplx v = B(b, c);
            // The coupling from the last point to the first, stored as its mirror.
            const int r = corner ? a.row(1, c) : a.row(p, b);
            const int col = corner ? a.row(a.npoints, b) : a.row(p + 1, c);
            const cplx w = corner ? std::conj(v) : v;
            // Zeros are written too, and each element goes in together with its conjugate mirror,
            // so the dense matrix needs no later mirroring in a two-pass run.
            if (dense_save) {
                (*a.m)(r, col) = w;
                (*a.m)(col, r) = std::conj(w);
                continue;
            }
            if (!present(v)) continue;
            if (what == task::count)
                a.count(r, col);
            else
                a.put(what, r, col, w);
        }
}

// Box integration: every element of point p's rows towards the points of
// the cluster, from the 27 blocks.
void write_elements(assembly& a, task what, int num_qc, int p, const kb::box_blocks& blocks) {
    namespace br = mod_box_int_routines;
    // Axes beyond the simulation dimension get an offset range of zero. In 1D only blocks 13, 14
    // and 15 of the 27 are visited.
    const int dim = module_common_masks::domain_dimension;
    const auto xyz = structure_functions::getphysicalgridpoint_from_iqr(num_qc, p);
    const int ny = dim >= 2 ? 1 : 0, nz = dim == 3 ? 1 : 0;
    const std::array<int, 3> n{g::n_1, g::n_2, g::n_3};
    // The neighbour of every offset (block s): its point in the cluster, 0 when
    // it lies outside the cluster or beyond the grid on any axis.
    std::array<int, 27> point{};
    for (int k1 = -nz; k1 <= nz; ++k1)
        for (int j1 = -ny; j1 <= ny; ++j1)
            for (int i1 = -1; i1 <= 1; ++i1) {
                std::array<int, 3> q{xyz[0] + i1, xyz[1] + j1, xyz[2] + k1};
                // On a periodic axis a step over one end is carried to the other: with nodes 1 to
                // 20, index 21 becomes 1 and index 0 becomes 20. Other axes keep the raw index,
                // which the bounds test further down sorts out.
                for (int d = 1; d <= dim; ++d) {
                    int& x = at1(q, d);
                    if (at1(br::periodiclv, d) != 1) continue;
                    if (x == at1(br::min_pointv, d) - 1)
                        x = at1(br::max_pointv, d);
                    else if (x == at1(br::max_pointv, d) + 1)
                        x = at1(br::min_pointv, d);
                }
                // Tested after the wrap, so a periodic first axis does not end up here. On the
                // second and third axes an index of zero does not stop the run but merely counts
                // as outside.
                if (q[0] == 0) {
                    out::print({"quantum cluster grid point:   iqr = ", p});
                    out::print({"                grid point:   i   = ", xyz[0]});
                    out::print({"                              i1  = ", i1});
                    out::print({"                i_point = i + i1  = ", q[0]});
                    out::print({"Error write_elements: Array bounds exceeded of quantum_gridM."});
                    out::print(
                        {"Solution: Exclude boundary points of simulation domain from quantum cluster."});
                    block_entries::place_cluster_at_border(num_qc);
                    stop();
                }
                // The bounds have to be settled first, because the short-circuit in the next
                // condition is what keeps quantum_gridm from being read outside its range.
                bool inside = true;
                for (int d = 1; d <= 3; ++d)
                    inside = inside && at1(q, d) >= 1 && at1(q, d) <= at1(n, d);
                if (inside && g::quantum_gridm(q[0], q[1], q[2]) == num_qc)
                    at1(point, 14 + i1 + 3 * j1 + 9 * k1) = g::quantumreg_numm(q[0], q[1], q[2]);
            }
    // On a periodic axis of one or two nodes several offsets reach one point:
    // the point's block is the sum of theirs, held by the first of them.
    std::array<int, 27> also{}; // the next offset of the same point, 0 for none
    bool shared = false;
    // Example in 1D with two periodic nodes: from point 1 both offsets reach point 2, so block 13
    // keeps the point, links to block 15, and block 15 is cleared. With a single node, 13 links to
    // 14 and 14 to 15. Without the merge one matrix element would be produced several times, and
    // the assigning stores would keep only the last contribution.
    for (int s = 1; s <= 27; ++s) {
        if (at1(point, s) == 0) continue;
        for (int t = s + 1, last = s; t <= 27; ++t)
            if (at1(point, t) == at1(point, s)) {
                at1(also, last) = t;
                last = t;
                at1(point, t) = 0;
                shared = true;
            }
    }
    // Sums the linked offsets of a point. The flag skips the chain in the common case where each
    // offset reaches a point of its own.
    const auto block = [&](int b, int c, int s) {
        cplx v = blocks(b, c, s);
        if (shared)
            for (int t = at1(also, s); t != 0; t = at1(also, t))
                v += blocks(b, c, t);
        return v;
    };
    // The band width is measured only for the banded form, whose setup switches this flag on, and
    // only in 1D, where box integration supports that form.
    const bool count_kd = dim == 1 && ll::linkedlistv(a.id).count_diagonall;
    for (int b = a.t.first; b <= a.t.last; ++b) {
        // Bands form the outer loop so that a row is completed before the next begins, as the
        // restricted sparse filling expects.
        const int r = a.row(p, b);
        for (int c = a.t.first; c <= a.t.last; ++c)
            for (int k1 = -nz; k1 <= nz; ++k1)
                for (int j1 = -ny; j1 <= ny; ++j1)
                    for (int i1 = -1; i1 <= 1; ++i1) {
                        // The centre block is 14. The offset (1, -1, 0), for example, gives 14 + 1
                        // - 3 = 12.
                        const int s = 14 + i1 + 3 * j1 + 9 * k1;
                        if (at1(point, s) == 0) continue;
                        const int col = a.row(at1(point, s), c);
                        const cplx v = block(b, c, s);
                        // std::norm is the squared magnitude, so elements of magnitude up to 1e-10
                        // are treated as zero.
                        const bool significant = std::norm(v) > 1e-20;
                        // Compares points rather than testing for block 14, because with a single
                        // periodic node the point's own merged block is held by 13. Only the true
                        // diagonal element is shifted in this scheme.
                        const auto shifted = [&](cplx x) {
                            return c == b && at1(point, s) == p && a.arnoldi.shifts(b) ? x + a.arnoldi.shift
                                                                                       : x;
                        };
                        // Counts exactly the off-diagonal elements that the save branch stores; a
                        // different condition here would leave the sparse store wrongly sized.
                        if (what == task::count) {
                            if (significant && col > r) {
                                ++a.offdiag;
                                if (count_kd) a.counted_kd = std::max(a.counted_kd, col - r);
                            }
                        } else if (what == task::save) {
                            // The lower triangle is implied by hermiticity. A diagonal element is
                            // stored even when negligible, so that each row has one.
                            if (col < r || !(significant || col == r)) continue;
                            if (a.form == "laband") {
                                // Only in 1D is the band width measured in the counting pass, so
                                // other dimensions cannot address the band storage.
                                if (dim != 1) stop("Error write_elements: laband not implemented for 2D.");
                                (*a.m)(r + a.kd - col + 1, col) = v;
                            } else if (a.form == "lapack") {
                                (*a.m)(r, col) = v;
                            } else if (a.form == "iterat") {
                                sparse_matrix_rout::add_element_sparse(r, col, shifted(v), a.restricted,
                                                                       a.id);
                            } else {
                                stop("Error matrix_formC ill-defined.");
                            }
                        } else if (col >= r && (significant || col == r)) {
                            // A negligible diagonal element enters as an exact zero before the
                            // shift is added, so the place exists in the list either way.
                            a.put(task::list, r, col, shifted(significant ? v : cplx(0)));
                        }
                    }
    }
}

// The periodicity of the cluster for the box-integration look-ups, written
// only when it changes (so that assemblies of one cluster on several
// threads only read it).
void set_cluster_periodicity(int num_qc, std::span<const std::string> boundary, int dim) {
    namespace br = mod_box_int_routines;
    // Axes beyond the dimension stay "dir". The views refer to the caller's strings, which outlive
    // the two calls made with them.
    std::array<std::string_view, 3> kinds{"dir", "dir", "dir"};
    for (int d = 1; d <= dim; ++d)
        at1(kinds, d) = std::string_view(at1(boundary, d)).substr(0, 3);
    // The candidate values are worked out in local copies and compared with the globals, so a
    // repeated assembly of the same cluster ends without a write.
    box_int_routines::int3 lo = br::min_pointv, hi = br::max_pointv, neu, per;
    box_int_routines::getperiodiclength(num_qc, kinds, false, lo, hi, neu, per);
    if (lo != br::min_pointv || hi != br::max_pointv || neu != br::neumannlv || per != br::periodiclv)
        box_int_routines::setperiodiclength_global(num_qc, kinds, false);
}

} // namespace

// Bands of the model times points of the cluster: 50 points in a 6x6 model give 300 rows.
int get_dim_kp_matrix(int num_qc) {
    const std::string model = cluster_model(num_qc, "Get_Dim_kp_Matrix");
    return get_kp_type_info(model).N * g::dim_qrv(num_qc);
}

// The optics matrix uses the full 8 bands whatever the cluster's model is, so the same 50 points
// of a 6x6 model give 400 rows.
int get_dim_kp_matrix(int num_qc, std::string_view jobC) {
    // Called for its check alone; the returned model name is not needed.
    cluster_model(num_qc, "Get_Dim_kp_Matrix");
    // Compared after blank padding: trailing blanks do not count.
    if (trimmed(jobC) != "opt") stop("Error Get_Dim_kp_Matrix: jobC ill-defined.");
    return 8 * g::dim_qrv(num_qc);
}

// Adds to the caller's counter without resetting it, so calls over several blocks accumulate. A
// full 6x6 block contributes 15 elements as "diagonal", which leaves out the diagonal itself, and
// 36 as "off_diag".
void count_matrix(std::int64_t& counter, const dk::kp_block& block, std::string_view band_kpC,
                  std::string_view modeC) {
    const kp_type_info t = get_kp_type_info(band_kpC);
    const bool diagonal = trimmed(modeC) == "diagonal";
    if (!diagonal && trimmed(modeC) != "off_diag") bad_mode();
    for (int b = t.first; b <= t.last; ++b)
        for (int c = diagonal ? b + 1 : t.first; c <= t.last; ++c)
            if (present(block(b, c))) ++counter;
}

void check_boundary_words(std::span<const std::string> boundary, int dim, bool warn_periodic,
                          std::string_view error_label, const std::function<void(int)>& after_warning) {
    // Only the first three letters decide, and only the axes of the simulation are looked at. An
    // unknown word stops the run, whereas "per" at most prints a warning and goes on.
    for (int d = 1; d <= dim; ++d) {
        const std::string& w = at1(boundary, d);
        const std::string_view w3 = std::string_view(w).substr(0, 3);
        if (w3 == "dir" || w3 == "neu") continue;
        if (w3 == "per") {
            if (warn_periodic) {
                out::line(" Warning Setup_kp_Matrix: Periodic boundary conditions not implemented yet.");
                out::write("(A,I1,A,A)", {"   direction #", d, ": The boundary condition is: ", w3});
                // The callback is optional; it receives the axis number after the warning for that
                // axis has been written.
                if (after_warning) after_warning(d);
            }
            continue;
        }
        out::line(" Error Setup_kp_Matrix: Undefined boundary conditions.");
        out::write("(A,I1,A,A)", {std::string(error_label), d, ": The boundary condition is: ", w});
        stop();
    }
}

void write_dense_matrix_dump(const std::string& stem, std::string_view form, const farray<cplx, 2>& m) {
    // Real and imaginary parts go to separate files, one matrix row per line. For the banded form
    // these rows are the stored diagonals, not rows of the Hamiltonian.
    for (const bool imaginary : {false, true}) {
        result_stream f(stem + "_" + std::string(form) + (imaginary ? "_imag" : "_real") + ".mtx");
        f.stop_unless_open("Setup_sg_Matrix");
        for (int r = 1; r <= m.extent(1); ++r) {
            std::string line;
            for (int c = 1; c <= m.extent(2); ++c)
                line += out::sformat("(1x,E10.3E3)", {imaginary ? m(r, c).imag() : m(r, c).real()});
            f << line << '\n';
        }
    }
}

void check_dense_kp_memory(int num_qc, int points, int bands, int solve_copies, std::string_view arrays,
                           const dense_kp_solve* solve) {
    namespace mm = memorymanagement;
    // The states kept: the index window of LAPACK-ZHEEVX holds one more,
    // the states beside E_separate of "lapack" one more at each end.
    const int kept = solve ? solve->states + (trimmed(solve->solver) == "LAPACK-ZHEEVX" ? 1 : 2) : 0;
    // Computed in double because the products overflow an int quickly: 8 bands and 20000 points
    // already give 2.56e10 elements.
    const auto rows_of = [bands](long long p) { return static_cast<double>(bands) * static_cast<double>(p); };
    // Written as a function of the point count so that the same estimate can serve both the check
    // and the search for the largest cluster that would fit.
    const auto bytes_of = [&](long long p) {
        const double rows = rows_of(p);
        // A complex number takes 16 bytes. Two copies for 1000 points and 8 bands need 2 x 16 x
        // 8000 x 8000 bytes, about 2.05 GB.
        double bytes = solve_copies * 16.0 * rows * rows;
        if (solve) {
            // The driver estimate takes an int dimension, hence the cap. For a narrow matrix the
            // widest coupling runs from the first band of a point to the last band of the next, 2
            // x bands - 1 columns away, which is 15 for 8 bands; otherwise the full width N - 1 is
            // assumed.
            const int N = static_cast<int>(std::min(rows, 2147483647.0));
            // The caller's vectors of the kept states, and the driver's own arrays.
            bytes += 16.0 * rows * kept + mod_sg_1d::solve_memory_of(solve->solver, N,
                                                                     solve->narrow ? 2 * bands - 1 : N - 1,
                                                                     kept, true)
                                              .bytes;
        }
        return bytes;
    };
    // The normal way out, without any output. Everything below only composes the error message and
    // ends the run.
    if (mm::can_hold(bytes_of(points))) return;
    out::print({"Error Setup_kp_Matrix: the dense k.p Hamiltonian does not fit in the memory of this run."});
    const std::string b = std::to_string(bands);
    const std::string more = solve_copies > 1 ? " (the dense solve makes " +
                                                    std::to_string(solve_copies - 1) + " more of that size)"
                                              : "";
    std::string what = std::string(arrays) + ", 16 bytes x (" + b + " x points)^2" + more;
    if (solve) {
        // Repeats the capped dimension of the estimate so that the arrays named in the message
        // match the bytes that were compared.
        const int N = static_cast<int>(std::min(rows_of(points), 2147483647.0));
        what +=
            ", and the solve by '" + std::string(trimmed(solve->solver)) + "' holds the caller's copy of " +
            std::to_string(kept) + " states and, in the driver, " +
            mod_sg_1d::solve_memory_of(solve->solver, N, solve->narrow ? 2 * bands - 1 : N - 1, kept, true)
                .arrays;
    }
    mm::too_large_lines("the number of grid points of quantum cluster " + std::to_string(num_qc), points,
                        what, bytes_of(points), mm::largest_held(points, bytes_of));
    // The points of the cluster come from the nodes of the grid specification.
    static constexpr const char* nodes[] = {"x-nodes", "y-nodes", "z-nodes"};
    for (int d = 1; d <= module_common_masks::domain_dimension; ++d)
        block_entries::place_grid_nodes(at1(nodes, d));
    stop();
}

farray<cplx, 2>& dense_solve_copy() {
    // One array per thread, kept until the thread ends. A solve can reuse it without locking, and
    // the setup looks at its extents to tell whether a solve of the same size has already paid for
    // its memory.
    static thread_local farray<cplx, 2> copy;
    return copy;
}

int kp_states_of_cluster(int num_qc) {
    // Takes the largest state count among the carriers, since one solve has to serve the most
    // demanding of them. Carriers whose list does not reach this cluster are skipped, and zero
    // results if none does.
    int states = 0;
    for (const auto& carrier : quantum_solutions::kpchargev)
        if (num_qc >= 1 && num_qc <= static_cast<int>(carrier.qcv.size()))
            states = std::max(states, at1(carrier.qcv, num_qc).num_max_ev);
    return states;
}

arnoldi_shift_pattern assembled_arnoldi_shift(int id) {
    // Returns a copy made under the lock, so the result stays valid if another thread reassembles
    // or clears. An id without a recorded sparse assembly gets a default pattern.
    const std::lock_guard<std::mutex> hold(shifts_lock);
    const auto at = assembled_shifts.find(id);
    return at == assembled_shifts.end() ? arnoldi_shift_pattern{} : at->second;
}

namespace {

// The pattern of the current solver and discretisation of the simulation
// dimension for a model `t`.
arnoldi_shift_pattern kp_arnoldi_shift(const kp_type_info& t) {
    const int dim = module_common_masks::domain_dimension;
    arnoldi_shift_pattern p;
    // Set before the early return, so the pattern names the model's first band even when no shift
    // applies.
    p.first = t.first;
    if (trimmed(getcontrols::getkpeigenvaluesolver(dim)) != "arpack") return p;
    p.shift = dim == 1 ? control_numeric::disturb_arnoldi1d
                       : (dim == 3 ? control_numeric::disturb_arnoldi3d : control_numeric::disturb_arnoldi2d);
    const std::string discretization(trimmed(getcontrols::getkpdiscretization(dim)));
    // The two flags record where the assembly adds the shift: box integration to true diagonal
    // elements only, the general finite-difference scheme also to equal-band couplings. With
    // neither set, the pattern belongs to the 1D scheme.
    p.box = discretization == "box-integration";
    p.couplings = discretization == "finite-differences";
    return p;
}

} // namespace

void setup_kp_matrix(int id, int num_qc, double kx, double ky, double kz,
                     std::span<const std::string> boundary, std::string_view matrix_formC, bool printl,
                     farray<cplx, 2>& matrixM, std::vector<double>& diagv, const kp_job& job) {
    const int dim = module_common_masks::domain_dimension;
    int kp_flag = 0;
    std::string band_kpC, carrier;
    mod_setup_kp_parameters::get_which_kp(num_qc, kp_flag, band_kpC, carrier);
    if (kp_flag != 1) stop("Error Setup_kp_Matrix: No k.p done in this region.");
    // Narrower than the model table, which also knows "1x1": a single-band model is refused here.
    if (band_kpC != "8x8" && band_kpC != "6x6" && band_kpC != "4x4")
        stop("Error Setup_kp_Matrix: Undefined band_kpC from get_which_kp.");
    assembly a;
    a.id = id;
    a.form = std::string(matrix_formC);
    a.m = &matrixM;
    const std::string discretization(trimmed(getcontrols::getkpdiscretization(dim)));
    // Refused before anything is allocated or any list is started.
    if (a.form == "laband" && discretization == "finitedifference1D") {
        out::print({"Error Setup_kp_Matrix: matrix_formC = " + a.form});
        out::print({" ==> Not implemented yet for 'finite-differences-1D'."});
        out::line(" The banded solver is 'schroedinger-kp-ev-solv' = laband " +
                  get_control_numeric::text_setting_place("schroedinger-kp-ev-solv") +
                  "; the discretization is 'schroedinger-kp-discretization' = finite-differences-1D " +
                  get_control_numeric::text_setting_place("schroedinger-kp-discretization") + ".");
        stop();
    }
    // Box integration is tested first because it alone accepts the 4x4 model; the later branches
    // can then reject 4x4 for both finite-difference schemes at once.
    if (discretization == "box-integration") {
        a.kind = scheme::box;
    } else if (discretization != "finite-differences" && discretization != "finitedifference1D") {
        stop("Error Setup_kp_Matrix: SchroedingerkpDiscrC ill-defined.");
    } else if (band_kpC == "4x4") {
        out::print({"Error Setup_kp_Matrix: 4x4 k.p is only possible for 'box-integration' so far,"});
        out::print({"not for SchroedingerkpDiscrC = 'finite-differences'."});
        out::print({"(Because the Hamiltonian must be constructed in an |l,m> basis."});
        out::print({" Of course, one can generalize the code if one wants to.)"});
        stop();
    } else {
        a.kind =
            discretization == "finitedifference1D" ? scheme::finitedifference1d : scheme::finite_differences;
    }
    const bool optics = trimmed(job.jobC) == "opt";
    if (!optics && trimmed(job.jobC) != "ham") stop("Error Setup_kp_Matrix: jobC ill-defined.");
    // The finite-difference stencil knows only the Hamiltonian.
    if (optics && a.kind != scheme::box)
        stop("Error Setup_kp_Matrix: jobC = 'opt' is only possible for 'box-integration'.");
    a.restricted = a.kind != scheme::finitedifference1d;
    check_boundary_words(boundary, dim, a.kind == scheme::finite_differences);
    a.periodic1 = std::string_view(at1(boundary, 1)).substr(0, 3) == "per";
    // Has to precede the passes, as the neighbour look-up of each point reads these globals.
    if (a.kind == scheme::box) set_cluster_periodicity(num_qc, boundary, dim);

    // One pass computes each block once but holds all elements twice for a while, in the list and
    // in the store. Two passes avoid the list at the price of computing the blocks again.
    const bool one_pass = control_numeric::discretize_only_oncel;
    if (one_pass) {
        ll::init_list_c(a.head, a.tail, id);
        if (printl) out::line("Setup Schroedinger matrix: Writing matrix elements into linked list.");
    }
    a.npoints = g::dim_qrv(num_qc);
    // Optics places all 8 bands, and the row count n below is chosen by the same condition, so the
    // two stay consistent.
    a.t = optics ? kp_type_info{8, 1, 8} : get_kp_type_info(band_kpC);
    // The shift of an "arpack" solve, which its branch takes off the values.
    a.arnoldi = kp_arnoldi_shift(a.t);
    const int n = optics ? get_dim_kp_matrix(num_qc, "opt") : get_dim_kp_matrix(num_qc);
    // A reference to the shared record of this id; the element writers read its flags and the list
    // count fills in its totals.
    auto& info = ll::linkedlistv(id);
    if (a.form == "iterat") {
        if (printl) out::line("iterative solver, sparse matrix");
        info.count_diagonall = false;
    } else if (a.form == "laband") {
        if (printl) out::line("lapack solver, banded matrix");
        info.count_diagonall = true;
        // Clears the width left by an earlier assembly under the same id.
        info.max_diagonal = 0;
    } else if (a.form == "lapack") {
        if (printl) out::line("lapack solver, full matrix");
        info.count_diagonall = false;
    } else {
        stop("Error Setup_kp_Matrix: matrix_formC is ill-defined.");
    }
    // The dense matrix; one that already has its size is refilled in place.
    if (a.form == "lapack" && !(matrixM.allocated() && matrixM.extent(1) == n && matrixM.extent(2) == n)) {
        // Reached only when a new dense matrix is about to be made, so a refill in place skips the
        // estimate.
        const std::string solver(trimmed(getcontrols::getkpeigenvaluesolver(dim)));
        const dense_kp_solve solve{solver, kp_states_of_cluster(num_qc), dim == 1 && !a.periodic1};
        // After an earlier solve of this size on this thread, its scaled copy,
        // vectors and the driver's arrays are held and refilled: only the
        // matrix is new.
        const farray<cplx, 2>& held = dense_solve_copy();
        const bool solve_held = held.allocated() && held.extent(1) == n && held.extent(2) == n;
        // Counts the matrix plus the copies the solver makes: three in all for FEASTd, two
        // otherwise, less one if this thread already holds a scaled copy of this size. The
        // driver's own arrays are left out for FEASTd and when they are already held.
        check_dense_kp_memory(num_qc, a.npoints, a.t.N, (solver == "FEASTd" ? 3 : 2) - (solve_held ? 1 : 0),
                              "the dense k.p Hamiltonian",
                              solver == "FEASTd" || solve_held ? nullptr : &solve);
    }
    if (printl)
        out::write("(A,I1,A,I1,A,A)",
                   {" Setup ", a.t.N, "x", a.t.N, " Schroedinger matrix", ": (counting elements...)"});
    // Sized to n and cleared on each call, since the caller may hand in a vector from a cluster of
    // another size.
    diagv.assign(static_cast<std::size_t>(n), 0.0);

    const std::array<double, 3> k{kx, ky, kz};
    // The box buffers are created once per assembly and reused for each point. Being local, they
    // are not shared between threads.
    std::unique_ptr<kb::box_workspace> work;
    std::unique_ptr<kb::box_point> box;
    if (a.kind == scheme::box) {
        work = std::make_unique<kb::box_workspace>();
        box = std::make_unique<kb::box_point>();
    }
    // One pass over the points: list, count or save.
    const auto pass = [&](task what) {
        for (int iqr = 1; iqr <= a.npoints; ++iqr) {
            double w = 0;
            if (a.kind == scheme::box) {
                // The blocks in `box` are overwritten for the next point, so they must be written
                // out before the loop moves on.
                kb::get_differential_kp_box(iqr, num_qc, k, job.jobC, job.direction, *box, *work);
                write_elements(a, what, num_qc, iqr, box->blocks);
                w = box->diag;
            } else {
                const dk::fd_point s = dk::get_differential_kp(iqr, num_qc, kx, ky, kz, boundary);
                // Slot 4 of the stencil is the point itself; the 1D scheme additionally uses slot
                // 5, its coupling to the next point.
                const int p = at1(s.neighbours, 4);
                if (a.kind == scheme::finitedifference1d) {
                    set_matrix1d(a, what, iqr, at1(s.blocks, 4), true);
                    set_matrix1d(a, what, iqr, at1(s.blocks, 5), false);
                } else {
                    // The band loop is outermost, so the own block and the neighbours of one row
                    // are finished before the next row starts. This is the row order that
                    // `restricted` promises.
                    for (int b = a.t.first; b <= a.t.last; ++b) {
                        set_matrix(a, what, p, p, at1(s.blocks, 4), true, b);
                        // No point has a higher number than the last one, so it has nothing left
                        // to couple to in the upper triangle.
                        if (iqr == a.npoints) continue;
                        // Only neighbours with a higher number are taken. The coupling between
                        // points 3 and 7 is thus written once, from point 3, and its mirror is
                        // implied.
                        for (int m = 1; m <= 19; ++m)
                            if (at1(s.neighbours, m) > p)
                                set_matrix(a, what, p, at1(s.neighbours, m), at1(s.blocks, m), false, b);
                    }
                }
                w = s.scale;
            }
            // All rows of a point share its scale factor. A second pass writes the same values
            // again.
            for (int b = 1; b <= a.t.N; ++b)
                at1(diagv, (iqr - 1) * a.t.N + b) = w;
        }
    };
    pass(one_pass ? task::list : task::count);

    std::int64_t offdiag = a.offdiag;
    if (one_pass) {
        // The totals in `info` are read only after this call, which walks the finished list.
        ll::count_whole_list_c(a.head.get());
        out::print({"Total number of matrix elements stored        = ", info.num_elements});
        offdiag = info.num_offdiag;
    } else if (a.form == "laband") {
        // Without a list the width comes from the counting pass; either way it is taken from
        // `info` when kd is set below.
        info.max_diagonal = a.counted_kd;
    }
    out::print({"Number of off-diagonal matrix elements stored = ", static_cast<int>(offdiag)});
    if (a.form == "laband") {
        a.kd = info.max_diagonal;
        out::print({"Maximal diagonal number                = ", a.kd});
    }
    // A matrix handed in again keeps its storage: allocate refills it in place.
    if (a.form == "iterat") {
        // The sparse form does not use the dense argument, so its storage is released before the
        // sparse arrays are set up.
        matrixM = {};
        const std::lock_guard<std::mutex> hold(shifts_lock);
        assembled_shifts[id] = a.arnoldi;
    }
    // First extent of the array to be allocated: kd + 1 stored diagonals for the banded form, n
    // otherwise.
    const int columns = a.form == "laband" ? a.kd + 1 : n;
    // The store starts from zeros, which matters because the finite-difference and list writers
    // leave out vanishing elements; a reused matrix would otherwise keep old values there.
    if (a.form == "laband" || a.form == "lapack")
        hamiltonian_memory::allocate_or_stop(
            {a.form, n, a.kd, num_qc, "schroedinger-kp-ev-solv", getcontrols::getkpeigenvaluesolver(dim)},
            matrixM.has_extents({columns, n}), "Error Setup_kp_Matrix: Allocation of 'matrixM' failed.", [&] {
                if (a.form == "laband")
                    matrixM.allocate({a.kd + 1, n}, cplx(0));
                else
                    matrixM.allocate({n, n}, cplx(0));
            });
    // Comes after counting, whose result fixes the size, and before the first element is added.
    if (a.form == "iterat") sparse_matrix_rout::setup_sparse_matrix(n, static_cast<int>(offdiag), id);
    if (printl)
        out::write("(A,I1,A,I1,A,A,I8)",
                   {" Setup ", a.t.N, "x", a.t.N, " Schroedinger matrix", ": dim = ", n});

    if (one_pass) {
        // A list without elements leaves the prepared store as it is.
        if (a.head) {
            if (a.form == "iterat")
                ll::put_list_into_sparse_matrix_c(a.head.get(), a.restricted, id);
            else
                ll::put_list_into_full_matrix(a.head.get(), a.form == "laband" ? "banded" : "full", id,
                                              matrixM);
        }
        // Frees the list once its elements are in the store; after this the matrix holds the only
        // copy.
        ll::delete_whole_list_c(a.head, a.tail, id);
        // The 1D scheme hands the whole Hermitian matrix to the dense solvers.
        if (a.form == "lapack" && a.kind == scheme::finitedifference1d)
            for (int c = 2; c <= n; ++c)
                for (int r = 1; r < c; ++r)
                    matrixM(c, r) = std::conj(matrixM(r, c));
    } else {
        // Walks the points again with kd and the store now in place, selecting the same elements
        // as the counting pass.
        pass(task::save);
    }

    // The stem uses the cluster's own model name, so an optics matrix of 8 bands in a 6x6 cluster
    // is still written under 6x6.
    const std::string stem = std::string(trimmed(control_output::debugdirectoryc)) + dimension::dimensionc +
                             "sparse_matrix_" + band_kpC + "kp";
    // The dump files have fixed names: assemblies on several threads write
    // them one at a time, each dump whole.
    if (a.form == "iterat") {
        // Filling is closed first, because the check and the dump both read the index array in its
        // final form.
        sparse_matrix_rout::finish_filling_sparse_matrix(id);
        sparse_matrix_rout::check_sparse_matrix(sparse_matrix::sparsev(id).ija);
        if (system_specific_module::debuglevel >= 200) {
            const std::lock_guard<std::mutex> hold(dump_lock);
            sparskit_complex::print_sparse_matrix_complex(n, stem, true, id);
        }
    } else if (system_specific_module::debuglevel >= 200) {
        // The lock covers both files of the dump, so the real and imaginary parts on disk come
        // from the same matrix.
        const std::lock_guard<std::mutex> hold(dump_lock);
        write_dense_matrix_dump(stem, a.form, matrixM);
    }
}

} // namespace sq3::mod_setup_kp_mat
