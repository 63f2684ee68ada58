// Runs the built program with box integration on quantum clusters that
// reach a border of the domain: along x at its first node the run stops
// with the lines of write_elements; on every other border of a Dirichlet
// axis, where the boxes of the border nodes would take octants beyond the
// grid, it now stops the same way, naming the axis, the side and its grid
// line. A Neumann axis has no octants beyond: its border keeps running and
// gives the levels of finite differences.
#include "sp_well_checks.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using test_support::replaced;

class BoxBorders : public sq3_run_fixture {
  protected:
    BoxBorders() : sq3_run_fixture("e2e_box_borders_") {}

    static std::string example(const char* name) {
        return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" / name);
    }
};

// The integer after `prefix` on the line that starts with it (-1 if none).
int value_on(const std::string& out, const std::string& prefix) {
    for (const auto& l : lines_of(out))
        if (l.rfind(prefix, 0) == 0) return std::stoi(l.substr(prefix.size()));
    return -1;
}

const std::string dot_2d = "x-coordinates = 2d0 14d0  y-coordinates = 2d0 14d0";
const std::string dot_3d = "x-coordinates = 2d0 12d0  y-coordinates = 2d0 12d0  z-coordinates = 2d0 12d0";

} // namespace

// Before, each of these ran to exit 0 with levels from border boxes that
// held no material (the 2D dot's second level 0.8096 eV against 0.9012 eV
// by finite differences, the 3D dot's ground 0.7473 against 0.9033 eV, the
// 1D well's second 0.7889 against 0.8551 eV).
TEST_F(BoxBorders, DirichletClusterOnABorderOfTheDomainStopsAtItsGridLine) {
    const std::string box_3d =
        replaced(example("dot_exciton_3d.in"), " zero-potential         = yes\n",
                 " zero-potential         = yes\n schroedinger-masses-anisotropic = box\n");
    const struct {
        std::string text, where, position_line, side;
        int position;
        char axis;
        int line;
    } rows[] = {
        {replaced(example("dot_gaas_algaas_arpack_2d.in"), dot_2d,
                  "x-coordinates = 2d0 14d0  y-coordinates = 0d0 14d0"),
         "2D, first y node", "                 j_point = j + i2  = ", "first", 0, 'y', 40},
        {replaced(example("dot_gaas_algaas_arpack_2d.in"), dot_2d,
                  "x-coordinates = 2d0 14d0  y-coordinates = 2d0 16d0"),
         "2D, last y node", "                 j_point = j + i2  = ", "last", 34, 'y', 40},
        {replaced(example("dot_gaas_algaas_arpack_2d.in"), dot_2d,
                  "x-coordinates = 2d0 16d0  y-coordinates = 2d0 14d0"),
         "2D, last x node", "                 i_point = i + i1  = ", "last", 34, 'x', 37},
        {replaced(box_3d, dot_3d,
                  "x-coordinates = 2d0 12d0  y-coordinates = 2d0 12d0  z-coordinates = 0d0 12d0"),
         "3D, first z node", "                 k_point = k + i3  = ", "first", 0, 'z', 41},
        {replaced(box_3d, dot_3d,
                  "x-coordinates = 2d0 12d0  y-coordinates = 2d0 12d0  z-coordinates = 2d0 14d0"),
         "3D, last z node", "                 k_point = k + i3  = ", "last", 16, 'z', 41},
        {replaced(example("well_gaas_algaas_arpack_box_1d.in"),
                  "base-geometry = line  x-coordinates = 2d0 14d0",
                  "base-geometry = line  x-coordinates = 2d0 16d0"),
         "1D, last x node", "                 i_point = i + i1  = ", "last", 34, 'x', 36},
    };
    for (const auto& c : rows) {
        const auto r = run(c.text);
        EXPECT_EQ(r.status, 1) << c.where << r.out;
        EXPECT_EQ(value_on(r.out, c.position_line), c.position) << c.where << r.out;
        EXPECT_TRUE(has_line(r.out, " Error write_elements: Array bounds exceeded of quantum_gridM."))
            << c.where;
        EXPECT_TRUE(
            has_line(r.out, " Solution: Exclude boundary points of simulation domain from quantum cluster."))
            << c.where;
        EXPECT_TRUE(has_line(r.out, " Quantum cluster 1 holds the " + c.side + " grid point along " + c.axis +
                                        ", the border of the domain: its quantum regions cover the " +
                                        c.side + " cell of the grid that these nodes give."))
            << c.where << r.out;
        EXPECT_EQ(value_on(r.out, " Line: "), c.line) << c.where;
        EXPECT_TRUE(has_line(r.out, std::string(" Specifier: ") + c.axis + "-nodes")) << c.where;
        EXPECT_FALSE(contains(r.out, " Eigenvalues (")) << c.where;
    }
}

// The same 2D dot on the first y node with a Neumann y axis: box
// integration gives the three lowest levels of finite differences within
// 1e-3 eV (they lie 5e-4 eV apart, as inside the domain).
TEST_F(BoxBorders, NeumannClusterOnABorderKeepsTheLevelsOfFiniteDifferences) {
    std::string text = replaced(example("dot_gaas_algaas_arpack_2d.in"), dot_2d,
                                "x-coordinates = 2d0 14d0  y-coordinates = 0d0 14d0");
    text = replaced(text, " boundary-condition-010         = Dirichlet",
                    " boundary-condition-010         = Neumann");
    std::vector<double> levels[2];
    for (int box = 0; box < 2; ++box) {
        const auto r = run(box ? text : replaced(text, " schroedinger-masses-anisotropic = box\n", ""));
        ASSERT_EQ(r.status, 0) << r.out;
        levels[box] = sp_well::last_listing(r.out, " Eigenvalues (dir neu):");
        ASSERT_GE(levels[box].size(), 3u) << r.out;
    }
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_NEAR(levels[1][k], levels[0][k], 1e-3) << "state " << k + 1;
}
