// The current-density profiles of the silicon diode of examples/semquill/diode.in: on every inner face the
// electron plus the hole current must equal the terminal current of "iv_characteristics.dat". The majority
// current next to a biased contact is carried by level differences of a few rounding units of the bias,
// so a profile taken from the levels as they are loses its digits (at 0.025 V the totals ran from 1.05e-11
// to 1.67e-11 A/cm^2 against 1.23e-11). The same for a GaAs diode with contacts of 10 nm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gaas_diode.hpp"
#include "run_program.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::read_file;
using test_support::replaced;

namespace {

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::vector<std::vector<double>> rows(const std::filesystem::path& file) {
    std::vector<std::vector<double>> out;
    for (const std::string& line : lines_of(read_file(file))) {
        std::istringstream in(line);
        std::vector<double> v;
        for (double x; in >> x;)
            v.push_back(x);
        if (!v.empty()) out.push_back(v);
    }
    return out;
}

// The GaAs pn diode: 2 um, 1e17 cm^-3 on either side, contacts on the first and the last 10 nm, 5 nm cells
// refined to 0.5 nm at the junction, 0 to 1.2 V in 0.1 V steps. Its profiles were off by up to 6e7 times the
// terminal current at 0.1 V and by 1.6 % still at 0.8 V.
std::string gaasDiode(const std::string& si) {
    return test_support::gaas_diode(si, {"1000", "5", "0.5", "10"}, "bias = [0, 1.2] steps = 12");
}

// The GaAs diode 100 nm wide in two dimensions (lines every 25 nm along y), at 0 and 0.4 V, with the
// continuity solves' absolute accuracy `accuracy` (eV); `twoD` false keeps it one-dimensional. With
// `nBiased` the p contact stays at 0 V and the n contact goes to -0.4 V instead.
std::string gaasDiodeSweep(const std::string& si, bool twoD, const std::string& accuracy,
                           bool nBiased = false) {
    std::string s = replaced(gaasDiode(si), "bias = [0, 1.2] steps = 12", "bias = [0, 0.4] steps = 1");
    if (nBiased) {
        s = replaced(s, "ohmic { name = p bias = [0, 0.4] steps = 1 }", "ohmic { name = p bias = 0 }");
        s = replaced(s, "ohmic { name = n bias = 0 }", "ohmic { name = n bias = [0, -0.4] steps = 1 }");
    }
    if (!accuracy.empty())
        s = replaced(s, "    output_fermi_levels {}\n",
                     "    output_fermi_levels {}\n    linear_solver { abs_accuracy = " + accuracy + " }\n");
    if (!twoD) return s;
    s = replaced(s, "simulate1D {}", "simulate2D {}");
    s = replaced(s, "        line { pos = $length spacing = 5 }\n    }\n",
                 "        line { pos = $length spacing = 5 }\n    }\n    ygrid {\n        line { pos = 0 "
                 "spacing = 25 }\n"
                 "        line { pos = 100 spacing = 25 }\n    }\n");
    for (const char* x :
         {"x = [0, $junction]", "x = [$junction, $length]", "x = [0, 10]", "x = [$length - 10, $length]"})
        s = replaced(s, std::string("line { ") + x + " }",
                     std::string("rectangle { ") + x + " y = [0, 100] }");
    return s;
}

struct DiodeRun {
    int status = 0;
    std::string out;
    std::filesystem::path root;          // output/diode
    std::vector<std::vector<double>> iv; // rows of iv_characteristics.dat
};

DiodeRun runDiode(const std::string& name, const std::string& input) {
    const auto dir = fresh_dir(std::string("diode_digits_") + name);
    test_support::write_file(dir / "diode.in", input);
    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    o.timeout_seconds = 300;
    const auto r = test_support::run_program(SEMQUILL_EXE, {"diode.in"}, o);
    DiodeRun d{r.status, r.out, dir / "output/diode", {}};
    d.iv = rows(d.root / "iv_characteristics.dat");
    return d;
}

// Component `component` (1: x) of a two-dimensional per-cell field of the step folder, with the cells'
// x coordinates (nm): the binary values of its ".dat" file in the order of its ".fld" dimensions.
std::vector<double> cellField(const std::filesystem::path& folder, const std::string& name, int component,
                              std::vector<double>& x, std::size_t& rowsAlongY) {
    std::size_t dims[2] = {0, 0};
    for (const std::string& line : lines_of(read_file(folder / (name + ".fld"))))
        for (int d = 0; d < 2; ++d) {
            const std::string key = "dim" + std::to_string(d + 1) + " = ";
            if (line.rfind(key, 0) == 0) dims[d] = std::stoul(line.substr(key.size()));
        }
    rowsAlongY = dims[1];
    std::vector<double> coords;
    std::istringstream c(read_file(folder / (name + ".coord")));
    for (double v; c >> v;)
        coords.push_back(v);
    x.assign(coords.begin(), coords.begin() + std::ptrdiff_t(std::min(dims[0], coords.size())));
    const std::string data = read_file(folder / (name + ".dat"));
    const std::size_t n = dims[0] * dims[1];
    std::vector<double> v(n, 0.0);
    if (data.size() >= std::size_t(component) * n * sizeof(double))
        std::memcpy(v.data(), data.data() + std::size_t(component - 1) * n * sizeof(double),
                    n * sizeof(double));
    return v;
}

} // namespace

