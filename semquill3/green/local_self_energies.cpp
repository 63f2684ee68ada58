#include "green/local_self_energies.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/band_parameters/lattice_constant.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/parallel/scheduled_loops.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <fstream>
#include <mutex>
#include <new>
#include <span>
#include <vector>

namespace sq3::self_energies {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using complex8 = std::complex<double>;

namespace {

// Per (z, E), z fastest.
std::size_t cell(int z, int k) {
    return static_cast<std::size_t>(z - 1) +
           static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(nc::nz);
}

// Two complex nz x ne work arrays, zeroed; a failure stops naming `routine`.
void work_arrays(std::vector<complex8>& r, std::vector<complex8>& l, const char* routine) {
    try {
        r.assign(static_cast<std::size_t>(nc::nz) * static_cast<std::size_t>(nc::ne), complex8{});
        l = r;
    } catch (const std::bad_alloc&) {
        out::print({"Error: Allocation failed. - ", routine});
        stop();
    }
}

// Adds to r(z), l(z), z = 1 .. nz, the trapezoid integrals of the local
// retarded and lesser Green's functions of energy k over every Ez interval
// whose lower end lies below E(k), in ascending order of the intervals.
void integrate_energy(int k, complex8* r_column, complex8* l_column) {
    const int nz = nc::nz;
    const std::span<complex8> r(r_column, static_cast<std::size_t>(nz)), l(l_column, r.size());
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const auto n2 = static_cast<std::size_t>(nz) * static_cast<std::size_t>(nz);
    for (int j = 2; j <= nc::nez; ++j) {
        if (!(ez(j - 1) < e(k))) continue;
        const double h = 0.5 * (ez(j) - ez(j - 1));
        const complex8* r0 = &gv::greenrt4(1, 1, j - 1, k);
        const complex8* g0 = &gv::greenlt4(1, 1, j - 1, k);
        for (int z = 1; z <= nz; ++z) {
            const std::size_t d = static_cast<std::size_t>(z - 1) * (static_cast<std::size_t>(nz) + 1);
            at1(r, z) += h * (r0[d] + r0[d + n2]);
            at1(l, z) += h * (g0[d] + g0[d + n2]);
        }
    }
}

// Column k of the integrals times factor(z, k).
template <class F> void scale_energy(int k, complex8* r_column, complex8* l_column, F& factor) {
    const std::span<complex8> r(r_column, static_cast<std::size_t>(nc::nz)), l(l_column, r.size());
    for (int z = 1; z <= nc::nz; ++z) {
        const double f = factor(z, k);
        at1(r, z) *= f;
        at1(l, z) *= f;
    }
}

// The in-plane integrals of every energy into int_r, int_l (zero on entry),
// times factor(z, k), on the calling thread.
template <class F>
void inplane_integrals(std::vector<complex8>& int_r, std::vector<complex8>& int_l, F factor) {
    for (int k = 1; k <= nc::ne; ++k) {
        integrate_energy(k, &int_r[cell(1, k)], &int_l[cell(1, k)]);
        scale_energy(k, &int_r[cell(1, k)], &int_l[cell(1, k)], factor);
    }
}

// The same on the threads of the run. The energies are handed out one at a
// time (the cost of one grows with the Ez intervals below it); each thread
// sums its energies into zero-filled copies of int_r and int_l of full size
// and adds them into int_r, int_l under `reduction`, the lock of this loop,
// one thread at a time. Every column is summed by one thread in ascending
// order and the other threads add zeros to it, so the integrals do not
// depend on the number of threads. The scaling then runs in contiguous
// blocks of energies.
template <class F>
void inplane_integrals_threaded(std::vector<complex8>& int_r, std::vector<complex8>& int_l, F factor,
                                std::mutex& reduction) {
    thread_region::dynamic_share energies(1, nc::ne);
    thread_region::run([&](int, int) {
        std::vector<complex8> own_r(int_r.size(), complex8{}), own_l(int_l.size(), complex8{});
        energies.take([&](int k) { integrate_energy(k, &own_r[cell(1, k)], &own_l[cell(1, k)]); });
        const std::lock_guard<std::mutex> hold(reduction);
        for (std::size_t q = 0; q < int_r.size(); ++q) {
            int_r[q] += own_r[q];
            int_l[q] += own_l[q];
        }
    });
    thread_region::run([&](int t, int team) {
        const auto block = thread_region::row_block(nc::ne, t, team);
        for (int k = block.first; k <= block.last; ++k)
            scale_energy(k, &int_r[cell(1, k)], &int_l[cell(1, k)], factor);
    });
}

// Adds the column (z, k) of the integrals, times `scale`, to the diagonal
// band at every Ez point l <= last_l below E(k), for k <= last_k.
void add_local(const std::vector<complex8>& r, const std::vector<complex8>& l, double scale, int last_k,
               int last_l) {
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    for (int k = 1; k <= last_k; ++k)
        for (int j = 1; j <= last_l; ++j) {
            if (!(ez(j) < e(k))) continue;
            for (int z = 1; z <= nc::nz; ++z) {
                gv::selfrt4(z, 0, j, k) += r[cell(z, k)] * scale;
                gv::selflt4(z, 0, j, k) += l[cell(z, k)] * scale;
            }
        }
}

// The locks of the two reductions, one each.
std::mutex acoustic_reduction;
std::mutex alloy_reduction;

} // namespace

void lesserselfenergyinelasticacousticphonons() {
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    std::vector<complex8> int_r, int_l, em_r, em_l;
    work_arrays(int_r, int_l, "LesserSelfEnergyInelasticAcousticPhonons");
    work_arrays(em_r, em_l, "LesserSelfEnergyInelasticAcousticPhonons");
    std::vector<int> abs_index(static_cast<std::size_t>(ne), 0), em_index(static_cast<std::size_t>(ne), 0);
    const auto at = [](std::vector<int>& v, int i) -> int& { return v[static_cast<std::size_t>(i - 1)]; };

    const double vs = pc::sound_velocity;
    double p = mod_physical_constants::boltzmann_constant * pc::temperature;
    p *= pc::acoustic_deformation_potential * pc::acoustic_deformation_potential /
         (vs * vs * pc::mass_density);
    p = p / 6.283185307179586 * 0.5 / nc::delta * 1e20 * gv::artificial_acoustic;

    const auto& lc = pc::lattice_constv;
    const double a = (lc[0] + lc[1] + lc[2]) / 3.0;
    const double n_at = gv::crystal_type_negf_c == "zb" ? 2.0 : 4.0;
    const double v_cell = getprimitiveunitcellvolume(gv::crystal_type_negf_c, lc[0], lc[2]);
    const double q_d = std::pow(n_at / v_cell * 0.238732414637843, 0.3333333333333333);
    const double pi = 3.141592653589793;
    const double f_d = q_d * vs, w_d = 2.0 * pi * f_d, k_d = w_d / vs * 10.0;
    const double e_d = pc::planck_constant * f_d;
    const double e_dp = pc::planck_constant / (2.0 * pi) * vs * pi / a;
    out::write("(A,EN19.9,A)", {" Debye frequency:                 f_D = ", f_d, " [1/s]"});
    out::write("(A,EN19.9,A)", {" Debye angular frequency:         w_D = ", w_d, " [1/s]"});
    out::write("(A,F19.9,A)", {" Debye cutoff wavevector:         k_D = ", k_d, " [1/nm]"});
    out::write("(A,F19.9,A)", {" Debye energy:         E_D = hbar w_D = ", e_d, " [eV] (not used!!!)"});
    out::write("(A,F19.9,A)",
               {" maximum acoustic phonon energy: E_D' = ", e_dp,
                " [eV] = hbar * sound_velocity * pi/lattice_constant  (taken from acoustic phonon "
                "dispersion, E_D' = 0.402 * E_D)"});

    const auto& e = gv::e_mappingv;
    // A single energy point has no window: the tables stay at 1 and nothing is added.
    if (ne >= 2) {
        for (int i = 1; i <= ne; ++i)
            at(abs_index, i) = std::min(ne - 1, std::max(i, functions::locate(e.flat(), e(i) + e_dp) + 1));
        std::fill(em_index.begin(), em_index.end(), ne - 1);
        for (int i = 1; i <= ne; ++i)
            at(em_index, at(abs_index, i)) = std::min(at(em_index, at(abs_index, i)), i);
        for (int j = ne - 1; j >= 1; --j)
            at(em_index, j) = std::min(at(em_index, j), at(em_index, j + 1));
    } else {
        std::fill(abs_index.begin(), abs_index.end(), 1);
        std::fill(em_index.begin(), em_index.end(), 1);
    }
    {
        result_stream f = negf_files::replace_file(gv::greendirectorytestdebugc + "ab_indexV.dat",
                                                   "LesserSelfEnergyInelasticAcousticPhonons");
        const fortran_format::item head[] = {"energy[eV]    abs_indexV"};
        negf_files::write_row(f, head, "(A)");
        for (int i = 1; i <= ne; ++i) {
            const fortran_format::item row[] = {e(i), at(abs_index, i)};
            negf_files::write_row(f, row, "(F16.9,I8)");
        }
    }
    {
        result_stream f = negf_files::replace_file(gv::greendirectorytestdebugc + "em_indexV.dat",
                                                   "LesserSelfEnergyInelasticAcousticPhonons");
        std::vector<fortran_format::item> row(em_index.begin(), em_index.end());
        negf_files::write_row(f, row, "(300(1x,I5))");
    }
    if (ne < 2) return;

    inplane_integrals(int_r, int_l,
                      [&](int, int k) { return p / (gv::kineticm(1, k) * 2.0 * nc::delta * nc::delta); });
    const auto width = [&](int i) { return i == 1 ? e(2) - e(1) : e(i + 1) - e(i - 1); };
    for (int j = 1; j <= ne - 1; ++j) {
        const int lo = std::max(1, at(em_index, j)), hi = std::min(ne - 1, at(abs_index, j));
        for (int i = lo; i <= hi; ++i) {
            const double w = 0.5 * width(i);
            for (int z = 1; z <= nz; ++z) {
                em_r[cell(z, j)] += w * int_r[cell(z, i)];
                em_l[cell(z, j)] += w * int_l[cell(z, i)];
            }
        }
    }
    add_local(em_r, em_l, 0.5 / e_dp, ne - 1, nez - 1);
}

void ac_ela_selfl() {
    std::vector<complex8> int_r, int_l;
    work_arrays(int_r, int_l, "ac_ela_selfL");
    const double pi = 3.141592653589793;
    inplane_integrals_threaded(
        int_r, int_l,
        [&](int, int k) {
            return 1.0 / gv::kineticm(1, k) / (nc::delta * nc::delta) * 0.5 * gv::kappa * 0.5 / pi *
                   gv::artificial_acoustic;
        },
        acoustic_reduction);
    add_local(int_r, int_l, 1.0, nc::ne, nc::nez);
}

void alloy_ela_scattering() {
    std::vector<complex8> int_r, int_l;
    work_arrays(int_r, int_l, "alloy_ela_scattering");
    const double pi = 3.141592653589793;
    const auto& lc = pc::lattice_constv;
    const double v_cell = getprimitiveunitcellvolume(gv::crystal_type_negf_c, lc[0], lc[2]);
    inplane_integrals_threaded(
        int_r, int_l,
        [&](int z, int k) {
            const double x = gv::alloy_concentrationv(z), dv = gv::alloy_pot_differencev(z);
            return 1.0 / gv::kineticm(1, k) / (nc::delta * nc::delta) * 0.5 * 0.5 / pi *
                   (2.0 * v_cell / nc::delta * x * (1.0 - x) * dv * dv);
        },
        alloy_reduction);
    add_local(int_r, int_l, 1.0, nc::ne, nc::nez);
}

} // namespace sq3::self_energies
