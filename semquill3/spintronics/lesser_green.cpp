// The energy integral of the spin NEGF mode: at every energy the lesser
// Green's function G< = G Sigma< G^dagger of the leads (Sigma< = -f (S -
// S^dagger) for a lead of self-energy S and occupation f), plus with
// scattering the local term G selflm G^dagger, is added with the weight of
// the energy into the density per grid point and spin and into the two
// spin-mixing correlations. Only the elements that the densities need are
// formed: for each lead the product U = G(:, lead) Sigma< (N x lead size),
// then T(r, s) = sum_b U(r, b) conj(G(s, lead b)) for the rows r, s of one
// point. G is stored per unit area, so every sum carries (dx dy)^2.
//
// At the end of a sweep the densities go to tables (one record per y row)
// and fields below "densities/"; with spin every energy also writes the
// spin-up lesser diagonal to "densities/eden/".
#include "spintronics/subroutines_spin.hpp"

#include "common/result_stream.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/negf_files.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "output/out_avs.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/spin_files.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace sq3::subroutines_spin {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;

enum class lead_side { up, down, left, right };

// A lead as the lesser sums see it: its self-energy, its sites and their
// grid points (point index p = i + nx (j - 1)), its chemical potential.
struct lead {
    const negf_array<complex8, 2>* self;
    lead_side side;
    double mu;
    int sites() const { return side == lead_side::up || side == lead_side::down ? nc::nx : nc::ny; }
    int point(int k) const {
        switch (side) {
        case lead_side::up:
            return (nc::ny - 1) * nc::nx + k;
        case lead_side::down:
            return k;
        case lead_side::left:
            return (k - 1) * nc::nx + 1;
        default:
            return k * nc::nx;
        }
    }
};

// Up and down first, then left and right.
std::vector<lead> all_leads() {
    return {{&gv::up_contact_selfm, lead_side::up, pc::mu_up},
            {&gv::down_contact_selfm, lead_side::down, pc::mu_down},
            {&gv::left_contact_selfm, lead_side::left, pc::mu_left},
            {&gv::right_contact_selfm, lead_side::right, pc::mu_right}};
}

// The sums T(r, s) of one energy for every point: the two diagonals, the
// two spin-mixing elements (only the first without spin).
struct point_sums {
    std::vector<complex8> uu, dd, ud, du;
    void clear(int points) {
        for (auto* v : {&uu, &dd, &ud, &du})
            v->assign(static_cast<std::size_t>(points), complex8(0.0));
    }
};

// The rows of the two spins of point p in the ordering in use.
struct row_order {
    bool spin, interleaved;
    int up(int p) const { return interleaved ? 2 * p - 1 : p; }
    int down(int p) const { return interleaved ? 2 * p : nc::nx * nc::ny + p; }
};

// Adds G(:, g) L G(:, g)^dagger of one lead to the sums: g the greenrm
// columns of the lead's local indices, L its lesser self-energy (m x m).
void add_lead(const std::vector<int>& g, matrix_view<const complex8> sigma_lesser, const row_order& rows,
              std::vector<complex8>& scratch, point_sums& t) {
    const int n = gv::greenrm.extent(1), m = static_cast<int>(g.size()), points = nc::nx * nc::ny;
    const matrix_view<const complex8> green(gv::greenrm.data(), n, n);
    scratch.assign(static_cast<std::size_t>(n) * m, complex8(0.0));
    matrix_view<complex8> u(scratch.data(), n, m);
    for (int b = 1; b <= m; ++b)
        for (int a = 1; a <= m; ++a) {
            const complex8 s = sigma_lesser(a, b);
            if (s == complex8(0.0)) continue;
            const int column = at1(g, a);
            for (int r = 1; r <= n; ++r)
                u(r, b) += green(r, column) * s;
        }
    for (int b = 1; b <= m; ++b) {
        const int column = at1(g, b);
        for (int p = 1; p <= points; ++p) {
            const int r1 = rows.up(p);
            at1(t.uu, p) += u(r1, b) * std::conj(green(r1, column));
            if (!rows.spin) continue;
            const int r2 = rows.down(p);
            at1(t.dd, p) += u(r2, b) * std::conj(green(r2, column));
            at1(t.ud, p) += u(r1, b) * std::conj(green(r2, column));
            at1(t.du, p) += u(r2, b) * std::conj(green(r1, column));
        }
    }
}

