#include "electronic_structure/rotate_hamiltonian/setup_rot_kp.hpp"

#include "common/stop.hpp"

namespace sq3::mod_setup_rot_kp {

matrix3 getstrainhamiltonianh_vv(const matrix3& e, const strain_coefficients& c) {
    matrix3 h{};
    h[0][0] = c.l1 * e[0][0] + c.m1 * e[1][1] + c.m2 * e[2][2];
    h[1][1] = c.m1 * e[0][0] + c.l1 * e[1][1] + c.m2 * e[2][2];
    h[2][2] = c.m3 * (e[0][0] + e[1][1]) + c.l2 * e[2][2];
    h[0][1] = h[1][0] = c.n1 * e[0][1];
    h[0][2] = h[2][0] = c.n2 * e[0][2];
    h[1][2] = h[2][1] = c.n2 * e[1][2];
    return h;
}

cmatrix3 getstrainhamiltonianvb3x3(const matrix3& eps, const strain_coefficients& c, const matrix3& r) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (!(eps[i][j] == eps[j][i]))
                stop("Error GetStrainHamiltonianVB3x3: Strain tensor not symmetric.");
    const matrix3 h = getstrainhamiltonianh_vv(eps, c);
    matrix3 rh{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                rh[i][j] += r[i][k] * h[k][j];
    cmatrix3 out{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += rh[i][k] * r[j][k];
            out[i][j] = complex(s, 0);
        }
    return out;
}

cmatrix6 getspinorbitcouplingham(double d1, double d2, double d3) {
    const complex i(0, 1);
    cmatrix6 h;
    h(1, 1) = h(2, 2) = h(4, 4) = h(5, 5) = d1;
    h(1, 2) = -i * d2;
    h(2, 1) = i * d2;
    h(4, 5) = i * d2;
    h(5, 4) = -i * d2;
    h(1, 6) = h(6, 1) = d3;
    h(2, 6) = -i * d3;
    h(6, 2) = i * d3;
    h(3, 4) = h(4, 3) = -d3;
    h(3, 5) = i * d3;
    h(5, 3) = -i * d3;
    return h;
}

} // namespace sq3::mod_setup_rot_kp
