/*
 * Fills the coefficient matrices of a quadratic 4 x 4 Hamiltonian and turns them into
 * finite-difference blocks. One of the two setup routines, chosen by orientation, writes the six
 * shared matrices for a fixed kz; setup_diff_star then reads them for each grid point. They must
 * therefore be allocated and filled before the first star is built, and refilled when kz or the
 * Luttinger parameters change. convert4darraysto2darray flattens a four-index device matrix into
 * the band-fastest order used for eigenvectors.
 */
#include "CBR/kp/kp_matrices.hpp"

#include "CBR/grid_conversion.hpp"
#include "CBR/kp/kp_constants.hpp"
#include "common/run_state.hpp"
#include "input_parser/constants_and_scaling.hpp"

namespace sq3::cbr_kp::matrices {

array2<cplx> h0, hx, hy, hxx, hxy, hyy;
array2<cplx> densitymatrixm, psim;

namespace {

void reset() {
    deallocate_coefficient_matrices();
    densitymatrixm.deallocate();
    psim.deallocate();
}
const run_state::registrar registered{reset};

constexpr double sqrt3 = 1.7320508075688772;
constexpr double two_sqrt3 = 3.4641016151377544;
constexpr double half_sqrt3 = 0.8660254037844386;
constexpr double sqrt6 = 2.449489742783178;
constexpr cplx i_unit{0.0, 1.0};

// The setters below write only some of the elements, so values from an earlier kz or orientation
// would survive without this.
void zero_all() {
    for (auto* m : {&h0, &hx, &hy, &hxx, &hxy, &hyy})
        m->fill(cplx{});
}

// Sets the diagonal (d1, d2, d2, d1) of m: heavy holes 1 and 4, light holes
// 2 and 3.
void set_diagonal(array2<cplx>& m, double d1, double d2) {
    m(1, 1) = d1;
    m(2, 2) = d2;
    m(3, 3) = d2;
    m(4, 4) = d1;
}

// (1,3) = (3,1) = (2,4) = (4,2) = v.
void set_13_24(array2<cplx>& m, cplx v) {
    // The conjugates in the lower half keep the matrix Hermitian for complex v: v = 2i gives (1,3)
    // = 2i and (3,1) = -2i.
    m(1, 3) = v;
    m(2, 4) = v;
    m(3, 1) = std::conj(v);
    m(4, 2) = std::conj(v);
}

// (1,2) = v, (2,1) = conj(v), (3,4) = -v, (4,3) = -conj(v).
void set_12_34(array2<cplx>& m, cplx v) {
    m(1, 2) = v;
    m(2, 1) = std::conj(v);
    m(3, 4) = -v;
    m(4, 3) = -std::conj(v);
}

} // namespace

void allocate_coefficient_matrices(int n) {
    for (auto* m : {&h0, &hx, &hy, &hxx, &hxy, &hyy})
        m->allocate({n, n});
}

void deallocate_coefficient_matrices() {
    for (auto* m : {&h0, &hx, &hy, &hxx, &hxy, &hyy})
        m->deallocate();
}

// The (1,2) and (3,4) elements come from -2 sqrt(3) g3 c kz (kx - i ky). At kz = 0 they vanish and
// the matrix splits into the independent band pairs (1,3) and (2,4).
void setup_matrices_4band(double kz, double g1, double g2, double g3) {
    const double c = derived_constants::h2b2m_evaa2;
    zero_all();
    set_diagonal(h0, c * kz * kz * (g1 - 2 * g2), c * kz * kz * (g1 + 2 * g2));
    set_12_34(hx, -two_sqrt3 * g3 * c * kz);
    set_12_34(hy, i_unit * two_sqrt3 * g3 * c * kz);
    set_diagonal(hxx, c * (g1 + g2), c * (g1 - g2));
    set_13_24(hxx, -sqrt3 * g2 * c);
    set_13_24(hxy, i_unit * two_sqrt3 * g3 * c);
    set_diagonal(hyy, c * (g1 + g2), c * (g1 - g2));
    set_13_24(hyy, sqrt3 * g2 * c);
}

// Each coefficient follows by inserting the rotated wave vectors and collecting powers. For the
// heavy-hole diagonal, k[010]^2 - 2 k[001]^2 = -ky^2/2 + 3 ky kz - kz^2/2, which gives the -g2/2
// in hyy and h0 and the 3 g2 kz in hy. The kx^2 part is not affected by the rotation.
void setup_matrices_4band_100_011(double kz, double g1, double g2, double g3) {
    const double c = derived_constants::h2b2m_evaa2;
    const double kz2 = kz * kz;
    zero_all();
    set_diagonal(h0, c * kz2 * (g1 - g2 / 2), c * kz2 * (g1 + g2 / 2));
    set_12_34(h0, -i_unit * sqrt3 * g3 * c * kz2);
    set_13_24(h0, half_sqrt3 * g2 * c * kz2);
    set_12_34(hx, sqrt6 * g3 * c * kz);
    set_13_24(hx, i_unit * sqrt6 * g3 * c * kz);
    set_diagonal(hy, 3.0 * g2 * c * kz, -3.0 * g2 * c * kz);
    set_13_24(hy, sqrt3 * g2 * c * kz);
    set_diagonal(hxx, c * (g1 + g2), c * (g1 - g2));
    set_13_24(hxx, -sqrt3 * g2 * c);
    set_12_34(hxy, -sqrt6 * g3 * c);
    set_13_24(hxy, i_unit * sqrt6 * g3 * c);
    set_diagonal(hyy, c * (g1 - g2 / 2), c * (g1 + g2 / 2));
    set_12_34(hyy, i_unit * sqrt3 * g3 * c);
    set_13_24(hyy, half_sqrt3 * g2 * c);
}

void setup_diff_star(int ix, int iy, int nx, int ny, std::array<int, 9>& neighbours, array3<cplx>& blocks,
                     const array2<double>& potential, std::string_view mapping) {
    const int nb = constants::num_bands;
    const double d = constants::delta_x;
    // Weights of the central differences; for d = 2 they are w1 = 0.25, wxx = 0.25, wxy = 0.0625
    // and wc = 0.5.
    const double w1 = 1.0 / (d * 2.0);
    const double wxx = 1.0 / (d * d);
    const double wxy = (1.0 / (d * d)) * 0.25;
    const double wc = 2.0 / (d * d);
    // Offsets of the nine positions, row by row from the upper left.
    static constexpr std::array<int, 9> dx{-1, 0, 1, -1, 0, 1, -1, 0, 1};
    static constexpr std::array<int, 9> dy{1, 1, 1, 0, 0, 0, -1, -1, -1};
    const cplx iw1{0.0, w1};
    for (int pos = 1; pos <= 9; ++pos) {
        const int jx = ix + at1(dx, pos), jy = iy + at1(dy, pos);
        // A neighbour beyond the grid gets index 0 and a zero block. The block is still written,
        // so nothing is left from the previous grid point.
        const bool inside = jx >= 1 && jx <= nx && jy >= 1 && jy <= ny;
        at1(neighbours, pos) = inside ? grid_conversion::convert_xy_to_i(jx, jy, nx, ny, mapping) : 0;
        for (int b = 1; b <= nb; ++b)
            for (int bp = 1; bp <= nb; ++bp) {
                cplx v{};
                // The signs follow from k = -i d/dx. The first derivative gives -i w1 to the
                // neighbour at higher x or y and +i w1 to the lower one; kx ky becomes minus the
                // mixed derivative, so the upper right and lower left corners are negative and the
                // other two positive.
                if (inside) switch (pos) {
                    case 1:
                    case 9:
                        v = wxy * hxy(b, bp);
                        break;
                    case 3:
                    case 7:
                        v = -wxy * hxy(b, bp);
                        break;
                    case 2:
                        v = -wxx * hyy(b, bp) - iw1 * hy(b, bp);
                        break;
                    case 8:
                        v = -wxx * hyy(b, bp) + iw1 * hy(b, bp);
                        break;
                    case 4:
                        v = -wxx * hxx(b, bp) + iw1 * hx(b, bp);
                        break;
                    case 6:
                        v = -wxx * hxx(b, bp) - iw1 * hx(b, bp);
                        break;
                    default:
                        // wc is twice wxx, the centre weight of a second difference in x and
                        // another in y.
                        v = h0(b, bp) + wc * (hxx(b, bp) + hyy(b, bp));
                        // The potential acts equally on all bands and does not mix them.
                        if (b == bp) v += potential(ix, iy);
                    }
                blocks(pos, b, bp) = v;
            }
    }
}

void convert4darraysto2darray(int n, int num_bands, const array4<cplx>& a, array2<cplx>& h) {
    // The band index runs fastest in the result: with four bands, p = 2 and b = 3 land in row 7.
    // The loops put p innermost because it is the first index of a.
    for (int bp = 1; bp <= num_bands; ++bp)
        for (int q = 1; q <= n; ++q)
            for (int b = 1; b <= num_bands; ++b)
                for (int p = 1; p <= n; ++p)
                    h((p - 1) * num_bands + b, (q - 1) * num_bands + bp) = a(p, q, b, bp);
}

} // namespace sq3::cbr_kp::matrices
