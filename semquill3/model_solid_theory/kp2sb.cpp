/*
 * Finds the three hole energies at a wave vector by diagonalising a 6x6 Hamiltonian and sorting
 * its eigenstates by character, and derives edge shifts and masses from them. Strain and
 * parameters are loaded first and stay in module variables. get_energyx then chooses a
 * quantisation axis, turns the angular-momentum basis onto it, brings the Hamiltonian into the
 * Cartesian orbital and spin basis, diagonalises it and lets sort_rot order the states. hm,
 * mbasis_rotm and states0v are overwritten by each such evaluation and describe the last k asked
 * for.
 */
#include "model_solid_theory/kp2sb.hpp"

#include "common/output.hpp"
#include "common/run_state.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "interface_to_input_parser/input_kp_parameters.hpp"
#include "model_solid_theory/small_eigen.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/integration/mod_checkhermiticity.hpp"

#include <cmath>
#include <numbers>
#include <utility>

namespace sq3::kp2sb {

matrix3 epsm{};
double g1 = 0, g2 = 0, g3 = 0, av = 0, b = 0, d = 0, delta = 0;
cmatrix6 hm, mbasism, mbasis_rotm;
std::array<type_hole_state, 6> states0v;

void reset() {
    epsm = {};
    g1 = g2 = g3 = av = b = d = delta = 0;
    hm = mbasism = mbasis_rotm = cmatrix6{};
    states0v = {};
}

const run_state::registrar registered{reset};

namespace {

constexpr double sqrt2 = 1.4142135623730951;
constexpr double sqrt3 = 1.7320508075688772;
const complex I(0, 1);

// U M U^H in place.
void transm2x(const cmatrix6& u, cmatrix6& m) {
    // U is sparse (the angular-momentum basis has at most three entries per
    // column): zero entries are skipped.
    cmatrix6 um;
    // U M needs storage of its own, since rows of m are still read while the product is being
    // formed; the second loop then multiplies by U^H from the right.
    for (int k = 1; k <= 6; ++k)
        for (int i = 1; i <= 6; ++i) {
            const complex uik = u(i, k);
            if (uik == complex(0)) continue;
            for (int j = 1; j <= 6; ++j)
                um(i, j) += uik * m(k, j);
        }
    cmatrix6 r;
    for (int k = 1; k <= 6; ++k)
        for (int j = 1; j <= 6; ++j) {
            const complex ujk = u(j, k);
            if (ujk == complex(0)) continue;
            const complex c = std::conj(ujk);
            for (int i = 1; i <= 6; ++i)
                r(i, j) += um(i, k) * c;
        }
    m = r;
}

// Projects each eigenvector on the columns of mbasis_rotm and adds the squared overlaps in pairs:
// columns 1 and 4 are heavy-hole, 2 and 3 light-hole, 5 and 6 split-off. The states are then
// reordered to hh, hh, lh, lh, so, so, the order in which get_energyx reads them. Eigenvectors and
// mbasis_rotm must be given in the same Cartesian basis.
void sort_rot() {
    auto& s = states0v;
    for (auto& st : s) {
        std::array<double, 6> o2{};
        for (int c = 1; c <= 6; ++c) {
            complex o(0);
            for (int i = 1; i <= 6; ++i)
                o += mbasis_rotm(i, c) * std::conj(st.eigenvector[static_cast<std::size_t>(i - 1)]);
            o2[static_cast<std::size_t>(c - 1)] = std::norm(o);
        }
        st.weight_hh = o2[0] + o2[3];
        st.weight_lh = o2[1] + o2[2];
        st.weight_so = o2[4] + o2[5];
    }
    // The first largest weight among positions from..to (0-based) goes to place `to_place`.
    const auto pick = [&](int from, int to, int place, double type_hole_state::*w, const char* label) {
        int best = from;
        for (int i = from + 1; i <= to; ++i)
            if (s[static_cast<std::size_t>(i)].*w > s[static_cast<std::size_t>(best)].*w) best = i;
        std::swap(s[static_cast<std::size_t>(best)], s[static_cast<std::size_t>(place)]);
        s[static_cast<std::size_t>(place)].label = label;
    };
    // The order of the picks matters: the split-off states are set aside at places 5 and 4, then
    // the heavy holes are taken from the four that are left, so that places 2 and 3 hold the
    // remainder and need no pick.
    pick(0, 5, 5, &type_hole_state::weight_so, "so");
    pick(0, 4, 4, &type_hole_state::weight_so, "so");
    pick(0, 3, 0, &type_hole_state::weight_hh, "hh");
    pick(1, 3, 1, &type_hole_state::weight_hh, "hh");
    // The remainder counts as light-hole when the largest light-hole weight of all six states lies
    // there. Otherwise places 2 and 3 keep the label "--" and the run goes on after a warning.
    int lh = 0;
    for (int i = 1; i < 6; ++i)
        if (s[static_cast<std::size_t>(i)].weight_lh > s[static_cast<std::size_t>(lh)].weight_lh) lh = i;
    if (lh == 2 || lh == 3) {
        s[2].label = s[3].label = "lh";
    } else {
        out::print({"Warning sort_rot: Holes are not classified properly.", lh + 1});
        out::print(
            {"statesV = ", s[0].energy, s[1].energy, s[2].energy, s[3].energy, s[4].energy, s[5].energy});
    }
    // The Hamiltonian is even in k and its levels come in pairs of equal energy, so two partners
    // more than 1e-10 Hartree apart point to a mixed-up pair.
    if (std::abs(s[0].energy - s[1].energy) > 1e-10)
        out::print({"Warning sort_rot: Holes are not classified properly (1-2).",
                    std::abs(s[0].energy - s[1].energy)});
    if (std::abs(s[2].energy - s[3].energy) > 1e-10)
        out::print({"Warning sort_rot: Holes are not classified properly (3-4).",
                    std::abs(s[2].energy - s[3].energy)});
}

// Principal axes of the strain: eigenvalues ascending in w, eigenvectors as columns of v.
void get_strain_basis(std::array<double, 3>& w, std::array<double, 9>& v) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            v[static_cast<std::size_t>(i + 3 * j)] = epsm[i][j];
    // The solver overwrites v with the eigenvectors; the copy keeps the tensor for the error
    // message.
    const std::array<double, 9> copy = v;
    const int info = small_eigen::dsyev(3, v.data(), w.data());
    if (info != 0) {
        // An eigen-decomposition that failed is no quantisation axis: the run
        // ends rather than classifying the holes along garbage.
        out::print({"Error get_strain_basis: Error in DSYEV."});
        out::print({"Error when calculating eigenvectors of the strain tensor."});
        out::print({" info = ", info});
        out::print({" eps_matrM = ", copy[0], copy[3], copy[6], copy[1], copy[4], copy[7], copy[2], copy[5],
                    copy[8]});
        out::print({" eigvalsV = ", w[0], w[1], w[2]});
        stop();
    }
    const auto swap_col = [&](int a, int c) {
        std::swap(w[static_cast<std::size_t>(a)], w[static_cast<std::size_t>(c)]);
        for (int r = 0; r < 3; ++r)
            std::swap(v[static_cast<std::size_t>(r + 3 * a)], v[static_cast<std::size_t>(r + 3 * c)]);
    };
    // Makes sure of the ascending order that quantisation_axis relies on when it compares the gaps
    // between neighbouring eigenvalues. The eigenvectors move along with their values.
    int big = 0;
    for (int i = 1; i < 3; ++i)
        if (w[static_cast<std::size_t>(i)] > w[static_cast<std::size_t>(big)]) big = i;
    if (big != 2) swap_col(big, 2);
    if (w[0] > w[1]) swap_col(0, 1);
}

// Returns one energy of each pair, in Hartree. Strain and parameters must have been loaded, but
// the basis is rebuilt at every call, so callers need not run init_basis first.
std::array<double, 3> get_energyx(const vector3& k) {
    const vector3 axis = quantisation_axis(k);
    init_basis();
    const auto ang = angles(axis);
    const cmatrix6 u = make_rotspinor(ang[0], ang[1]);
    // U holds the coordinate (passive) rotation with its spin part; the
    // states quantised along the axis are U^T times the basis: U^T turns z
    // onto the axis for orbitals and spins alike. U itself would send z to
    // (-sin theta, 0, cos theta) whatever phi, and for an axis along y would
    // count light holes as heavy ones.
    if (ang[0] == 0 && ang[1] == 0) {
        mbasis_rotm = mbasism; // U is the identity
    } else {
        mbasis_rotm = cmatrix6{};
        for (int j = 1; j <= 6; ++j)
            for (int l = 1; l <= 6; ++l) {
                const complex b = mbasism(l, j);
                if (b == complex(0)) continue;
                for (int i = 1; i <= 6; ++i)
                    mbasis_rotm(i, j) += u(l, i) * b;
            }
    }
    hm = hamiltonian(k);
    // The columns of mbasism are the angular-momentum states in Cartesian components, so this
    // product expresses the Hamiltonian in the Cartesian basis, where eigenvectors can be
    // projected on the rotated states. The unrotated basis belongs here because hamiltonian is
    // written for states quantised along z.
    transm2x(mbasism, hm);
    mod_checkhermiticity::checkhermiticity(hm.view(), "Hermiticity test: subroutine get_energyx");
    // The eigen-decomposition of the checked matrix, with fixed workspace:
    // this runs seven times per mass tensor and once per band edge.
    std::array<double, 6> w{};
    // The solver replaces its input by the eigenvectors, so it works on a copy and hm stays the
    // matrix that was checked.
    cmatrix6 v = hm;
    const int info = small_eigen::zheev(6, v.v.data(), w.data());
    if (info != 0) {
        out::print({"Error get_energyx: ZHEEV failed on the 6x6 hole Hamiltonian, INFO =", info});
        stop();
    }
    // Column i + 1 of v belongs to w[i]. Weights and labels are cleared because states0v still
    // holds the states of the previous k.
    for (int i = 0; i < 6; ++i) {
        auto& st = states0v[static_cast<std::size_t>(i)];
        st.energy = w[static_cast<std::size_t>(i)];
        for (int r = 0; r < 6; ++r)
            st.eigenvector[static_cast<std::size_t>(r)] = v(r + 1, i + 1);
        st.weight_hh = st.weight_lh = st.weight_so = 0;
        st.label = "--";
    }
    sort_rot();
    return {states0v[0].energy, states0v[2].energy, states0v[4].energy};
}

} // namespace

