// Optics runs: the 8-band GaAs/Al(0.3)Ga(0.7)As well example (fourfold k grid of num_points 4: 31 solved k
// points, two polarizations, spectra of every transition) and a 50 nm line of synthesized electron and
// heavy-hole states. Prints the optics time of each run (the "Total Optics Calculation Time: " of the log),
// the time per solved k point of the well and the whole run's wall time.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "semquill_quantum_run.hpp"

namespace {

std::string example(const std::string& name) {
    std::ifstream in(SEMQUILL_DATA_DIR "/../examples/semquill/" + name + ".in");
    std::ostringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const std::string from = "directory = \"output/" + name + "\"";
    const auto at = s.find(from);
    if (at != std::string::npos) s.replace(at, from.size(), "directory = \"out\"");
    return s;
}

const char* const SYNTHESIZED_LINE =
    "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300\n"
    "  substrate { name = \"GaAs\" } }\n"
    "run { solve_quantum {} calculate_optics {} }\noutput { directory = \"out\" }\n"
    "grid { xgrid { line { pos = 0 spacing = 0.5 } line { pos = 50 spacing = 0.5 } } }\n"
    "contacts { fermi { name = c bias = 0 } }\n"
    "structure { region { line { x = [0, 50] } binary { name = \"GaAs\" } }\n"
    "  region { line { x = [0, 0.5] } contact { name = c } } }\n"
    "classical { Gamma {} HH {} LH {} }\n"
    "quantum { region { name = line x = [0, 50] no_density = yes\n"
    "  kp_8band { num_electrons = 2 num_holes = 2 } } }\n"
    "optics { name = line polarization { name = TE re = [0, 1, 0] }\n"
    "  test { synthesize { E = 2 HH = 2 CB_bandedge = 1.5 VB_bandedge = 0 E_mass = 0.067 HH_mass = 0.35 } } "
    "}\n";

} // namespace

int main() {
    const auto well = bench_support::runQuantum("bench_optics_well", example("optics_qw_kp8_1d"));
    const double optics = well.logged("Total Optics Calculation Time: ");
    std::printf("%-44s optics %.3f s (%.3f s per solved k point)   whole run %.3f s\n",
                "8-band well, C4, num_points 4, 31 k points", optics, optics / 31, well.seconds);
    const auto line = bench_support::runQuantum("bench_optics_synthesized", SYNTHESIZED_LINE);
    std::printf("%-44s optics %.3f s   whole run %.3f s\n", "50 nm line, synthesized states, 121 k points",
                line.logged("Total Optics Calculation Time: "), line.seconds);
    return 0;
}
