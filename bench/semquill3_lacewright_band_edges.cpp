// The GaAs supercell of the atomistic engine, periodic along x, y and z,
// with the sp3s* set without spin (five orbitals per atom): 10^4 and 10^5
// atoms. Times the supercell with its neighbour lists, the sparse
// Hamiltonian at Gamma and a Lanczos search with one guess per band edge,
// and prints the edges found with the number of Lanczos steps of each solve.
// Usage: bench_semquill3_lacewright_band_edges [small]   (small: 10^4 atoms only)
#include "common/output.hpp"
#include "electronic_structure/TightBinding/lacewright/band_edges.hpp"
#include "electronic_structure/TightBinding/lacewright/lanczos.hpp"
#include "electronic_structure/TightBinding/lacewright/tb_ham.hpp"
#include "lacewright_gaas_cells.hpp"
#include "unique_scratch_dir.hpp"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace sq3;
namespace lw = sq3::lacewright;
using clock_type = std::chrono::steady_clock;

double seconds(clock_type::time_point a, clock_type::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The step of the last check in a result file (its last line starts with it).
int last_step(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last.empty() ? 0 : std::stoi(last.substr(0, 5));
}

void run(const lw::vec3<int>& cells, const std::filesystem::path& dir) {
    lacewright_gaas::matrix("xyz");
    lacewright_gaas::sp3s_star(dir);
    std::ostringstream quiet;
    out::set_stream(&quiet);
    const auto t0 = clock_type::now();
    lacewright_gaas::cells(cells);
    const auto t1 = clock_type::now();
    lacewright_gaas::hamiltonian_sizes(false);
    lw::parameter.sparse_format = "upper";
    lw::sparse_ham();
    const auto t2 = clock_type::now();
    lw::parameter.tolerance = 1e-6;
    lw::parameter.lambda = 1.0;
    lw::lanczos(3000, (dir / "result_con.dat").string());
    const bool con_ok = lw::parameter.test;
    const double conduction = lw::lanczos_edge(1.0, 1.0, at1(lw::parameter.energy, 1), 0.0, true);
    lw::parameter.lambda = 0.3;
    lw::lanczos(3000, (dir / "result_val.dat").string());
    const bool val_ok = lw::parameter.test;
    const double valence = lw::lanczos_edge(0.3, 0.3, at1(lw::parameter.energy, 1), 0.0, false);
    const auto t3 = clock_type::now();
    out::set_stream(nullptr);
    std::printf("%d atoms, n_ham %d, %d stored elements: structure %.2f s, Hamiltonian %.2f s, "
                "Lanczos %.2f s, total %.2f s\n",
                lw::parameter.n_basis, lw::parameter.n_ham, lw::parameter.n_value, seconds(t0, t1),
                seconds(t1, t2), seconds(t2, t3), seconds(t0, t3));
    std::printf("  valence edge %.9f eV (%s, %d steps), conduction edge %.9f eV (%s, %d steps)\n", valence,
                val_ok ? "converged" : "not converged", last_step(dir / "result_val.dat"), conduction,
                con_ok ? "converged" : "not converged", last_step(dir / "result_con.dat"));
}

} // namespace

int main(int argc, char** argv) {
    const bool small = argc > 1 && std::strcmp(argv[1], "small") == 0;
    const std::filesystem::path dir = bench_support::unique_scratch_dir("bench_lacewright_band_edges");
    run({10, 25, 5}, dir);
    if (!small) run({25, 25, 20}, dir);
    std::filesystem::remove_all(dir);
    return 0;
}
