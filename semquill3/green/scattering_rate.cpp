/*
 * Turns the retarded self-energy into scattering rates by summing it over grid offsets, weighted
 * with a phase from the local wave vector. One pass over the energy pairs fills two complex
 * tables, one for the first grid point and one for three positions in the device. The later steps
 * read these tables, write their imaginary parts to files and integrate the first table over Ez.
 * The global arrays are read but not changed, so the results leave through the files alone.
 */
#include "green/scattering_rate.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"

#include <cmath>
#include <complex>
#include <cstddef>
#include <fstream>
#include <new>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace gv = global_variables;
namespace nc = numerical_constants;
using complex8 = std::complex<double>;

namespace {

// The longitudinal wave vector at grid point z of the state of total energy
// `energy` and in-plane wave vector k (1/Angstrom): real above the local band
// edge, imaginary below it, 0 outside the band of the dispersion.
complex8 wave_vector(int z, int ie, double energy, double k) {
    const double t = gv::kineticm(z, ie), d = nc::delta;
    // The in-plane energy is taken with the hopping at z, while the caller derived k with the
    // hopping at point 1. For E = 0.3 and Ez = 0.1, equal hoppings give back 0.1, but half the
    // hopping at z gives 0.2.
    const double ez_z = energy - k * k * t * d * d;
    const double edge = gv::ex_potentialv(z) - gv::potentialv(z);
    const double eps = ez_z - edge;
    if (ez_z > edge) {
        // This inverts eps = 2t (1 - cos(q d)). At eps = 2t, x is 0 and q is pi / (2d); at eps =
        // 4t, x is -1 and q is pi / d. Beyond that acos has no real value, hence the test on x.
        const double x = 1.0 - eps / (2.0 * t);
        return std::fabs(x) <= 1.0 ? complex8(std::acos(x) / d, 0.0) : complex8{};
    }
    const double x = 1.0 + eps / (2.0 * t);
    return std::fabs(x) <= 1.0 ? complex8(0.0, std::acos(x) / d) : complex8{};
}

void write_rates(result_stream& f, const std::vector<complex8>& v) {
    std::vector<fortran_format::item> row;
    row.reserve(v.size());
    for (const complex8& x : v)
        row.emplace_back(x.imag());
    negf_files::write_row(f, row);
}

} // namespace

