// The interband absorption of the example qw_absorption_kp_1d.in (41
// nodes, N = 328, 105 k-parallel points of the 27 x 27 grid), in process:
// (a) the example without optics (the k.p states the run solves before the
// optics), (b) the example, (c) the example reading the states of (b)
// back. Prints the wall time of each run and the optics' own share, (b) -
// (a) computing and (c) - (a) reading back.
// Usage: bench_semquill3_well_absorption
#include "sq3_scratch_dir.hpp"
#include "sq3_whole_run.hpp"

#include <cstdio>
#include <string>

int main() {
    bench_support::enter_scratch_dir("bench_semquill3_well_absorption",
                                     {"keywords.in", "db_keys.in", "database.in"});
    const std::string example = bench_support::sq3_example("qw_absorption_kp_1d.in");
    const std::string on = " calculate-optics        = yes\n";
    std::string off = example, back = example;
    if (!bench_support::replace(off, on, " calculate-optics        = no\n") ||
        !bench_support::replace(back, on, on + " read-in-k-points = yes\n"))
        return 1;
    bool done = false;
    const auto finished = [&](const std::string& out) {
        done = out.find(" CalculateOptics: Done optics.\n") != std::string::npos;
    };
    const auto a = bench_support::best_of_three(
        off, [](const std::string&) {}, 1);
    const auto b = bench_support::best_of_three(example, finished, 1);
    const bool b_done = done;
    done = false;
    const auto c = bench_support::best_of_three(back, finished, 1);
    for (const auto* r : {&a, &b, &c})
        if (!r->failure.empty()) {
            std::printf("a run stopped: %s\n", r->failure.c_str());
            return 1;
        }
    std::printf("without optics: %.2f s\n", a.seconds);
    std::printf("with optics:    %.2f s  (optics %.2f s, target < 15 s)%s\n", b.seconds,
                b.seconds - a.seconds, b_done ? "" : "  [optics not done]");
    std::printf("read back:      %.2f s  (optics %.2f s, target < 3 s)%s\n", c.seconds, c.seconds - a.seconds,
                done ? "" : "  [optics not done]");
    return 0;
}
