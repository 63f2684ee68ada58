// One bias step of the 2D Si diode: the 2 um diode of the examples
// extruded 1 um along y on 200 x 100 nodes, flow scheme 4, block-iterative
// current-Poisson iteration with the box-integrated current equations
// solved by conjugate gradients, constant mobility and SRH recombination.
// The p contact starts at 0.25 V and steps to 0.3 V. Two whole in-process
// runs, one ending at 0.25 V and one going on to 0.3 V, differ by the step
// alone: its wall time, its current-Poisson iterations, the conjugate-
// gradient iterations of each of its current solves and the split of its
// time into current-matrix assembly, conjugate gradients and Poisson
// solves. Each run is the best of three, its split that of the repetition
// that spent the least in those three parts.
#include "current_block/current_work.hpp"

#include "sq3_current_runs.hpp"
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using bench_support::replace;

bool replace_all(std::string& text, const std::string& from, const std::string& to) {
    bool any = false;
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        any = true;
    }
    if (!any) std::printf("the example has no text '%s'\n", from.c_str());
    return any;
}

std::string diode(int steps) {
    std::string s = bench_support::sq3_example("pn_junction_si_current_2d.in");
    if (!replace_all(s, "0d0 100d0", "0d0 1000d0") ||
        !replace(s, " x-nodes        = 1 99 99 1", " x-nodes        = 1 97 96 1") ||
        !replace(s, " y-nodes        = 3", " y-nodes        = 98") ||
        !replace(s, "applied-voltage = 0d0", "applied-voltage = 0.25d0") ||
        !replace(s, "step-size = 0.1d0\n number-of-steps = 3",
                 "step-size = 0.05d0\n number-of-steps = " + std::to_string(steps)))
        return "";
    return s;
}

struct measured {
    double seconds = 0.0;
    std::vector<int> iterations; // current-Poisson iterations of every step
    sq3::current_work::totals spent;
    double current = 0.0; // p contact total current of the last step, A/m
    std::string failure;
};

measured run(int steps) {
    measured m;
    double least = 1e300;
    const auto w = bench_support::best_of_three(diode(steps), [&m, &least](const std::string& out) {
        m.iterations = bench_support::iterations_per_step(out);
        // The split of the repetition that spent the least.
        const auto& spent = sq3::current_work::spent;
        const double sum = spent.assembly_seconds + spent.cg_seconds + spent.poisson_seconds;
        if (sum < least) {
            least = sum;
            m.spent = spent;
        }
        m.current = bench_support::last_value("output/current/IV_characteristics2D.dat", 6);
    });
    m.seconds = w.seconds;
    m.failure = w.failure;
    return m;
}

} // namespace

int main() {
    bench_support::enter_scratch_dir("sq3_bench_diode2d", {"keywords.in", "db_keys.in", "database.in"});
    const measured start = run(0), step = run(1);
    for (const measured* m : {&start, &step})
        if (!m->failure.empty()) {
            std::printf("the run stopped: %s", m->failure.c_str());
            return 1;
        }
    const auto& a = start.spent;
    const auto& b = step.spent;
    std::printf("2D Si diode, 200 x 100 nodes, 0.25 V -> 0.3 V\n");
    std::printf("  whole run to 0.25 V: %.3f s, with the step to 0.3 V: %.3f s\n", start.seconds,
                step.seconds);
    std::printf("  the step: %.3f s, %d current-Poisson iterations, J(0.3 V) = %.5e A/m\n",
                step.seconds - start.seconds, step.iterations.empty() ? 0 : step.iterations.back(),
                step.current);
    std::printf("  of it: assembly %.3f s, conjugate gradients %.3f s, Poisson %.3f s\n",
                b.assembly_seconds - a.assembly_seconds, b.cg_seconds - a.cg_seconds,
                b.poisson_seconds - a.poisson_seconds);
    std::printf("  conjugate-gradient iterations of its %zu current solves:",
                b.cg_iterations.size() - a.cg_iterations.size());
    for (std::size_t k = a.cg_iterations.size(); k < b.cg_iterations.size(); ++k)
        std::printf(" %d", b.cg_iterations[k]);
    std::printf("\n");
    return 0;
}
