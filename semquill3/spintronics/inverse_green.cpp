// The device matrix E*1 - H - Sigma of the spin NEGF mode. H is the
// single-band finite-difference Hamiltonian of the nx x ny grid with the
// potential, the Zeeman term bx*sx + by*sy + bz*sz and the spin-orbit terms
// rashba*(sx*ky - sy*kx) + bia*(sy*ky - sx*kx), k the central differences.
// One enumeration of the non-zero entries of E*1 - H serves the dense form
// (spin-blocked order) and the band form (spins of a point interleaved), so
// the two hold the same numbers.
#include "spintronics/subroutines_spin.hpp"

#include "common/memorymanagement.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_magnetic.hpp"
#include "spintronics/common_spin.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace sq3::subroutines_spin {

namespace {

namespace gv = global_variables_spin;
namespace nc = numerical_constants_spin;
namespace pc = physical_constants_spin;

// A basis state: grid point (ix, iy) and spin s (1 up, 2 down).
struct state {
    int ix, iy, s;
};

// Spin-blocked index of the dense form (spinless: the point index).
int dense_index(const state& a) {
    return a.ix + (a.iy - 1) * nc::nx + (a.s - 1) * nc::nx * nc::ny;
}
// Interleaved index of the band form with spin.
int interleaved_index(const state& a) {
    return 2 * (a.ix + (a.iy - 1) * nc::nx) - 2 + a.s;
}

// Calls put(row state, column state, value) once for every non-zero entry of
// E*1 - H, the potential included, without lead and scattering terms.
template <class Put> void hamiltonian_entries(double energy, bool spin, Put&& put) {
    const int nx = nc::nx, ny = nc::ny;
    const double onsite = energy - (pc::kinetic_x + pc::kinetic_y) * 2.0;
    const complex8 flip_ud{-pc::bx_field, pc::by_field}, flip_du{-pc::bx_field, -pc::by_field};
    const double sx = 2.0 * nc::delta_x, sy = 2.0 * nc::delta_y;
    const int spins = spin ? 2 : 1;
    for (int iy = 1; iy <= ny; ++iy)
        for (int ix = 1; ix <= nx; ++ix) {
            const double diagonal = onsite - gv::potentialm(ix, iy);
            const state u{ix, iy, 1}, d{ix, iy, 2};
            if (spin) {
                put(u, u, complex8(diagonal - pc::bz_field));
                put(d, d, complex8(diagonal + pc::bz_field));
                put(u, d, flip_ud);
                put(d, u, flip_du);
            } else {
                put(u, u, complex8(diagonal));
            }
            if (ix < nx) {
                for (int s = 1; s <= spins; ++s) {
                    put(state{ix, iy, s}, state{ix + 1, iy, s}, complex8(pc::kinetic_x));
                    put(state{ix + 1, iy, s}, state{ix, iy, s}, complex8(pc::kinetic_x));
                }
                if (spin) {
                    const state u1{ix + 1, iy, 1}, d1{ix + 1, iy, 2};
                    put(u, d1, complex8(-pc::rashba_x, -pc::bia_x) / sx);
                    put(u1, d, complex8(pc::rashba_x, pc::bia_x) / sx);
                    put(d, u1, complex8(pc::rashba_x, -pc::bia_x) / sx);
                    put(d1, u, complex8(-pc::rashba_x, pc::bia_x) / sx);
                }
            }
            if (iy < ny) {
                for (int s = 1; s <= spins; ++s) {
                    put(state{ix, iy, s}, state{ix, iy + 1, s}, complex8(pc::kinetic_y));
                    put(state{ix, iy + 1, s}, state{ix, iy, s}, complex8(pc::kinetic_y));
                }
                if (spin) {
                    const state u1{ix, iy + 1, 1}, d1{ix, iy + 1, 2};
                    put(u, d1, complex8(pc::bia_y, pc::rashba_y) / sy);
                    put(u1, d, complex8(-pc::bia_y, -pc::rashba_y) / sy);
                    put(d, u1, complex8(-pc::bia_y, pc::rashba_y) / sy);
                    put(d1, u, complex8(pc::bia_y, -pc::rashba_y) / sy);
                }
            }
        }
}

// The lead sites in lead-local order: site m of a left or right lead is the
// point (1 or nx, m), of a down or up lead the point (m, 1 or ny).
struct lead_edge {
    negf_array<complex8, 2>* self;
    int sites;
    bool along_y; // the sites run along y (left and right leads)
    int fixed;    // the column (left, right) or row (down, up) of the edge
};

std::vector<lead_edge> lead_edges() {
    return {{&gv::left_contact_selfm, nc::ny, true, 1},
            {&gv::right_contact_selfm, nc::ny, true, nc::nx},
            {&gv::down_contact_selfm, nc::nx, false, 1},
            {&gv::up_contact_selfm, nc::nx, false, nc::ny}};
}

// Subtracts delta_x*delta_y times every lead self-energy at its sites of the
// dense matrix. A lead matrix that was never allocated holds no self-energy.
void subtract_leads_dense(bool spin) {
    const double area = nc::delta_x * nc::delta_y;
    const int spins = spin ? 2 : 1;
    for (const lead_edge& lead : lead_edges()) {
        if (!lead.self->allocated()) continue;
        const int n = lead.sites;
        auto point = [&](int m, int s) {
            return lead.along_y ? state{lead.fixed, m, s} : state{m, lead.fixed, s};
        };
        for (int s2 = 1; s2 <= spins; ++s2)
            for (int m2 = 1; m2 <= n; ++m2) {
                const int column = dense_index(point(m2, s2));
                for (int s1 = 1; s1 <= spins; ++s1)
                    for (int m1 = 1; m1 <= n; ++m1)
                        gv::leftm(dense_index(point(m1, s1)), column) -=
                            area * (*lead.self)(m1 + (s1 - 1) * n, m2 + (s2 - 1) * n);
            }
    }
}

// The dense matrix of order n, allocated (with the memory report) when it
// is not.
void ensure_leftm(int n, bool report) {
    if (!gv::leftm.allocated() && report)
        memorymanagement::printrequiredmemory(static_cast<std::int64_t>(n) * n, "COMPLEX",
                                              "Allocate array leftM:");
    spin_arrays::ensure(gv::leftm, {n, n}, "leftM");
}

void dense_build(double energy, int ie) {
    const int n = 2 * nc::nx * nc::ny;
    ensure_leftm(n, true);
    gv::leftm.fill(complex8(0.0));
    hamiltonian_entries(energy, true, [](const state& r, const state& c, complex8 v) {
        gv::leftm(dense_index(r), dense_index(c)) += v;
    });
    if (gv::scatteringl) {
        const double area = nc::delta_x * nc::delta_y;
        for (int k = 1; k <= n; ++k)
            gv::leftm(k, k) -= area * gv::selfrm(k, ie);
    }
}

void spinless_build(double energy) {
    const int n = nc::nx * nc::ny;
    ensure_leftm(n, false);
    gv::leftm.fill(complex8(0.0));
    hamiltonian_entries(energy, false, [](const state& r, const state& c, complex8 v) {
        gv::leftm(dense_index(r), dense_index(c)) += v;
    });
    subtract_leads_dense(false);
}

// Band storage of LAPACK: entry (i, j) at abm(kl + ku + 1 + i - j, j).
int band_half_width(bool spin) {
    return spin ? 2 * nc::nx + 1 : nc::nx;
}
complex8& band(int i, int j, int kl) {
    return gv::abm(2 * kl + 1 + i - j, j);
}

void banded_build(double energy) {
    const int n = 2 * nc::nx * nc::ny, kl = band_half_width(true);
    spin_arrays::ensure(gv::abm, {3 * kl + 1, n}, "coherent green3");
    gv::abm.fill(complex8(0.0));
    hamiltonian_entries(energy, true, [kl](const state& r, const state& c, complex8 v) {
        band(interleaved_index(r), interleaved_index(c), kl) += v;
    });
    // The other routines of the regime find the dense matrix allocated.
    spin_arrays::ensure(gv::leftm, {n, n}, "coherent green55");
}

// The down and up leads of the reordered regime act on the consecutive
// interleaved indices of their row; their matrices are in that order.
void banded_contacts() {
    const int n = 2 * nc::nx * nc::ny, kl = band_half_width(true), m = 2 * nc::nx;
    const double area = nc::delta_x * nc::delta_y;
    for (int j = 1; j <= m; ++j)
        for (int i = 1; i <= m; ++i) {
            if (gv::down_contact_selfm.allocated()) band(i, j, kl) -= area * gv::down_contact_selfm(i, j);
            if (gv::up_contact_selfm.allocated())
                band(n - m + i, n - m + j, kl) -= area * gv::up_contact_selfm(i, j);
        }
}

// Without spin the band keeps the order of the dense matrix.
void spinless_band_copy() {
    const int n = nc::nx * nc::ny, kl = band_half_width(false);
    spin_arrays::ensure(gv::abm, {3 * kl + 1, n}, "main3");
    gv::abm.fill(complex8(0.0));
    for (int j = 1; j <= n; ++j)
        for (int i = std::max(1, j - kl); i <= std::min(n, j + kl); ++i)
            band(i, j, kl) = gv::leftm(i, j);
}

} // namespace

