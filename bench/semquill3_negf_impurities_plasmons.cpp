// One update each of the charged-impurity (full and averaged), plasmon and
// electron-electron self-energies on the flat chain of the Green's-function
// benchmark (1e18 donors per cm^3 in GaAs at 300 K, the Green's functions of
// one solve), with the coupling and pair tables they read. Runs all of them
// on 30 x 20 x 60 points and the impurities alone on 60 x 50 x 200 (the
// electron-electron table grows with ne^2 nez^2, the plasmon kernels with
// the pairs times nez^2 nz nr), and prints the time of each part.
// Usage: bench_semquill3_negf_impurities_plasmons [nz nez ne]
#include "common/output.hpp"
#include "green/blocks.hpp"
#include "green/electron_electron_self_energy.hpp"
#include "green/global_variables.hpp"
#include "green/impurity_self_energy.hpp"
#include "green/initialisation.hpp"
#include "green/lo_phonon_pairs.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "green/plasmon_self_energy.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "negf_flat_chain.hpp"
#include "sq3_scratch_dir.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace {

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
using bench_support::seconds_since;

// The profiles, constants and tables of the three mechanisms; false when
// an allocation is refused.
bool install(int nz, int nez, int ne, int nr, bool electron_electron, const std::string& dir) {
    if (!bench_support::install_negf_chain(nz, nez, ne, nr, dir)) return false;
    pc::temperature = 300.0;
    pc::elementary_charge = 1.602176634e-19;
    sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
    pc::debye_screening_length = 100.0;
    pc::dielectric_const = 8.8541878128e-22;
    gv::pauli = 0.5;
    gv::eta = pc::elementary_charge * pc::elementary_charge * 0.0625 /
              (pc::dielectric_const * pc::dielectric_const) / 9.869604401089358;
    const double t = 3.80998 / (0.067 * nc::delta * nc::delta);
    bool ok = gv::kineticm.allocate({nz, ne}) && gv::dielec_eps0v.allocate({nz}) &&
              gv::dielec_epsinfv.allocate({nz}) && gv::dopingv.allocate({nz}) &&
              gv::theta_integral6t4.allocate({0, 1, 1, 1}, {nr, nez, nez, ne}) &&
              gv::plasmon_couplingm.allocate({ne, ne}) && gv::plasmon_pairsv.allocate({5 * ne}) &&
              gv::plasmon_abs_numberv.allocate({ne}) && gv::plasmon_emi_numberv.allocate({ne}) &&
              gv::plasmon_abs_normv.allocate({ne}) && gv::plasmon_emi_normv.allocate({ne});
    if (electron_electron) ok = ok && gv::theta_wl_debyet5.allocate({0, 1, 1, 1, 1}, {nr, nez, ne, nez, ne});
    if (!ok) return false;
    gv::kineticm.fill(t);
    gv::dielec_eps0v.fill(12.93);
    gv::dielec_epsinfv.fill(10.89);
    // 1e17 donors per cm^3 where electron-electron scattering runs: its
    // Boltzmann screening needs a non-degenerate gas.
    gv::dopingv.fill(electron_electron ? 1e-7 : 1e-6);
    gv::charged_impl = true;
    gv::electron_electronl = electron_electron;
    return true;
}

template <class F> double timed(F f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return seconds_since(t0);
}

bool run_case(int nz, int nez, int ne, bool all, const std::string& dir) {
    const bool electron_electron = all;
    const int nr = 2;
    std::printf("nz = %d, nez = %d, ne = %d, nr_dself = %d\n", nz, nez, ne, nr);
    if (!install(nz, nez, ne, nr, electron_electron, dir)) {
        std::printf("allocation refused\n");
        return false;
    }
    std::ostringstream log;
    sq3::out::set_stream(&log);
    double green = 0, tables = 0, imp = 0, imp_avg = 0, pairs = 0, plasmon = 0, ee = 0;
    try {
        green = timed([] { sq3::blocks::get_green(0, nullptr); });
        tables = timed([] { sq3::subroutines::fill_theta_integrals2(); });
        gv::selfrt4.fill({});
        gv::selflt4.fill({});
        imp = timed([] { sq3::self_energies::el_imp_comb(); });
        imp_avg = timed([] { sq3::self_energies::tormig_el_imp_comb(); });
        if (all) {
            pairs = timed([] { sq3::subroutines::plasmon_coupling(); });
            plasmon = timed([] { sq3::self_energies::plasmons(); });
            ee = timed([] { sq3::self_energies::electron_electron_debye3(); });
        }
    } catch (const std::exception& e) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", e.what(), log.str().c_str());
        return false;
    }
    sq3::out::set_stream(nullptr);
    std::printf("  Green's functions %.3f s, coupling tables %.3f s; impurities %.3f s, averaged %.3f s",
                green, tables, imp, imp_avg);
    if (all)
        std::printf("; plasmon pairs %.4f s (%d pairs), plasmons %.3f s, electron-electron %.3f s", pairs,
                    gv::number_of_plasmonpairs, plasmon, ee);
    std::printf("\n");
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir =
        bench_support::enter_scratch_dir("bench_semquill3_negf_impurities_plasmons", {}).string() + "/";
    bool ok = true;
    if (argc > 3)
        ok = run_case(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), true, dir);
    else
        ok = run_case(30, 20, 60, true, dir) && run_case(60, 50, 200, false, dir);
    sq3::run_state::reset_all();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
