// F_{1/2} over many arguments (default 10^7, spread over -20 <= x <= 60):
// the rational approximation against the general algorithm (relerr 1e-14).
// Usage: bench_semquill3_fermi [count]
#include "common/output.hpp"
#include "numerical_library/fermi_functions/fermi_functions.hpp"
#include "numerical_library/fermi_functions/fmdirac.hpp"

#include <chrono>
#include <cstdlib>
#include <vector>

// Both methods run over the same precomputed arguments, so filling the array is not timed and the
// two sums can be compared directly.
int main(int argc, char** argv) {
    using clock = std::chrono::steady_clock;
    const long count = argc > 1 ? std::atol(argv[1]) : 10000000L;
    std::vector<double> x(static_cast<std::size_t>(count));
    // The upper end 60 is never reached: a count of 4 gives -20, 0, 20 and 40.
    for (long i = 0; i < count; ++i)
        x[static_cast<std::size_t>(i)] = -20.0 + 80.0 * static_cast<double>(i) / count;

    // Returns the seconds and the sum; since the sum is printed later, the compiler cannot drop
    // the calls.
    auto time = [&](auto f) {
        const auto t0 = clock::now();
        double sum = 0.0;
        for (double v : x)
            sum += f(v);
        const double s = std::chrono::duration<double>(clock::now() - t0).count();
        return std::pair{s, sum};
    };
    const auto [ta, sa] = time([](double v) { return sq3::fmdirac::fd_phalf(v); });
    const auto [tg, sg] = time([](double v) { return sq3::fermi_functions::fermi1_2(v, "3", 1.0e-14); });

    sq3::out::print({"F_1/2 over", count, "arguments"});
    sq3::out::write("(1x,A,F10.4,A,F10.2,A)",
                    {"rational approximation: ", ta, " s  ", 1e9 * ta / count, " ns/call"});
    sq3::out::write("(1x,A,F10.4,A,F10.2,A)",
                    {"general algorithm:      ", tg, " s  ", 1e9 * tg / count, " ns/call"});
    // F_1/2 grows roughly as x^1.5, so large arguments dominate the sums: errors at negative x
    // hardly show here, and errors of opposite sign cancel.
    sq3::out::write("(1x,A,ES12.4)", {"relative difference of the sums: ", sa / sg - 1.0});
    return 0;
}
