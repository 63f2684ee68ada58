// The analyses of the superlattice driver at Gamma: the layer densities and
// spinor coefficients of selected bands, and the g-tensor of a Kramers
// doublet from the momentum matrix.
#include "common/result_stream.hpp"
#include "electronic_structure/TightBinding/Cinchel/hamilton_output.hpp"
#include "electronic_structure/TightBinding/Cinchel/momentum_matrix.hpp"
#include "electronic_structure/TightBinding/Cinchel/superlattice_run.hpp"
#include "electronic_structure/TightBinding/tight_binding/get_control_cinchel.hpp"
#include "electronic_structure/TightBinding/tight_binding_files.hpp"

#include "common/fortran_format.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "numerical_library/lapack_interface.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace sq3::cinchel {

namespace {

using fortran_format::format_f;
using fortran_format::format_i;

std::string field14(std::string s) {
    s.resize(14, ' ');
    return s;
}

std::string trimmed(const std::string& s) {
    const auto e = s.find_last_not_of(' ');
    return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// Orbital groups s, pxy, pz, d, s* by slot (1..10).
constexpr int group_of_slot[10] = {1, 2, 2, 3, 5, 4, 4, 4, 4, 4};

// Column of selected band b (1..2N).
int column(const superlattice_run& r, int b) {
    return r.nfermi + r.args.band_for_psi + b - 1;
}

std::string line_start(int p) {
    return ' ' + format_i(p, 6) + "  ";
}

} // namespace

void open_wave_function_files(superlattice_run& r) {
    const int N = r.args.bands_to_plot;
    std::vector<std::string> names;
    for (int b = 1; b <= 2 * N; ++b)
        names.push_back("Gamma_psi_band" + zero_padded_integer::int_to_char999(b) + ".dat");
    r.u24 = tightbinding::files::open_output("cinchel", r.args.directory, "Gamma_psi_squared.dat");
    r.u25 = tightbinding::files::open_output("cinchel", r.args.directory, "Gamma_psi_squared_shift.dat");
    r.u26 = tightbinding::files::open_output("cinchel", r.args.directory,
                                             "Gamma_psi_squared_shift_bandedges.dat");
    r.psi_files.clear();
    for (const std::string& name : names)
        r.psi_files.push_back(tightbinding::files::open_output("cinchel", r.args.directory, name));
    std::string head = field14("Layer");
    for (int j = 1; j <= N; ++j)
        head += field14("band" + zero_padded_integer::int_to_char999(2 * j - 1) + "_all");
    for (int j = 1; j <= N; ++j)
        for (const char* g : {"_s", "_pxy", "_pz", "_d", "_s*"})
            head += field14("band" + zero_padded_integer::int_to_char999(2 * j - 1) + g);
    for (int j = 1; j <= N; ++j)
        head += field14("band" + zero_padded_integer::int_to_char999(2 * j - 1) + "[eV]");
    for (result_stream* f : {&r.u24, &r.u25, &r.u26})
        *f << head << '\n';
    std::string psi_head = field14("Layer");
    for (int o = 1; o <= 10; ++o)
        for (const char* spin : {"up", "dn"})
            for (const char* part : {"real", "imag"})
                psi_head += field14(trimmed(at1(r.m.state_names, o)) + "_" + spin + "_" + part);
    for (result_stream& f : r.psi_files)
        f << psi_head << '\n';
}

void wave_functions_at_gamma(superlattice_run& r) {
    const int N = r.args.bands_to_plot, nb = r.m.nbasis, ns = r.m.nstates;
    out::write("(1x,'|wave function(band,Gamma)|^2 to out_wavegamma')", {});
    // Density of pair j on atom p in group g, and the pair's shifted energy.
    farray<double, 3> dens({nb, std::max(N, 1), 5}, 0.0);
    std::vector<double> dens_ev(static_cast<std::size_t>(std::max(N, 0)), 0.0);
    for (int j = 1; j <= N; ++j) {
        const int c = column(r, 2 * j - 1);
        for (int p = 1; p <= nb; ++p)
            for (int o = 1; o <= 10; ++o) {
                const int row = ns * (p - 1) + o;
                dens(p, j, at1(group_of_slot, o)) +=
                    std::norm(r.zham(row, c)) + std::norm(r.zham(r.nsu + row, c));
            }
        at1(dens_ev, j) = at1(r.e, c) - r.eref;
    }
    const double scale = mod_cinchel_control::tightbinding_scale_out;
    result_stream* units[3] = {&r.u24, &r.u25, &r.u26};
    for (int pass = 0; pass < 3; ++pass) {
        const auto shift = [&](int j) {
            return pass == 0 ? 0.0 : (pass == 1 ? 0.0 : r.eref) + at1(dens_ev, j);
        };
        const double sc = pass == 0 ? 1.0 : scale;
        for (int p = 1; p <= nb; ++p) {
            std::string line = line_start(p);
            for (int j = 1; j <= N; ++j) {
                double sum = 0.0;
                for (int g = 1; g <= 5; ++g)
                    sum += dens(p, j, g);
                line += ' ' + format_f(sum * sc + shift(j), 14, 7);
            }
            for (int j = 1; j <= N; ++j)
                for (int g = 1; g <= 5; ++g)
                    line += ' ' + format_f(dens(p, j, g) * sc + shift(j), 14, 7);
            for (int j = 1; j <= N; ++j)
                line += ' ' + format_f(pass == 0 ? at1(dens_ev, j) : shift(j), 14, 7);
            *units[pass] << line << '\n';
            if (pass != 0) continue;
            for (int b = 1; b <= 2 * N; ++b) {
                const int c = column(r, b);
                std::string coeff = line_start(p);
                for (int o = 1; o <= 10; ++o) {
                    const int row = ns * (p - 1) + o;
                    for (const complex z : {r.zham(row, c), r.zham(r.nsu + row, c)})
                        coeff += ' ' + format_f(z.real(), 14, 7) + ' ' + format_f(z.imag(), 14, 7);
                }
                at1(r.psi_files, b) << coeff << '\n';
            }
        }
    }
}

namespace {

// G = U diag(s) V^T turns into S = U diag(s) D U^T and Q = U D V^T with
// D = diag(1, 1, det(U V^T)); the Pauli columns of both tensors turn by
// Q^T. A tensor already symmetric with those signs is kept as it is.
void to_symmetric_pseudo_spin(real33& total, real33& free) {
    std::array<double, 9> a{}, u{}, vt{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            a[c * 3 + r] = total[r][c];
    std::array<double, 3> sv{};
    std::array<double, 2> superb{};
    if (LAPACKE_dgesvd(LAPACK_COL_MAJOR, 'A', 'A', 3, 3, a.data(), 3, sv.data(), u.data(), 3, vt.data(), 3,
                       superb.data()) != 0)
        return;
    const auto U = [&](std::size_t r, std::size_t c) { return u[c * 3 + r]; };
    const auto VT = [&](std::size_t r, std::size_t c) { return vt[c * 3 + r]; };
    real33 q{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t k = 0; k < 3; ++k)
                q[r][c] += U(r, k) * VT(k, c);
    const double det_q = q[0][0] * (q[1][1] * q[2][2] - q[1][2] * q[2][1]) -
                         q[0][1] * (q[1][0] * q[2][2] - q[1][2] * q[2][0]) +
                         q[0][2] * (q[1][0] * q[2][1] - q[1][1] * q[2][0]);
    const std::array<double, 3> d{1.0, 1.0, det_q < 0.0 ? -1.0 : 1.0};
    real33 sym{}, rot{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t k = 0; k < 3; ++k) {
                sym[r][c] += U(r, k) * sv[k] * d[k] * U(c, k);
                rot[r][c] += U(r, k) * d[k] * VT(k, c);
            }
    double scale = 0.0, moved = 0.0;
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c) {
            scale = std::max(scale, std::abs(total[r][c]));
            moved = std::max(moved, std::abs(sym[r][c] - total[r][c]));
        }
    if (moved <= 1e-12 * scale) return;
    real33 turned{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            for (std::size_t k = 0; k < 3; ++k)
                turned[r][c] += free[r][k] * rot[c][k];
    total = sym;
    free = turned;
}

} // namespace

g_tensors g_tensor(int n, int b0, int psi_label, const farray<complex, 2>& Z, const std::vector<double>& E,
                   const farray<complex, 3>& P, double eps) {
    out::write(
        "(/1x,'g-factor matrix associated with band..',i3,           ' (VBM is band 0)'/1x,'note: free term "
        "for el is +2')",
        {psi_label});
    const int h = n / 2;
    const complex i1(0.0, 1.0);
    // F_i and G_i (i = x, y, z) over the doublet, [i][alpha][beta].
    std::array<std::array<std::array<complex, 2>, 2>, 3> F{}, G{};
    for (int al = 1; al <= 2; ++al)
        for (int be = 1; be <= 2; ++be) {
            const int ca = b0 + al - 1, cb = b0 + be - 1;
            // <alpha| sigma_i |beta>, each row's two spin products added
            // before the sum so that a diagonal element stays exactly real.
            std::array<complex, 3> S{};
            for (int r = 1; r <= h; ++r) {
                const complex ua = std::conj(Z(r, ca)), da = std::conj(Z(h + r, ca));
                const complex ub = Z(r, cb), db = Z(h + r, cb);
                S[0] += ua * db + da * ub;
                S[1] += -i1 * (ua * db) + i1 * (da * ub);
                S[2] += ua * ub - da * db;
            }
            std::array<complex, 3> L{};
            for (int nu = 1; nu <= n; ++nu) {
                if (nu == b0 || nu == b0 + 1) continue;
                if (2.0 * std::abs(at1(E, ca) - at1(E, nu)) < eps) {
                    out::print({"ERROR -band", nu, "is degenerate"});
                    stop();
                }
                const double w = 1.0 / (at1(E, ca) - at1(E, nu)) + 1.0 / (at1(E, cb) - at1(E, nu));
                const complex ux = P(1, ca, nu), uy = P(2, ca, nu), uz = P(3, ca, nu);
                const complex vx = P(1, nu, cb), vy = P(2, nu, cb), vz = P(3, nu, cb);
                L[0] += (uy * vz - uz * vy) * w;
                L[1] += (uz * vx - ux * vz) * w;
                L[2] += (ux * vy - uy * vx) * w;
            }
            for (int i = 0; i < 3; ++i) {
                const auto u = static_cast<std::size_t>(i);
                at1(at1(F[u], al), be) = 2.0 * S[u];
                // hbar^2 / m0 = 7.6199686 eV Angstrom^2.
                at1(at1(G[u], al), be) = at1(at1(F[u], al), be) - i1 * L[u] / 7.6199686;
                const complex f = at1(at1(F[u], al), be), g = at1(at1(G[u], al), be);
                out::write("(1x,3i3,2x,2f12.4,2x,2f12.4)",
                           {i + 1, al, be, f.real(), f.imag(), g.real(), g.imag()});
            }
        }
    for (int i = 0; i < 3; ++i) {
        const auto u = static_cast<std::size_t>(i);
        if (std::abs(G[u][0][0].imag()) > 2.0 * eps) stop("gfactor has wrong symmetry, is complex");
        if (std::abs(G[u][0][0].real() + G[u][1][1].real()) > 1e-7) {
            out::print({i + 1, G[u][0][0]});
            out::print({i + 1, G[u][1][1]});
            stop("gfactor(11) ne gfactor(22), wrong symmetry");
        }
    }
    g_tensors t;
    const auto tensor = [](const auto& M, real33& g) {
        for (std::size_t i = 0; i < 3; ++i)
            g[i] = {M[i][0][1].real(), -M[i][0][1].imag(), M[i][0][0].real()};
    };
    tensor(F, t.free);
    tensor(G, t.total);
    // Any basis of the doublet is as good an answer of the solver; it turns
    // the Pauli columns of both tensors by one proper rotation. Both are
    // printed in the pseudo-spin basis that makes the total tensor
    // symmetric (its polar decomposition G = S Q, Q proper): S has the
    // signed principal values as eigenvalues, the sign of det G on the
    // smallest, and F is turned by the same Q.
    to_symmetric_pseudo_spin(t.total, t.free);
    out::write("(1x,'Free g-tensor...')", {});
    matrix33_output(out::stream(), t.free);
    out::write("(1x,'Total g-tensor...')", {});
    matrix33_output(out::stream(), t.total);
    // LAPACK reads the lower triangle of the column-major array: element
    // (r, c) of the tensor at a[(c - 1) 3 + r - 1].
    std::array<double, 9> a{};
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            a[c * 3 + r] = t.total[r][c];
    std::array<double, 100> work{};
    const int info = LAPACKE_dsyev_work(LAPACK_COL_MAJOR, 'V', 'L', 3, a.data(), 3, t.eigenvalues.data(),
                                        work.data(), static_cast<int>(work.size()));
    if (info != 0) {
        out::print({"WARNING, lapack failed with ...", info});
        stop();
    }
    out::write("(1x,'Eigenvalues of g-tensor...')", {});
    out::write("(5x,3f18.10)", {t.eigenvalues[0], t.eigenvalues[1], t.eigenvalues[2]});
    return t;
}

void g_tensor_at_gamma(superlattice_run& r) {
    momentum_matrix(r.nsu, r.n, 1, r.n, r.zham, r.zderiv1, r.zmomentum_matrix);
    g_tensor(r.n, r.nfermi + r.args.band_for_psi, r.args.band_for_psi, r.zham, r.e, r.zmomentum_matrix,
             r.m.lattice.eps);
}

} // namespace sq3::cinchel
