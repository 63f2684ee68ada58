// The strain driver on devices set up as a run does it: the growth direction and frame, which strain models
// run and what they print, which files the output groups write and in which order and unit their components
// come, and the outputs that have nothing to write.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "column_rows.hpp"
#include "device_fixture.hpp"
#include "input/strain_in.hpp"
#include "physics/strain.hpp"
#include "physics/strain_solver.hpp"

using namespace semquill;
using sq_test::setupDevice;
using test_support::run_stopping;

namespace {

const sq_test::LoadedDatabase& zincblende() {
    static const auto database = sq_test::openDatabase(SEMQUILL_DATA_DIR "/semquill/syntax/zincblende.in");
    return database;
}

// 10 nm of In(0.2)Ga(0.8)As between 5 nm of GaAs on GaAs, 1 nm cells, x along the given indices.
std::string layer(const std::string& strain,
                  const std::string& axes = "x_hkl = [0, 0, 1] y_hkl = [1, 0, 0]") {
    return "global { simulate1D { } crystal_zb { " + axes +
           " } temperature = 300 substrate { name = \"GaAs\" } }\n"
           "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 20 spacing = 1 } } }\n"
           "structure { region { line { x = [0, 20] } binary { name = \"GaAs\" } }\n"
           " region { line { x = [5, 15] } ternary_constant { name = \"InGaAs\" alloy_x = 0.2 } } }\n"
           "strain { " +
           strain + " }\n";
}

// A strain driver run through set-up, calculation and (unless told otherwise) output on a device.
struct StrainRun {
    std::unique_ptr<sq_test::Device> d;
    std::unique_ptr<Strain> strain;
    test_support::stop_result result;
    // The distortion of the cells inside the device, copied before the output releases it.
    std::vector<Matrix3> distortion;

    explicit StrainRun(const std::string& text, bool output = true) : d(setupDevice(text)) {
        EXPECT_FALSE(d->result.stopped) << d->result.out;
        strain = std::make_unique<Strain>(&d->global);
        const Database& database = *zincblende().db;
        result = run_stopping([&] {
            strain->setup(d->input->strain);
            strain->calculate(database, *d->structure);
            if (strain->distortion.hasData())
                forInnerCells(d->global, [&](int x, int y, int z) {
                    distortion.push_back(strain->distortion(x, y, z));
                });
            if (output) strain->output(d->grid);
        });
    }
    ~StrainRun() noexcept(false) { strain.reset(); }
    bool wrote(const std::string& name) const { return std::filesystem::exists(d->folder + name + ".dat"); }
    std::vector<std::vector<double>> rows(const std::string& name) const {
        return test_support::numeric_rows(d->folder + name + ".dat");
    }
};

std::array<double, 3> column(const Matrix3& M, int k) {
    return {M(0, k), M(1, k), M(2, k)};
}

} // namespace