// Leaves the material parameters as they are, just as init_lmn_param leaves the strain, so a new
// point needs both calls.
void init_strain(const matrix3& eps) {
    epsm = eps;
}

void init_lmn_param(double l, double m, double n, double av_ev, double b_ev, double d_ev, double delta_ev) {
    const double h = mod_physical_constants::hartree_ev;
    // One Angstrom in Bohr radii; scale then turns eV Angstrom^2 into Hartree Bohr^2, about 3.571
    // / 27.211 = 0.1312.
    const double a = 1e-10 / mod_physical_constants::bohr_radius;
    const double scale = a * a / h;
    double gg1 = 0, gg2 = 0, gg3 = 0;
    input_kp_parameters::convert_lmn_to_gamma_zb(l * scale, m * scale, n * scale, gg1, gg2, gg3);
    // hbar^2/2m0 is 1/2 in atomic units, so the scaled values are doubled to become dimensionless.
    // For g1 the doubling acts on gg1 + 1: gg1 = 2.5 gives 2 x 3.5 - 1 = 6.
    g1 = 2 * (gg1 + 1) - 1;
    g2 = 2 * gg2;
    g3 = 2 * gg3;
    av = av_ev / h;
    b = b_ev / h;
    d = d_ev / h;
    delta = delta_ev / h;
}