// Sigma< = -f (S - S^dagger) of a lead in its own local order, with the
// occupation of the site of the row (occupation(k) for site k).
template <class Occupation>
void lesser_self_energy(const lead& c, int spins, bool interleaved, const Occupation& occupation,
                        std::vector<complex8>& out) {
    const int n = c.sites(), m = spins * n;
    out.assign(static_cast<std::size_t>(m) * m, complex8(0.0));
    matrix_view<complex8> l(out.data(), m, m);
    const negf_array<complex8, 2>& s = *c.self;
    for (int b = 1; b <= m; ++b)
        for (int a = 1; a <= m; ++a) {
            const int site = interleaved ? (a + 1) / 2 : (a - 1) % n + 1;
            l(a, b) = -occupation(site) * (s(a, b) - std::conj(s(b, a)));
        }
}

// The greenrm columns of the local indices of a lead.
std::vector<int> lead_columns(const lead& c, int spins, bool interleaved) {
    const int n = c.sites(), points = nc::nx * nc::ny;
    std::vector<int> g(static_cast<std::size_t>(spins * n));
    for (int a = 1; a <= spins * n; ++a) {
        const int site = interleaved ? (a + 1) / 2 : (a - 1) % n + 1;
        const int p = c.point(site);
        if (interleaved)
            at1(g, a) = a % 2 == 1 ? 2 * p - 1 : 2 * p;
        else
            at1(g, a) = a <= n ? p : points + p;
    }
    return g;
}

// The sums of one energy over the given leads (a lead never given a
// self-energy adds nothing); per-site occupations on the interleaved path.
point_sums lead_sums(double energy, const std::vector<lead>& leads, const row_order& rows, bool site_mu) {
    point_sums t;
    t.clear(nc::nx * nc::ny);
    std::vector<complex8> sigma, scratch;
    const int spins = rows.spin ? 2 : 1;
    for (const lead& c : leads) {
        if (!c.self->allocated()) continue;
        const negf_array<double, 1>* mu_v = !site_mu                  ? nullptr
                                            : c.side == lead_side::up ? &pc::mu_upv
                                                                      : &pc::mu_downv;
        const double f = spin_fermi(energy, c.mu);
        lesser_self_energy(
            c, spins, rows.interleaved,
            [&](int k) { return mu_v != nullptr ? spin_fermi(energy, (*mu_v)(k)) : f; }, sigma);
        const int m = spins * c.sites();
        add_lead(lead_columns(c, spins, rows.interleaved), matrix_view<const complex8>(sigma.data(), m, m),
                 rows, scratch, t);
    }
    const double area2 = nc::delta_x * nc::delta_x * nc::delta_y * nc::delta_y;
    for (auto* v : {&t.uu, &t.dd, &t.ud, &t.du})
        for (complex8& x : *v)
            x *= area2;
    return t;
}

// The weight of energy ie: the trapezoid on (max_e - min_e)/ne.
double energy_weight(int ie) {
    double w = (nc::max_e - nc::min_e) / nc::ne;
    if (nc::ne >= 3 && (ie == 1 || ie == nc::ne)) w *= 0.5;
    return w;
}

std::string densities_dir() {
    return spin_files::mode_path("densities/");
}

// A real nx x ny map as a table of ny records of nx values.
void write_map(const std::string& name, const std::vector<double>& values) {
    result_stream f = negf_files::replace_file(densities_dir() + name, "integrate_Glesser");
    spin_files::write_rows(f, matrix_view<const double>(values.data(), nc::ny, nc::nx, nc::nx, 1),
                           negf_files::row_format);
}

void write_field(const std::string& name, const std::vector<double>& values) {
    out_avs::write2dmatrixavs_r(
        spin_files::coordinates(nc::nx, nc::delta_x), spin_files::coordinates(nc::ny, nc::delta_y),
        matrix_view<const double>(values.data(), nc::nx, nc::ny), name, name + "_avs", densities_dir());
}

// The spinless density (Im densitym) as table and, when asked, field.
void write_spinless(bool field) {
    std::vector<double> v(static_cast<std::size_t>(nc::nx) * nc::ny);
    for (int j = 1; j <= nc::ny; ++j)
        for (int i = 1; i <= nc::nx; ++i)
            at1(v, i + (j - 1) * nc::nx) = gv::densitym(i, j).imag();
    if (field) write_field("density", v);
    write_map("density.dat", v);
}

