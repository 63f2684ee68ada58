// Rounds of the NEGF iteration with LO-phonon scattering on the flat chain
// of the Green's-function benchmark: the pair table and the coupling tables
// once, then per round the self-energies (LO phonons of GaAs, 300 K), both
// Green's functions and the density. Runs the 30 x 60 x 20 case for 5
// rounds and the 60 x 50 x 200 case (G^R and G^< 1.15 GB) for 20 rounds,
// and prints the time of the set-up, of each part summed over the rounds
// and of the whole (target for the large case under 5 minutes).
// Usage: bench_semquill3_negf_lo [nz nez ne rounds]
#include "common/output.hpp"
#include "green/blocks.hpp"
#include "green/global_variables.hpp"
#include "green/initialisation.hpp"
#include "green/lo_phonon_pairs.hpp"
#include "green/negf_density.hpp"
#include "green/numerical_constants.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"

#include "negf_flat_chain.hpp"
#include "sq3_scratch_dir.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

namespace gv = sq3::global_variables;
namespace nc = sq3::numerical_constants;
namespace pc = sq3::physical_constants;
using bench_support::seconds_since;

// LO phonons of GaAs on the chain; false when an allocation is refused.
bool install_lo(int nz, int nez, int ne, int nr, const std::string& dir) {
    if (!bench_support::install_negf_chain(nz, nez, ne, nr, dir)) return false;
    gv::convergencedirectoryc = dir;
    // The history files that the voltage loop creates at each bias point.
    for (const char* name : {"screening_length_Debye_ind000.dat", "screening_length_Lindhard_ind000.dat"})
        std::ofstream(dir + name).flush();
    pc::temperature = 300.0;
    pc::elementary_charge = 1.602176634e-19;
    sq3::mod_physical_constants::boltzmann_constant = 1.380649e-23;
    pc::debye_screening_length = 100.0;
    // The constants as the NEGF driver sets them (As/(V Angstrom), eV).
    pc::dielectric_const = 8.8541878128e-12 * 1e-10;
    pc::lo_phononenergy = 0.03536;
    gv::pauli = 0.5;
    gv::beta = pc::elementary_charge / pc::dielectric_const * pc::lo_phononenergy * 0.5;
    gv::pop_phononl = true;
    const double t = 3.80998 / (0.067 * nc::delta * nc::delta);
    bool ok = gv::kineticm.allocate({nz, ne}) && gv::kineticv.allocate({nz}) &&
              gv::dielec_eps0v.allocate({nz}) && gv::dielec_epsinfv.allocate({nz}) &&
              gv::densityv.allocate({nz}) && gv::old_densityv.allocate({nz}) && gv::dopingv.allocate({nz}) &&
              gv::average_spectrum_e_v.allocate({ne}) && gv::lo_couplingm.allocate({ne, ne}) &&
              gv::lo_pairsv.allocate({5 * ne}) && gv::lo_abs_numberv.allocate({ne}) &&
              gv::lo_emi_numberv.allocate({ne}) && gv::lo_abs_normv.allocate({ne}) &&
              gv::lo_emi_normv.allocate({ne}) &&
              gv::lo_theta_intt5.allocate({0, 1, 1, 1, 1}, {nr, nez, nez, 5 * ne, 2});
    if (!ok) return false;
    gv::kineticm.fill(t);
    gv::kineticv.fill(t);
    gv::dielec_eps0v.fill(12.93);
    gv::dielec_epsinfv.fill(10.89);
    return true;
}

struct times {
    double setup = 0.0, self = 0.0, green = 0.0, density = 0.0;
};

bool run_case(int nz, int nez, int ne, int rounds, const std::string& dir) {
    const int nr = 2;
    const double gib = 2.0 * nz * nz * double(nez) * ne * 16.0 / 1e9;
    std::printf("nz = %d, nez = %d, ne = %d, nr_dself = %d, %d rounds, G^R and G^< %.2f GB\n", nz, nez, ne,
                nr, rounds, gib);
    if (!install_lo(nz, nez, ne, nr, dir)) {
        std::printf("allocation refused\n");
        return false;
    }
    std::ostringstream log;
    sq3::out::set_stream(&log);
    times t;
    const auto start = std::chrono::steady_clock::now();
    try {
        auto t0 = std::chrono::steady_clock::now();
        sq3::subroutines::lo_phonon_pairs();
        sq3::subroutines::fill_theta_integrals2();
        t.setup = seconds_since(t0);
        sq3::blocks::get_green(0, nullptr);
        for (int r = 1; r <= rounds; ++r) {
            t0 = std::chrono::steady_clock::now();
            sq3::blocks::getselfenergies();
            t.self += seconds_since(t0);
            t0 = std::chrono::steady_clock::now();
            sq3::blocks::get_green(0, nullptr);
            t.green += seconds_since(t0);
            t0 = std::chrono::steady_clock::now();
            sq3::subroutines::get_density(0, std::nullopt, nullptr);
            t.density += seconds_since(t0);
        }
    } catch (const std::exception& e) {
        sq3::out::set_stream(nullptr);
        std::printf("stopped: %s\n%s\n", e.what(), log.str().c_str());
        return false;
    }
    const double total = seconds_since(start);
    sq3::out::set_stream(nullptr);
    double n = 0.0;
    for (int z = 1; z <= nz; ++z)
        n += gv::densityv(z);
    std::printf("  pair and coupling tables %.2f s; over the rounds: self-energies %.2f s, Green's functions "
                "%.2f s, density %.2f s; whole %.2f s (mean density %.6e A^-3)\n",
                t.setup, t.self, t.green, t.density, total, n / nz);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = bench_support::enter_scratch_dir("bench_semquill3_negf_lo", {}).string() + "/";
    bool ok = true;
    if (argc > 4) {
        ok = run_case(std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]), dir);
    } else {
        ok = run_case(30, 20, 60, 5, dir) && run_case(60, 50, 200, 20, dir);
    }
    sq3::run_state::reset_all();
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(dir);
    return ok ? 0 : 1;
}
