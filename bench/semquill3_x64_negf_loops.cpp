// The threaded NEGF loops of semquill3_x64 on one and on four threads, side
// by side, on the flat chain of the NEGF benchmarks with LO phonons of GaAs
// (300 K), charged impurities and alloy disorder: the coupling tables of
// impurities and LO phonons (`fill_theta_integrals2`), the two elastic
// self-energies (`alloy_ela_scattering` with `ac_ela_selfl`), the impurity
// self-energy (`el_imp_comb`) and the LO-phonon self-energy
// (`lesserselfenergyinelasticlophonons`). The Green's functions hold fixed
// values (the work of these loops does not depend on them). One and four
// threads alternate over the rounds, each figure is the best of its rounds
// (the time least disturbed by other work on a shared machine), and every
// result of four threads is compared bit for bit with that of one.
// Usage: bench_semquill3_x64_negf_loops [nz nez ne rounds threads]
#include "common/output.hpp"
#include "green/impurity_self_energy.hpp"
#include "green/initialisation.hpp"
#include "green/lo_phonon_pairs.hpp"
#include "green/lo_phonon_self_energy.hpp"
#include "green/local_self_energies.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "negf_flat_chain.hpp"
#include "sq3_scratch_dir.hpp"

#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
using bench_support::seconds_since;

// The scattering data of the chain; false when an allocation is refused.
bool install_scattering(int nz, int nez, int ne, int nr, const std::string& dir) {
    if (!bench_support::install_negf_chain(nz, nez, ne, nr, dir)) return false;
    pc::temperature = 300.0;
    pc::elementary_charge = 1.602176634e-19;
    sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
    pc::debye_screening_length = 100.0;
    pc::lo_phononenergy = 0.03536;
    pc::lattice_constv = {5.6534, 5.6534, 5.6534};
    gv::crystal_type_negf_c = "zb";
    gv::pauli = 0.5;
    gv::beta = 1.0;
    gv::eta = 1.0;
    gv::kappa = 1.0;
    gv::artificial_acoustic = 1.0;
    gv::charged_impl = gv::pop_phononl = true;
    bool ok = gv::kineticm.allocate({nz, ne}) && gv::lo_couplingm.allocate({ne, ne}) &&
              gv::lo_pairsv.allocate({5 * ne}) && gv::lo_abs_numberv.allocate({ne}) &&
              gv::lo_emi_numberv.allocate({ne}) && gv::lo_abs_normv.allocate({ne}) &&
              gv::lo_emi_normv.allocate({ne}) &&
              gv::lo_theta_intt5.allocate({0, 1, 1, 1, 1}, {nr, nez, nez, 5 * ne, 2}) &&
              gv::theta_integral6t4.allocate({0, 1, 1, 1}, {nr, nez, nez, ne});
    for (auto* p : {&gv::dielec_eps0v, &gv::dielec_epsinfv, &gv::dopingv, &gv::alloy_concentrationv,
                    &gv::alloy_pot_differencev})
        ok = ok && p->allocate({nz});
    if (!ok) return false;
    gv::kineticm.fill(3.80998 / (0.067 * nc::delta * nc::delta));
    gv::dielec_eps0v.fill(12.93);
    gv::dielec_epsinfv.fill(10.89);
    gv::dopingv.fill(1e-6);
    gv::alloy_concentrationv.fill(0.3);
    gv::alloy_pot_differencev.fill(0.4);
    for (int i = 1; i <= ne; ++i)
        for (int j = 1; j <= nez; ++j)
            for (int b = 1; b <= nz; ++b)
                for (int a = 1; a <= nz; ++a) {
                    const double x = 1e-3 * (a + 2 * b + 3 * j + 5 * i);
                    gv::greenrt4(a, b, j, i) = {std::sin(x), -1.0 - std::cos(x)};
                    gv::greenlt4(a, b, j, i) = {0.0, 1.0 + 0.5 * std::sin(2.0 * x)};
                }
    sq3::subroutines::lo_phonon_pairs();
    return true;
}

// The bytes of an array, to compare the results of the thread counts.
template <class A> std::string bytes(const A& a) {
    const auto f = a.flat();
    return std::string(reinterpret_cast<const char*>(f.data()), f.size() * sizeof(f[0]));
}

struct loop {
    const char* name;
    void (*run)();
    std::string (*result)();
};

std::string self_energies() {
    return bytes(gv::selfrt4) + bytes(gv::selflt4);
}

} // namespace

int main(int argc, char** argv) {
    const bool given = argc > 5;
    const int nz = given ? std::atoi(argv[1]) : 40, nez = given ? std::atoi(argv[2]) : 40;
    const int ne = given ? std::atoi(argv[3]) : 120, rounds = given ? std::atoi(argv[4]) : 5;
    const int threads = given ? std::atoi(argv[5]) : 4;
    const int nr = 2;
    const std::string dir =
        bench_support::enter_scratch_dir("bench_semquill3_x64_negf_loops", {}).string() + "/";
    std::printf("nz = %d, nez = %d, ne = %d, nr_dself = %d; best of %d rounds on 1 and %d threads\n", nz, nez,
                ne, nr, rounds, threads);
    bool ok = install_scattering(nz, nez, ne, nr, dir);
    if (!ok) std::printf("allocation refused\n");
    std::printf("LO-phonon pairs: %d\n", gv::number_of_lopairs);
    const loop loops[] = {
        {"fill_theta_integrals2 (impurities, LO phonons)", sq3::subroutines::fill_theta_integrals2,
         [] { return bytes(gv::theta_integral6t4) + bytes(gv::lo_theta_intt5); }},
        {"alloy_ela_scattering + ac_ela_selfl",
         [] {
             sq3::self_energies::alloy_ela_scattering();
             sq3::self_energies::ac_ela_selfl();
         },
         self_energies},
        {"el_imp_comb", sq3::self_energies::el_imp_comb, self_energies},
        {"lesserselfenergyinelasticlophonons", sq3::self_energies::lesserselfenergyinelasticlophonons,
         self_energies},
    };
    std::ostringstream log;
    sq3::out::set_stream(&log);
    for (const loop& l : loops) {
        if (!ok) break;
        double best[2] = {1e300, 1e300};
        std::string result[2];
        try {
            for (int r = 1; r <= rounds; ++r)
                for (int k = 0; k < 2; ++k) {
                    omp_set_num_threads(k == 0 ? 1 : threads);
                    gv::selfrt4.fill({});
                    gv::selflt4.fill({});
                    const auto t0 = std::chrono::steady_clock::now();
                    l.run();
                    best[k] = std::min(best[k], seconds_since(t0));
                    if (r == 1) result[k] = l.result();
                }
        } catch (const std::exception& e) {
            sq3::out::set_stream(nullptr);
            std::printf("stopped in %s: %s\n%s\n", l.name, e.what(), log.str().c_str());
            ok = false;
            break;
        }
        std::printf("  %-48s 1 thread %8.4f s, %d threads %8.4f s, ratio %5.2f, results %s\n", l.name,
                    best[0], threads, best[1], best[0] / best[1],
                    result[0] == result[1] ? "identical" : "DIFFER");
        ok = ok && result[0] == result[1];
    }
    sq3::out::set_stream(nullptr);
    sq3::run_state::reset_all();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
