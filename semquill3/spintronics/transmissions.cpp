// Spin-resolved transmissions between the four leads of the spin NEGF
// device: T_sigma(A -> B) = (dx dy)^4 sum over the spin-sigma sites a of lead
// A of (Gamma_A G Gamma_B G^dagger)(a sigma, a sigma), the products running
// over the sites of the two leads, with Gamma = i (Sigma - Sigma^dagger). A
// lead paired with itself starts from 1 and adds the spin-diagonal term
// i (dx dy)^2 (Gamma G^dagger - Gamma G). The sums run quadruple by
// quadruple of sites in a fixed order, which fixes their rounding.
#include "spintronics/subroutines_spin.hpp"

#include "common/fortran_text.hpp"
#include "green/negf_files.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/spin_files.hpp"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::subroutines_spin {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
constexpr complex8 imag_unit{0.0, 1.0};

enum lead_id { down, up, left, right };

struct lead_sites {
    const char* name;
    negf_array<complex8, 2>* self;
    int n;
    // greenrm index (spin up) of site m
    int index(int m) const {
        switch (id) {
        case down:
            return m;
        case up:
            return nc::nx * (nc::ny - 1) + m;
        case left:
            return nc::nx * (m - 1) + 1;
        default:
            return nc::nx * m;
        }
    }
    lead_id id;
};

lead_sites sites(lead_id id) {
    switch (id) {
    case down:
        return {"down", &gv::down_contact_selfm, nc::nx, id};
    case up:
        return {"up", &gv::up_contact_selfm, nc::nx, id};
    case left:
        return {"left", &gv::left_contact_selfm, nc::ny, id};
    default:
        return {"right", &gv::right_contact_selfm, nc::ny, id};
    }
}

// The rows of the pair table, computed and written in this order.
struct pair_row {
    lead_id first, second;
};
constexpr std::array<pair_row, 16> pair_table{{{down, up},
                                               {up, down},
                                               {left, right},
                                               {right, left},
                                               {right, up},
                                               {up, right},
                                               {up, left},
                                               {left, up},
                                               {left, down},
                                               {down, left},
                                               {down, right},
                                               {right, down},
                                               {up, up},
                                               {down, down},
                                               {left, left},
                                               {right, right}}};

std::string transmission_file(const lead_sites& a, const lead_sites& b, const char* spin) {
    return spin_files::mode_path(std::string(fortran_text::trim(gv::negfspindirtransmissionsc))) + a.name +
           "_" + b.name + "_" + spin + ".dat";
}

// Gamma = i (Sigma - Sigma^dagger) of a lead of n sites, order 2n; a lead
// matrix that was never allocated holds no self-energy.
void broadening(const lead_sites& lead, std::vector<complex8>& gamma) {
    const int m = 2 * lead.n;
    gamma.assign(static_cast<std::size_t>(m) * m, complex8(0.0));
    if (!lead.self->allocated()) return;
    matrix_view<complex8> g(gamma.data(), m, m);
    const negf_array<complex8, 2>& s = *lead.self;
    for (int c = 1; c <= m; ++c)
        for (int r = 1; r <= m; ++r)
            g(r, c) = imag_unit * (s(r, c) - std::conj(s(c, r)));
}

} // namespace

void clean_output() {
    static constexpr std::array<const char*, 32> names{
        "down_up_spinup.dat",      "down_up_spindown.dat",    "up_down_spinup.dat",
        "up_down_spindown.dat",    "left_right_spinup.dat",   "left_right_spindown.dat",
        "left_down_spinup.dat",    "left_down_spindown.dat",  "right_up_spinup.dat",
        "up_left_spinup.dat",      "up_left_spindown.dat",    "right_up_spindown.dat",
        "up_right_spinup.dat",     "up_right_spindown.dat",   "up_up_spinup.dat",
        "up_up_spindown.dat",      "left_left_spinup.dat",    "left_left_spindown.dat",
        "left_up_spinup.dat",      "left_up_spindown.dat",    "down_left_spinup.dat",
        "down_left_spindown.dat",  "down_right_spinup.dat",   "down_right_spindown.dat",
        "down_down_spinup.dat",    "down_down_spindown.dat",  "right_left_spinup.dat",
        "right_left_spindown.dat", "right_down_spinup.dat",   "right_down_spindown.dat",
        "right_right_spinup.dat",  "right_right_spindown.dat"};
    const std::string dir =
        spin_files::mode_path(std::string(fortran_text::trim(gv::negfspindirtransmissionsc)));
    for (const char* name : names)
        negf_files::create_empty(dir + name, "clean_output");
}

