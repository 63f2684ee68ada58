// One energy of the spin NEGF mode on a clean GaAs wire of 30 x 12 nodes on
// 1 nm cells (N = 720 unknowns with spin), Rashba coupling 0.1 eV nm, left
// and right leads: the device matrix, the two iterated lead self-energies,
// the matrix with the leads, the dense solve for the full Green's function
// and the 16 pair sums of the transmissions. Prints the best of three runs
// per step and the left-to-right transmission per spin, which a clean wire
// gives as the number of its open channels (2 in its second subband), and
// the pair sums once more with the up and down leads on as well.
// Usage: bench_semquill3_spin_negf_energy [nx] [ny]
#include "common/output.hpp"
#include "numerical_library/parallel/mod_parallel.hpp"
#include "spintronics/common_spin.hpp"
#include "spintronics/contacts_spin.hpp"
#include "spintronics/subroutines_spin.hpp"

#include "sq3_scratch_dir.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>

namespace {

namespace gv = sq3::global_variables_spin;
namespace nc = sq3::numerical_constants_spin;
namespace pc = sq3::physical_constants_spin;
using clock_type = std::chrono::steady_clock;

void set_wire(int nx, int ny) {
    nc::nx = nx;
    nc::ny = ny;
    nc::delta_x = nc::delta_y = 10.0;
    nc::ne = 1;
    pc::mass = 0.067;
    pc::kinetic_x = pc::kinetic_y = 3.809954063 / (100.0 * 0.067);
    pc::rashba_x = pc::rashba_y = 1.0;
    gv::potentialm.allocate({nx, ny});
    gv::potentialm.fill(0.622482);
    for (auto* self : {&gv::left_contact_selfm, &gv::right_contact_selfm})
        sq3::spin_arrays::ensure(*self, {2 * ny, 2 * ny}, "bench");
    for (auto* self : {&gv::up_contact_selfm, &gv::down_contact_selfm})
        sq3::spin_arrays::ensure(*self, {2 * nx, 2 * nx}, "bench");
    gv::negfspindirectoryc = "NEGF_spin/";
    std::filesystem::create_directories("NEGF_spin/transmissions");
}

double seconds_since(clock_type::time_point t) {
    return std::chrono::duration<double>(clock_type::now() - t).count();
}

double last_value(const std::string& name) {
    std::ifstream f("NEGF_spin/transmissions/" + name);
    double e = 0.0, t = 0.0;
    for (std::string line; std::getline(f, line);)
        std::istringstream(line) >> e >> t;
    return t;
}

} // namespace

int main(int argc, char** argv) {
    const int nx = argc > 1 ? std::atoi(argv[1]) : 30;
    const int ny = argc > 2 ? std::atoi(argv[2]) : 12;
    sq3::mod_parallel::use_one_blas_thread();
    bench_support::enter_scratch_dir("bench_semquill3_spin_negf_energy", {});
    set_wire(nx, ny);
    // In the second subband of the wire.
    const double t = pc::kinetic_y;
    const double e2 = 0.622482 + 2 * t * (1 - std::cos(2 * std::numbers::pi / (ny + 1)));
    const double energy =
        0.5 * (e2 + std::min(0.622482 + 2 * t * (1 - std::cos(3 * std::numbers::pi / (ny + 1))), e2 + 0.1));

    std::ostringstream quiet;
    sq3::out::set_stream(&quiet);
    double matrix = 1e30, leads = 1e30, contacts = 1e30, solve = 1e30, pairs = 1e30, total = 1e30;
    for (int repeat = 0; repeat < 3; ++repeat) {
        sq3::subroutines_spin::clean_output();
        const auto start = clock_type::now();
        auto t0 = clock_type::now();
        sq3::subroutines_spin::get_inverse_green(energy, 1, false);
        matrix = std::min(matrix, seconds_since(t0));
        t0 = clock_type::now();
        sq3::contacts::iterative_contact(1);
        sq3::contacts::iterative_contact(3);
        leads = std::min(leads, seconds_since(t0));
        t0 = clock_type::now();
        sq3::subroutines_spin::get_inverse_green(energy, 1, false);
        sq3::subroutines_spin::get_inverse_green(energy, 1, true);
        contacts = std::min(contacts, seconds_since(t0));
        t0 = clock_type::now();
        sq3::subroutines_spin::solve_green(1);
        solve = std::min(solve, seconds_since(t0));
        t0 = clock_type::now();
        sq3::subroutines_spin::get_transmission2(energy);
        pairs = std::min(pairs, seconds_since(t0));
        total = std::min(total, seconds_since(start));
    }
    const double up = last_value("left_right_spinup.dat"), down = last_value("left_right_spindown.dat");
    // The pair sums when all four leads broaden: every one of the 16 rows is
    // summed over its sites.
    sq3::subroutines_spin::get_inverse_green(energy, 1, false);
    for (int lead = 1; lead <= 4; ++lead)
        sq3::contacts::iterative_contact(lead);
    sq3::subroutines_spin::get_inverse_green(energy, 1, false);
    sq3::subroutines_spin::get_inverse_green(energy, 1, true);
    sq3::subroutines_spin::solve_green(1);
    double all_pairs = 1e30;
    for (int repeat = 0; repeat < 3; ++repeat) {
        const auto t0 = clock_type::now();
        sq3::subroutines_spin::get_transmission2(energy);
        all_pairs = std::min(all_pairs, seconds_since(t0));
    }
    sq3::out::set_stream(nullptr);
    std::printf(
        "spin NEGF, one energy, GaAs wire %d x %d nodes (N = %d), Rashba 0.1 eV nm, left and right leads\n",
        nx, ny, 2 * nx * ny);
    std::printf("  energy %.6f eV (second subband from %.6f eV)\n", energy, e2);
    std::printf("  device matrix           %9.4f s\n", matrix);
    std::printf("  two iterated leads      %9.4f s\n", leads);
    std::printf("  matrix with the leads   %9.4f s\n", contacts);
    std::printf("  Green's function solve  %9.4f s\n", solve);
    std::printf("  16 pair sums and files  %9.4f s\n", pairs);
    std::printf("  total                   %9.4f s   (target < 2 s)\n", total);
    std::printf("  16 pair sums, four leads on %5.4f s\n", all_pairs);
    std::printf("  left to right: spin up %.8f, spin down %.8f (2 open channels per spin)\n", up, down);
    return 0;
}
