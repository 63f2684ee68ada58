// The iterative k.p eigensolvers on whole runs at k = 0:
// 1. a 2D GaAs/Al0.3Ga0.7As wire (10 x 10 nm core, 20 x 20 nm quantum
//    cluster, cells of 0.5 nm: 1681 points, N = 10,086 for 6x6 and 13,448
//    for 8x8): 8 "6x6kp" hole states and 4 "8x8kp" electron states, one
//    row per solver of the table below;
// 2. the 1D 8x8 GaAs/Al0.3Ga0.7As well (10 nm in 50 nm) on 1001 points
//    (N = 8008): 20 electron states by "Jacobi-Davidson".
// Each run is timed once (set-up included) and its states are printed.
// With the check on, the wire rows are repeated on a copy with cells of
// 1 nm (441 points) and compared with the dense solve of that copy
// ("lapack", the dense solver the 2D input accepts), the largest deviation
// printed; the dense solves of the copy take minutes.
// Usage: bench_semquill3_kp_iterative [check: 1 (default) or 0] [cases: all
// (default) or 1d, the well alone, without the wire rows and their check]
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A model block: the carrier's section, its model and its number of states.
struct model {
    const char* label;
    const char* section; // "electrons" or "holes"
    const char* name;    // "6x6kp" or "8x8kp"
    const char* bands;   // the band-number specifier and its value
    int states;
};

const model holes6{"6x6 holes", "holes", "6x6kp", "valence-band-numbers           = 1 2 3", 8};
const model electrons8{"8x8 electrons", "electrons", "8x8kp", "conduction-band-numbers        = 1", 4};

// One line per solve of the wire; another solver of a model is one more row.
struct wire_row {
    const model* m;
    const char* solver;
};
const wire_row wire_rows[] = {
    {&holes6, "arpack"},     {&holes6, "chearn"}, {&holes6, "it_jam"}, {&electrons8, "Jacobi-Davidson"},
    {&electrons8, "arpack"},
};

std::string model_block(const model& m, int states) {
    std::ostringstream s;
    const bool holes = std::string(m.section) == "holes";
    s << "$quantum-model-" << m.section << "\n model-number = 1  cluster-numbers = 1  model-name = " << m.name
      << "\n method-of-brillouin-zone-integration = 1D\n " << m.bands
      << "\n number-of-eigenvalues-per-band = ";
    for (int b = 0; b < (holes ? 3 : 1); ++b)
        s << states << ' ';
    s << "\n separation-model               = eigenvalue\n boundary-condition-100         = Dirichlet\n"
         " boundary-condition-010         = Dirichlet\n num-kp-parallel                = "
         "1\n$end_quantum-model-"
      << m.section << "\n";
    return s.str();
}

// The wire with cells of h nm: domain 30 x 30 nm, core 10..20 nm, quantum
// cluster 5..25 nm.
std::string wire_input(double h, const model& m, const std::string& solver) {
    const int nodes = static_cast<int>(std::lround(10 / h)) - 1;
    std::ostringstream s;
    s << "$global-settings\n output-directory = output/\n debug-level = 0\n number-of-parallel-threads = 1\n"
         "$end_global-settings\n"
         "$simulation-dimension\n dimension = 2\n orientation = 1 1 0\n$end_simulation-dimension\n"
         "$domain-coordinates\n x-coordinates = 0d0 30d0\n y-coordinates = 0d0 30d0\n"
         " pseudomorphic-on = GaAs\n$end_domain-coordinates\n"
         "$regions\n region-number = 1  base-geometry = rectangle  region-priority = 1  x-coordinates = 0d0 "
         "30d0  y-coordinates = 0d0 30d0\n region-number = 2  base-geometry = rectangle  region-priority = 2 "
         " "
         "x-coordinates = 10d0 20d0  y-coordinates = 10d0 20d0\n$end_regions\n"
         "$grid-specification\n x-grid-lines = 0d0 10d0 20d0 30d0\n x-nodes = "
      << nodes << ' ' << nodes << ' ' << nodes
      << "\n x-grid-factors = 1d0 1d0 1d0\n y-grid-lines = 0d0 10d0 20d0 30d0\n y-nodes = " << nodes << ' '
      << nodes << ' ' << nodes
      << "\n y-grid-factors = 1d0 1d0 1d0\n$end_grid-specification\n"
         "$region-cluster\n cluster-number = 1  region-numbers = 1 3\n cluster-number = 2  region-numbers = "
         "2\n$end_region-cluster\n"
         "$material\n material-number = 1  material-name = Al(x)Ga(1-x)As  alloy-function = constant  "
         "cluster-numbers = 1\n material-number = 2  material-name = GaAs  cluster-numbers = "
         "2\n$end_material\n"
         "$alloy-function\n material-number = 1  function-name = constant  xalloy = "
         "0.3d0\n$end_alloy-function\n"
         "$global-parameters\n lattice-temperature = 300.0d0\n$end_global-parameters\n"
         "$simulation-flow-control\n flow-scheme = 3\n strain-calculation = zero-strain-amorphous\n"
         "$end_simulation-flow-control\n"
         "$numeric-control\n simulation-dimension = 2\n zero-potential = yes\n"
         " 8x8kp-params-rescale-S-to = one\n schroedinger-kp-ev-solv = "
      << solver
      << "\n$end_numeric-control\n"
         "$quantum-regions\n region-number = 1  region-priority = 1  base-geometry = rectangle  "
         "x-coordinates = 5d0 25d0  y-coordinates = 5d0 25d0\n$end_quantum-regions\n"
         "$quantum-cluster\n cluster-number = 1  region-numbers = 1\n$end_quantum-cluster\n"
      << model_block(m, m.states);
    return s.str();
}

