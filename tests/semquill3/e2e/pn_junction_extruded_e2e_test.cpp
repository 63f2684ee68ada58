// The GaAs pn junction extruded into two and three dimensions with
// field-free sides: its potential must not depend on y or z and must equal
// the one-dimensional potential on the same x grid at every node.
#include "sq3_output_files.hpp"
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using test_support::columns;
using test_support::read_field;
using test_support::replaced;
using test_support::value_at;

namespace {

std::string example(int dim) {
    return read_file(fs::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                     ("pn_junction_gaas_" + std::to_string(dim) + "d.in"));
}

class ExtrudedPn : public sq3_run_fixture {
  protected:
    ExtrudedPn() : sq3_run_fixture("e2e_pn_extruded_") {}
    fs::path band() const { return dir / "output" / "band_structure"; }
};

} // namespace

TEST_F(ExtrudedPn, PotentialEqualsTheOneDimensionalOneAtEveryNode) {
    const std::string shipped_nodes = " x-nodes        = 1 989 989 1";
    struct row {
        int dim;
        std::string x_nodes; // the x nodes of both runs; 5 nm steps keep the 3D run short
    };
    for (const row& c : {row{2, shipped_nodes}, row{3, " x-nodes        = 1 197 197 1"}}) {
        SCOPED_TRACE(std::to_string(c.dim) + "D");
        const auto r1 = run(replaced(example(1), shipped_nodes, c.x_nodes));
        ASSERT_EQ(r1.status, 0) << r1.out << r1.err;
        const auto phi1 = columns(band() / "potential1D.dat");
        ASSERT_FALSE(phi1.empty());

        const auto rn = run(replaced(example(c.dim), shipped_nodes, c.x_nodes));
        ASSERT_EQ(rn.status, 0) << rn.out << rn.err;
        const auto f = read_field(band(), "potential" + std::to_string(c.dim) + "D");
        ASSERT_EQ(f.dims.size(), static_cast<size_t>(c.dim));
        ASSERT_EQ(f.coords.size(), f.dims.size());
        ASSERT_EQ(f.dims[0], static_cast<long>(phi1.size()));
        for (size_t i = 0; i < phi1.size(); ++i)
            ASSERT_NEAR(f.coords[0][i], phi1[i].first, 1e-6) << "x node " << i;
        for (size_t k = 1; k < f.coords.size(); ++k) {
            EXPECT_GE(f.dims[k], 5);
            EXPECT_DOUBLE_EQ(f.coords[k].front(), 0.0);
            EXPECT_DOUBLE_EQ(f.coords[k].back(), 100.0);
        }

        // Every written value against the 1D one at its x; the values carry
        // six digits, so equal potentials print equal or one last digit apart.
        const long nx = f.dims[0];
        double worst = 0;
        long worst_at = 0;
        for (long n = 0; n < static_cast<long>(f.values.size()); ++n) {
            const double d = std::abs(f.values[n] - phi1[n % nx].second);
            if (d > worst) worst = d, worst_at = n;
        }
        EXPECT_LE(worst, 1e-6 + 1e-12) << "value " << worst_at << " at x = " << f.coords[0][worst_at % nx];

        // The built-in potential from the same depletion figures as the 1D
        // example, read on the far side (y = z = 100 nm) of the field.
        std::vector<std::pair<double, double>> last_row;
        const long base = static_cast<long>(f.values.size()) - nx;
        for (long i = 0; i < nx; ++i)
            last_row.emplace_back(f.coords[0][i], f.values[base + i]);
        EXPECT_NEAR(value_at(last_row, 1500.0) - value_at(last_row, 500.0), 1.2815, 1e-3);
    }
}

TEST_F(ExtrudedPn, DebugLevel100WritesTheRightHandSideOfThePoissonEquation) {
    const std::string level = "debug-level                = 0";
    const std::string name = "PoissonEquationRightHandSide";
    const fs::path debug = dir / "output" / "debug";
    const auto r1 = run(replaced(example(1), level, "debug-level = 100"));
    ASSERT_EQ(r1.status, 0) << r1.out;
    const auto rhs1 = columns(debug / ("density1D_" + name + ".dat"));
    ASSERT_FALSE(rhs1.empty());

    fs::remove_all(dir / "output");
    const auto r99 = run(replaced(example(2), level, "debug-level = 99"));
    ASSERT_EQ(r99.status, 0) << r99.out;
    EXPECT_FALSE(fs::exists(debug / ("density2D_" + name + ".fld")));

    const auto r = run(replaced(example(2), level, "debug-level = 100"));
    ASSERT_EQ(r.status, 0) << r.out;
    const auto f = read_field(debug, "density2D_" + name);
    ASSERT_EQ(f.dims.size(), 2u);
    ASSERT_EQ(f.dims[0], static_cast<long>(rhs1.size()));
    const long nx = f.dims[0], ny = f.dims[1];

    // The space charge of the depletion layers (away from the contact
    // nodes), per control area: every line of nodes carries the 1D values
    // times one factor, the border lines half of that of the inner ones.
    const auto inside = [](double x) { return x > 500 && x < 1500; };
    double peak = 0;
    for (const auto& [x, v] : rhs1)
        if (inside(x)) peak = std::max(peak, std::abs(v));
    ASSERT_GT(peak, 0);
    double inner = 0;
    int depleted = 0;
    for (long i = 0; i < nx; ++i) {
        const auto [x, v1] = rhs1[static_cast<std::size_t>(i)];
        if (!inside(x) || std::abs(v1) < 0.5 * peak) continue;
        ++depleted;
        for (long j = 0; j < ny; ++j) {
            const double ratio = f.values[static_cast<std::size_t>(j * nx + i)] / v1;
            if (inner == 0) inner = 2 * ratio; // the first line is a border line
            const double expected = j == 0 || j == ny - 1 ? inner / 2 : inner;
            ASSERT_NEAR(ratio, expected, 1e-3 * std::abs(expected))
                << "x = " << f.coords[0][i] << " line " << j;
        }
    }
    EXPECT_GT(depleted, 20);
    EXPECT_GT(inner, 0);
}