// The seventeen tables of the spin density and, when asked, the fields of
// the fourteen that are not relative values.
void write_spin_tables(bool fields) {
    constexpr double s = 0.7071067811865476;
    struct map {
        const char* name;
        bool field;
        double (*value)(const complex8& n1, const complex8& n2, const complex8& c1, const complex8& c2);
    };
    // The three relative values are 0 where the density S = Im n1 + Im n2
    // is at most 1e-15.
    static const map maps[] = {
        {"upden", true, [](auto& n1, auto&, auto&, auto&) { return n1.imag(); }},
        {"downden", true, [](auto&, auto& n2, auto&, auto&) { return n2.imag(); }},
        {"diffden", true, [](auto& n1, auto& n2, auto&, auto&) { return n1.imag() - n2.imag(); }},
        {"sumden", true, [](auto& n1, auto& n2, auto&, auto&) { return n1.imag() + n2.imag(); }},
        {"x_density", true, [](auto&, auto&, auto& c1, auto& c2) { return c1.imag() + c2.imag(); }},
        {"y_density", true, [](auto&, auto&, auto& c1, auto& c2) { return c1.real() - c2.real(); }},
        {"110_density", true,
         [](auto&, auto&, auto& c1, auto& c2) {
             return s * (c1.imag() + c2.imag()) + s * (c1.real() - c2.real());
         }},
        {"1_10_density", true,
         [](auto&, auto&, auto& c1, auto& c2) {
             return s * (c1.imag() + c2.imag()) - s * (c1.real() - c2.real());
         }},
        {"rel_polar", false,
         [](auto& n1, auto& n2, auto&, auto&) {
             const double d = n1.imag() + n2.imag();
             return d > 1e-15 ? (n1.imag() - n2.imag()) / d : 0.0;
         }},
        {"imspin_correlation1", true, [](auto&, auto&, auto& c1, auto&) { return c1.imag(); }},
        {"imspin_correlation2", true, [](auto&, auto&, auto&, auto& c2) { return c2.imag(); }},
        {"respin_correlation1", true, [](auto&, auto&, auto& c1, auto&) { return c1.real(); }},
        {"respin_correlation2", true, [](auto&, auto&, auto&, auto& c2) { return c2.real(); }},
        {"xupden", true,
         [](auto& n1, auto& n2, auto& c1, auto& c2) {
             return 0.5 * (n1.imag() + n2.imag() - c1.imag() - c2.imag());
         }},
        {"xdownden", true,
         [](auto& n1, auto& n2, auto& c1, auto& c2) {
             return 0.5 * (n1.imag() + n2.imag() + c1.imag() + c2.imag());
         }},
        {"rel_xden", false,
         [](auto& n1, auto& n2, auto& c1, auto& c2) {
             const double d = n1.imag() + n2.imag();
             return d > 1e-15 ? (c1.imag() + c2.imag()) / d : 0.0;
         }},
        {"rel_yden", false, [](auto& n1, auto& n2, auto& c1, auto& c2) {
             const double d = n1.imag() + n2.imag();
             return d > 1e-15 ? (c1.real() - c2.real()) / d : 0.0;
         }}};
    std::vector<double> v(static_cast<std::size_t>(nc::nx) * nc::ny);
    for (const map& m : maps) {
        for (int j = 1; j <= nc::ny; ++j)
            for (int i = 1; i <= nc::nx; ++i)
                at1(v, i + (j - 1) * nc::nx) =
                    m.value(gv::spin_densityt3(i, j, 1), gv::spin_densityt3(i, j, 2),
                            gv::spin_correlationt3(i, j, 1), gv::spin_correlationt3(i, j, 2));
        write_map(std::string(m.name) + ".dat", v);
        if (fields && m.field) write_field(m.name, v);
    }
}

// The spin-up lesser diagonal of energy ie, one record per x index.
void write_eden(int ie) {
    result_stream f = negf_files::replace_file(densities_dir() + "eden/" +
                                                   zero_padded_integer::int_to_char999(ie) + "eden.dat",
                                               "integrate_Glesser");
    std::vector<fortran_format::item> row;
    for (int i = 1; i <= nc::nx; ++i) {
        row.clear();
        for (int j = 1; j <= nc::ny; ++j)
            row.emplace_back(gv::int_greenlm(i + (j - 1) * nc::nx, ie).imag());
        negf_files::write_row(f, row);
    }
}

// |(n - o)/n|; a point that has no density before and after has not changed,
// one that lost all of it has changed by 1.
double relative_change(const complex8& n, const complex8& o) {
    if (n == complex8(0.0)) return o == complex8(0.0) ? 0.0 : 1.0;
    return std::abs((n - o) / n);
}

// Densities and correlations += w times the sums of one energy.
void add_weighted(const point_sums& t, double w) {
    for (int j = 1; j <= nc::ny; ++j)
        for (int i = 1; i <= nc::nx; ++i) {
            const int p = i + (j - 1) * nc::nx;
            gv::spin_densityt3(i, j, 1) += w * at1(t.uu, p);
            gv::spin_densityt3(i, j, 2) += w * at1(t.dd, p);
            gv::spin_correlationt3(i, j, 1) += w * at1(t.ud, p);
            gv::spin_correlationt3(i, j, 2) += w * at1(t.du, p);
        }
}

