// The doping on the unknowns of small meshes: which cells every unknown
// averages (ordinary nodes, 1D interfaces, '-' and 'a' multiple points),
// the scaling to internal units, and traps, which count in the total doping
// of the material grid but never among the dopants of an unknown.
#include "../grid_and_geometry/grid_fixture.hpp"

#include "common/run_state.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/doping/doping_data.hpp"
#include "input_parser/doping/impurity_parameters.hpp"
#include "setup_structure/material_data_block_3.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include "run_program.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace dop = sq3::doping;
namespace mdb = sq3::material_data_block_three;
using sq3::gitter::addressm;

constexpr double n3d0 = 2.0, e0 = 3.0;

sq3::type_impurity_param impurity(int number, int type, std::vector<double> levels = {0.01}) {
    sq3::type_impurity_param p;
    p.impurity_number = number;
    p.type_number = type;
    p.typec = type == 1 ? "n-type" : type == 2 ? "p-type" : "trap";
    p.number_of_levels = static_cast<int>(levels.size());
    p.degeneraciesv.assign(levels.size(), 2);
    p.levelsv = std::move(levels);
    return p;
}

// A doping function of impurity `imp` that is linear along every domain
// direction d, 1 at 0 and 1 + slope[d] at 1 nm, with concentration `c` at the
// origin: c (1 + s1 x)(1 + s2 y)(1 + s3 z) on the domain.
sq3::type_doping_function linear(int imp, double c, const std::vector<double>& slopes, double length) {
    sq3::type_doping_function f;
    f.impurity_number = imp;
    f.concentration = c;
    f.concentration_given = true;
    f.positionv = std::vector<double>(slopes.size(), 0.0);
    for (double s : slopes) {
        f.base_functionv.push_back(5);
        f.base_paramsv.push_back({{0.0, length, 1.0, 1.0 + s * length}});
    }
    return f;
}
sq3::type_doping_function constant(int imp, double c, int dim) {
    sq3::type_doping_function f;
    f.impurity_number = imp;
    f.concentration = c;
    f.concentration_given = true;
    f.base_functionv.assign(static_cast<std::size_t>(dim), 1);
    f.base_paramsv.assign(static_cast<std::size_t>(dim), {});
    return f;
}

class DopingSetup : public ::testing::Test {
  protected:
    void SetUp() override { sq3::run_state::reset_all(); }
    void TearDown() override { sq3::run_state::reset_all(); }

    // Meshes the grid, installs impurities and doping functions and builds
    // the doping; returns what the set-up printed.
    std::string build(const grid_test::material_grid& g, std::vector<sq3::type_impurity_param> impurities,
                      std::vector<sq3::type_doping_function> functions) {
        grid_test::mesh(g);
        sq3::mod_input_scaling::n3d0 = n3d0;
        sq3::mod_input_scaling::e0 = e0;
        sq3::mod_impurity_param::para_impurities = std::move(impurities);
        sq3::mod_doping_file::doping_file_infov.assign(functions.size(), {});
        sq3::mod_para_doping_func::para_doping_func = std::move(functions);
        const auto r = test_support::run_captured([] { mdb::setup_doping(); });
        EXPECT_FALSE(r.stopped()) << r.message << "\n" << r.out;
        return r.out;
    }
    static double donor(int u, int m = 1) {
        return dop::dopingv(u).donor_concv[static_cast<std::size_t>(m - 1)];
    }
};

} // namespace

TEST_F(DopingSetup, OneDimensionalNodesAndTheInterfaceCopies) {
    // Cells of 1 nm, materials 1 1 2 2: node 3 is the interface.
    const std::string out =
        build({{grid_test::even_planes(4)}, {1, 1, 2, 2}}, {impurity(1, 1)}, {linear(1, 1.0, {1.0}, 4.0)});
    ASSERT_NE(sq3::gitter::pointinfom(3, 1, 1), 0);
    // Cell values 1.5, 2.5, 3.5, 4.5 at the cell centres, times n3d0.
    struct node_case {
        int node, copy;
        double expected;
    };
    const node_case cases[] = {{1, 0, 1.5}, {2, 0, 2.0}, {3, 0, 2.5}, {3, 1, 3.5}, {4, 0, 4.0}, {5, 0, 4.5}};
    for (const auto& c : cases) {
        const int u = addressm(c.node, 1, 1) + c.copy;
        ASSERT_EQ(dop::dopingv(u).num_donors, 1);
        EXPECT_EQ(dop::dopingv(u).donor_impnumv[0], 1);
        EXPECT_EQ(dop::dopingv(u).num_acceptors, 0);
        EXPECT_NEAR(donor(u), c.expected * n3d0, 1e-12) << "node " << c.node << " copy " << c.copy;
    }
    EXPECT_TRUE(test_support::has_line(out, " type-name   = n-type")) << out;
    EXPECT_NEAR(dop::e_v(1, 1), 0.01 * e0, 1e-15);
    EXPECT_EQ(dop::g_v(1, 1), 2.0);
}

