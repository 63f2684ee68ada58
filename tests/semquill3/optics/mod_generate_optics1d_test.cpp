// The cluster averages of the one-dimensional optics set-up on a small
// device of database materials.
#include "../electronic_structure/kp_fixture.hpp"

#include "optics/mod_generate_optics1d.hpp"

#include <string>

using test_support::run_captured;

namespace {

class OpticsClusterAverages : public KpDevice {};

} // namespace

// Ten times the mean lattice constant of the cluster's material points in
// Angstrom: GaAs 0.565325 nm, AlAs 0.56611 nm (the database's 300 K values);
// a cluster number outside the clusters stops.
TEST_F(OpticsClusterAverages, AverageLatticeConstantOfEachCluster) {
    device({{1, "GaAs"}, {1, "AlAs"}}, {grid_test::even_planes(4)}, {1, 1, 2, 2}, {1, 1, 2, 2});
    const struct {
        int num_qc;
        double angstrom;
    } cases[] = {{1, 5.65325}, {2, 5.6611}};
    for (const auto& c : cases) {
        double a = 0;
        const auto r =
            run_captured([&] { a = sq3::mod_generate_optics1d::getaveragelatticeconstant(c.num_qc); });
        ASSERT_FALSE(r.stopped()) << r.out << r.message;
        EXPECT_NEAR(a, c.angstrom, 1e-9) << c.num_qc;
    }
    for (const int num_qc : {0, 3}) {
        const auto r = run_captured([&] { sq3::mod_generate_optics1d::getaveragelatticeconstant(num_qc); });
        EXPECT_TRUE(r.stopped()) << num_qc;
        EXPECT_TRUE(test_support::contains(r.out + r.message,
                                           "Error GetAverageLatticeConstant: num_qc out of range."))
            << r.out << r.message;
    }
}
