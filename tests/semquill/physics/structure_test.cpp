// The structure laid onto the cells: regions in list order, materials, doping and fixed charges where
// regions overlap, the boundary layer and the stop for a cell without material.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "device_fixture.hpp"
#include "input/material_types.hpp"
#include "numerics/units.hpp"

using namespace semquill;
using sq_test::setupDevice;

namespace {

const std::string device1D =
    "global { simulate1D { } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } temperature = 300 "
    "substrate { name = \"GaAs\" } }\n"
    "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }\n"
    "impurities { donor { name = Si degeneracy = 2 energy = 0.0058 } charge { name = Q type = negative } }\n";

const double perCm3 = 1 / Units::cm3;

} // namespace

TEST(Structure, LaterRegionsDecideWhereTheyOverlap) {
    const auto d = setupDevice(device1D + R"(structure {
        region { line { x = [0, 10] } binary { name = "GaAs" }
                 doping { constant { name = Si conc = 1e18 } constant { name = Q conc = 2e18 } } }
        region { line { x = [4, 10] } binary { name = "AlAs" } doping { constant { name = Si conc = 3e18 } } }
        region { line { x = [7, 10] } }
    })");
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    const Structure& s = *d->structure;
    const int gaas = d->input->structure.regions[0]->materialType->materialNumber;
    const int alas = d->input->structure.regions[1]->materialType->materialNumber;
    ASSERT_NE(gaas, alas);
    // Cells c = 1..10 have centres c - 0.5.
    const struct {
        int cell, region, material;
        double donors, charge;
    } cases[] = {
        {1, 0, gaas, 1e18, -2e18},
        {5, 1, alas, 4e18, 0}, // the second region's profile starts from the first one's value
        {8, 2, alas, 4e18, 0}, // no material in the third region: the material stays
        {10, 2, alas, 4e18, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(s.regionIndex(c.cell, 1, 1), c.region) << c.cell;
        EXPECT_EQ(s.materialIndex(c.cell, 1, 1), c.material) << c.cell;
        EXPECT_NEAR(s.donors(1, c.cell, 1, 1), c.donors * perCm3, 1e-9 * perCm3) << c.cell;
        EXPECT_NEAR(s.fixedCharge(c.cell, 1, 1), c.charge * perCm3, 1e-9 * perCm3) << c.cell;
        EXPECT_EQ(s.contactIndex(c.cell, 1, 1), -1);
    }
    // The boundary layer 0 takes the values of the upper end: here the outside cell 11, never set.
    EXPECT_EQ(s.regionIndex(0, 1, 1), -1);
    EXPECT_EQ(s.materialIndex(0, 1, 1), -1);
    EXPECT_EQ(s.materialIndex(10, 1, 1), alas);
    EXPECT_FALSE(s.acceptors.hasData());
    EXPECT_FALSE(s.outputImpurities.enabled);
}

TEST(Structure, CellWithoutMaterialStops) {
    const auto d =
        setupDevice(device1D + "structure { region { line { x = [0, 5] } binary { name = \"GaAs\" } } }\n");
    ASSERT_TRUE(d->result.stopped);
    EXPECT_EQ(d->result.code, FATAL_EXIT_CODE);
    EXPECT_NE(d->result.out.find("Start initializing structure.\n"), std::string::npos) << d->result.out;
    // The grid's line at 10 nm reaches beyond the region, which ends at 5 nm.
    const std::string& text = d->result.text;
    EXPECT_EQ(
        text.rfind("ERROR: No material assigned to point (5.5,0,0)!\nNo region of the structure covers the "
                   "point; the grid's line nearest to it is item 'pos' = 10 of group 'grid/xgrid/line' in ",
                   0),
        0u)
        << text;
    const std::string tail = "device.in, line 2.\n";
    EXPECT_TRUE(text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0)
        << text;
}