void scattering_rate() {
    if (gv::ballisticl) return;
    const int nz = nc::nz, ne = nc::ne, nez = nc::nez, nr = nc::nr_dself;
    // These limits keep the indices below valid: nz / 2 and nez / 2 must be at least 1, 1 + |l|
    // may reach 1 + nr but not exceed nz, and the position nz - nr must not fall to 0.
    if (nz < 2 || nez < 2 || nr >= nz) {
        out::print({"Error scattering_rate: needs nz >= 2, nez >= 2 and nr_dself < nz; nz = ", nz,
                    ", nez = ", nez, ", nr_dself = ", nr});
        stop();
    }
    std::vector<complex8> first, three, avg;
    try {
        first.assign(static_cast<std::size_t>(nez) * static_cast<std::size_t>(ne), complex8{});
        three.assign(3 * first.size(), complex8{});
        avg.assign(static_cast<std::size_t>(ne), complex8{});
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - scattering_rate"});
        stop();
    }
    const auto m = [&](int iez, int ie) -> complex8& {
        return first[static_cast<std::size_t>(iez - 1) +
                     static_cast<std::size_t>(ie - 1) * static_cast<std::size_t>(nez)];
    };
    // The position runs fastest, then iez, then ie, so t3(1, 2, 1) is element 3 of the vector.
    const auto t3 = [&](int p, int iez, int ie) -> complex8& {
        return three[static_cast<std::size_t>(p - 1) +
                     3 * (static_cast<std::size_t>(iez - 1) +
                          static_cast<std::size_t>(ie - 1) * static_cast<std::size_t>(nez))];
    };
    const std::string dir = gv::greendirectoryc;
    result_stream decay = negf_files::replace_file(dir + "decay_time.mtx", "scattering_rate");
    result_stream decay2 = negf_files::replace_file(dir + "decay_time2.mtx", "scattering_rate");
    result_stream average = negf_files::replace_file(dir + "average_decay_time.dat", "scattering_rate");

    const double two_by_hbar = 12.566370614359172 / physical_constants::planck_constant, d = nc::delta;
    // With nz = 100 and nr = 10 the positions are 10, 50 and 90. The lower limit of 1 covers nr =
    // 0.
    const int pos[3] = {nr > 1 ? nr : 1, nz / 2, nz - nr};
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    for (int ie = 1; ie <= ne; ++ie)
        for (int iez = 1; iez <= nez; ++iez) {
            // Pairs with E at or below Ez have no real in-plane wave vector and keep the zero they
            // were allocated with. The Ez average further down relies on those zeros.
            if (!(e(ie) > ez(iez))) continue;
            const double k = std::sqrt((e(ie) - ez(iez)) / gv::kineticm(1, ie) / (d * d));
            const complex8 q1 = wave_vector(1, ie, e(ie), k);
            // Point 1 has no neighbours on its left, so offsets of both signs read row 1 + |l|.
            for (int l = -nr; l <= nr; ++l)
                m(iez, ie) -= d * two_by_hbar * std::exp(complex8(0.0, -1.0) * q1 * (l * d)) *
                              gv::selfrt4(1 + (l < 0 ? -l : l), l, iez, ie);
            for (int p = 1; p <= 3; ++p) {
                const int a = at1(pos, p);
                const complex8 q = wave_vector(a, ie, e(ie), k);
                // Offset 2f from row a - f spans a - f to a + f and so stays centred on a. Just
                // even offsets occur, which is why the weight is 2d here and d above. With nr =
                // 10, f runs from -5 to 5 and the offsets from -10 to 10.
                for (int f = -(nr / 2); f <= nr / 2; ++f) {
                    if (!(a - f > 0 && a - f < nz)) continue;
                    t3(p, iez, ie) -= 2.0 * d * two_by_hbar *
                                      std::exp(complex8(0.0, -1.0) * q * (2.0 * f * d)) *
                                      gv::selfrt4(a - f, 2 * f, iez, ie);
                }
            }
        }

    std::vector<complex8> row(static_cast<std::size_t>(nez));
    for (int ie = 1; ie <= ne; ++ie) {
        // Until the snapshot is written, avg holds the rate at the lowest Ez. The last loop
        // overwrites it with the Ez averages, so the snapshot has to come first.
        avg[static_cast<std::size_t>(ie - 1)] = m(1, ie);
        write_rates(decay2, {m(1, ie)});
        for (int iez = 1; iez <= nez; ++iez)
            row[static_cast<std::size_t>(iez - 1)] = m(iez, ie);
        write_rates(decay, row);
    }
    const std::string rates = dir + gv::greendirectoryscratesc;
    const int c = gv::cycle_counter;
    if (c == 1 || c == 5 || c == 15 || c == 50) {
        result_stream snap = negf_files::replace_file(
            rates + "sc_rate" + zero_padded_integer::int_to_char999(c) + ".dat", "scattering_rate");
        write_rates(snap, avg);
    }
    std::vector<complex8> h(static_cast<std::size_t>(ne));
    const auto history = [&](const char* name, int p, int iez) {
        result_stream f = negf_files::append_file(rates + name, "scattering_rate");
        for (int ie = 1; ie <= ne; ++ie)
            h[static_cast<std::size_t>(ie - 1)] = t3(p, iez, ie);
        write_rates(f, h);
    };
    history("sc_rate_left.mtx", 1, 1);
    history("sc_rate_right.mtx", 3, 1);
    history("sc_rate_mid.mtx", 2, 1);
    history("sc_rate_mid2.mtx", 2, nez / 2);
    {
        result_stream f = negf_files::append_file(rates + "E_mappingV.mtx", "scattering_rate");
        std::vector<fortran_format::item> grid;
        for (int ie = 1; ie <= ne; ++ie)
            grid.emplace_back(e(ie));
        negf_files::write_row(f, grid);
    }

    for (int ie = 1; ie <= ne; ++ie) {
        complex8 s{};
        int count = 0;
        for (int iez = 1; iez <= nez - 1; ++iez) {
            if (!(e(ie) > ez(iez))) continue;
            ++count;
            // Trapezoidal rule over the Ez cells whose lower end lies below E; a cell that reaches
            // past E uses a zero at its upper end.
            s += 0.5 * (m(iez, ie) + m(iez + 1, ie)) * (ez(iez + 1) - ez(iez));
        }
        // With a single contributing cell the divisor would be ez(1) - ez(1) = 0, so the sum is
        // then left undivided.
        if (count > 1) s /= ez(count) - ez(1);
        avg[static_cast<std::size_t>(ie - 1)] = s;
        write_rates(average, {s});
    }
}

} // namespace sq3::subroutines
