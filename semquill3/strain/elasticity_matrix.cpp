#include "strain/elasticity_matrix.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "strain/voigt.hpp"

#include <cmath>
#include <span>
#include <vector>

namespace sq3::mod_get_elasticity {

matrix6 elasticity_of_constants(int model, const std::array<double, 5>& c, double s) {
    matrix6 m{};
    const auto C = [&m](int a, int b) -> double& { return at1(at1(m, a), b); };
    if (model == 1 || model == 2) {
        const double c11 = s * c[0], c12 = s * c[1], c44 = s * c[2];
        for (int a = 1; a <= 3; ++a) {
            for (int b = 1; b <= 3; ++b)
                C(a, b) = a == b ? c11 : c12;
            C(a + 3, a + 3) = c44;
        }
    } else if (model == 3 || model == 4) {
        const double c11 = s * c[0], c12 = s * c[1], c13 = s * c[2], c33 = s * c[3], c44 = s * c[4];
        C(1, 1) = C(2, 2) = c11;
        C(3, 3) = c33;
        C(1, 2) = C(2, 1) = c12;
        C(1, 3) = C(3, 1) = C(2, 3) = C(3, 2) = c13;
        C(4, 4) = C(5, 5) = c44;
        C(6, 6) = (c11 - c12) / 2;
    } else {
        out::line("Error get_elasticity: material_model_number ill-defined.");
        stop();
    }
    return m;
}

matrix6 get_elasticity(int n) {
    if (n < 1 || n > define_geometry::n_material_points) {
        out::line("Error get_elasticity: Number of point out of range.");
        stop();
    }
    const auto p = material_point::locate_content("get_elasticity", n);
    std::array<double, 5> c{};
    if (p.kind >= 1 && p.kind <= 4) elastic_constants_at(p.material, p.x, c);
    return elasticity_of_constants(p.kind, c, mod_input_scaling::prs0);
}

double getelasticenergydensity(int n, const voigt6& e) {
    const matrix6 C = get_elasticity(n);
    double w = 0;
    for (std::size_t a = 0; a < 6; ++a) {
        double row = 0;
        for (std::size_t b = 0; b < 6; ++b)
            row += C[a][b] * e[b];
        w += e[a] * row;
    }
    return 0.5 * w;
}

matrix6 getcompliancematrix(const matrix6& C) {
    const auto c = [&C](int a, int b) { return at1(at1(C, a), b); };
    const double c11 = c(1, 1), c12 = c(1, 2), c13 = c(1, 3), c33 = c(3, 3), c44 = c(4, 4), c66 = c(6, 6);
    const double d1 = c11 - c12, d2 = c33 * (c11 + c12) - 2 * c13 * c13;
    matrix6 s{};
    const auto S = [&s](int a, int b) -> double& { return at1(at1(s, a), b); };
    S(1, 1) = S(2, 2) = (c11 * c33 - c13 * c13) / (d1 * d2);
    S(1, 2) = S(2, 1) = (c13 * c13 - c12 * c33) / (d1 * d2);
    S(1, 3) = S(3, 1) = S(2, 3) = S(3, 2) = -c13 / d2;
    S(3, 3) = (c11 + c12) / d2;
    S(4, 4) = S(5, 5) = 1 / c44;
    S(6, 6) = 1 / c66;
    return s;
}

double biaxialpoissonratio(double a, double b) {
    return a == 0 ? 0.0 : -b / a;
}

} // namespace sq3::mod_get_elasticity