// The 8x8 well example on 1001 points with 20 electron states at k = 0 and
// no holes; the solver may take 1000 steps (100 by default in 1D, too few
// for a matrix of this order).
std::string well_input(const std::string& solver) {
    std::string s = bench_support::sq3_example("qw_gaas_algaas_kp_1d.in");
    const auto holes = s.find("$quantum-model-holes");
    const auto end = s.find("$end_quantum-model-holes");
    if (holes != std::string::npos && end != std::string::npos)
        s.erase(holes, end + std::string("$end_quantum-model-holes").size() - holes);
    const bool ok =
        bench_support::replace(s, " x-nodes        = 79  39  79", " x-nodes        = 399  199  399") &&
        bench_support::replace(s, " number-of-eigenvalues-per-band       = 4",
                               " number-of-eigenvalues-per-band       = 20") &&
        bench_support::replace(s, " num-kp-parallel                      = 25",
                               " num-kp-parallel                      = 1") &&
        bench_support::replace(s, "= LAPACK-ZHEEVX", "= " + solver + "\n schroedinger-kp-iterations = 1000");
    return ok ? s : std::string();
}

// The wanted states of the first listing of a run: electrons (values above
// 0 eV in these structures) ascending, holes descending.
std::vector<double> states_of(const std::string& out, bool electrons, int wanted) {
    std::istringstream lines(out);
    std::string line;
    bool next = false;
    while (std::getline(lines, line)) {
        if (next) {
            std::istringstream v(line);
            std::vector<double> e;
            for (double x = 0; v >> x;)
                if ((x > 0) == electrons) e.push_back(x);
            if (e.empty()) {
                next = false;
                continue;
            }
            std::sort(e.begin(), e.end());
            if (!electrons) std::reverse(e.begin(), e.end());
            e.resize(std::min(e.size(), static_cast<std::size_t>(wanted)));
            return e;
        }
        next = line.rfind(" Eigenvalues (dir", 0) == 0;
    }
    return {};
}

struct solved {
    double seconds = 0;
    std::string failure;
    std::vector<double> states;
};

solved run_once(const std::string& input, bool electrons, int wanted) {
    solved r;
    const auto w = bench_support::best_of_three(
        input, [&](const std::string& out) { r.states = states_of(out, electrons, wanted); }, 1);
    r.seconds = w.seconds;
    r.failure = w.failure;
    return r;
}

void print_states(const std::vector<double>& e) {
    std::printf("   states [eV]:");
    for (double x : e)
        std::printf(" %.9f", x);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv) {
    const bool well_only = argc > 2 && std::string(argv[2]) == "1d";
    const bool check = (argc < 2 || std::atoi(argv[1]) != 0) && !well_only;
    bench_support::enter_scratch_dir("bench_semquill3_kp_iterative",
                                     {"keywords.in", "db_keys.in", "database.in"});
    if (!well_only)
        std::printf(
            "wire 20 x 20 nm, cells of 0.5 nm (1681 points), k = 0, one run each (set-up included)\n");
    for (const auto& row : wire_rows) {
        if (well_only) break;
        const bool electrons = std::string(row.m->section) == "electrons";
        const auto r = run_once(wire_input(0.5, *row.m, row.solver), electrons, row.m->states);
        if (!r.failure.empty()) {
            std::printf("%-14s %-16s stops: %s", row.m->label, row.solver, r.failure.c_str());
            continue;
        }
        std::printf("%-14s %-16s %8.2f s\n", row.m->label, row.solver, r.seconds);
        print_states(r.states);
    }
    const auto well = run_once(well_input("Jacobi-Davidson"), true, 20);
    if (well.failure.empty()) {
        std::printf("1D 8x8 well, 1001 points, 20 electron states, Jacobi-Davidson %8.2f s\n", well.seconds);
        print_states(well.states);
    } else {
        std::printf("1D 8x8 well, Jacobi-Davidson stops: %s", well.failure.c_str());
    }
    if (!check) return 0;
    std::printf("copy with cells of 1 nm (441 points) against the dense solve \"lapack\"\n");
    for (const model* m : {&holes6, &electrons8}) {
        const bool electrons = std::string(m->section) == "electrons";
        const auto reference = run_once(wire_input(1.0, *m, "lapack"), electrons, m->states);
        std::printf("%-14s %-16s %8.2f s\n", m->label, "lapack", reference.seconds);
        for (const auto& row : wire_rows) {
            if (row.m != m) continue;
            const auto r = run_once(wire_input(1.0, *m, row.solver), electrons, m->states);
            if (!r.failure.empty() || r.states.size() != reference.states.size()) {
                std::printf("%-14s %-16s no comparison: %s", m->label, row.solver,
                            r.failure.empty() ? "too few states\n" : r.failure.c_str());
                continue;
            }
            double worst = 0;
            for (std::size_t k = 0; k < r.states.size(); ++k)
                worst = std::max(worst, std::abs(r.states[k] - reference.states[k]));
            std::printf("%-14s %-16s %8.2f s  largest deviation %.2e eV (%s 1e-5 eV)\n", m->label, row.solver,
                        r.seconds, worst, worst < 1e-5 ? "within" : "NOT within");
        }
    }
    return 0;
}
