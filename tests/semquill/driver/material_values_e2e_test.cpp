// The built program on a 100 nm bulk layer of one material of the shipped database at 300 K, between two
// ohmic contacts at 0 V, against published values: the intrinsic density of Si (M. A. Green, J. Appl.
// Phys. 67, 2944 (1990): 0.96e10 to 1.1e10 cm^-3 with the usual spread of the gap) and of GaAs from
// "density_intrinsic.dat", and the Gamma gap of GaP at 300 K (2.777 eV of 2.886 + 0.1081 [1 - coth(164 K /
// T)] eV, I. Vurgaftman et al., J. Appl. Phys. 89, 5815 (2001)) from the band-edge files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.hpp"

using test_support::fresh_dir;
using test_support::lines_of;
using test_support::read_file;

namespace {

// The second column of a field file at the row whose position is x.
double valueAt(const std::filesystem::path& file, double x) {
    for (const std::string& line : lines_of(read_file(file))) {
        std::istringstream in(line);
        double position = 0, value = 0;
        if (in >> position >> value && std::abs(position - x) < 1e-9) return value;
    }
    ADD_FAILURE() << "no row at " << x << " in " << file;
    return std::nan("");
}

// Runs the layer of `material` with the classical bands `bands`; returns the output folder.
std::filesystem::path runBulk(const std::string& name, const std::string& material,
                              const std::string& bands) {
    const auto dir = fresh_dir("material_values_" + name);
    test_support::write_file(
        dir / "bulk.in",
        "global { simulate1D {} crystal_zb { x_hkl = [1, 0, 0] y_hkl = [0, 1, 0] } temperature = 300\n"
        "         substrate { name = \"" +
            material +
            "\" } }\n"
            "run { solve_current_poisson { iterations = 50 residual = 1e-8 } }\n"
            "output { directory = \"out\" }\n"
            "grid { xgrid { line { pos = 0 spacing = 10 } line { pos = 100 spacing = 10 } } }\n"
            "contacts { ohmic { name = a bias = 0 } ohmic { name = b bias = 0 } }\n"
            "structure {\n"
            "    region { line { x = [0, 100] } binary { name = \"" +
            material +
            "\" } }\n"
            "    region { line { x = [0, 10] } contact { name = a } }\n"
            "    region { line { x = [90, 100] } contact { name = b } }\n"
            "}\n"
            "classical { " +
            bands +
            " output_intrinsic_density {} output_bandedges {} }\n"
            "currents { mobility_model = constant }\n");
    test_support::run_options o;
    o.cwd = dir;
    o.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    const auto r = test_support::run_program(SEMQUILL_EXE, {"bulk.in"}, o);
    EXPECT_EQ(r.status, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0);
    return dir / "out";
}

} // namespace

TEST(MaterialValues, IntrinsicDensitiesOfSiliconAndGaAs) {
    const struct {
        const char* name;
        const char* material;
        const char* bands;
        double low, high; // cm^-3
    } cases[] = {
        {"si", "Si", "Delta {} HH {} LH {} SO {}", 0.96e10, 1.1e10},
        // The bands of the diode example: the split-off band adds under 1 % at 300 K.
        {"si_diode_bands", "Si", "Delta {} HH {} LH {}", 0.96e10, 1.1e10},
        {"gaas", "GaAs", "Gamma {} X {} L {} HH {} LH {} SO {}", 1.8e6, 2.1e6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto out = runBulk(c.name, c.material, c.bands);
        // Cell centres every 10 nm; the layer is uniform.
        for (double x : {5.0, 45.0, 95.0}) {
            const double ni = valueAt(out / "density_intrinsic.dat", x);
            EXPECT_GE(ni, c.low) << x;
            EXPECT_LE(ni, c.high) << x;
        }
    }
}

TEST(MaterialValues, GammaGapOfGaPAt300K) {
    const auto out = runBulk("gap", "GaP", "Gamma {} X {} L {} HH {} LH {} SO {}");
    // An inner grid line, away from the contact cells whose edges show the contact's bias.
    const double gap = valueAt(out / "bandedge_gamma.dat", 50) - valueAt(out / "bandedge_hh.dat", 50);
    EXPECT_NEAR(gap, 2.777, 0.005);
}
