/*
 * Builds the 8x8 bulk k.p matrix for one material point and wave vector, and diagonalises it or a
 * diagonal block of it. setup_kpbulk reads the material parameters, averages the potential over
 * the cell, fills the rotation tables, and then adds the terms in k, spin-orbit, crystal field,
 * band edges and strain into one matrix. Its result goes through copy_block into a packed array
 * when a smaller model is wanted, and eigenvalues_dim_x_dim overwrites the array it is given. The
 * only state kept between calls is a per-thread table of LAPACK workspace lengths.
 */
#include "electronic_structure/kp_bulk.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "electronic_structure/auxiliaries_to_extract_info/extract_kp_parameters.hpp"
#include "electronic_structure/rotate_hamiltonian/update_rotation.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"
#include "numerical_library/integration/mod_checkhermiticity.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <algorithm>
#include <array>
#include <string>

namespace sq3::kp_bulk {

namespace {

int debuglevel() {
    return system_specific_module::debuglevel;
}

// The potential (V) of material grid point i: the mean over the corners of
// its cell of the copy that belongs to the cell.
double local_potential(int i, std::span<const double> potential) {
    const auto phi = [&](int adr) { return at1(potential, adr); };
    const int dim = grid_sources::dim();
    if (dim == 1) {
        const int n = grid_sources::n_material_points();
        // Node i: its copy for the cell on its right; node i + 1: its first address.
        const auto left = [&] {
            // A nonzero pointinfom means that the node has a second address, directly after the
            // first. Cell i lies to the right of node i, so it reads that second copy, which keeps
            // the neighbouring cell's value out of the mean.
            const int a = gitter::addressm(i, 1, 1);
            return phi(gitter::pointinfom(i, 1, 1) != 0 ? a + 1 : a);
        };
        const auto right = [&] { return phi(gitter::addressm(i + 1, 1, 1)); };
        // The first and last cells take the value of one node only. With n = 5, cell 1 reads node
        // 1, cell 3 averages nodes 3 and 4, and cell 5 reads node 6.
        if (i == 1) return left();
        if (i == n) return right();
        return 0.5 * (left() + right());
    }
    if (dim == 2 || dim == 3) {
        // Each corner row holds the address at zero-based position dim. There are 4 corners in 2D
        // and 8 in 3D, which the weights 0.25 and 0.125 match.
        const auto corners = structure_functions::convertmaterialgrid_to_physgrid(i);
        const int n = 1 << dim;
        double s = 0;
        for (int c = 0; c < n; ++c)
            s += phi(corners[static_cast<std::size_t>(c)][static_cast<std::size_t>(dim)]);
        return (dim == 2 ? 0.25 : 0.125) * s;
    }
    stop("Error setup_kpbulk: domain_dimension ill-defined.");
}

void dump_tables(const mod_update_rotation::kp_rotation_tables& t) {
    out::print({"rotationSpin_wurM:"});
    for (int j = 1; j <= 6; ++j)
        out::print({t.rotationspin_wurm(1, j), t.rotationspin_wurm(2, j), t.rotationspin_wurm(3, j),
                    t.rotationspin_wurm(4, j), t.rotationspin_wurm(5, j), t.rotationspin_wurm(6, j)});
    out::print({"crysSplit_wurM:"});
    for (const auto& row : t.cryssplit_wurm)
        out::print({row[0], row[1], row[2]});
    out::print({"StrainHamiltonianVB_3x3M:"});
    for (const auto& row : t.strainhamiltonianvb_3x3m)
        out::print({row[0], row[1], row[2]});
    out::print({"rotation_Hvv_kikjV:"});
    for (int ij = 1; ij <= 6; ++ij)
        for (int p = 1; p <= 9; ++p)
            for (int n = 1; n <= 3; ++n)
                out::print({t.rotation_hvv_kikjv(1, n, p, ij), t.rotation_hvv_kikjv(2, n, p, ij),
                            t.rotation_hvv_kikjv(3, n, p, ij)});
    out::print({"rotation_Hcv_kikjV:"});
    for (int ij = 1; ij <= 6; ++ij)
        for (int b = 1; b <= 3; ++b)
            out::print({std::to_string(ij) + "," + std::to_string(b) + ":", t.rotation_hcv_kikjv(1, b, ij),
                        t.rotation_hcv_kikjv(2, b, ij), t.rotation_hcv_kikjv(3, b, ij)});
    out::print({"rotation_Hcv_kiV:"});
    for (int q = 1; q <= 2; ++q)
        for (int i = 1; i <= 3; ++i)
            out::print({std::to_string(i) + "," + std::to_string(q) + ":", t.rotation_hcv_kiv(1, q, i),
                        t.rotation_hcv_kiv(2, q, i), t.rotation_hcv_kiv(3, q, i)});
}

// Room for the optimal workspace of every order up to 8.
constexpr int max_work = 512;

// Optimal workspace of zheev without vectors for every order up to 8, from
// one workspace query per order (thread-local, so threaded callers each
// keep their own).
int work_length(int n) {
    // Zero marks an order not queried yet, so LAPACK is asked once per order and thread.
    thread_local std::array<int, 9> length{};
    auto& l = length[static_cast<std::size_t>(n)];
    if (l == 0) {
        std::array<complex, 64> a{};
        std::array<double, 8> w{};
        std::array<double, 3 * 8> rwork{};
        complex query;
        const int info = LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'N', 'L', n, a.data(), n, w.data(), &query, -1,
                                            rwork.data());
        // The lower bound 2n - 1 is the least workspace zheev accepts (15 for order 8), and the
        // upper bound is the size of the caller's fixed buffer. If the query fails, the minimum is
        // used.
        l = info == 0 ? std::clamp(static_cast<int>(query.real()), 2 * n - 1, max_work) : 2 * n - 1;
    }
    return l;
}

[[noreturn]] void zheev_failed(int info) {
    out::print({"Error kp_bulk (eigenvalues_dim_x_dim): Non-successful run of LAPACK zheev."});
    out::print({"Error status: info = ", info});
    out::print({"Stopped after diagonalization."});
    stop();
}

} // namespace