// The growth direction is the simulation x axis in 1D and whenever none is given; otherwise the given one.
// The frame is the rotation in 1D, else the direction with two normals: (0, -1, 0) gives (0, 0, 1) and
// (-1, 0, 0). A zero frame vector stops.
TEST(Strain, GrowthDirectionAndFrame) {
    auto device = [](int dim, const std::string& direction) {
        const std::string lines = "{ line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } }";
        std::string grid = "xgrid " + lines;
        if (dim > 1) grid += " ygrid " + lines;
        if (dim > 2) grid += " zgrid " + lines;
        return "global { simulate" + std::to_string(dim) +
               "D { } crystal_zb { x_hkl = [1, 1, 0] y_hkl = [-1, 1, 0] } temperature = 300 "
               "substrate { name = \"GaAs\" } }\ngrid { " +
               grid + " }\nstructure { region { " +
               (dim == 1   ? "line { x = [0, 4] }"
                : dim == 2 ? "rectangle { x = [0, 4] y = [0, 4] }"
                           : "cuboid { x = [0, 4] y = [0, 4] z = [0, 4] }") +
               " binary { name = \"GaAs\" } } }\nstrain { " + direction + " }\n";
    };
    const double r = 1 / std::sqrt(2.0);
    const struct {
        int dim;
        std::string input;
        std::array<double, 3> g, f2, f3;
    } cases[] = {
        {3, "growth_direction = [0, -1, 0]", {0, -1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {3, "growth_direction = [0, 0, 2]", {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}},
        {2, "growth_direction = [0, 0, 0]", {r, r, 0}, {0, 0, -r}, {-0.5, 0.5, 0}},
        {2, "", {r, r, 0}, {0, 0, -r}, {-0.5, 0.5, 0}},
        {1, "growth_direction = [0, 1, 0]", {r, r, 0}, {-r, r, 0}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        auto d = setupDevice(device(c.dim, c.input), false);
        ASSERT_FALSE(d->result.stopped) << d->result.out;
        Strain strain(&d->global);
        strain.setup(d->input->strain);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(strain.growthDirection[i], c.g[i], 1e-15) << c.input;
        const auto f1 = column(strain.growthFrame, 0), f2 = column(strain.growthFrame, 1),
                   f3 = column(strain.growthFrame, 2);
        auto length = [](const std::array<double, 3>& v) {
            return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        };
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(f1[i], c.g[i], 1e-15) << c.input;
            EXPECT_NEAR(f2[i], c.f2[i] / length(c.f2), 1e-15) << c.input;
            EXPECT_NEAR(f3[i], c.f3[i] / length(c.f3), 1e-15) << c.input;
        }
    }
    const double zero[3] = {0, 0, 0};
    const auto r0 = run_stopping([&] { growthFrameOf(zero); });
    EXPECT_TRUE(r0.stopped);
    EXPECT_EQ(r0.code, -1);
    EXPECT_EQ(r0.text, "ERROR: Vector with norm zero (Strain::setup)\n");
}

// Which models run: none leaves the strain zero and prints neither progress line; both print them in order
// and keep the minimisation's result. The output groups write the crystal-system file by default and only the
// simulation-system file when asked so, in percent.
TEST(Strain, ModelsAndStrainFiles) {
    const struct {
        std::string strain;
        std::vector<std::string> lines, files, absent;
    } cases[] = {
        {"output_strain_tensor { }", {}, {"strain_crystal"}, {"strain_simulation"}},
        {"pseudomorphic_strain { } output_strain_tensor { crystal_system = no simulation_system = yes }",
         {"Calculating pseudomorphic strain..."},
         {"strain_simulation"},
         {"strain_crystal"}},
        {"pseudomorphic_strain { } minimized_strain { } output_strain_tensor { simulation_system = yes }",
         {"Calculating pseudomorphic strain...", "Performing strain minimization..."},
         {"strain_crystal", "strain_simulation"},
         {}},
    };
    for (const auto& c : cases) {
        StrainRun run(layer(c.strain));
        ASSERT_FALSE(run.result.stopped) << run.result.out;
        std::size_t at = 0;
        for (const std::string& line : c.lines) {
            at = run.result.out.find(line + "\n", at);
            EXPECT_NE(at, std::string::npos) << line << "\n" << run.result.out;
        }
        if (c.lines.empty()) {
            EXPECT_EQ(run.result.out.find("strain"), std::string::npos) << run.result.out;
        }
        for (const std::string& f : c.files)
            EXPECT_TRUE(run.wrote(f)) << c.strain << ": " << f;
        for (const std::string& f : c.absent)
            EXPECT_FALSE(run.wrote(f)) << c.strain << ": " << f;
        const std::string file = c.files.back();
        const auto rows = run.rows(file);
        ASSERT_EQ(rows.size(), 20u) << file;
        // eps_11 eps_12 eps_22 eps_13 eps_23 eps_33 in percent; x along [001] puts the growth strain first in
        // simulation axes and last in crystal axes.
        const bool simulation = file == "strain_simulation";
        const double inPlane = c.lines.empty() ? 0 : -1.412737, normal = c.lines.empty() ? 0 : 1.342630;
        for (const auto& row : rows) {
            const bool inside = row[0] > 5 && row[0] < 15;
            ASSERT_EQ(row.size(), 7u);
            EXPECT_NEAR(row[1], inside ? (simulation ? normal : inPlane) : 0, 2e-6) << row[0];
            EXPECT_NEAR(row[3], inside ? inPlane : 0, 2e-6) << row[0];
            EXPECT_NEAR(row[6], inside ? (simulation ? inPlane : normal) : 0, 2e-6) << row[0];
            for (int k : {2, 4, 5})
                EXPECT_NEAR(row[k], 0, 1e-12);
        }
    }
}

// The distortion of a layer grown along [112] is not symmetric: its file has the nine components e_ij in the
// order e_11, e_21, e_31, e_12, ... with e_ij the derivative of component i along axis j, element [j][i].
// Without a model there is no distortion and without the minimisation no displacement: the output says so and
// writes no file.
TEST(Strain, DistortionComponentsAndOutputsWithoutData) {
    StrainRun run(layer("pseudomorphic_strain { } output_distortion_tensor { }",
                        "x_hkl = [1, 1, 2] y_hkl = [1, -1, 0]"));
    ASSERT_FALSE(run.result.stopped) << run.result.out;
    const auto rows = run.rows("distortion_crystal");
    ASSERT_EQ(rows.size(), 20u);
    const std::string plot = test_support::read_file(run.d->folder + "distortion_crystal.plt");
    EXPECT_NE(plot.find("e_11\ne_21\ne_31\ne_12\ne_22\ne_32\ne_13\ne_23\ne_33\n"), std::string::npos) << plot;
    ASSERT_EQ(run.distortion.size(), rows.size());
    bool asymmetric = false;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const Matrix3& D = run.distortion[r];
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(rows[r][1 + 3 * (j) + i], 100 * D(j, i), 1e-10) << r;
        asymmetric = asymmetric || std::abs(D(0, 1) - D(1, 0)) > 1e-6 || std::abs(D(0, 2) - D(2, 0)) > 1e-6;
    }
    EXPECT_TRUE(asymmetric);

    StrainRun bare(layer("output_distortion_tensor { } output_displacement { simulation_system = yes }"));
    ASSERT_FALSE(bare.result.stopped) << bare.result.out;
    for (const char* f :
         {"distortion_crystal", "distortion_simulation", "displacement_crystal", "displacement_simulation"})
        EXPECT_FALSE(bare.wrote(f)) << f;
    EXPECT_NE(
        bare.result.out.find("WARNING: No distortion tensor is written: neither \"pseudomorphic_strain\" nor "
                             "\"minimized_strain\" was given (Strain::output)!"),
        std::string::npos)
        << bare.result.out;
    EXPECT_NE(
        bare.result.out.find(
            "WARNING: No displacement is written: \"minimized_strain\" was not given (Strain::output)!"),
        std::string::npos)
        << bare.result.out;
}