TEST_F(DopingSetup, TwoDimensionalInterfaceAndThreeDimensionalAnyKind) {
    {
        // Materials 1 below y = 1, 2 above: node (2, 2) is a '-' point.
        build({{grid_test::even_planes(2), grid_test::even_planes(2)}, {1, 1, 2, 2}}, {impurity(1, 1)},
              {linear(1, 1.0, {1.0, 2.0}, 2.0)});
        const int mp = sq3::gitter::pointinfom(2, 2, 1);
        ASSERT_NE(mp, 0);
        ASSERT_EQ(sq3::gitter::punktartcv(mp), '-');
        // Cells (1 + x)(1 + 2y): 3 and 5 below, 6 and 10 above.
        const int t = addressm(2, 2, 1);
        EXPECT_NEAR(donor(t), 4.0 * n3d0, 1e-12);
        EXPECT_NEAR(donor(t + 1), 8.0 * n3d0, 1e-12);
        EXPECT_NEAR(donor(addressm(1, 1, 1)), 3.0 * n3d0, 1e-12);
        EXPECT_NEAR(donor(addressm(2, 1, 1)), 4.0 * n3d0, 1e-12);
    }
    sq3::run_state::reset_all();
    {
        // One cell of eight of another material: the centre node is an 'a' point.
        build({{grid_test::even_planes(2), grid_test::even_planes(2), grid_test::even_planes(2)},
               {2, 1, 1, 1, 1, 1, 1, 1}},
              {impurity(1, 2), impurity(2, 1)}, {linear(1, 1.0, {1.0, 2.0, 4.0}, 2.0), constant(2, 0.5, 3)});
        const int mp = sq3::gitter::pointinfom(2, 2, 2);
        ASSERT_NE(mp, 0);
        ASSERT_EQ(sq3::gitter::punktartcv(mp), 'a');
        const int t = addressm(2, 2, 2);
        for (int o = 1; o <= 8; ++o) {
            const int bx = (o - 1) & 1, by = ((o - 1) >> 1) & 1, bz = ((o - 1) >> 2) & 1;
            const double cell = (1 + (0.5 + bx)) * (1 + 2 * (0.5 + by)) * (1 + 4 * (0.5 + bz));
            const auto& r = dop::dopingv(t + o - 1);
            ASSERT_EQ(r.num_acceptors, 1);
            EXPECT_NEAR(r.acceptor_concv[0], cell * n3d0, 1e-12) << "octant " << o;
            EXPECT_EQ(r.acceptor_impnumv[0], 1);
            EXPECT_NEAR(r.donor_concv[0], 0.5 * n3d0, 1e-12);
            EXPECT_EQ(r.donor_impnumv[0], 2);
        }
    }
}

TEST_F(DopingSetup, TrapsCountInTheTotalOnlyAndKeepTheDopantsAfterThem) {
    // A trap numbered 1 before a donor numbered 2.
    const std::string out =
        build({{grid_test::even_planes(3)}}, {impurity(1, 3), impurity(2, 1, {0.02, 0.04})},
              {constant(1, 0.3, 1), constant(2, 0.7, 1)});
    EXPECT_EQ(dop::numberoftraps, 1);
    EXPECT_EQ(dop::numberofdonors, 1);
    EXPECT_EQ(dop::mapdonortoimpuritynumv(1), 2);
    EXPECT_EQ(dop::maptraptoimpuritynumv(1), 1);
    EXPECT_EQ(dop::num_levelsv(2), 2);
    EXPECT_NEAR(dop::e_v(2, 2), 0.04 * e0, 1e-15);
    for (int u = 1; u <= sq3::gitter::lengvecv; ++u) {
        ASSERT_EQ(dop::dopingv(u).num_donors, 1);
        EXPECT_EQ(dop::dopingv(u).donor_impnumv[0], 2);
        EXPECT_NEAR(donor(u), 0.7 * n3d0, 1e-12);
    }
    std::vector<double> total(5, -1.0);
    mdb::gettotaldopingformaterialgrid(total);
    EXPECT_EQ(total, (std::vector<double>{1.0 * n3d0, 1.0 * n3d0, 1.0 * n3d0, 0.0, 0.0}));
    EXPECT_TRUE(test_support::has_line(out, " type-name   = trap")) << out;
    EXPECT_TRUE(test_support::has_line(out, sq3::fortran_format::free_format({"type number = ", 3}))) << out;
}

