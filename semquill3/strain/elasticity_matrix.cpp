#include "strain/elasticity_matrix.hpp"

#include "common/fortran_format.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/grid/define_geometry.hpp"
#include "interface_to_input_parser/material_point.hpp"
#include "optics/voigt.hpp"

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

// The Voigt index of a tensor index pair (1-based).
int v(int i, int j) {
    return at1(at1(voigt::voigt_index, i), j);
}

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
        for (std::size_t j = 0; j < 6; ++j)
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

// t'(a, ...) = sum over p of R(a, p) t(p, ...) on one index: four such
// contractions make the full rotation with 4 * 243 products instead of 3^8.
elasticity_tensor contract(const elasticity_tensor& t, const matrix3& R, int index) {
    elasticity_tensor r;
    const std::size_t stride = index == 1 ? 1 : index == 2 ? 3 : index == 3 ? 9 : 27;
    for (std::size_t o = 0; o < 81; ++o) {
        const std::size_t a = (o / stride) % 3, base = o - a * stride;
        double sum = 0;
        for (std::size_t p = 0; p < 3; ++p)
            sum += R[a][p] * t.v[base + p * stride];
        r.v[o] = sum;
    }
    return r;
}

} // namespace

elasticity_tensor calcrotatedtensor(const matrix6& C, const matrix3& R) {
    if (asymmetry(C) > 1e-100) {
        const double m = largest(C);
        if (asymmetry(C) / m > 1e-15) {
            out::line("Error transform_elasticity: Elasticity matrix not symmetric on input.");
            stop();
        }
    }
    elasticity_tensor c;
    for (int l = 1; l <= 3; ++l)
        for (int k = 1; k <= 3; ++k)
            for (int j = 1; j <= 3; ++j)
                for (int i = 1; i <= 3; ++i)
                    c(i, j, k, l) = at1(at1(C, v(i, j)), v(k, l));
    for (int index = 1; index <= 4; ++index)
        c = contract(c, R, index);
    return c;
}

void transform_elasticity(matrix6& C, const matrix3& R) {
    const elasticity_tensor c = calcrotatedtensor(C, R);
    C = {};
    for (int i = 1; i <= 3; ++i)
        for (int j = i; j <= 3; ++j)
            for (int k = 1; k <= 3; ++k)
                for (int l = k; l <= 3; ++l)
                    at1(at1(C, v(i, j)), v(k, l)) = c(i, j, k, l);
    if (asymmetry(C) <= 1e-100) return;
    const double m = largest(C);
    for (std::size_t b = 0; b < 6; ++b)
        for (std::size_t a = 0; a < 6; ++a) {
            double& x = C[a][b];
            if (x != 0 && std::abs(x) / m < 1e-15) {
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
                    if (std::abs(x) > 1e-10) t(i, j, k, l) = t(j, i, k, l) = t(i, j, l, k) = t(j, i, l, k) = x;
                }
    return t;
}

} // namespace sq3::mod_transform_elasticity
