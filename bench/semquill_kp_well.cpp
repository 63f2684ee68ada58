// The 8-band k.p states of a quantum well: 10 nm GaAs between 7.5 nm Al(0.3)Ga(0.7)As barriers at 4 K on 251
// nodes (0.1 nm), Dirichlet ends, two electron and four hole states at k = 0, holes and electrons apart by
// shift-invert ARPACK at the band gap, run through the simulation object. Prints the wall time of the run
// and of its quantum solution (target: under 2 s) and the states' energies above and below the well's band
// edges.
#include <cstdio>
#include <string>

#include "numerics/blas_threads.hpp"
#include "semquill_quantum_run.hpp"

int main() {
    semquill::useOneBlasThread();
    const std::string text =
        "global { simulate1D {} crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } temperature = 4 "
        "substrate { name = \"GaAs\" } }\n"
        "run { solve_quantum {} }\noutput { directory = \"out\" }\n"
        "grid { xgrid { line { pos = 0 spacing = 0.1 } line { pos = 25 spacing = 0.1 } } }\n"
        "contacts { fermi { name = c bias = 0 } }\n"
        "structure { region { everywhere {} ternary_constant { name = \"AlGaAs\" alloy_x = 0.3 } }\n"
        "  region { line { x = [7.5, 17.5] } binary { name = \"GaAs\" } }\n"
        "  region { line { x = [0, 0.1] } contact { name = c } } }\n"
        "classical { Gamma {} HH {} LH {} }\n"
        "quantum { region { name = well x = [0, 25] boundary { x = dirichlet } no_density = yes\n"
        "  kp_8band { num_electrons = 2 num_holes = 4 } } }\n";
    const auto run = bench_support::runQuantum("semquill_bench_kp_well", text);
    const auto E = run.spectrum("well_kp8");
    const double Ec = run.logged("conduction band minimum: "), Ev = run.logged("valence band maximum: ");
    std::printf("8-band well 251 nodes, 2 + 4 states: %.3f s for the run, %.3f s in the quantum solution\n",
                run.seconds, run.quantumSeconds);
    if (E.size() != 6) {
        std::printf("8-band well: %zu states written\n", E.size());
        return 1;
    }
    for (int i = 0; i < 4; ++i)
        std::printf("hole %d: %.3f meV below the valence-band edge\n", 4 - i, (Ev - E[std::size_t(i)]) * 1e3);
    for (int i = 4; i < 6; ++i)
        std::printf("electron %d: %.3f meV above the conduction-band edge\n", i - 3,
                    (E[std::size_t(i)] - Ec) * 1e3);
    return 0;
}