void get_inverse_green(double energy, int ie, bool add_contactsl) {
    if (!gv::include_spinl) {
        spinless_build(energy);
        if (gv::reorderedl) spinless_band_copy();
        return;
    }
    if (gv::reorderedl) {
        if (add_contactsl)
            banded_contacts();
        else
            banded_build(energy);
        return;
    }
    if (!add_contactsl) {
        dense_build(energy, ie);
        return;
    }
    out::print({"adding contacts!"});
    subtract_leads_dense(true);
}

complex8 inverse_green_entry(int i, int j) {
    if (!gv::reorderedl) return gv::leftm(i, j);
    const int kl = band_half_width(gv::include_spinl);
    if (i - j > kl || j - i > kl) return complex8(0.0);
    return band(i, j, kl);
}

void make_periodic(std::string_view direction) {
    const bool along_x = direction == "x";
    const int points = along_x ? nc::nx : nc::ny;
    if (points < 2) {
        out::write("(A,I0,A,A,A)", {"Error make_periodic: the device has ", points, " grid point along ",
                                    along_x ? "x" : "y", "; it cannot be made periodic in that direction."});
        stop();
    }
    out::print({along_x ? "make the inverse Green's function periodic in x"
                        : "make the inverse Green's function periodic in y"});
    const int spins = gv::include_spinl ? 2 : 1;
    const int lines = along_x ? nc::ny : nc::nx;
    // Point `at` (1..points) along the periodic direction on line `line`.
    auto point = [&](int at, int line, int s) {
        return dense_index(along_x ? state{at, line, s} : state{line, at, s});
    };
    // Every value is read before any is added: with two points the entries
    // written are also the ones read.
    struct addition {
        int row, column;
        complex8 value;
    };
    std::vector<addition> additions;
    additions.reserve(static_cast<std::size_t>(lines * spins * spins * 2));
    for (int line = 1; line <= lines; ++line)
        for (int s = 1; s <= spins; ++s)
            for (int s2 = 1; s2 <= spins; ++s2) {
                additions.push_back({point(1, line, s), point(points, line, s2),
                                     gv::leftm(point(2, line, s), point(1, line, s2))});
                additions.push_back({point(points, line, s), point(1, line, s2),
                                     gv::leftm(point(points - 1, line, s), point(points, line, s2))});
            }
    for (const addition& a : additions)
        gv::leftm(a.row, a.column) += a.value;
}

void name_device_field() {
    namespace cm = control_magnetic;
    if (pc::bx_field == 0.0 && pc::by_field == 0.0 && pc::bz_field == 0.0) return;
    out::print({"The device's magnetic field, magnetic-field-strength =", cm::magnetic_field_strength,
                "[T], enters this matrix as its Zeeman energies B_x, B_y, B_z (taken as eV):", pc::bx_field,
                pc::by_field, pc::bz_field});
    cm::place_field_lines();
}

} // namespace sq3::subroutines_spin
