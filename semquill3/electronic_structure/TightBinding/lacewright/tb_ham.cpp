/*
 * Turns the direction cosines of a bond and its 21 two-centre parameters into the 10 x 10 table of
 * hopping energies. two_centre_table clears the table, fills the s, p and s* part itself and, when
 * d orbitals are wanted, asks pd for the p-d elements one at a time and dd for the whole d-d
 * block. koster_slater takes the same path with the d orbitals switched on. Nothing is kept
 * between calls, and the cosines are not normalised here, so a real bond must arrive as a unit
 * vector.
 */
#include "electronic_structure/TightBinding/lacewright/tb_ham.hpp"

#include <cmath>

namespace sq3::lacewright {

namespace {

// p-d element E(p_a, d_mu) with sigma and pi parameters, a = 0, 1, 2 for x,
// y, z and mu = 0..4 for xy, yz, zx, x2-y2, 3z2-r2.
double pd(int a, int mu, double l, double m, double n, double s, double p) {
    // The p orbital is on the row side here; the caller negates the result for the d-p element.
    // For a bond along z, (0, 0, 1), E(z, 3z2-r2) reduces to s, E(x, zx) to p, and E(x, xy) to 0.
    const double r3 = std::sqrt(3.0);
    const double c[3] = {l, m, n};
    const double lm2 = l * l - m * m;
    const double nz = n * n - 0.5 * (l * l + m * m);
    switch (mu) {
    case 0: // xy
        if (a == 0) return r3 * l * l * m * s + m * (1 - 2 * l * l) * p;
        if (a == 1) return r3 * m * m * l * s + l * (1 - 2 * m * m) * p;
        return r3 * l * m * n * s - 2 * l * m * n * p;
    case 1: // yz
        if (a == 0) return r3 * l * m * n * s - 2 * l * m * n * p;
        if (a == 1) return r3 * m * m * n * s + n * (1 - 2 * m * m) * p;
        return r3 * n * n * m * s + m * (1 - 2 * n * n) * p;
    case 2: // zx
        if (a == 0) return r3 * l * l * n * s + n * (1 - 2 * l * l) * p;
        if (a == 1) return r3 * l * m * n * s - 2 * l * m * n * p;
        return r3 * n * n * l * s + l * (1 - 2 * n * n) * p;
    case 3: // x2-y2
        if (a == 0) return 0.5 * r3 * l * lm2 * s + l * (1 - lm2) * p;
        if (a == 1) return 0.5 * r3 * m * lm2 * s - m * (1 + lm2) * p;
        return 0.5 * r3 * n * lm2 * s - n * lm2 * p;
    default: // 3z2-r2
        if (a < 2) return c[a] * nz * s - r3 * c[a] * n * n * p;
        return n * nz * s + r3 * n * (l * l + m * m) * p;
    }
}

// d-d elements, symmetric in the two orbitals.
void dd(double l, double m, double n, double s, double p, double d, sk_table& e) {
    const double r3 = std::sqrt(3.0);
    const double l2 = l * l, m2 = m * m, n2 = n * n, lm2 = l2 - m2;
    // Only entries with column >= row are set, the others stay uninitialised. For a bond along z
    // the diagonal becomes d for xy and x2-y2, p for yz and zx, and s for 3z2-r2.
    double q[5][5];
    q[0][0] = 3 * l2 * m2 * s + (l2 + m2 - 4 * l2 * m2) * p + (n2 + l2 * m2) * d;
    q[1][1] = 3 * m2 * n2 * s + (m2 + n2 - 4 * m2 * n2) * p + (l2 + m2 * n2) * d;
    q[2][2] = 3 * n2 * l2 * s + (n2 + l2 - 4 * n2 * l2) * p + (m2 + n2 * l2) * d;
    q[0][1] = 3 * l * m2 * n * s + l * n * (1 - 4 * m2) * p + l * n * (m2 - 1) * d;
    q[0][2] = 3 * l2 * m * n * s + m * n * (1 - 4 * l2) * p + m * n * (l2 - 1) * d;
    q[1][2] = 3 * l * m * n2 * s + l * m * (1 - 4 * n2) * p + l * m * (n2 - 1) * d;
    q[0][3] = 1.5 * l * m * lm2 * s + 2 * l * m * (m2 - l2) * p + 0.5 * l * m * lm2 * d;
    q[1][3] = 1.5 * m * n * lm2 * s - m * n * (1 + 2 * lm2) * p + m * n * (1 + 0.5 * lm2) * d;
    q[2][3] = 1.5 * n * l * lm2 * s + n * l * (1 - 2 * lm2) * p - n * l * (1 - 0.5 * lm2) * d;
    q[0][4] =
        r3 * l * m * (n2 - 0.5 * (l2 + m2)) * s - 2 * r3 * l * m * n2 * p + 0.5 * r3 * l * m * (1 + n2) * d;
    q[1][4] = r3 * m * n * (n2 - 0.5 * (l2 + m2)) * s + r3 * m * n * (l2 + m2 - n2) * p -
              0.5 * r3 * m * n * (l2 + m2) * d;
    q[2][4] = r3 * l * n * (n2 - 0.5 * (l2 + m2)) * s + r3 * l * n * (l2 + m2 - n2) * p -
              0.5 * r3 * l * n * (l2 + m2) * d;
    q[3][3] = 0.75 * lm2 * lm2 * s + (l2 + m2 - lm2 * lm2) * p + (n2 + 0.25 * lm2 * lm2) * d;
    q[3][4] = 0.5 * r3 * lm2 * (n2 - 0.5 * (l2 + m2)) * s + r3 * n2 * (m2 - l2) * p +
              0.25 * r3 * (1 + n2) * lm2 * d;
    q[4][4] = (n2 - 0.5 * (l2 + m2)) * (n2 - 0.5 * (l2 + m2)) * s + 3 * n2 * (l2 + m2) * p +
              0.75 * (l2 + m2) * (l2 + m2) * d;
    // Starting b at a keeps the read inside the filled triangle; the offset 5 skips s, px, py, pz
    // and s*.
    for (int a = 0; a < 5; ++a)
        for (int b = a; b < 5; ++b)
            e[static_cast<std::size_t>(5 + a)][static_cast<std::size_t>(5 + b)] =
                e[static_cast<std::size_t>(5 + b)][static_cast<std::size_t>(5 + a)] = q[a][b];
}

} // namespace

void two_centre_table(double l, double m, double n, const sk_parameters& v, bool with_d, sk_table& e) {
    // v[k - 1] is slot k.
    for (auto& row : e)
        row.fill(0.0);
    const double c[3] = {l, m, n};
    e[0][0] = v[0];
    e[4][4] = v[5];
    e[4][0] = v[6];
    e[0][4] = v[7];
    // An s-p element is odd in the bond direction, so the p-row elements carry a minus sign. They
    // also use their own slots (v[2], v[9]), since the two atoms may be of different species.
    for (std::size_t a = 0; a < 3; ++a) {
        e[0][1 + a] = c[a] * v[1];
        e[1 + a][0] = -c[a] * v[2];
        e[4][1 + a] = c[a] * v[8];
        e[1 + a][4] = -c[a] * v[9];
        for (std::size_t b = 0; b < 3; ++b)
            e[1 + a][1 + b] = c[a] * c[b] * v[3] + ((a == b ? 1.0 : 0.0) - c[a] * c[b]) * v[4];
    }
    // The d rows and columns keep the zeros written at the top.
    if (!with_d) return;
    const double r3 = std::sqrt(3.0);
    const double g[5] = {r3 * l * m, r3 * m * n, r3 * n * l, 0.5 * r3 * (l * l - m * m),
                         n * n - 0.5 * (l * l + m * m)};
    for (std::size_t mu = 0; mu < 5; ++mu) {
        e[0][5 + mu] = g[mu] * v[10];
        e[5 + mu][0] = g[mu] * v[11];
        e[4][5 + mu] = g[mu] * v[16];
        e[5 + mu][4] = g[mu] * v[17];
        for (int a = 0; a < 3; ++a) {
            const auto ua = static_cast<std::size_t>(a);
            e[1 + ua][5 + mu] = pd(a, static_cast<int>(mu), l, m, n, v[12], v[14]);
            // Exchanging p and d flips the sign, unlike s-d above, which is even; the parameters
            // switch to the dps and dpp slots.
            e[5 + mu][1 + ua] = -pd(a, static_cast<int>(mu), l, m, n, v[13], v[15]);
        }
    }
    dd(l, m, n, v[18], v[19], v[20], e);
}

void koster_slater(const std::array<double, 3>& cosines, const sk_parameters& v, sk_table& e) {
    two_centre_table(cosines[0], cosines[1], cosines[2], v, true, e);
}

} // namespace sq3::lacewright