TEST_F(DopingSetup, BuildAndReleaseMustAlternate) {
    build({{grid_test::even_planes(2)}}, {impurity(1, 1)}, {constant(1, 1.0, 1)});
    auto r = test_support::run_captured([] { mdb::setup_doping(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.message.find("mapdonortoimpuritynumv"), std::string::npos) << r.message;
    r = test_support::run_captured([] {
        mdb::deallocate_doping();
        mdb::setup_doping();
        mdb::deallocate_doping();
    });
    EXPECT_FALSE(r.stopped()) << r.message;
    EXPECT_EQ(dop::numberofdonors, 1); // the counts outlive the release
    r = test_support::run_captured([] { mdb::deallocate_doping(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.message.find("g_v"), std::string::npos) << r.message;

    // An unknown type number is reported with its real value.
    sq3::mod_impurity_param::para_impurities = {impurity(1, 5)};
    r = test_support::run_captured([] { mdb::setup_doping(); });
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(test_support::contains(r.out, "Don't know impurity type number            5")) << r.out;
}

TEST_F(DopingSetup, DopingFilesAreImportedOnceThenReused) {
    // The profile rises linearly from 0 at x = 0 to 1 at x = 2 nm: the cell
    // centres at 0.5 and 1.5 nm get 0.25 and 0.75.
    const auto dir = test_support::fresh_dir("doping_setup_profile");
    const std::string profile = (dir / "profile.dat").string();
    test_support::write_file(profile, "x[nm] doping[1e18/cm^3]\n0 0\n2 1\n");
    const auto install = [&] {
        grid_test::mesh({{grid_test::even_planes(2)}});
        sq3::mod_input_scaling::n3d0 = n3d0;
        sq3::mod_impurity_param::para_impurities = {impurity(1, 1)};
        sq3::type_doping_function f = constant(1, 0.0, 1);
        f.concentration_given = false;
        sq3::mod_para_doping_func::para_doping_func = std::vector<sq3::type_doping_function>{f};
        sq3::mod_doping_file::num_of_dopingfiles = 1;
    };
    const auto check_donors = [] {
        EXPECT_NEAR(donor(addressm(1, 1, 1)), 0.25 * n3d0, 1e-15);
        EXPECT_NEAR(donor(addressm(2, 1, 1)), 0.5 * n3d0, 1e-15);
        EXPECT_NEAR(donor(addressm(3, 1, 1)), 0.75 * n3d0, 1e-15);
    };

    install();
    sq3::doping_file_info_type file;
    file.read_in_filel = true;
    file.filenamec = profile;
    sq3::mod_doping_file::doping_file_infov = {file};
    auto r = test_support::run_captured([] { mdb::setup_doping(); });
    ASSERT_FALSE(r.stopped()) << r.message << r.out;
    EXPECT_TRUE(test_support::contains(
        r.out,
        sq3::fortran_format::free_format({"Doping concentration profile for doping function no. ", 1}) +
            "\n is read from file " + profile + "\n Reading in data from file: " + profile + "\n"))
        << r.out;
    check_donors();

    // Data already there are used as they are, with a note.
    const sq3::array2<double> imported = sq3::mod_doping_file::doping_file_infov[0].doping_datam;
    sq3::run_state::reset_all();
    install();
    file.doping_datam = imported;
    file.filenamec = "absent.dat";
    sq3::mod_doping_file::doping_file_infov = {file};
    r = test_support::run_captured([] { mdb::setup_doping(); });
    ASSERT_FALSE(r.stopped()) << r.message;
    EXPECT_TRUE(test_support::contains(r.out, " is not read read in again from file absent.dat\n"
                                              " because 'DOPING_DATAM' is already associated.\n"))
        << r.out;
    check_donors();
    std::filesystem::remove_all(dir);
}
