#include "green/impurity_self_energy.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "numerical_library/matrix_view.hpp"
#include "numerical_library/parallel/scheduled_loops.hpp"

#include <cmath>
#include <complex>
#include <cstddef>
#include <fstream>
#include <vector>

namespace sq3::self_energies {

namespace gv = global_variables;
namespace nc = numerical_constants;
using complex8 = std::complex<double>;

namespace {

// The window means (1..nz, 0..nr) of a profile over the points z..z+l, and
// one (1..nz, -nr..nr) band of a self-energy, laid out like one (Ez, E)
// block of selfrt4.
using window_table = negf_array<double, 2>;
using band = negf_array<complex8, 2>;

// The factor B that rescales the integral over the boosted Ez intervals to
// the whole Ez range; 1 without the boost. No interval width to divide by
// stops the run.
double boost_factor() {
    if (!gv::boostl) return 1.0;
    const auto& ez = gv::ez_mappingv;
    const int f = gv::sc_boost_factor;
    double s = 0.0;
    for (int k = 1; k <= nc::nez - 1; ++k)
        if (k % f == 1 % f) s += ez(k + 1) - ez(k);
    if (s == 0.0) {
        out::print({"tried to divide by 0!"});
        out::print({"stopped in boost for impurity scattering self-energy!"});
        stop();
    }
    return (ez(nc::nez) - ez(1)) / s;
}

// The window means of the doping (signed, or the modulus of each running
// sum) and of the static dielectric constant; the last nr rows hold the
// values of the last grid point in every column. Both tables are written
// to the debug files before use.
void window_means(bool signed_means, window_table& doping, window_table& dielec) {
    const int nz = nc::nz, nr = nc::nr_dself;
    const auto& n = gv::dopingv;
    const auto& eps = gv::dielec_eps0v;
    const auto density = [&](double x) { return signed_means ? x : std::fabs(x); };
    for (int z = 1; z <= nz; ++z) {
        doping(z, 0) = density(n(z));
        dielec(z, 0) = eps(z);
    }
    for (int l = 1; l <= nr; ++l)
        for (int z = 1; z <= nz - nr; ++z) {
            doping(z, l) = density(l * doping(z, l - 1) + n(z + l)) / (l + 1);
            dielec(z, l) = (l * dielec(z, l - 1) + eps(z + l)) / (l + 1);
        }
    for (int l = 0; l <= nr; ++l)
        for (int z = nz - nr + 1; z <= nz; ++z) {
            doping(z, l) = density(n(nz));
            dielec(z, l) = eps(nz);
        }
    const auto write = [&](const char* name, const window_table& t) {
        result_stream f = negf_files::replace_file(gv::greendirectorytestdebugc + name, "el_imp_comb");
        std::vector<fortran_format::item> row(static_cast<std::size_t>(nr + 1), fortran_format::item(0.0));
        for (int z = 1; z <= nz; ++z) {
            for (int l = 0; l <= nr; ++l)
                at1(row, l + 1) = t(z, l);
            negf_files::write_row(f, row);
        }
    };
    write("dopingM.dat", doping);
    write("dielec0.dat", dielec);
}

// The mean coupling-table entry per band distance l = 0..nr over every
// triple (i, j, k) with E(i) above Ez(j) and Ez(k); under the boost only the
// columns k the coupling table fills (both ends of each boosted interval),
// the others holding zero or a value of an earlier grid.
negf_array<double, 1> mean_couplings() {
    const int nr = nc::nr_dself, nez = nc::nez, f = gv::sc_boost_factor;
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const auto& t = gv::theta_integral6t4;
    const auto filled = [&](int k) { return !gv::boostl || k % f == 1 % f || (k - 1) % f == 1 % f; };
    negf_array<double, 1> mean;
    if (!mean.allocate({0}, {nr})) {
        out::print({"Error: Allocation failed. - el_imp_comb"});
        stop();
    }
    long long count = 0;
    for (int i = 1; i <= nc::ne; ++i)
        for (int j = 1; j <= nez; ++j) {
            if (!(e(i) > ez(j))) continue;
            for (int k = 1; k <= nez - 1; ++k) {
                if (!(e(i) > ez(k)) || !filled(k)) continue;
                ++count;
                for (int l = 0; l <= nr; ++l)
                    mean(l) += t(l, k, j, i);
            }
        }
    // Without any counted triple the loop below visits no element either.
    if (count > 0)
        for (double& m : mean)
            m /= static_cast<double>(count);
    return mean;
}

// The full form shares the total energies among the threads of the run, one
// at a time (the work of an energy grows with the Ez points below it), each
// thread with band arrays of its own; an energy adds only into its own
// slots, under the lock of the unnamed critical sections, so every slot
// receives the same value on any number of threads. The averaged form runs
// on the calling thread.
void impurity_self_energies(bool approximated) {
    const int nz = nc::nz, nr = nc::nr_dself, nez = nc::nez;
    if (nr > nz) {
        out::print({"Error el_imp_comb: nr_dself = ", nr, " exceeds nz = ", nz, "."});
        stop();
    }
    window_table doping, dielec;
    // One pair of band arrays per thread of the energy loop.
    const int team = approximated ? 1 : thread_region::team_limit();
    std::vector<band> own_r(static_cast<std::size_t>(team)), own_l(static_cast<std::size_t>(team));
    bool allocated = doping.allocate({1, 0}, {nz, nr}) && dielec.allocate({1, 0}, {nz, nr});
    for (int t = 1; t <= team; ++t)
        allocated = allocated && at1(own_r, t).allocate({1, -nr}, {nz, nr}) &&
                    at1(own_l, t).allocate({1, -nr}, {nz, nr});
    if (!allocated) {
        out::print({"Error: Allocation failed. - el_imp_comb"});
        stop();
    }
    const double b = boost_factor();
    out::write("(A,F16.9,A)", {"      Debye screening length = ",
                               physical_constants::debye_screening_length / 10.0, " [nm]"});
    const double c = b * 0.5 * (gv::eta * 0.5 / (nc::delta * nc::delta));
    out::write("(A,I10)", {" number of nondiagonal (z,z')-bands of the self-energies: Nr_dself = ", nr});
    window_means(approximated, doping, dielec);
    // From here `doping` holds the whole real factor C n / eps^2 of a window.
    for (int l = 0; l <= nr; ++l)
        for (int z = 1; z <= nz; ++z)
            doping(z, l) *= c / (dielec(z, l) * dielec(z, l));
    const negf_array<double, 1> mean = approximated ? mean_couplings() : negf_array<double, 1>{};

    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const auto& t = gv::theta_integral6t4;
    const int f = gv::sc_boost_factor;
    const auto block = [nz](const negf_array<complex8, 4>& g, int k, int i) {
        return matrix_view<const complex8>(&g(1, 1, k, i), nz, nz);
    };
    // The slots (Ez point j) of total energy i.
    const auto energy = [&](int i, band& sr, band& sl) {
        for (int j = 1; j <= nez; ++j) {
            if (!(e(i) > ez(j))) continue;
            sr.fill(complex8{});
            sl.fill(complex8{});
            for (int k = 1; k <= nez - 1; ++k) {
                if (gv::boostl && k % f != 1 % f) continue;
                if (!(e(i) > ez(k))) continue;
                const double step = (ez(k + 1) - ez(k)) / gv::kineticm(1, i);
                const auto gr0 = block(gv::greenrt4, k, i), gr1 = block(gv::greenrt4, k + 1, i);
                const auto gl0 = block(gv::greenlt4, k, i), gl1 = block(gv::greenlt4, k + 1, i);
                for (int d = -nr; d <= nr; ++d) {
                    const int l = d < 0 ? -d : d;
                    // Both interval ends with their own coupling entry, or
                    // the one mean of the band distance.
                    const double w0 = approximated ? mean(l) : t(l, k, j, i);
                    const double w1 = approximated ? mean(l) : t(l, k + 1, j, i);
                    for (int z = 1; z <= nz - l; ++z) {
                        const int r = d >= 0 ? z + d : z, col = d >= 0 ? z : z + l;
                        const double s = step * doping(z, l);
                        sr(z, d) += s * (w0 * gr0(r, col) + w1 * gr1(r, col));
                        sl(z, d) += s * (w0 * gl0(r, col) + w1 * gl1(r, col));
                    }
                }
            }
            complex8* to_r = &gv::selfrt4(1, -nr, j, i);
            complex8* to_l = &gv::selflt4(1, -nr, j, i);
            const complex8 *from_r = sr.data(), *from_l = sl.data();
            thread_region::unnamed_critical([&] {
                for (std::size_t q = 0; q < sr.size(); ++q) {
                    to_r[q] += from_r[q];
                    to_l[q] += from_l[q];
                }
            });
        }
    };
    if (approximated) {
        for (int i = 1; i <= nc::ne; ++i)
            energy(i, own_r.front(), own_l.front());
        return;
    }
    thread_region::dynamic_share energies(1, nc::ne);
    thread_region::run([&](int t, int) {
        band& sr = at1(own_r, t + 1);
        band& sl = at1(own_l, t + 1);
        energies.take([&](int i) { energy(i, sr, sl); });
    });
}

} // namespace

void el_imp_comb() {
    impurity_self_energies(false);
}

void tormig_el_imp_comb() {
    impurity_self_energies(true);
}

} // namespace sq3::self_energies
