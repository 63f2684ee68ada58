// The current-density profiles of the silicon diode of examples/semquill/diode.in: on every inner face the
// electron plus the hole current must equal the terminal current of "iv_characteristics.dat". The majority
// current next to a biased contact is carried by level differences of a few rounding units of the bias,
// so a profile taken from the levels as they are loses its digits (at 0.025 V the totals ran from 1.05e-11
// to 1.67e-11 A/cm^2 against 1.23e-11). The same for a GaAs diode with contacts of 10 nm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"
#include "text_edit.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::read_file;
using test_support::replaced;

namespace {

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
    std::string s = si;
    s = replaced(s, "$p_side = 4.0e6       # nm: 4 mm of p-type silicon", "$p_side = 1000");
    s = replaced(s, "$n_side = 2.5e6       # nm: 2.5 mm of n-type silicon", "$n_side = 1000");
    s = replaced(s, "substrate { name = \"Si\" }", "substrate { name = \"GaAs\" }");
    s = replaced(s, "binary { name = \"Si\" }", "binary { name = \"GaAs\" }");
    s = replaced(s, "binary { name = \"Si\" }", "binary { name = \"GaAs\" }");
    s = replaced(s, "bias = [0, 0.5] steps = 20", "bias = [0, 1.2] steps = 12");
    s = replaced(s, "conc = 1e16", "conc = 1e17");
    s = replaced(s, "conc = 1e16", "conc = 1e17");
    s = replaced(s,
                 "        line { pos = 0 spacing = 120000 }\n"
                 "        line { pos = $junction - 600 spacing = 20 }\n"
                 "        line { pos = $junction spacing = 10 }\n"
                 "        line { pos = $junction + 600 spacing = 20 }\n"
                 "        line { pos = $length spacing = 120000 }\n",
                 "        line { pos = 0 spacing = 5 }\n"
                 "        line { pos = $junction spacing = 0.5 }\n"
                 "        line { pos = $length spacing = 5 }\n");
    s = replaced(s, "x = [0, 100000]", "x = [0, 10]");
    return replaced(s, "x = [$length - 100000, $length]", "x = [$length - 10, $length]");
}

} // namespace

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