void spinless(double energy, int ie) {
    const double w = energy_weight(ie);
    const point_sums t = lead_sums(energy, all_leads(), {false, false}, false);
    for (int j = 1; j <= nc::ny; ++j)
        for (int i = 1; i <= nc::nx; ++i)
            gv::densitym(i, j) += w * at1(t.uu, i + (j - 1) * nc::nx);
}

} // namespace

double spin_fermi(double energy, double mu) {
    // The occupation function takes the temperature as an argument and the
    // charge from the constants of the one-dimensional mode: the mode's own
    // charge is put there for the call.
    double& charge = physical_constants::elementary_charge;
    const double kept = charge;
    charge = pc::elementary_charge;
    const double f = functions::fermi(energy, mu, pc::temperature);
    charge = kept;
    return f;
}

void integrate_glesser(double energy, int ie) {
    if (!gv::include_spinl) {
        spinless(energy, ie);
        write_spinless(true);
        return;
    }
    const int points = nc::nx * nc::ny;
    const double w = energy_weight(ie);
    if (gv::reorderedl) {
        // Only the up and down leads, each site with its own occupation.
        const std::vector<lead> leads = {all_leads()[0], all_leads()[1]};
        const point_sums t = lead_sums(energy, leads, {true, true}, true);
        add_weighted(t, w);
        // The diagonal in the spin-blocked positions, for "eden".
        for (int p = 1; p <= points; ++p) {
            gv::int_greenlm(p, ie) = at1(t.uu, p);
            gv::int_greenlm(points + p, ie) = at1(t.dd, p);
        }
    } else {
        if (ie == 1) {
            spin_arrays::ensure(gv::old_densityt3, {nc::nx, nc::ny, 2}, "old_densityT3");
            std::copy(gv::spin_densityt3.begin(), gv::spin_densityt3.end(), gv::old_densityt3.begin());
            gv::spin_densityt3.fill(complex8(0.0));
            gv::spin_correlationt3.fill(complex8(0.0));
            gv::conv_density = 0.0;
        }
        const point_sums t = lead_sums(energy, all_leads(), {true, false}, false);
        const int n = 2 * points;
        // The local scattering term sum_m |G(r, m)|^2 selflm(m) of every row.
        std::vector<complex8> scattered;
        if (gv::scatteringl) {
            scattered.assign(static_cast<std::size_t>(n), complex8(0.0));
            const matrix_view<const complex8> green(gv::greenrm.data(), n, n);
            const double area2 = nc::delta_x * nc::delta_x * nc::delta_y * nc::delta_y;
            for (int m = 1; m <= n; ++m) {
                const complex8 s = gv::selflm(m, ie) * area2;
                if (s == complex8(0.0)) continue;
                for (int r = 1; r <= n; ++r)
                    at1(scattered, r) += std::norm(green(r, m)) * s;
            }
        }
        for (int j = 1; j <= nc::ny; ++j)
            for (int i = 1; i <= nc::nx; ++i) {
                const int p = i + (j - 1) * nc::nx;
                complex8 up = at1(t.uu, p), down = at1(t.dd, p);
                if (gv::scatteringl) {
                    up += at1(scattered, p);
                    down += at1(scattered, points + p);
                }
                gv::int_greenlm(p, ie) = up;
                gv::int_greenlm(points + p, ie) = down;
                gv::spin_correlationt3(i, j, 1) += w * at1(t.ud, p);
                gv::spin_correlationt3(i, j, 2) += w * at1(t.du, p);
                gv::spin_densityt3(i, j, 1) += w * up;
                gv::spin_densityt3(i, j, 2) += w * down;
                if (ie != nc::ne) continue;
                for (int s = 1; s <= 2; ++s) {
                    const double c = relative_change(gv::spin_densityt3(i, j, s), gv::old_densityt3(i, j, s));
                    // NaN never replaces a number.
                    if (c > gv::conv_density) gv::conv_density = c;
                }
            }
    }
    write_eden(ie);
    if (ie != nc::ne) return;
    write_spin_tables(true);
}

void integrate_glesser2(double energy, int ie) {
    if (!gv::include_spinl) {
        spinless(energy, ie);
        write_spinless(false);
        return;
    }
    add_weighted(lead_sums(energy, all_leads(), {true, false}, false), energy_weight(ie));
    write_spin_tables(false);
}

} // namespace sq3::subroutines_spin
