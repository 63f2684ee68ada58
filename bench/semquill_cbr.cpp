// Contact block reduction runs: the 1D barrier example (301 states, 206 energies) and a 2D GaAs waveguide of
// 100 x 40 nodes with two 1D leads, 200 states, ILDOS and 200 energies. Prints the CBR time of each run
// (the "CBR Time: " of the log) and the whole run's wall time. The simulation grid runs one line past the
// device so that the right lead region lies on an inner line of it.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "semquill_quantum_run.hpp"

namespace {

std::string readExample() {
    std::ifstream in(SEMQUILL_DATA_DIR "/../examples/semquill/cbr_barrier_1d.in");
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string from = "directory = \"output/cbr_barrier_1d\"";
    s.replace(s.find(from), from.size(), "directory = \"out\"");
    return s;
}

const char* const WAVEGUIDE = R"(global {
    simulate2D {}
    crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] }
    temperature = 300
    substrate { name = "GaAs" }
}
run { solve_quantum {} }
output { directory = "out" }
grid {
    xgrid {
        line { pos = 0 spacing = 0.5 }
        line { pos = 50 spacing = 0.5 }
    }
    ygrid {
        line { pos = 0 spacing = 0.5 }
        line { pos = 19.5 spacing = 0.5 }
    }
}
contacts { fermi { name = left bias = 0 } }
structure {
    region {
        rectangle { x = [0, 50] y = [0, 19.5] }
        binary { name = "GaAs" }
    }
    region {
        rectangle { x = [0, 1] y = [0, 19.5] }
        contact { name = left }
    }
}
classical { Gamma {} }
quantum {
    region {
        name = dev
        x = [0, 49.5]
        y = [0, 19.5]
        boundary { x = cbr y = dirichlet }
        Gamma { num_ev = 200 }
    }
    region {
        name = l1
        x = [0, 0]
        y = [0, 19.5]
        boundary { y = dirichlet }
        no_density = yes
        Gamma { num_ev = 10 }
    }
    region {
        name = l2
        x = [49.5, 49.5]
        y = [0, 19.5]
        boundary { y = dirichlet }
        no_density = yes
        Gamma { num_ev = 10 }
    }
}
cbr {
    name = dev
    lead { name = l1 }
    lead { name = l2 }
    abs_min_energy = 0.7
    abs_max_energy = 1.1
    delta_energy = 0.002005
    ildos = yes
}
)";

void report(const char* what, const bench_support::QuantumRun& run) {
    std::printf("%-52s CBR %.3f s   whole run %.3f s\n", what, run.logged("CBR Time: "), run.seconds);
}

} // namespace

int main() {
    report("1D barrier, 301 states, 206 energies", bench_support::runQuantum("bench_cbr_1d", readExample()));
    report("2D 100 x 40, two leads, 200 states, ILDOS, 200 energies",
           bench_support::runQuantum("bench_cbr_2d", WAVEGUIDE));
    return 0;
}