void init_kp_param(const matrix3& eps, double av_in, double b_in, double d_in, double g1_in, double g2_in,
                   double g3_in, double delta_in) {
    epsm = eps;
    av = av_in;
    b = b_in;
    d = d_in;
    g1 = g1_in;
    g2 = g2_in;
    g3 = g3_in;
    delta = delta_in;
}

// Columns 1 to 4 are the J = 3/2 states with m = 3/2, 1/2, -1/2, -3/2, columns 5 and 6 the J = 1/2
// states; the rows are x, y, z for one spin, then for the other. Order and phases must match the
// matrix elements in hamiltonian and the column pairs summed in sort_rot.
void init_basis() {
    const double s2 = 1 / sqrt2, s6 = 1 / std::sqrt(6.0), t6 = std::sqrt(2.0 / 3.0), s3 = 1 / sqrt3;
    mbasism = cmatrix6{};
    auto& m = mbasism;
    m(1, 1) = -s2;
    m(2, 1) = -I * s2;
    m(3, 2) = t6;
    m(4, 2) = -s6;
    m(5, 2) = -I * s6;
    m(1, 3) = s6;
    m(2, 3) = -I * s6;
    m(6, 3) = t6;
    m(4, 4) = s2;
    m(5, 4) = -I * s2;
    m(3, 5) = s3;
    m(4, 5) = s3;
    m(5, 5) = I * s3;
    m(1, 6) = s3;
    m(2, 6) = -I * s3;
    m(6, 6) = -s3;
}