// In two dimensions with the continuity solves stopped at an absolute accuracy of 1e-14 eV the GaAs diode's
// contacts carried currents 150 times apart at 0.4 V (p -6.2e-13 against n 4.07e-15 A/cm, the 1D diode's
// current times the width 4.07e-15; from 0.1 to 0.4 V up to 7500 times), and the run ended with exit 0, its
// step "converged at the rounding floor of the continuity equations". Now the step either iterates on until
// its contact currents settle within 1e-4 of where the iteration takes them, and then both carry the 1D
// current times the width within 1e-3, or it is reported, naming the controls, and the run exits -1: at its
// iteration limit (as on processors whose kernels round otherwise), or where its contacts' currents do not
// add up or lie far from the solution of their equations. With
// 1e-24 the step converges: both contacts carry the 1D current times
// the width within 1e-3, and in every cell beyond the first from either contact the x component of the
// current density is that current over the width, with either contact biased: each cell takes its current
// from the contact frame whose levels are smallest there (in the frame of the biased contact the n side's
// electrons carry their current on level differences far below the rounding unit of its 0.4 eV). A contact's
// nodes had taken the volume-weighted mean of their cells' biases, an ulp off the bias, so that the
// contact's own frame held levels of +-5.6e-17 V there instead of 0, as large as the level steps of the
// majority carriers beside it: the cells next to the biased contact were 7.5 % off with p biased, and 1.0
// and 3.0 times the current beside n with n biased.
TEST(DiodeDigits, TwoDimensionalDiodeConvergesOrSaysSo) {
    const std::string si = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in");
    const DiodeRun line = runDiode("gaas_1d", gaasDiodeSweep(si, false, ""));
    ASSERT_EQ(line.status, 0) << line.out.substr(line.out.size() > 3000 ? line.out.size() - 3000 : 0);
    ASSERT_EQ(line.iv.size(), 2u);

    const DiodeRun loose = runDiode("gaas_2d_loose", gaasDiodeSweep(si, true, "1e-14"));
    if (loose.status == 0) {
        ASSERT_EQ(loose.iv.size(), 2u);
        const double J = std::abs(line.iv[1][2]), width = 100e-7; // A/cm^2, cm
        EXPECT_NEAR(loose.iv[1][2], line.iv[1][2] * width, 1e-3 * J * width);
        EXPECT_NEAR(loose.iv[1][3], -line.iv[1][2] * width, 1e-3 * J * width);
    } else {
        // Each honest ending lists the step and names the control that acts: the iteration limit, or the
        // linear solver's accuracy where the contacts' currents do not add up or lie far from the solution of
        // their equations.
        EXPECT_EQ(loose.status, 255) << loose.out;
        const std::string heading =
            "\nWARNING: The current-Poisson iteration did not converge in 1 bias step:\n";
        const auto at = loose.out.find(heading);
        ASSERT_NE(at, std::string::npos) << loose.out;
        const std::string listed = lines_of(loose.out.substr(at + heading.size())).front();
        const std::string limit =
            "item 'iterations' = 200 of group 'run/solve_current_poisson' in diode.in, line 24";
        if (listed == "  bias step 1 (sweep_001): at its iteration limit, " + limit) {
            EXPECT_TRUE(contains(loose.out, "WARNING: Maximum number of iterations exceeded! CURRENT-POISSON "
                                            "failed to converge!!\nThe limit is " +
                                                limit + ".\n"))
                << loose.out;
        } else {
            EXPECT_EQ(listed, "  bias step 1 (sweep_001)") << loose.out;
            const bool disagree = contains(loose.out, "WARNING: The contact currents do not add up to zero: "
                                                      "their sum ");
            const bool short_ = contains(loose.out, "WARNING: The linear solves of the continuity equations "
                                                    "stopped short of their solution: ");
            EXPECT_TRUE(disagree || short_) << loose.out;
            EXPECT_TRUE(contains(loose.out,
                                 "\nLower 'abs_accuracy' or raise 'iterations' of 'linear_solver' in "
                                 "'currents'"))
                << loose.out;
        }
    }

    for (const bool nBiased : {false, true}) {
        SCOPED_TRACE(nBiased ? "n contact at -0.4 V" : "p contact at 0.4 V");
        const DiodeRun tight = runDiode(nBiased ? "gaas_2d_tight_n" : "gaas_2d_tight_p",
                                        gaasDiodeSweep(si, true, "1e-24", nBiased));
        ASSERT_EQ(tight.status, 0) << tight.out.substr(tight.out.size() > 3000 ? tight.out.size() - 3000 : 0);
        ASSERT_EQ(tight.iv.size(), 2u);
        const double width = 100e-7; // cm
        for (std::size_t step = 1; step < tight.iv.size(); ++step) {
            const double J = std::abs(line.iv[step][2]); // A/cm^2
            EXPECT_NEAR(tight.iv[step][2], line.iv[step][2] * width, 1e-3 * J * width) << step;
            EXPECT_NEAR(tight.iv[step][3], -line.iv[step][2] * width, 1e-3 * J * width) << step;
            char folder[32];
            std::snprintf(folder, sizeof folder, "sweep_%03zu", step);
            std::vector<double> x, xh;
            std::size_t alongY = 0, alongYh = 0;
            const auto electrons = cellField(tight.root / folder, "current_electron", 1, x, alongY);
            const auto holes = cellField(tight.root / folder, "current_hole", 1, xh, alongYh);
            ASSERT_EQ(electrons.size(), holes.size());
            ASSERT_EQ(alongY, 4u);
            ASSERT_GT(x.size(), 100u);
            // The cells of 5 nm beside the contacts (x 10-15 and 1985-1990 nm) are the first ones; the cells
            // beyond them are held to the terminal current.
            std::size_t cells = 0;
            double worst = 0, worstAt = 0;
            for (std::size_t k = 0; k < electrons.size(); ++k) {
                const double at = x[k % x.size()];
                if (at <= 15 || at >= 1985) continue;
                ++cells;
                const double off = std::abs(std::abs(electrons[k] + holes[k]) - J);
                if (off > worst) {
                    worst = off;
                    worstAt = at;
                }
            }
            EXPECT_GT(cells, 1000u);
            EXPECT_LE(worst, 1e-3 * J) << step << ": J " << J << ", worst cell at x = " << worstAt << " nm";
        }
    }
}