hamiltonian8 setup_kpbulk(int i, double kx, double ky, double kz, std::span<const double> potential) {
    out::write("(A,EN16.6,EN16.6,EN16.6,A)",
               {" Calculate bulk k.p eigenvalues for k = (kx,ky,kz) = ", kx, ky, kz,
                " [1/Angstrom]  (with respect to calculation coordinate system)"});
    hamiltonian8 h;
    extract_kp_parameters::par_vector par{};
    if (!extract_kp_parameters::get_kp_parameters(i, par))
        stop("Error setup_kpbulk: No k.p done on this point.");
    // One-based access to the parameters: 1 to 9 weight the valence terms quadratic in k, 10 to 12
    // and 13 to 14 the quadratic and linear coupling to S, 15 and 16 the conduction dispersion, 17
    // and 18 are the band edges, and 19 to 21 go to the rotation update.
    const auto p = [&](int n) { return at1(par, n); };
    const double h2 = derived_constants::h2b2m_evaa2;
    if (debuglevel() > 4) {
        out::print({"LMN(1:2): L1,L2"});
        out::print({p(1) / h2, p(2) / h2});
        out::print({"LMN(3:5): M1,M2,M3"});
        out::print({p(3) / h2, p(4) / h2, p(5) / h2});
        out::print({"LMN(6:9): N1+,N2+,N1-,N2-"});
        out::print({p(6) / h2, p(7) / h2, p(8) / h2, p(9) / h2});
        out::print({"B:   ", p(10) / h2, p(11) / h2, p(12) / h2});
        out::print({"P:   ", p(13), p(14)});
        out::print({"E_P: ", input_kp_parameters::get_e_p(p(13)), input_kp_parameters::get_e_p(p(14))});
    }

    const double pot = local_potential(i, potential);
    // Electrons carry negative charge, so a potential of +0.1 V lowers both edges by 0.1 eV and
    // leaves the gap unchanged.
    const double ec = p(17) - pot, ev = p(18) - pot;
    if (debuglevel() > 4) out::print({"electrostatic potential: pot = ", pot});

    mod_update_rotation::kp_rotation_tables t;
    // Fills every table used below, including rotm, so it has to run before the first term is
    // added.
    mod_update_rotation::updaterotation_kp_strain_i_mat(i, p(19), p(20), p(21), t);
    if (debuglevel() > 4) {
        out::print({"rotM:"});
        for (const auto& row : t.rotm)
            out::print({row[0], row[1], row[2]});
    }
    const std::array<double, 3> k = {kx, ky, kz};
    // Maps ij = 1 to 6 onto the products xx, yy, zz, xy, xz, yz. For k = (0.1, 0.2, 0), ij = 4
    // gives 0.02. Each mixed product is visited once, so the tables have to cover both orders of
    // the pair.
    const auto kk_of = [&](int ij) {
        static constexpr int a[6] = {1, 2, 3, 1, 1, 2}, b[6] = {1, 2, 3, 2, 3, 3};
        return at1(k, a[ij - 1]) * at1(k, b[ij - 1]);
    };

    // Second order in k: the valence block of both spins, and the quadratic
    // coupling of S with the valence orbitals.
    for (int ij = 1; ij <= 6; ++ij) {
        const double kk = kk_of(ij);
        for (int q = 1; q <= 9; ++q) {
            const double u = kk * p(q);
            for (int n = 1; n <= 3; ++n)
                for (int m = 1; m <= 3; ++m) {
                    double c = t.rotation_hvv_kikjv(m, n, q, ij);
                    // From q = 6 on, the transposed entry is added, which makes the real
                    // contribution symmetric in m and n and so keeps the block Hermitian.
                    if (q >= 6) c += t.rotation_hvv_kikjv(n, m, q, ij);
                    h(2 + m, 2 + n) += u * c;
                    h(5 + m, 5 + n) += u * c;
                }
        }
        for (int m = 1; m <= 3; ++m) {
            double s = 0;
            for (int b = 1; b <= 3; ++b)
                s += p(9 + b) * t.rotation_hcv_kikjv(m, b, ij);
            // This coupling is real and even in k, so the same value goes into both triangles
            // without conjugation.
            const double v = kk * s;
            h(1, 2 + m) += v;
            h(2, 5 + m) += v;
            h(2 + m, 1) += v;
            h(5 + m, 2) += v;
        }
    }
    // First order in k: the momentum matrix elements along and across c.
    for (int d = 1; d <= 3; ++d)
        for (int m = 1; m <= 3; ++m) {
            // This coupling is odd in k and may be complex, so the lower triangle gets the
            // conjugate. Both triangles matter: the solver reads the lower one, while the
            // Hermiticity check is handed the full matrix.
            const complex w =
                at1(k, d) * (p(13) * t.rotation_hcv_kiv(m, 1, d) + p(14) * t.rotation_hcv_kiv(m, 2, d));
            h(1, 2 + m) += w;
            h(2, 5 + m) += w;
            h(2 + m, 1) += std::conj(w);
            h(5 + m, 2) += std::conj(w);
        }
    // Spin-orbit and crystal field.
    for (int n = 1; n <= 6; ++n)
        for (int m = 1; m <= 6; ++m)
            h(2 + m, 2 + n) += t.rotationspin_wurm(m, n);
    // A 3x3 orbital term on the valence block of both spins.
    const auto add_to_both_spins = [&](const auto& term) {
        for (int n = 1; n <= 3; ++n)
            for (int m = 1; m <= 3; ++m) {
                const complex v = term[static_cast<std::size_t>(m - 1)][static_cast<std::size_t>(n - 1)];
                h(2 + m, 2 + n) += v;
                h(5 + m, 5 + n) += v;
            }
    };
    add_to_both_spins(t.cryssplit_wurm);
    if (debuglevel() > 7) dump_tables(t);

    // Band edges, free-electron terms and the valence-band strain.
    const double k2 = kx * kx + ky * ky + kz * kz;
    // Component of k along the third column of rotm, the c axis in calculation coordinates.
    const double kc = kx * t.rotm[0][2] + ky * t.rotm[1][2] + kz * t.rotm[2][2];
    // Equals h2 * (p(15) * kc² + p(16) * (k2 - kc²)): k along c sees only p(15), k across c only
    // p(16). This relies on that column having unit length.
    const double e_s = ec + h2 * (p(16) * k2 + (p(15) - p(16)) * kc * kc);
    h(1, 1) += e_s;
    h(2, 2) += e_s;
    for (int m = 3; m <= 8; ++m)
        h(m, m) += ev + h2 * k2;
    add_to_both_spins(t.strainhamiltonianvb_3x3m);

    // Runs after the last term has been added, so it covers the complete matrix.
    mod_checkhermiticity::checkhermiticity(matrix_view<const complex>(h.data(), 8, 8),
                                           "Hermiticity test: subroutine setup_kpbulk");
    if (debuglevel() > 4) {
        out::print({"hamiltonM:"});
        for (int a = 1; a <= 8; ++a)
            for (int b = a; b <= 8; ++b)
                out::write("(I1,I1,EN18.6,EN18.6,5x,I1,I1,EN18.6,EN18.6)",
                           {a, b, h(a, b).real(), h(a, b).imag(), b, a, h(b, a).real(), h(b, a).imag()});
    }
    return h;
}