// m holds the hole energies counted downwards, upper triangle only, and h is its negative
// completed by conjugation, so the valence bands bend down with k. At k = 0 without strain the
// diagonal is 0 four times and -delta twice; energies therefore count from the top of the
// unstrained bands, not from their average.
cmatrix6 hamiltonian(const vector3& k) {
    const double kx = k[0], ky = k[1], kz = k[2];
    const auto& e = epsm;
    const double p = g1 / 2 * (kx * kx + ky * ky + kz * kz) - av * (e[0][0] + e[1][1] + e[2][2]);
    const double q = g2 / 2 * (kx * kx + ky * ky - 2 * kz * kz) - b / 2 * (e[0][0] + e[1][1] - 2 * e[2][2]);
    const complex r = sqrt3 / 2 * (-g2 * (kx * kx - ky * ky) + b * (e[0][0] - e[1][1])) +
                      I * (sqrt3 * g3 * kx * ky - d * e[0][1]);
    const complex s = sqrt3 * g3 * (kx - I * ky) * kz - d * (e[2][0] - I * e[1][2]);
    cmatrix6 m;
    m(1, 1) = p + q;
    m(1, 2) = -s;
    m(1, 3) = r;
    m(1, 5) = -s / sqrt2;
    m(1, 6) = sqrt2 * r;
    m(2, 2) = p - q;
    m(2, 4) = r;
    m(2, 5) = -sqrt2 * q;
    m(2, 6) = std::sqrt(1.5) * s;
    m(3, 3) = p - q;
    m(3, 4) = s;
    m(3, 5) = std::sqrt(1.5) * std::conj(s);
    m(3, 6) = sqrt2 * q;
    m(4, 4) = p + q;
    m(4, 5) = -sqrt2 * std::conj(r);
    m(4, 6) = -std::conj(s) / sqrt2;
    m(5, 5) = p + delta;
    m(6, 6) = p + delta;
    cmatrix6 h;
    for (int i = 1; i <= 6; ++i)
        for (int j = i; j <= 6; ++j) {
            h(i, j) = -m(i, j);
            h(j, i) = std::conj(h(i, j));
        }
    for (int i = 1; i <= 6; ++i)
        h(i, i) = complex(h(i, i).real(), 0);
    return h;
}

// theta is measured from z, phi from x towards y. A vector shorter than 1e-9 counts as having no
// direction and gives the z axis; close to +z or -z phi is undefined and set to 0.
std::array<double, 2> angles(const vector3& a) {
    const double len = generalmath::getlength_ofvector_r(a);
    if (len < 1e-9) return {0, 0};
    const double theta = std::acos(a[2] / len);
    if (len * std::sin(theta) < 1e-6) return {theta, 0};
    const double x = a[1] / (len * std::sin(theta));
    double phi = 0;
    // x is the sine of phi. Rounding can carry it just past 1, where asin has no value, so the
    // neighbourhood of 1 and -1 is set directly. asin covers the half with a[0] >= 0 and the other
    // half is mirrored: a = (-1, 1, 0) gives x = 0.7071 and phi = pi - pi/4 = 3 pi/4.
    if (std::abs(std::abs(x) - 1) < 1e-4)
        phi = x > 0 ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    else
        phi = a[0] >= 0 ? std::asin(x) : std::numbers::pi - std::asin(x);
    return {theta, phi};
}

