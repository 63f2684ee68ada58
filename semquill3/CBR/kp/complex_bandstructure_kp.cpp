/*
 * Computes the complex band structure of a lead at a given energy. It assembles a cell of two
 * identical slices, cuts out the blocks within and between them, and turns the Bloch condition
 * into an ordinary eigenvalue problem whose eigenvalues are the Bloch factors. Wave vectors and
 * left and right eigenvectors follow from that solution, while the coupling and boundary matrices
 * come straight from the hopping blocks. The caller owns the result arrays and must pass them
 * already sized.
 */
#include "CBR/kp/complex_bandstructure_kp.hpp"

#include "CBR/cbr_data.hpp"
#include "CBR/grid_conversion.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "CBR/kp/kp_matrices.hpp"
#include "CBR/kp/leads_kp.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <array>
#include <string>
#include <vector>

namespace sq3::cbr_kp::complex_bandstructure {

namespace detail {

// Returns LAPACK's INFO, with 0 for success. ZGEEV overwrites the matrix a, which is why the
// caller rebuilds it for each attempt.
int lapack_eigensolver(int n, cplx* a, cplx* w, cplx* vl, cplx* vr) {
    // Workspace of 4n complex (the minimum is 2n) and 10n real entries.
    std::vector<cplx> work(static_cast<std::size_t>(4 * n));
    std::vector<double> rwork(static_cast<std::size_t>(10 * n));
    return LAPACKE_zgeev_work(LAPACK_COL_MAJOR, 'V', 'V', n, a, n, w, vl, n, vr, n, work.data(), 4 * n,
                              rwork.data());
}

// The lead solve calls through this pointer, so a replacement must keep the same contract:
// eigenvalues in w, left and right eigenvectors in vl and vr, and 0 on success.
lead_eigensolver eigensolver = lapack_eigensolver;

} // namespace detail

namespace {

// Counts the retries after the first attempt, so a lead is tried at up to 11 energies before the
// run stops.
constexpr int max_shifts = 10;

// Copies block (r0 + 1 .. r0 + t, c0 + 1 .. c0 + t) of h into m (t, t).
void take_block(const array2<cplx>& h, int r0, int c0, int t, array2<cplx>& m) {
    for (int j = 1; j <= t; ++j)
        for (int i = 1; i <= t; ++i)
            m(i, j) = h(r0 + i, c0 + j);
}

} // namespace

// slice_size must equal contact_size * num_bands: the flattened cell has 2 * contact_size *
// num_bands rows and is cut into blocks of slice_size. The wave vector and Bloch factor arrays
// need 2 * slice_size entries, the eigenvector matrices that order, and the coupling and boundary
// matrices order slice_size.
void solve_lead_hamiltonian(int lead, int contact_size, int slice_size,
                            const array1<double>& potentialenergyv, double energy, double delta_energy,
                            array1<cplx>& k_complexv, array2<cplx>& left_eigenvectorsm,
                            array2<cplx>& eigenvectorsm, array1<cplx>& bloch_factorsv,
                            array2<cplx>& coupling_matrixm, array2<cplx>& vg_coupling_matrixm,
                            array2<cplx>& boundary_matrixm) {
    const int w = contact_size, t = slice_size, n2 = 2 * t, nb = constants::num_bands;
    // 0 stands for a contact running along x and 1 for one along y. Any other value skips the
    // assembly and reaches the last stop of this routine.
    const int f = leads_kp::low_contact_edge(lead, 1);
    vg_coupling_matrixm.fill(cplx{});

    // The two-slice cell: its Hamiltonian does not depend on the energy, so
    // it is assembled once; each attempt only rebuilds A, B and C.
    const bool along_y = f == 1;
    // The mapping follows the contact direction so that slice 1 takes indices 1 to w and slice 2
    // takes w + 1 to 2w; the block cuts below depend on it. For a contact along y with w = 21,
    // point (2, 1) has index 1 + 21 * 1 = 22.
    const int cx = along_y ? 2 : w, cy = along_y ? w : 2;
    const char* mapping = along_y ? "y_row" : "x_row";
    array2<double> pot({cx, cy});
    // Both slices get the same potential, which makes the lead periodic along its axis, as the
    // Bloch condition requires.
    for (int s = 1; s <= 2; ++s)
        for (int j = 1; j <= w; ++j)
            (along_y ? pot(s, j) : pot(j, s)) = potentialenergyv(j);
    array4<cplx> cell({2 * w, 2 * w, nb, nb});
    array2<cplx> s_id({t, t});
    if (f == 0 || f == 1) {
        for (int j = 1; j <= t; ++j)
            s_id(j, j) = 1.0;
        std::array<int, 9> neighbours{};
        array3<cplx> blocks({9, nb, nb});
        for (int outer = 1; outer <= 2; ++outer)
            for (int inner = 1; inner <= w; ++inner) {
                const int ix = along_y ? outer : inner, iy = along_y ? inner : outer;
                matrices::setup_diff_star(ix, iy, cx, cy, neighbours, blocks, pot, mapping);
                const int c = grid_conversion::convert_xy_to_i(ix, iy, cx, cy, mapping);
                for (int p = 1; p <= 9; ++p) {
                    const int q = at1(neighbours, p);
                    if (q == 0) continue;
                    for (int bp = 1; bp <= nb; ++bp)
                        for (int b = 1; b <= nb; ++b)
                            cell(c, q, b, bp) = blocks(p, b, bp);
                }
            }
    }
    array2<cplx> h({n2, n2});
    matrices::convert4darraysto2darray(2 * w, nb, cell, h);
    cell.deallocate();
    array2<cplx> h00({t, t}), h01({t, t}), h10({t, t});
    // h00 couples slice 1 to itself, h01 takes slice 1 to slice 2 and h10 takes slice 2 back to
    // slice 1.
    take_block(h, 0, 0, t, h00);
    take_block(h, 0, t, t, h01);
    take_block(h, t, 0, t, h10);

    // The Bloch matrix C = B^-1 A of A = [H00 - E, H01; I, 0] and
    // B = [-H10, 0; 0, I]: B is block-diagonal with an identity block, so
    // C = [X; I, 0] with X solving (-H10) X = [H00 - E, H01] by one LU of
    // order t, never an inversion and a product of order 2t.
    array2<cplx> c({n2, n2}), m10({t, t}), rhs({t, n2});
    array2<cplx> vl({n2, n2}), vr({n2, n2});
    std::vector<lapack_int> pivots(static_cast<std::size_t>(t));
    double e = energy;
    for (int attempt = 0;; ++attempt) {
        k_complexv.fill(cplx{});
        left_eigenvectorsm.fill(cplx{});
        eigenvectorsm.fill(cplx{});
        bloch_factorsv.fill(cplx{});
        for (int j = 1; j <= t; ++j)
            for (int i = 1; i <= t; ++i) {
                // ZGESV replaces both its matrix and its right-hand side, so these are filled anew
                // for each attempt, the energy entering through h00 - e.
                m10(i, j) = -h10(i, j);
                rhs(i, j) = h00(i, j) - e * s_id(i, j);
                rhs(i, t + j) = h01(i, j);
            }
        const lapack_int solved =
            t == 0 ? 0
                   : LAPACKE_zgesv_work(LAPACK_COL_MAJOR, t, n2, m10.data(), t, pivots.data(), rhs.data(), t);
        // A singular hopping block ends the run at once. It does not depend on the energy, so
        // shifting the energy could not help.
        if (solved != 0) {
            out::print({"Error GetInverseOfMatrix (ZGESV): INFO = ", static_cast<int>(solved)});
            out::print({"Error solve_lead_hamiltonian: Inversion of matrix failed. (3)"});
            stop();
        }
        c.fill(cplx{});
        for (int j = 1; j <= n2; ++j)
            for (int i = 1; i <= t; ++i)
                c(i, j) = rhs(i, j);
        for (int j = 1; j <= t; ++j)
            c(t + j, j) = 1.0;
        const int info = detail::eigensolver(n2, c.data(), bloch_factorsv.data(), vl.data(), vr.data());
        if (info == 0) break;
        out::print({"Error solve_lead_hamiltonian: while solving for complex band_structure"});
        out::print({"energy = ", e, " [eV]"});
        out::print({"info   = ", info});
        if (attempt == max_shifts) {
            out::print({"Error solve_lead_hamiltonian: no complex band structure at " +
                            std::to_string(max_shifts + 1) + " energies from ",
                        energy, " to ", e, " [eV]"});
            stop();
        }
        // Shifts are counted from the requested energy, not from the last trial: with a step of
        // 0.01 eV the third failure leads to energy + 0.0003 eV. The results then belong to the
        // shifted energy.
        e = energy + (attempt + 1) * (delta_energy / 100.0);
        out::print({"***************************************************"});
        out::print({" Trying slightly different energy: ", e, " [eV]"});
        out::print({"***************************************************"});
    }

    const cplx i_over_d{0.0, 1.0 / constants::delta_x};
    // Inverts bloch factor = exp(-i k d). The principal logarithm keeps the real part of k within
    // pi / d of zero, and a factor of modulus 1 gives a real k. A factor of i with d = 5 gives k =
    // -pi / 10, about -0.314 per Angstrom.
    for (int i = 1; i <= n2; ++i)
        k_complexv(i) = std::log(bloch_factorsv(i)) * i_over_d;
    for (int j = 1; j <= n2; ++j)
        for (int i = 1; i <= n2; ++i) {
            left_eigenvectorsm(i, j) = vl(i, j);
            eigenvectorsm(i, j) = vr(i, j);
        }

    // The coupling away from the device: to the previous slice for a lead on
    // the low border, to the next for one on the high border.
    const array2<cplx>* away = nullptr;
    // The border is recognised by the contact's fixed coordinate, y for a contact along x and x
    // for one along y. A coordinate on neither border stops the run.
    if (f == 0) {
        const int y0 = leads_kp::low_contact_edge(lead, 3);
        if (y0 == 1)
            away = &h10;
        else if (y0 == constants::ny)
            away = &h01;
        else
            stop("Error solve_lead_hamiltonian: Check definition of leads. (1)");
    } else if (f == 1) {
        const int x0 = leads_kp::low_contact_edge(lead, 2);
        if (x0 == 1)
            away = &h10;
        else if (x0 == constants::nx)
            away = &h01;
        else
            stop("Error solve_lead_hamiltonian: Check definition of leads. (2)");
    } else {
        stop("Error solve_lead_hamiltonian: Check definition of leads. (3)");
    }
    for (int j = 1; j <= t; ++j)
        for (int i = 1; i <= t; ++i) {
            coupling_matrixm(i, j) = (*away)(i, j);
            // Takes the Hermitian part, so that adding its diagonal blocks keeps the device
            // Hamiltonian Hermitian. If the coupling has 2 + 2i at (1, 2) and 0 at (2, 1), the
            // result is 1 + i and 1 - i.
            boundary_matrixm(i, j) = ((*away)(i, j) + std::conj((*away)(j, i))) * 0.5;
            // Unlike the coupling above, this one is h01 on either border.
            vg_coupling_matrixm(i, j) = h01(i, j);
        }
}

} // namespace sq3::cbr_kp::complex_bandstructure