// Solves for eigenvalues only and destroys the input, so a caller that still needs the matrix must
// pass a copy. The order is checked first because the local arrays are sized for 8.
void eigenvalues_dim_x_dim(int dim, std::span<complex> matrix, std::span<double> eigenvalues) {
    // The bulk Hamiltonian has order 8 at most: another order is refused
    // with the INFO a fixed workspace of order 8 would give (N invalid, or
    // LWORK too small).
    if (dim < 1) zheev_failed(-3);
    if (dim > 8) zheev_failed(-8);
    std::array<double, 8> w{};
    std::array<double, 3 * 8> rwork{};
    const int lwork = work_length(dim);
    std::array<complex, max_work> work;
    const int info = LAPACKE_zheev_work(LAPACK_COL_MAJOR, 'N', 'L', dim, matrix.data(), dim, w.data(),
                                        work.data(), lwork, rwork.data());
    if (info != 0) zheev_failed(info);
    // zheev returns ascending values, so the order is reversed: for dim = 8, element 1 takes w(8),
    // the highest.
    for (int n = 1; n <= dim; ++n)
        at1(eigenvalues, n) = at1(w, dim + 1 - n);
}

// Packs the block with leading dimension n, as eigenvalues_dim_x_dim expects. With first = 3 and n
// = 6, row 2 and column 3 put h(4, 5) into element 14. first + n - 1 must not exceed 8, and the
// target needs n * n elements.
void copy_block(const hamiltonian8& h, int first, int n, std::span<complex> block) {
    for (int c = 1; c <= n; ++c)
        for (int r = 1; r <= n; ++r)
            at1(block, r + n * (c - 1)) = h(first + r - 1, first + c - 1);
}

} // namespace sq3::kp_bulk
