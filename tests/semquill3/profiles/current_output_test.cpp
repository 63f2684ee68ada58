// The current-density fields of a 2D device: each component the mean of the
// cell's two edges evaluated in the cell itself (so a neighbour of another
// material does not enter), contact cells at 0, A/cm^2; and the runs that
// write nothing.
#include "current_block/current_block_auxiliaries/get_current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "input_parser/current_cluster/mod_current_cluster_grid_points.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "profiles/current_output.hpp"

#include "../current_block/current_device_fixture.hpp"
#include "profile_text.hpp"

#include <filesystem>

using current_test::CurrentDevice;
using profile_test::numbers_of;
namespace gc = sq3::get_current;
namespace gi = sq3::gitter;
namespace cc = sq3::mod_current_cluster_grid_points;

namespace {

class CurrentOutput : public CurrentDevice {
  protected:
    // 2 x 2 cells, material 2 above y = 5 nm, potential and electron level
    // varying from address to address; one active current cluster.
    void interface_device() {
        device({2, 2}, 1.30, 0.10, {1, 1, 2, 2}, 3);
        model("mobility-model-constant", {{"Si", "Si"}, {"Material2", "Si"}});
        current_fields();
        for (int a = 1; a <= gi::lengvecv; ++a) {
            sq3::potentials::phiv(a) = 0.002 * a * (1 + a % 4);
            sq3::fermi_level::fermi_nv(a) = profile_test::q * (1.30 + 0.001 * a * (1 + a % 3));
            sq3::fermi_level::fermi_pv(a) = profile_test::q * (0.10 - 0.001 * a * (1 + a % 2));
        }
        cc::n_current_clusters_defined = 1;
        cc::cluster_active = {true};
    }
    // The value of cell (i, j) in a field of the 2 x 2 cells: the field
    // repeats the border cells, so it has 4 x 4 points.
    static double cell(const std::vector<std::string>& values, int i, int j) {
        return numbers_of(values.at(static_cast<std::size_t>(j * 4 + i)))[0];
    }
};

int files() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("."))
        ++n;
    return n;
}

} // namespace

TEST_F(CurrentOutput, ComponentsOfEachCellAreTakenInTheCell) {
    interface_device();
    // Cell 4 is a contact.
    sq3::poisson::poisson_contact_cells.build(std::vector<std::vector<int>>{{4}},
                                              [](const std::vector<int>& l) { return l; });
    const auto r = run([] { sq3::out_routines2d::current_output("", 7); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_TRUE(test_support::has_line(r.out, " Current density output done in units of [A/cm^2]."));
    for (const char* carrier : {"el", "hl"}) {
        SCOPED_TRACE(carrier);
        const std::string stem = std::string("current_") + carrier + "2D_";
        ASSERT_TRUE(std::filesystem::exists(stem + "x_ind007.fld"));
        const auto x = lines(stem + "x_ind007.dat"), y = lines(stem + "y_ind007.dat");
        ASSERT_EQ(x.size(), 16u);
        ASSERT_EQ(y.size(), 16u);
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 2; ++i) {
                if (i == 2 && j == 2) {
                    EXPECT_EQ(cell(x, i, j), 0.0);
                    EXPECT_EQ(cell(y, i, j), 0.0);
                    continue;
                }
                const double jx = 0.5e-4 * (gc::get_current_x(i, j, 1, 4, carrier) +
                                            gc::get_current_x(i, j + 1, 1, 2, carrier));
                const double jy = 0.5e-4 * (gc::get_current_y(i, j, 1, 4, carrier) +
                                            gc::get_current_y(i + 1, j, 1, 3, carrier));
                EXPECT_NEAR(cell(x, i, j), jx, 1e-5 * std::abs(jx)) << i << j; // six digits
                EXPECT_NEAR(cell(y, i, j), jy, 1e-5 * std::abs(jy)) << i << j;
                // The interface edge seen from the cell above carries another
                // current; the cell below does not take it.
                const double above = 0.5e-4 * (gc::get_current_x(i, j, 1, 2, carrier) +
                                               gc::get_current_x(i, j + 1, 1, 4, carrier));
                if (j == 1) {
                    EXPECT_GT(std::abs(above - jx), 1e-3 * std::abs(jx)) << i;
                }
            }
    }
}

TEST_F(CurrentOutput, NothingWithoutAnActiveClusterOrInThreeDimensions) {
    interface_device();
    const int before = files();
    cc::cluster_active = {false};
    auto r = run([] { sq3::out_routines2d::current_output("", 1); });
    EXPECT_EQ(r.out, "");
    cc::cluster_active = {true};
    cc::n_current_clusters_defined = 0;
    r = run([] { sq3::out_routines2d::current_output("", 1); });
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(files(), before);

    device({2, 2, 2});
    current_fields();
    cc::n_current_clusters_defined = 1;
    cc::cluster_active = {true};
    r = run([] { sq3::out_routines2d::current_output("", 1); });
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(files(), before);
}
