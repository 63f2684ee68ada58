// The silicon pn diode of examples/semquill/diode.in end to end: the three current-voltage files, the
// current at 0.5 V against the long-diode law with the run's own intrinsic density, the ideality between
// 0.4 and 0.5 V, and a resumed run that takes every step from its resume files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "run_program.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::read_file;
using test_support::run_options;
using test_support::run_program;

namespace {

std::vector<double> numbers(const std::string& line) {
    std::istringstream in(line);
    std::vector<double> v;
    for (double x; in >> x;)
        v.push_back(x);
    return v;
}

// The value of a two-column field file at the row nearest to x.
double valueAt(const std::filesystem::path& file, double x) {
    double best = 0, distance = 1e300;
    for (const std::string& line : lines_of(read_file(file))) {
        const auto v = numbers(line);
        if (v.size() >= 2 && std::abs(v[0] - x) < distance) {
            distance = std::abs(v[0] - x);
            best = v[1];
        }
    }
    return best;
}

test_support::run_result runDiode(const std::filesystem::path& dir, const std::vector<std::string>& options) {
    run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    o.timeout_seconds = 300;
    std::vector<std::string> args = options;
    args.push_back("diode.in");
    return run_program(SEMQUILL_EXE, args, o);
}

} // namespace

TEST(Diode, LongDiodeLawAndResume) {
    const auto dir = fresh_dir("diode");
    std::filesystem::copy_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in", dir / "diode.in");
    const auto r = runDiode(dir, {});
    ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    const auto root = dir / "output" / "diode";
    // The solvers' timing summaries end with the run time.
    const auto out = lines_of(r.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().rfind("Simulator Run Time: ", 0), 0u) << out.back();

    // 21 steps, the p contact's bias first; no photocurrent without radiative recombination.
    const auto iv = lines_of(read_file(root / "iv_characteristics.dat"));
    ASSERT_EQ(iv.size(), 22u);
    EXPECT_EQ(iv[0], "p_V n_V p_I n_I ");
    EXPECT_EQ(lines_of(read_file(root / "iv_electrons.dat"))[0], "p_V n_V p_I n_I ");
    std::vector<double> V, J;
    for (std::size_t i = 1; i < iv.size(); ++i) {
        const auto v = numbers(iv[i]);
        ASSERT_EQ(v.size(), 4u) << iv[i];
        V.push_back(v[0]);
        J.push_back(v[2]);
        // The same current leaves at the n contact, within what the loop's residual leaves open.
        EXPECT_NEAR(v[2], -v[3], 1e-3 * std::abs(v[2]) + 1e-9) << iv[i];
    }
    EXPECT_DOUBLE_EQ(V.front(), 0.0);
    EXPECT_DOUBLE_EQ(V.back(), 0.5);

    // The long-diode law: J_S = q ni^2 (D_n / (L_n N_A) + D_p / (L_p N_D)) (exp(V / V_T) - 1) with the
    // database's silicon record: mu_n 1400, mu_p 450 cm^2/Vs, tau 3.95e-4 s, nref 7.1e15 cm^-3.
    const double q = 1.60217653e-19, kT = 1.3806505e-23 * 300 / q; // V
    const double N = 1e16, tau = 3.95e-4 / (1 + N / 7.1e15);
    const double Dn = 1400 * kT, Dp = 450 * kT;
    const double Ln = std::sqrt(Dn * tau), Lp = std::sqrt(Dp * tau);
    const double ni = valueAt(root / "density_intrinsic.dat", 2.0e6); // cm^-3
    ASSERT_GT(ni, 1e9);
    ASSERT_LT(ni, 1e11);
    const double JS = q * ni * ni * (Dn / (Ln * N) + Dp / (Lp * N)) * (std::exp(0.5 / kT) - 1);
    const double ratio = std::abs(J.back()) / JS;
    std::printf("diode: J(0.5 V) = %.6e A/cm^2, J_S = %.6e A/cm^2, ratio %.4f, ni = %.6e cm^-3\n",
                std::abs(J.back()), JS, ratio, ni);
    EXPECT_GE(ratio, 0.95);
    EXPECT_LE(ratio, 1.5);
    EXPECT_LT(std::abs(J.front()), 1e-12 * std::abs(J.back()));
    const double ideality = (0.1 / kT) / std::log(J[20] / J[16]);
    EXPECT_GE(ideality, 1.0);
    EXPECT_LE(ideality, 1.25);

    // Every step folder holds the resume files.
    for (const char* step : {"sweep_000", "sweep_020"})
        for (const char* file : {"raw_potential.dat", "raw_efermi.dat", "raw_hfermi.dat"}) {
            const std::string bytes = read_file(root / step / file);
            ASSERT_GE(bytes.size(), 3u) << step << file;
            EXPECT_EQ(bytes.substr(0, 3), std::string("\x04\x04\x08")) << step << file;
        }

    // Resumed: no step is solved again, and the same lines come out. The contact currents of a resumed step
    // take mobilities computed from the resumed state.
    const auto resumed = runDiode(dir, {"-r"});
    ASSERT_EQ(resumed.status, 0) << resumed.out.substr(resumed.out.size() > 4000 ? resumed.out.size() - 4000
                                                                                 : 0);
    EXPECT_EQ(resumed.out.find("SOLVING CURRENT-POISSON"), std::string::npos);
    const auto again = lines_of(read_file(root / "iv_characteristics.dat"));
    ASSERT_EQ(again.size(), iv.size());
    for (std::size_t i = 1; i < iv.size(); ++i) {
        const auto a = numbers(iv[i]), b = numbers(again[i]);
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(a[k], b[k], 1e-6 * std::abs(a[k]) + 1e-300) << i;
    }

    // A step folder that holds only the potential solves that step again, starting from it.
    std::filesystem::remove(root / "sweep_020" / "raw_efermi.dat");
    std::filesystem::remove(root / "sweep_020" / "raw_hfermi.dat");
    const auto partial = runDiode(dir, {"-r"});
    ASSERT_EQ(partial.status, 0);
    int solved = 0;
    for (std::size_t at = partial.out.find("SOLVING CURRENT-POISSON"); at != std::string::npos;
         at = partial.out.find("SOLVING CURRENT-POISSON", at + 1))
        ++solved;
    EXPECT_EQ(solved, 1);
    const auto last = numbers(lines_of(read_file(root / "iv_characteristics.dat")).back());
    EXPECT_NEAR(last[2], J.back(), 1e-4 * std::abs(J.back()));
    EXPECT_TRUE(std::filesystem::exists(root / "sweep_020" / "raw_efermi.dat"));
}

// A current-Poisson loop that reaches its iteration limit warns and the step goes on; the run's last lines
// name every such step and the run ends with the fatal exit code.
TEST(Diode, UnconvergedLoopsAreNamedAtTheEnd) {
    const auto dir = fresh_dir("diode_unconverged");
    std::string text = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"iterations = 200", "iterations = 3"},
                                   {"steps = 20", "steps = 2"}}) {
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    test_support::write_file(dir / "diode.in", text);
    const auto r = runDiode(dir, {});
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(
        r.out.find("WARNING: Maximum number of iterations exceeded! CURRENT-POISSON failed to converge!!"),
        std::string::npos);
    const auto lines = lines_of(r.out);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"WARNING: The Poisson solution did not converge in 2 bias steps:",
                                        "  bias step 1 (sweep_001): current-Poisson iteration",
                                        "  bias step 2 (sweep_002): current-Poisson iteration"}));
    EXPECT_EQ(lines_of(read_file(dir / "output" / "diode" / "iv_characteristics.dat")).size(), 4u);
}
