// Spin-resolved transmissions between the four leads of the spin NEGF
// device: T_sigma(A -> B) = (dx dy)^4 sum over the spin-sigma sites a of lead
// A of (Gamma_A G Gamma_B G^dagger)(a sigma, a sigma), the products running
// over the sites of the two leads, with Gamma = i (Sigma - Sigma^dagger). A
// lead paired with itself starts from 1 and adds the spin-diagonal term
// i (dx dy)^2 (Gamma G^dagger - Gamma G). The sums run quadruple by
// quadruple of sites in a fixed order, which fixes their rounding.
#include "spintronics/subroutines_spin.hpp"

#include "common/fortran_text.hpp"
#include "common/result_stream.hpp"
#include "green/negf_files.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/spin_files.hpp"

#include <algorithm>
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

namespace {

// The greenrm indices of a site for spin up and spin down.
struct site_index {
    int up, down;
};

// The quadruples (l, i, j, k) for k = k_first .. k_last, in this order, each
// as one accumulation step: first, for a lead with itself at j = k = 1, the
// spin-diagonal term, then the eight-term trace contribution. The products
// Gamma1 G that do not depend on k are formed once; every sum is added in
// the same order and association as quadruple by quadruple.
template <class SiteOfK>
void accumulate(int l, int i, int j, int k_first, int k_last, site_index at_i, site_index at_j,
                const SiteOfK& at_k, site_index at_l, int f, int g, matrix_view<const complex8> gamma1,
                matrix_view<const complex8> gamma2, double area2, double area4, std::span<complex8, 2> t,
                bool same_lead) {
    const negf_array<complex8, 2>& green = gv::greenrm;
    const std::array<int, 2> rows{l, l + f}, gi{i, i + f}, gj{j, j + g};
    const std::array<int, 2> di{at_i.up, at_i.down}, dj{at_j.up, at_j.down}, dl{at_l.up, at_l.down};
    complex8 first[2][2][2];
    for (std::size_t sigma = 0; sigma < 2; ++sigma)
        for (std::size_t s1 = 0; s1 < 2; ++s1)
            for (std::size_t s2 = 0; s2 < 2; ++s2)
                first[sigma][s1][s2] = gamma1(rows[sigma], gi[s1]) * green(di[s1], dj[s2]);
    for (int k = k_first; k <= k_last; ++k) {
        if (same_lead && j == 1 && k == 1) {
            if (l == 1 && i == 1) t[0] = t[1] = complex8(1.0, 0.0);
            t[0] +=
                area2 * imag_unit *
                (gamma2(l, i) * std::conj(green(at_l.up, at_i.up)) - gamma1(l, i) * green(at_i.up, at_l.up));
            t[1] += area2 * imag_unit *
                    (gamma2(l + f, i + g) * std::conj(green(at_l.down, at_i.down)) -
                     gamma1(l + f, i + g) * green(at_i.down, at_l.down));
        }
        const site_index kk = at_k(k);
        const std::array<int, 2> gk{k, k + g}, dk{kk.up, kk.down};
        for (std::size_t sigma = 0; sigma < 2; ++sigma) {
            complex8 sum(0.0);
            for (std::size_t s1 = 0; s1 < 2; ++s1)
                for (std::size_t s2 = 0; s2 < 2; ++s2)
                    for (std::size_t s3 = 0; s3 < 2; ++s3)
                        sum += first[sigma][s1][s2] * gamma2(gj[s2], gk[s3]) *
                               std::conj(green(dl[sigma], dk[s3]));
            t[sigma] += area4 * sum;
        }
    }
}

double area_squared() {
    return nc::delta_x * nc::delta_x * nc::delta_y * nc::delta_y;
}
double area_fourth() {
    return std::pow(nc::delta_x, 4.0) * std::pow(nc::delta_y, 4.0);
}

bool all_zero(const std::vector<complex8>& m) {
    return std::all_of(m.begin(), m.end(), [](const complex8& x) { return x == complex8(0.0); });
}

} // namespace

void fill_transmissionm(int l, int i, int j, int k, int i_up, int i_down, int j_up, int j_down, int k_up,
                        int k_down, int l_up, int l_down, int f, int g, matrix_view<const complex8> gamma1,
                        matrix_view<const complex8> gamma2, std::span<complex8, 2> t, bool same_lead) {
    const site_index at_k{k_up, k_down};
    accumulate(
        l, i, j, k, k, {i_up, i_down}, {j_up, j_down}, [at_k](int) { return at_k; }, {l_up, l_down}, f, g,
        gamma1, gamma2, area_squared(), area_fourth(), t, same_lead);
}

void get_transmission2(double energy) {
    if (!gv::include_spinl) return;
    const int down_offset = nc::nx * nc::ny;
    const double area2 = area_squared(), area4 = area_fourth();
    std::vector<complex8> gamma_a, gamma_b;
    for (const pair_row& row : pair_table) {
        const lead_sites a = sites(row.first), b = sites(row.second);
        const bool same = row.first == row.second;
        broadening(a, gamma_a);
        broadening(b, gamma_b);
        const matrix_view<const complex8> g1(gamma_a.data(), 2 * a.n, 2 * a.n);
        const matrix_view<const complex8> g2(gamma_b.data(), 2 * b.n, 2 * b.n);
        std::array<complex8, 2> t{complex8(0.0), complex8(0.0)};
        auto at = [down_offset](const lead_sites& lead, int m) {
            const int up = lead.index(m);
            return site_index{up, up + down_offset};
        };
        // A lead without broadening (switched off, or without propagating
        // modes) adds exact zeros: the row is 0, or 1 for a lead with itself.
        if (all_zero(gamma_a) || all_zero(gamma_b)) {
            if (same) t[0] = t[1] = complex8(1.0, 0.0);
        } else {
            for (int l = 1; l <= a.n; ++l)
                for (int i = 1; i <= a.n; ++i)
                    for (int j = 1; j <= b.n; ++j)
                        accumulate(
                            l, i, j, 1, b.n, at(a, i), at(b, j), [&](int k) { return at(b, k); }, at(a, l),
                            a.n, b.n, g1, g2, area2, area4, t, same);
        }
        result_stream spin_up =
            negf_files::append_file(transmission_file(a, b, "spinup"), "get_transmission2");
        negf_files::write_row(spin_up, {energy, t[0].real()});
        spin_up.close();
        result_stream spin_down =
            negf_files::append_file(transmission_file(a, b, "spindown"), "get_transmission2");
        negf_files::write_row(spin_down, {energy, t[1].real()});
    }
}

} // namespace sq3::subroutines_spin
