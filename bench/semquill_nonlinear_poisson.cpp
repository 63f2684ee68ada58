// The nonlinear Poisson solve of a GaAs pn junction at zero bias (1e17 cm^-3 on both sides of 1000 nm, 300
// K, charge-neutral contacts on the outer cells), run through the simulation object from set-up to the
// step's output: in 1D on 10^4 + 1 points (0.1 nm), and extruded to 401 x 401 points (2.5 nm along the
// junction, 1 nm across). Prints the wall time of each run with its Newton steps and linear-solver
// iterations (products of the conjugate-gradient solves; the 1D systems are solved directly).
// Arguments: the 1D spacing (default 0.1 nm) and the 2D points per direction (default 401).
//
// The Poisson solve alone is timed: the quasi-Fermi levels are held at those a run starts from in
// equilibrium, -e times the contact bias (0), instead of coming from the drift-diffusion solver.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "driver/file_names.hpp"
#include "driver/output.hpp"
#include "driver/simulator.hpp"
#include "numerics/blas_threads.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "numerics/units.hpp"
#include "semquill_equilibrium_simulator.hpp"
#include "unique_scratch_dir.hpp"

using namespace semquill;

namespace {

std::string junction(int dimension, double spacing, double width) {
    const bool two = dimension == 2;
    auto shape = [&](const std::string& x) {
        return two ? "rectangle { x = " + x + " y = [0, " + std::to_string(width) + "] }"
                   : "line { x = " + x + " }";
    };
    std::ostringstream s;
    s << "global { simulate" << dimension << "D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } "
      << "temperature = 300 substrate { name = \"GaAs\" } }\n"
      << "run { solve_poisson {} }\noutput { directory = \"out\" }\n"
      << "grid { xgrid { line { pos = 0 spacing = " << spacing << " } line { pos = 1000 spacing = " << spacing
      << " } }";
    if (two) s << " ygrid { line { pos = 0 spacing = 1 } line { pos = " << width << " spacing = 1 } }";
    s << " }\n"
      << "contacts { charge_neutral { name = p bias = 0 } charge_neutral { name = n bias = 0 } }\n"
      << "impurities { acceptor { name = C degeneracy = 4 energy = 0.026 } "
      << "donor { name = Si degeneracy = 2 energy = 0.006 } }\n"
      << "structure {\n"
      << " region { " << shape("[0, 500]")
      << " binary { name = \"GaAs\" } doping { constant { name = C conc = 1e17 } } }\n"
      << " region { " << shape("[500, 1000]")
      << " binary { name = \"GaAs\" } doping { constant { name = Si conc = 1e17 } } }\n"
      << " region { " << shape("[0, " + std::to_string(spacing) + "]") << " contact { name = p } }\n"
      << " region { " << shape("[" + std::to_string(1000 - spacing) + ", 1000]")
      << " contact { name = n } }\n"
      << "}\nclassical { Gamma {} HH {} LH {} }\n";
    return s.str();
}

// Sums the integers after every occurrence of key in text; counts the occurrences when count is set.
long total(const std::string& text, const std::string& key, bool count) {
    long sum = 0;
    for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 1))
        sum += count ? 1 : std::atol(text.c_str() + at + key.size());
    return sum;
}

void run(const char* name, int dimension, double spacing, double width) {
    const std::filesystem::path dir = bench_support::unique_scratch_dir("semquill_bench_nonlinear_poisson");
    std::ofstream(dir / "device.in") << junction(dimension, spacing, width);
    std::ostringstream captured;
    std::streambuf* saved = std::cout.rdbuf(captured.rdbuf());
    double seconds = 0;
    {
        test_support::EquilibriumSimulator simulator(false);
        simulator.load((dir / "device.in").string(), Path(SEMQUILL_DATA_DIR "/semquill").toString());
        const auto start = std::chrono::steady_clock::now();
        simulator.run(3);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::cout.rdbuf(saved);
        if (!simulator.unconvergedSteps.empty())
            std::printf("%s: the Poisson solve did NOT converge\n", name);
    }
    std::cout.rdbuf(saved);
    const std::string text = captured.str();
    out::text(formatString("%s: %.3f s for set-up, Poisson solve and output; %ld Newton steps, %ld linear "
                           "iterations\n",
                           name, seconds, total(text, "Newton step:", true),
                           total(text, "cg matmuls:", false)));
    std::filesystem::remove_all(dir);
}

} // namespace

int main(int argc, char** argv) {
    useOneBlasThread();
    out::stream().precision(14);
    const double spacing = argc > 1 ? std::atof(argv[1]) : 0.1;
    const int points = argc > 2 ? std::atoi(argv[2]) : 401;
    run(formatString("1D %d points", int(1000 / spacing + 1.5)).c_str(), 1, spacing, 0);
    run(formatString("2D %d x %d points", points, points).c_str(), 2, 1000.0 / (points - 1), points - 1);
    return 0;
}
