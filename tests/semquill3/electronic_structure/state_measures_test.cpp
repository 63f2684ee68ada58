// The measure states of a quantum cluster are normalised with, per node, on
// grids of unequal cells: the node volumes where no axis is periodic (and
// for the main region of a CBR run); on a periodic axis the boxes of the
// rows, closed with the cluster's last cell (box integration), with the mean
// of its end cells (finite differences) or with the cells beside the end
// nodes (the k.p finite differences); and their sums, the periods.
#include "../grid_and_geometry/grid_fixture.hpp"

#include "CBR/cbr_data.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace grid_test;
namespace sm = sq3::state_measures;
namespace g = sq3::gitter;

void build(const material_grid& grid) {
    mesh(grid);
    const auto r = run_stopping([] { sq3::quantumregionsetup::build_quantum_cluster_maps(); });
    ASSERT_FALSE(r.did_stop) << r.out;
}

// The measure in nm^dim.
std::vector<double> in_nm(std::vector<double> m) {
    const double scale = sq3::module_common_masks::domain_dimension == 1 ? 10.0 : 100.0;
    for (double& v : m)
        v /= scale;
    return m;
}

double total(const std::vector<double>& m) {
    double sum = 0;
    for (const double v : m)
        sum += v;
    return sum;
}

void expect_measure(const std::vector<double>& got, const std::vector<double>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t p = 0; p < want.size(); ++p)
        EXPECT_NEAR(got[p], want[p], 1e-12) << what << ", node " << p + 1;
}

} // namespace

// Cells of 2, 1, 3, 1 and 4 nm; cluster 2 on nodes 3 to 5 (the cells of 3 and
// 1 nm), inside the domain, whose node volumes hold half of the cells of 1
// and 4 nm beyond it.
TEST(StateMeasures, OneDimensionalClusterInsideItsDomain) {
    build({{{0, 2, 3, 6, 7, 11}}, {}, {1, 1, 2, 2, 0}});
    const std::vector<std::string> per = {"per"}, dir = {"dir"};
    const struct {
        const char* what;
        sm::closing c;
        std::vector<double> want;
    } rows[] = {
        {"last cell", sm::closing::last_cell, {2.0, 2.0, 1.0}},
        {"mean of the end cells", sm::closing::mean_of_end_cells, {2.5, 2.0, 1.5}},
        {"cells beside the end nodes", sm::closing::own_end_cells, {2.0, 2.0, 2.5}},
    };
    for (const auto& row : rows) {
        expect_measure(in_nm(sm::of_states(2, per, row.c)), row.want, row.what);
        // Without a periodic axis: the node volumes, whatever the scheme.
        expect_measure(in_nm(sm::of_states(2, dir, row.c)), {2.0, 2.0, 2.5}, row.what);
    }
    // The periods: that of the box assembly and of the bounding box closed
    // with the mean of the end cells.
    EXPECT_NEAR(total(in_nm(sm::of_states(2, per, sm::closing::last_cell))),
                sq3::quantumregionsetup::getquclustervolume(2, false, "box-integration", per) * 1e9, 1e-12);
    EXPECT_NEAR(total(in_nm(sm::of_states(2, per, sm::closing::mean_of_end_cells))),
                sq3::quantumregionsetup::getquclustervolume(2, false, "finite-differences", per) * 1e9,
                1e-12);
    // Cluster 1 begins at the end of the domain, where the finite
    // differences of k.p mirror the first cell.
    expect_measure(in_nm(sm::of_states(1, per, sm::closing::own_end_cells)), {2.0, 1.5}, "cluster 1");
    expect_measure(in_nm(sm::of_states(1, per, sm::closing::mean_of_end_cells)), {2.0, 2.0}, "cluster 1");

    // The k.p schemes close as their rows do.
    const std::string scheme = sq3::control_numeric::schroedingerkpdiscrc1d;
    for (const auto& [name, c] :
         {std::pair<const char*, sm::closing>{"box-integration", sm::closing::last_cell},
          {"finitedifference1D", sm::closing::mean_of_end_cells},
          {"finite-differences", sm::closing::own_end_cells}}) {
        sq3::control_numeric::schroedingerkpdiscrc1d = name;
        EXPECT_EQ(sm::kp_closing(), c) << name;
    }
    sq3::control_numeric::schroedingerkpdiscrc1d = scheme;

    // The single-band scheme closes as it assembles; the main region of a
    // CBR run takes the node volumes.
    sq3::control_numeric::boxintegrationl = true;
    expect_measure(in_nm(sm::single_band_states(2, per)), {2.0, 2.0, 1.0}, "single band, box");
    sq3::control_numeric::boxintegrationl = false;
    expect_measure(in_nm(sm::single_band_states(2, per)), {2.5, 2.0, 1.5}, "single band");
    EXPECT_TRUE(sm::periodic_single_band(2, per));
    sq3::control_cbr::calculatecbr_l = true;
    sq3::control_cbr::main_qr_num = 2;
    EXPECT_FALSE(sm::periodic_single_band(2, per));
    expect_measure(in_nm(sm::single_band_states(2, per)), {2.0, 2.0, 2.5}, "CBR main region");
    EXPECT_TRUE(sm::periodic_single_band(1, per));
    sq3::control_cbr::calculatecbr_l = false;
    sq3::control_cbr::main_qr_num = 0;
}

// A 2D cluster over cells of 1 and 2 nm along x, periodic, and of 1, 1 and 2
// nm along y, Dirichlet: box integration and finite differences both take
// the end cell once more at the ends of the Dirichlet axis (the rows
// mirror it) and close x as each closes it; the node order runs x first.
TEST(StateMeasures, TwoDimensionalClusterPeriodicAlongOneAxis) {
    build({{{0, 1, 3}, {0, 1, 2, 4}}, {}, {1, 1, 1, 1, 1, 1}});
    ASSERT_EQ(g::dim_qrv(1), 12);
    const std::vector<std::string> words = {"per", "dir"};
    const std::vector<double> y = {1.0, 1.0, 1.5, 2.0};
    const auto product = [&](const std::vector<double>& x) {
        std::vector<double> m;
        for (const double b : y)
            for (const double a : x)
                m.push_back(a * b);
        return m;
    };
    expect_measure(in_nm(sm::of_states(1, words, sm::closing::last_cell)), product({1.5, 1.5, 2.0}),
                   "last cell");
    expect_measure(in_nm(sm::of_states(1, words, sm::closing::mean_of_end_cells)), product({1.25, 1.5, 1.75}),
                   "mean of the end cells");
    // Without the periodic axis: the node volumes, half cells at every end.
    const std::vector<std::string> closed = {"dir", "dir"};
    std::vector<double> volumes;
    for (const double b : {0.5, 1.0, 1.5, 1.0})
        for (const double a : {0.5, 1.5, 1.0})
            volumes.push_back(a * b);
    expect_measure(in_nm(sm::of_states(1, closed, sm::closing::last_cell)), volumes, "node volumes");
}