// The same device as a full run: the grid summary, the structure, then the stop.
TEST(Structure, FullRunStopsAtTheFirstCellWithoutMaterial) {
    const auto dir = test_support::fresh_dir("structure_run");
    test_support::write_file(dir / "device.in",
                             device1D +
                                 "structure { region { line { x = [0, 5] } binary { name = \"GaAs\" } } }\n");
    test_support::run_options options;
    options.cwd = dir;
    options.env["SEMQUILL"] = SEMQUILL_DATA_DIR "/semquill";
    const auto r = test_support::run_program(SEMQUILL_EXE, {"device.in"}, options);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.out.find("\n\n***** Simulation Grid ******     Gridsize: 11 * 1 * 1 = 11\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(
        r.out.find("Start initializing structure.\nERROR: No material assigned to point (5.5,0,0)!\nNo "
                   "region of the structure covers the point; the grid's line nearest to it is item 'pos' = "
                   "10 of group 'grid/xgrid/line' in device.in, line 2.\nTerminating program !!\n"),
        std::string::npos)
        << r.out;
}

TEST(Structure, OutputWritesTheFilesThatAreDue) {
    const std::string noDonors =
        "global { simulate1D { } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } temperature = 300 }\n"
        "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 10 spacing = 1 } } }\n"
        "structure { region { line { x = [0, 10] } binary { name = \"GaAs\" } } output_impurities { }\n"
        "            output_region_index { boxes = yes } }\n";
    const auto d = setupDevice(noDonors);
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    const auto r = test_support::run_stopping([&] { d->structure->output(d->grid); });
    ASSERT_FALSE(r.stopped) << r.out;
    namespace fs = std::filesystem;
    const fs::path dir(d->folder);
    for (const char* file : {"generation.dat", "density_fixed_charge.dat", "region.dat"})
        EXPECT_TRUE(fs::exists(dir / file)) << file;
    for (const char* file : {"density_donor.dat", "density_acceptor.dat", "material.dat"})
        EXPECT_FALSE(fs::exists(dir / file)) << file;
    // The region index as boxes: every cell on both of its edges, ten cells.
    std::ifstream region(dir / "region.dat");
    int rows = 0;
    for (std::string line; std::getline(region, line);)
        ++rows;
    EXPECT_EQ(rows, 20);
}

// In a periodic direction the ghost cell 0 is the last cell of the period, also for the alloy table with
// its leading component index and along the second direction.
TEST(Structure, PeriodicGhostCellsRepeatTheLastCell) {
    const auto d = setupDevice(
        "global { simulate2D { } crystal_zb { x_hkl = [0, 0, 1] y_hkl = [1, 0, 0] } temperature = 300 }\n"
        "grid { xgrid { line { pos = 0 spacing = 1 } line { pos = 4 spacing = 1 } }\n"
        "       ygrid { line { pos = 0 spacing = 1 } line { pos = 3 spacing = 1 } } periodic { x = yes y = "
        "yes } }\n"
        "structure { region { everywhere { } binary { name = \"GaAs\" } }\n"
        "            region { rectangle { x = [3, 4] y = [0, 3] } ternary_constant { name = \"AlGaAs\" "
        "alloy_x = 0.25 } }\n"
        "            region { rectangle { x = [0, 4] y = [2, 3] } } }\n");
    ASSERT_FALSE(d->result.stopped) << d->result.out;
    const Structure& s = *d->structure;
    ASSERT_EQ(d->global.nPoints[0], 4);
    ASSERT_EQ(d->global.nPoints[1], 3);
    for (int j = 0; j <= 3; ++j) {
        EXPECT_EQ(s.regionIndex(0, j, 1), s.regionIndex(4, j, 1)) << j;
        EXPECT_EQ(s.alloy(1, 0, j, 1), s.alloy(1, 4, j, 1)) << j;
    }
    EXPECT_EQ(s.alloy(1, 0, 1, 1), 0.25);
    EXPECT_EQ(s.regionIndex(2, 0, 1), 2); // y ghost row from the last row, which the third region covers
    EXPECT_EQ(s.regionIndex(0, 0, 1), 2);
}
