// The electric field of a given potential on small 1D and 2D devices.
#include "grid_and_geometry/gitter.hpp"
#include "profiles/electric_field.hpp"
#include "store_data/potentials/potentials.hpp"

#include "../grid_and_geometry/grid_fixture.hpp"
#include "../output/field_files_fixture.hpp"
#include "profile_text.hpp"

#include <sstream>

namespace pr = sq3::profiles;
namespace gi = sq3::gitter;

using profile_test::numbers_of;

namespace {

// Ten 10 nm cells over 100 nm, material 2 from 50 nm on (one interface
// node), and the potential x / 100 nm in V at every unknown.
class ElectricFieldTest : public FieldFilesTest {
  protected:
    void SetUp() override {
        FieldFilesTest::SetUp();
        grid_test::mesh({{grid_test::even_planes(10, 10.0)}, {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}});
        ASSERT_EQ(gi::lengvecv, 12);
        sq3::potentials::phiv = sq3::array1<double>({gi::lengvecv}, 0.0);
        for (int i = 1; i <= gi::n_1; ++i) {
            const int a = gi::addressm(i, 1, 1);
            sq3::potentials::phiv(a) = gi::xgridv_nm(i) / 100.0;
            if (gi::pointinfom(i, 1, 1) != 0) sq3::potentials::phiv(a + 1) = gi::xgridv_nm(i) / 100.0;
        }
        gi::poissonclusterpointsv = sq3::array1<int>({gi::lengvecv}, 0);
    }
    // Column 2 of every data line of a file with a header line.
    std::vector<double> fields(const std::string& file) {
        std::vector<double> v;
        const auto l = lines(file);
        for (std::size_t i = 1; i < l.size(); ++i)
            v.push_back(numbers_of(l[i]).at(1));
        return v;
    }
};

} // namespace

TEST_F(ElectricFieldTest, LinearPotentialGivesUniformField) {
    pr::electric_field_output("", "electric_field1D");
    const auto l = lines("electric_field1D.dat");
    EXPECT_EQ(l[0], "position[nm]  EField[V/m]  ");
    const auto cells = fields("electric_field1D.dat");
    ASSERT_EQ(cells.size(), 12u); // 11 nodes, the interface node twice
    for (double e : cells)
        EXPECT_NEAR(e, -1.0e7, 1e-3);
    EXPECT_NEAR(numbers_of(l[6])[0], 49.999, 1e-9);
    EXPECT_NEAR(numbers_of(l[7])[0], 50.001, 1e-9);
    const auto unknowns = fields("electric_field1D_new.dat");
    ASSERT_EQ(unknowns.size(), 12u);
    for (double e : unknowns)
        EXPECT_NEAR(e, -1.0e7, 1e-3);
}

TEST_F(ElectricFieldTest, ContactsAtBothEndsGiveZeroNextToThem) {
    // A steeper potential inside shows the interior is still differenced.
    for (int a = 1; a <= gi::lengvecv; ++a)
        sq3::potentials::phiv(a) *= 2.0;
    gi::poissonclusterpointsv(1) = 1;
    gi::poissonclusterpointsv(gi::lengvecv) = 2;
    pr::electric_field_output("", "e");
    // Cells by node: cell 1 (contact at its left node), cells 2..9, cell 10
    // (contact at its right node), the last node repeating cell 10.
    const auto cells = fields("e.dat");
    ASSERT_EQ(cells.size(), 12u);
    EXPECT_EQ(cells.front(), 0.0);
    EXPECT_EQ(cells[cells.size() - 2], 0.0);
    EXPECT_EQ(cells.back(), 0.0);
    for (std::size_t i = 1; i + 2 < cells.size(); ++i)
        EXPECT_NEAR(cells[i], -2.0e7, 1e-3) << i;
    // Unknowns: the contacts and their neighbours are 0, the rest central.
    const auto unknowns = fields("e_new.dat");
    ASSERT_EQ(unknowns.size(), 12u);
    for (std::size_t i : {0u, 1u, 10u, 11u})
        EXPECT_EQ(unknowns[i], 0.0) << i;
    for (std::size_t i = 2; i < 10; ++i)
        EXPECT_NEAR(unknowns[i], -2.0e7, 1e-3) << i;
}

TEST(ElectricFieldPoint, OnlyTheDomainComponentsAreFormed) {
    std::array<double, 3> f{9, 9, 9};
    pr::calc_el_field_point(2, {1.0, 2.0, 0.0, 5.0}, {1e-9, 2e-9, 1e-9}, f);
    EXPECT_DOUBLE_EQ(f[0], -1e9);
    EXPECT_DOUBLE_EQ(f[1], 0.5e9);
    EXPECT_EQ(f[2], 0.0);
}
