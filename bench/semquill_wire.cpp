// The states of a quantum wire: a 20 nm square GaAs cross-section at 300 K on 101 x 101 nodes (0.2 nm) with
// Dirichlet walls, the ten lowest Gamma states by ARPACK on the plain polynomial filter, run through the
// simulation object. Prints the wall time of the run and of its quantum solution (target: under 3 s) and
// E11, E12, E21 above the band edge against the box levels c pi^2 (n^2 + m^2) / (m L^2), c = hbar^2 / 2 m0,
// m = 0.067 (28.062 and 70.155 meV; target: within 0.05 %).
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "numerics/blas_threads.hpp"
#include "semquill_quantum_run.hpp"

int main() {
    semquill::useOneBlasThread();
    const std::string text =
        "global { simulate2D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300 "
        "substrate { name = \"GaAs\" } }\n"
        "run { solve_quantum {} }\noutput { directory = \"out\" }\n"
        "grid { xgrid { line { pos = 0 spacing = 0.2 } line { pos = 20 spacing = 0.2 } }\n"
        "       ygrid { line { pos = 0 spacing = 0.2 } line { pos = 20 spacing = 0.2 } } }\n"
        "contacts { fermi { name = c bias = 0 } }\n"
        "structure { region { everywhere {} binary { name = \"GaAs\" } }\n"
        "  region { rectangle { x = [0, 0.2] y = [0, 0.2] } contact { name = c } } }\n"
        "classical { Gamma {} }\n"
        "quantum { region { name = wire x = [0, 20] y = [0, 20] boundary { x = dirichlet y = dirichlet }\n"
        "  Gamma { num_ev = 10 } } }\n";
    const auto run = bench_support::runQuantum("semquill_bench_wire", text);
    const auto E = run.spectrum("wire_gamma");
    const double Ec = run.logged("conduction band minimum: ");
    std::printf("wire 101 x 101 nodes, 10 states: %.3f s for the run, %.3f s in the quantum solution\n",
                run.seconds, run.quantumSeconds);
    if (E.size() < 3) {
        std::printf("wire: only %zu states written\n", E.size());
        return 1;
    }
    const double c = 0.0380998208, L = 20, m = 0.067, pi = std::numbers::pi;
    const double E11 = c * pi * pi * 2 / (m * L * L), E12 = c * pi * pi * 5 / (m * L * L);
    const double states[3] = {E[0] - Ec, E[1] - Ec, E[2] - Ec}, closed[3] = {E11, E12, E12};
    const char* names[3] = {"E11", "E12", "E21"};
    for (int i = 0; i < 3; ++i)
        std::printf("%s = %.4f meV (box level %.4f meV, %+.4f %%)\n", names[i], states[i] * 1e3,
                    closed[i] * 1e3, (states[i] / closed[i] - 1) * 100);
    return 0;
}