// Every step from 0.1 V (and the Si diode's 0.025 V, where its profile was off most): on every face
// between the two contacts the total current within 1e-3 of the terminal current.
TEST(DiodeDigits, FaceTotalsEqualTheTerminalCurrent) {
    const std::string si = read_file(SEMQUILL_EXAMPLES_DIR "/semquill/diode.in");
    const struct {
        const char* name;
        std::string input;
        double contact, length; // nm
        std::size_t steps;
        double from; // V
    } devices[] = {{"si", si, 1e5, 6.5e6, 21, 0.02}, {"gaas", gaasDiode(si), 10, 2000, 13, 0.05}};
    for (const auto& device : devices) {
        const auto dir = fresh_dir(std::string("diode_digits_") + device.name);
        test_support::write_file(dir / "diode.in", device.input);
        test_support::run_options o;
        o.cwd = dir;
        o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
        o.timeout_seconds = 300;
        const auto r = test_support::run_program(SEMQUILL_EXE, {"diode.in"}, o);
        ASSERT_EQ(r.status, 0) << device.name << r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
        const std::filesystem::path root = dir / "output/diode";
        const auto iv = rows(root / "iv_characteristics.dat");
        ASSERT_EQ(iv.size(), device.steps) << device.name;
        for (std::size_t step = 0; step < iv.size(); ++step) {
            const double V = iv[step][0], terminal = std::abs(iv[step][2]);
            if (V < device.from) continue;
            char folder[32];
            std::snprintf(folder, sizeof folder, "sweep_%03zu", step);
            const auto electrons = rows(root / folder / "current_electron.dat");
            const auto holes = rows(root / folder / "current_hole.dat");
            ASSERT_EQ(electrons.size(), holes.size());
            ASSERT_GT(electrons.size(), 100u);
            double worst = 0;
            std::size_t faces = 0;
            for (std::size_t face = 0; face < electrons.size(); ++face) {
                const double x = electrons[face][0];
                if (x <= device.contact || x >= device.length - device.contact) continue;
                ++faces;
                worst = std::max(worst, std::abs(std::abs(electrons[face][1] + holes[face][1]) - terminal));
            }
            EXPECT_GT(faces, 100u);
            EXPECT_LE(worst, 1e-3 * terminal) << device.name << " " << V << " V: terminal " << terminal;
        }
    }
}