void fill_transmissionm(int l, int i, int j, int k, int i_up, int i_down, int j_up, int j_down, int k_up,
                        int k_down, int l_up, int l_down, int f, int g, matrix_view<const complex8> gamma1,
                        matrix_view<const complex8> gamma2, std::span<complex8, 2> t, bool same_lead) {
    const negf_array<complex8, 2>& green = gv::greenrm;
    const double dx = nc::delta_x, dy = nc::delta_y;
    if (same_lead && j == 1 && k == 1) {
        if (l == 1 && i == 1) t[0] = t[1] = complex8(1.0, 0.0);
        const double area2 = dx * dx * dy * dy;
        t[0] += area2 * imag_unit *
                (gamma2(l, i) * std::conj(green(l_up, i_up)) - gamma1(l, i) * green(i_up, l_up));
        t[1] += area2 * imag_unit *
                (gamma2(l + f, i + g) * std::conj(green(l_down, i_down)) -
                 gamma1(l + f, i + g) * green(i_down, l_down));
    }
    const double area4 = std::pow(dx, 4.0) * std::pow(dy, 4.0);
    const std::array<int, 2> gi{i, i + f}, gj{j, j + g}, gk{k, k + g};
    const std::array<int, 2> di{i_up, i_down}, dj{j_up, j_down}, dk{k_up, k_down};
    const std::array<int, 2> rows{l, l + f}, dl{l_up, l_down};
    for (std::size_t sigma = 0; sigma < 2; ++sigma) {
        complex8 sum(0.0);
        for (std::size_t s1 = 0; s1 < 2; ++s1)
            for (std::size_t s2 = 0; s2 < 2; ++s2)
                for (std::size_t s3 = 0; s3 < 2; ++s3)
                    sum += gamma1(rows[sigma], gi[s1]) * green(di[s1], dj[s2]) * gamma2(gj[s2], gk[s3]) *
                           std::conj(green(dl[sigma], dk[s3]));
        t[sigma] += area4 * sum;
    }
}

void get_transmission2(double energy) {
    if (!gv::include_spinl) return;
    const int down_offset = nc::nx * nc::ny;
    std::vector<complex8> gamma_a, gamma_b;
    for (const pair_row& row : pair_table) {
        const lead_sites a = sites(row.first), b = sites(row.second);
        const bool same = row.first == row.second;
        broadening(a, gamma_a);
        broadening(b, gamma_b);
        const matrix_view<const complex8> g1(gamma_a.data(), 2 * a.n, 2 * a.n);
        const matrix_view<const complex8> g2(gamma_b.data(), 2 * b.n, 2 * b.n);
        std::array<complex8, 2> t{complex8(0.0), complex8(0.0)};
        for (int l = 1; l <= a.n; ++l) {
            const int dl = a.index(l);
            for (int i = 1; i <= a.n; ++i) {
                const int di = a.index(i);
                for (int j = 1; j <= b.n; ++j) {
                    const int dj = b.index(j);
                    for (int k = 1; k <= b.n; ++k) {
                        const int dk = b.index(k);
                        fill_transmissionm(l, i, j, k, di, di + down_offset, dj, dj + down_offset, dk,
                                           dk + down_offset, dl, dl + down_offset, a.n, b.n, g1, g2, t, same);
                    }
                }
            }
        }
        std::ofstream spin_up =
            negf_files::append_file(transmission_file(a, b, "spinup"), "get_transmission2");
        negf_files::write_row(spin_up, {energy, t[0].real()});
        spin_up.close();
        std::ofstream spin_down =
            negf_files::append_file(transmission_file(a, b, "spindown"), "get_transmission2");
        negf_files::write_row(spin_down, {energy, t[1].real()});
    }
}

} // namespace sq3::subroutines_spin