vector3 quantisation_axis(const vector3& k) {
    bool zero = true;
    for (const auto& row : epsm)
        for (double v : row)
            zero = zero && v == 0;
    if (zero) return k; // no strain: isotropic without a diagonalisation
    std::array<double, 3> w{};
    std::array<double, 9> v{};
    get_strain_basis(w, v);
    // Equal eigenvalues leave the principal axes arbitrary, so isotropic strain is treated like no
    // strain.
    const bool isotropic = std::abs(w[0] - w[1]) < 1e-9 && std::abs(w[0] - w[2]) < 1e-9;
    if (isotropic) return k;
    // The axis that stands apart is the end of the ascending list with the wider gap to the middle
    // value: for principal strains -0.01, 0.01, 0.01 the gaps are 0.02 and 0, which selects column
    // 0. Equal gaps select column 0 too.
    const int c = (w[2] - w[1] > w[1] - w[0]) ? 2 : 0;
    return {v[static_cast<std::size_t>(3 * c)], v[static_cast<std::size_t>(3 * c + 1)],
            v[static_cast<std::size_t>(3 * c + 2)]};
}

// Kronecker product of the spin rotation sr and the orbital rotation rc, with spin as the outer
// index to match the row order of init_basis. The third row of rc is the direction (theta, phi)
// itself, and sr has half angles because the spin is 1/2.
cmatrix6 make_rotspinor(double theta, double phi) {
    const double ct = std::cos(theta), st = std::sin(theta), cp = std::cos(phi), sp = std::sin(phi);
    const double rc[3][3] = {{ct * cp, ct * sp, -st}, {-sp, cp, 0}, {st * cp, st * sp, ct}};
    const complex em = std::exp(-I * (phi / 2)), ep = std::exp(I * (phi / 2));
    const complex sr[2][2] = {{std::cos(theta / 2) * em, std::sin(theta / 2) * ep},
                              {-std::sin(theta / 2) * em, std::cos(theta / 2) * ep}};
    cmatrix6 u;
    for (int s = 0; s < 2; ++s)
        for (int t = 0; t < 2; ++t)
            for (int p = 0; p < 3; ++p)
                for (int q = 0; q < 3; ++q)
                    u(3 * s + p + 1, 3 * t + q + 1) = sr[s][t] * rc[p][q];
    return u;
}

std::array<double, 3> get_energy_log(const vector3& k) {
    return get_energyx(k);
}

// Adding delta / 3 moves the zero from the unstrained band top to the average of the three bands:
// without strain, delta = 0.3 eV gives 0.1, 0.1 and -0.2 eV.
std::array<double, 3> get_shifts() {
    const auto e = get_energy_log({0, 0, 0});
    const double h = mod_physical_constants::hartree_ev;
    return {(e[0] + delta / 3) * h, (e[1] + delta / 3) * h, (e[2] + delta / 3) * h};
}

// Reads the masses off E(k) = E(0) - sum of k_i k_j / (2 m_ij), so dk must be small enough for the
// bands to be parabolic, yet large enough for the energy differences to stand above rounding.
std::array<matrix3, 3> calc_mass_tensor_log(double dk) {
    const auto e0 = get_energy_log({0, 0, 0});
    const auto ex = get_energy_log({dk, 0, 0});
    const auto ey = get_energy_log({0, dk, 0});
    const auto ez = get_energy_log({0, 0, dk});
    const auto exy = get_energy_log({dk, dk, 0});
    const auto eyz = get_energy_log({0, dk, dk});
    const auto exz = get_energy_log({dk, 0, dk});
    std::array<matrix3, 3> t{};
    const double dk2 = dk * dk;
    for (int n = 0; n < 3; ++n) {
        auto& m = t[static_cast<std::size_t>(n)];
        const auto u = static_cast<std::size_t>(n);
        // Hole energies fall with k, so this order of the difference makes an ordinary hole mass
        // positive. With g1 = 5, g2 = g3 = 0 and no strain the difference is 2.5 dk^2 and the mass
        // 1/5.
        m[0][0] = dk2 / (2 * (e0[u] - ex[u]));
        m[1][1] = dk2 / (2 * (e0[u] - ey[u]));
        m[2][2] = dk2 / (2 * (e0[u] - ez[u]));
        // The two single steps cancel the diagonal terms and leave the mixed one. Each element is
        // the reciprocal of one inverse-mass element, so the inverse mass tensor follows element
        // by element and not by inverting this matrix.
        m[0][1] = m[1][0] = dk2 / (ex[u] - exy[u] + ey[u] - e0[u]);
        m[1][2] = m[2][1] = dk2 / (ez[u] - eyz[u] + ey[u] - e0[u]);
        m[0][2] = m[2][0] = dk2 / (ez[u] - exz[u] + ex[u] - e0[u]);
    }
    return t;
}

} // namespace sq3::kp2sb