namespace sq3::mod_transform_elasticity {

namespace {

double largest(const matrix6& C) {
    double m = 0;
    for (const auto& column : C)
        for (double x : column)
            m = std::max(m, std::abs(x));
    return m;
}

// The largest |C(i,j) - C(j,i)|.
double asymmetry(const matrix6& C) {
    double d = 0;
    for (std::size_t i = 0; i < 6; ++i)
        for (std::size_t j = i + 1; j < 6; ++j)
            d = std::max(d, std::abs(C[i][j] - C[j][i]));
    return d;
}

// "E_M:" and the 36 elements, column by column.
void dump(const matrix6& C) {
    out::line("E_M:");
    std::vector<fortran_format::item> items;
    items.reserve(36);
    for (std::size_t b = 0; b < 6; ++b)
        for (std::size_t a = 0; a < 6; ++a)
            items.emplace_back(C[a][b]);
    out::line(fortran_format::free_format(items));
}

// t'(.., a, ..) = sum over p of R(a, p) t(.., p, ..) on the index of
// stride S (1, 3, 9 or 27 in the first-index-fastest layout): four such
// contractions make the full rotation with 4 * 243 products instead of 3^8.
template <std::size_t S> elasticity_tensor contract(const elasticity_tensor& t, const matrix3& R) {
    elasticity_tensor r;
    for (std::size_t outer = 0; outer < 27 / S; ++outer)
        for (std::size_t a = 0; a < 3; ++a)
            for (std::size_t inner = 0; inner < S; ++inner) {
                double sum = 0;
                for (std::size_t p = 0; p < 3; ++p)
                    sum += R[a][p] * t.v[inner + S * (p + 3 * outer)];
                r.v[inner + S * (a + 3 * outer)] = sum;
            }
    return r;
}

// The message names transform_elasticity for every caller.
void check_symmetric_input(const matrix6& C) {
    if (asymmetry(C) > 1e-100 && asymmetry(C) / largest(C) > 1e-15) {
        out::line("Error transform_elasticity: Elasticity matrix not symmetric on input.");
        stop();
    }
}

} // namespace

elasticity_tensor calcrotatedtensor(const matrix6& C, const matrix3& R) {
    check_symmetric_input(C);
    elasticity_tensor c;
    std::size_t o = 0;
    for (std::size_t l = 0; l < 3; ++l)
        for (std::size_t k = 0; k < 3; ++k)
            for (std::size_t j = 0; j < 3; ++j)
                for (std::size_t i = 0; i < 3; ++i)
                    c.v[o++] = C[static_cast<std::size_t>(voigt::voigt_index[i][j] - 1)]
                                [static_cast<std::size_t>(voigt::voigt_index[k][l] - 1)];
    return contract<27>(contract<9>(contract<3>(contract<1>(c, R), R), R), R);
}

namespace {

// The rotation of a Voigt matrix: M(A, B) = R(i, p) R(j, q) + R(i, q) R(j, p)
// for A = (i, j) and an off-diagonal B = (p, q), R(i, p) R(j, p) for a
// diagonal B = (p, p). C' = M C M^T is the collapse of the rotated fourth-rank
// tensor, at half its cost.
matrix6 bond_matrix(const matrix3& R) {
    constexpr std::array<std::array<std::size_t, 2>, 6> pairs = {
        {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}};
    matrix6 M;
    for (std::size_t A = 0; A < 6; ++A) {
        const auto& r = R[pairs[A][0]];
        const auto& t = R[pairs[A][1]];
        M[A] = {r[0] * t[0],
                r[1] * t[1],
                r[2] * t[2],
                r[1] * t[2] + r[2] * t[1],
                r[0] * t[2] + r[2] * t[0],
                r[0] * t[1] + r[1] * t[0]};
    }
    return M;
}

} // namespace

matrix6 rotated_rows(const matrix6& C, const matrix3& R, std::initializer_list<int> rows) {
    check_symmetric_input(C);
    const matrix6 M = bond_matrix(R);
    // A crystal's matrix in its own axes couples no normal strain to a shear
    // and no two shears: then row A of M C has 9 + 3 products instead of 36,
    // the same sums without their zero terms.
    // C is symmetric (checked above): its upper triangle tells.
    constexpr std::array<std::array<std::size_t, 2>, 12> couplings = {
        {{0, 3}, {0, 4}, {0, 5}, {1, 3}, {1, 4}, {1, 5}, {2, 3}, {2, 4}, {2, 5}, {3, 4}, {3, 5}, {4, 5}}};
    bool blocks = true;
    for (const auto& [c, d] : couplings)
        blocks = blocks && C[c][d] == 0;
    matrix6 r;
    for (auto& row : r)
        row = {0, 0, 0, 0, 0, 0};
    for (const int row : rows) {
        const auto& m = M[static_cast<std::size_t>(row - 1)];
        std::array<double, 6> u{}; // row A of M C
        if (blocks) {
            for (std::size_t c = 0; c < 3; ++c)
                for (std::size_t d = 0; d < 3; ++d)
                    u[d] += m[c] * C[c][d];
            for (std::size_t d = 3; d < 6; ++d)
                u[d] = m[d] * C[d][d];
        } else {
            for (std::size_t c = 0; c < 6; ++c)
                for (std::size_t d = 0; d < 6; ++d)
                    u[d] += m[c] * C[c][d];
        }
        auto& w = at1(r, row); // row A of M C M^T
        for (std::size_t b = 0; b < 6; ++b) {
            const auto& mb = M[b];
            w[b] = u[0] * mb[0] + u[1] * mb[1] + u[2] * mb[2] + u[3] * mb[3] + u[4] * mb[4] + u[5] * mb[5];
        }
    }
    return r;
}

void transform_elasticity(matrix6& C, const matrix3& R) {
    C = rotated_rows(C, R, {1, 2, 3, 4, 5, 6});
    if (asymmetry(C) <= 1e-100) return;
    // |C(i,j)| / m < 1e-15, without a division per element.
    const double residue = 1e-15 * largest(C);
    for (std::size_t b = 0; b < 6; ++b)
        for (std::size_t a = 0; a < 6; ++a) {
            double& x = C[a][b];
            if (x != 0 && std::abs(x) < residue) {
                x = 0;
            } else if (x > 0 && x < 1e-5) {
                dump(C);
                stop();
            }
        }
    if (asymmetry(C) / largest(C) >= 1.0000000000000002e-14) {
        dump(C);
        out::line("Error transform_elasticity: Elasticity matrix not symmetric after rotation.");
        stop();
    }
}

elasticity_tensor get_elasticity_mod_tensor(const matrix6& C, const matrix3& R) {
    const elasticity_tensor c = calcrotatedtensor(C, R);
    elasticity_tensor t;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= i; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = 1; l <= k; ++l) {
                    const double x = c(i, j, k, l);
                    if (std::abs(x) > 1e-10)
                        t(i, j, k, l) = t(j, i, k, l) = t(i, j, l, k) = t(j, i, l, k) = x;
                }
    return t;
}

} // namespace sq3::mod_transform_elasticity
