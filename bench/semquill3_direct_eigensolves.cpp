// The direct (LAPACK) eigensolves of quantum clusters, run by the built
// program on inputs derived from the examples, in a scratch directory:
//  (a) the CBR channel of 40 x 41 nodes with the banded single-band solver
//      (200 of 1640 states), its transmission on 251 energies;
//  (b) the 2D GaAs/AlGaAs wire on a 17 x 17 node cluster, 6-band holes
//      (1734 unknowns) with the dense solver, (c) the same with box
//      integration and the banded solver;
//  (d) the 3D dot on an 11^3 node cluster with the banded single-band
//      solver, electrons and holes;
//  (e) the 8-band well (electrons and holes, three k-parallel points each,
//      index-window solver) at 0.5, 0.25 and 0.125 nm cells (N = 808, 1608,
//      3208).
// Prints the wall time of each run and the solve times the program lists.
// Usage: bench_semquill3_direct_eigensolves [--no-fine] [PROGRAM ...]
// (--no-fine skips the 0.125 nm well). Each PROGRAM (a semquill3 binary, for
// example of an older build) runs every case in turn, in its own folder, and
// each case prints one line per program; without PROGRAM, this build's.
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct figures {
    double wall = 0;
    std::vector<double> solves; // seconds per listed solve
    int status = 0;
};

figures run_one(const std::string& program, const std::string& name, const std::string& input) {
    std::ofstream(name + ".in") << input;
    const std::string command = "\"" + program + "\" -inputfile " + name + ".in > " + name + ".out 2>&1";
    const auto t = std::chrono::steady_clock::now();
    figures f;
    f.status = std::system(command.c_str());
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
    std::ifstream out(name + ".out");
    for (std::string l; std::getline(out, l);)
        if (l.rfind(" CPU time:", 0) == 0 && l.find("total time") != std::string::npos)
            f.solves.push_back(std::atof(l.c_str() + 10));
    return f;
}

// The programs that run each case, each in its own folder (p1, p2, ...) of
// the scratch directory, which holds a copy of the data files.
std::vector<std::string> programs;

// `input` as `name`.in in the folder of every program, run there by it.
std::vector<figures> run(const std::string& name, const std::string& input) {
    std::vector<figures> all;
    for (std::size_t p = 0; p < programs.size(); ++p) {
        const std::filesystem::path home = std::filesystem::current_path();
        std::string folder = "p";
        folder += std::to_string(p + 1);
        const std::filesystem::path dir = home / folder;
        std::filesystem::create_directories(dir);
        for (const char* f : {"keywords.in", "db_keys.in", "database.in"})
            std::filesystem::copy_file(home / f, dir / f, std::filesystem::copy_options::skip_existing);
        std::filesystem::current_path(dir);
        all.push_back(run_one(programs[p], name, input));
        std::filesystem::current_path(home);
    }
    return all;
}

void print(const char* what, const std::vector<figures>& all, double target) {
    std::printf("%s", what);
    if (target > 0) std::printf(" (target < %.0f s)", target);
    std::printf("\n");
    for (std::size_t p = 0; p < all.size(); ++p) {
        const figures& f = all[p];
        std::printf("    p%zu: run %.2f s%s", p + 1, f.wall, f.status != 0 ? "  [run failed]" : "");
        if (!f.solves.empty()) {
            std::printf("; solves:");
            for (double s : f.solves)
                std::printf(" %.2f", s);
            std::printf(" s");
        }
        std::printf("\n");
    }
}

// `text` with its first `from` replaced by `to`; an example that lacks
// `from` ends the benchmark.
std::string edited(std::string text, const char* from, const char* to, const char* example) {
    if (bench_support::replace(text, from, to)) return text;
    std::printf("example %s changed: cannot derive the case\n", example);
    std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
    bool fine = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-fine") == 0)
            fine = false;
        else
            programs.push_back(std::filesystem::absolute(argv[i]).string());
    }
    if (programs.empty()) programs.push_back(SEMQUILL3_EXE);
    bench_support::enter_scratch_dir("bench_semquill3_direct_eigensolves",
                                     {"keywords.in", "db_keys.in", "database.in"});

    const std::vector<figures> a = run(
        "cbr_channel_laband",
        edited(bench_support::sq3_example("cbr_channel_2d.in"), " schroedinger-1band-ev-solv      = arpack",
               " schroedinger-1band-ev-solv      = laband\n schroedinger-masses-anisotropic = box",
               "cbr_channel_2d.in"));
    const std::string wire =
        edited(bench_support::sq3_example("wire_gaas_algaas_kp6_2d.in"),
               "x-coordinates = 7d0 17d0  y-coordinates = 7d0 17d0",
               "x-coordinates = 4d0 20d0  y-coordinates = 4d0 20d0", "wire_gaas_algaas_kp6_2d.in");
    const std::vector<figures> b = run("wire_kp6_dense", wire);
    const std::vector<figures> c =
        run("wire_kp6_banded",
            edited(wire, " schroedinger-kp-ev-solv   = lapack",
                   " schroedinger-kp-ev-solv   = laband\n schroedinger-kp-discretization = box-integration",
                   "wire_gaas_algaas_kp6_2d.in"));
    const std::vector<figures> d =
        run("dot_3d_laband",
            edited(bench_support::sq3_example("dot_exciton_3d.in"),
                   " coulomb-matrix-element = yes\n calculate-exciton      = yes\n"
                   " exciton-iterations     = 10\n exciton-residual       = 1d-4\n",
                   " schroedinger-1band-ev-solv = laband\n schroedinger-masses-anisotropic = box\n",
                   "dot_exciton_3d.in"));

    const std::string well = bench_support::sq3_example("qw_gaas_algaas_kp_1d.in");
    struct grid {
        const char *nodes, *label;
    };
    std::vector<grid> grids = {{" x-nodes        = 39  19  39", "0.5 nm (N = 808)"},
                               {" x-nodes        = 79  39  79", "0.25 nm (N = 1608)"}};
    if (fine) grids.push_back({" x-nodes        = 159  79  159", "0.125 nm (N = 3208)"});
    std::vector<std::vector<figures>> e;
    for (const grid& g : grids)
        e.push_back(run("well_kp8",
                        edited(well, " x-nodes        = 79  39  79", g.nodes, "qw_gaas_algaas_kp_1d.in")));

    std::printf("direct eigensolves, one thread\n");
    for (std::size_t p = 0; p < programs.size(); ++p)
        std::printf("  p%zu = %s\n", p + 1, programs[p].c_str());
    print("  CBR channel 40 x 41, laband, 200 of 1640 states", a, 2);
    print("  wire 17 x 17, 6-band holes (1734 unknowns), lapack", b, 5);
    print("  wire 17 x 17, 6-band holes, box integration, laband", c, 5);
    print("  dot 11^3, single band, laband, electrons and holes", d, 5);
    for (std::size_t k = 0; k < grids.size(); ++k) {
        const std::string what =
            std::string("  8-band well, LAPACK-ZHEEVX, el + hl, 3 k points, ") + grids[k].label;
        print(what.c_str(), e[k], 0);
    }
    return 0;
}
