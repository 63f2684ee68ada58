// Bond directions, basis differences and the neighbour-table print-out of a
// two-atom cell whose second atom meets the first through two translations.
#include "electronic_structure/TightBinding/lacewright/latt_fun.hpp"

#include "common/run_state.hpp"
#include "electronic_structure/TightBinding/lacewright/lists.hpp"

#include <gtest/gtest.h>

#include "sq3_test_helpers.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using test_support::lines;
using test_support::run_captured;

// One row of an atom's neighbour table: the neighbour's basis number counted from 1, its order
// with 0 for the atom itself, the distance in Angstrom and the cell translation.
struct entry {
    int ind, order;
    double dist;
    lw::vec3<int> vec;
};

// Turns rows into the node's four parallel arrays, where equal positions describe the same
// neighbour. The arrays are optional and start out absent, so each must be created before anything
// is appended to it.
std::unique_ptr<lw::nearest_neighbour> node(const std::vector<entry>& entries) {
    auto n = std::make_unique<lw::nearest_neighbour>();
    n->ind.emplace();
    n->order.emplace();
    n->dist.emplace();
    n->vec.emplace();
    for (const entry& e : entries) {
        n->ind->push_back(e.ind);
        n->order->push_back(e.order);
        n->dist->push_back(e.dist);
        n->vec->push_back(e.vec);
    }
    return n;
}

// Ga at the origin and As at a quarter of the cell diagonal of a cubic cell
// of 5.65 Angstrom; As meets Ga at the same distance in its own cell and in
// the image one cell along +x.
class LacewrightLattice : public ::testing::Test {
  protected:
    void SetUp() override {
        sq3::run_state::reset_all();
        auto& p = lw::parameter;
        p.emach = std::ldexp(1.0, -52);
        p.prim = {{{5.65, 0, 0}, {0, 5.65, 0}, {0, 0, 5.65}}};
        // Coordinates are fractions of the cell vectors, so As lies 5.65 * sqrt(3) / 4 = 2.4465
        // Angstrom from Ga, the distance entered in the table below.
        p.basis.coord = {{0, 0, 0}, {0.25, 0.25, 0.25}};
        p.basis.name = {lw::element_name("Ga"), lw::element_name("As")};
        p.n_basis = 2;
        // The list holds one node per basis atom, in basis order. The second node mirrors the
        // first: the same pair seen from the other atom has the opposite translation, {-1, 0, 0}
        // here and {1, 0, 0} there.
        lw::create_list(node({{1, 0, 0.0, {0, 0, 0}}, {2, 1, 2.4465, {0, 0, 0}}, {2, 1, 2.4465, {-1, 0, 0}}}),
                        p.start_near, p.current_near);
        lw::add_list(node({{1, 1, 2.4465, {0, 0, 0}}, {1, 1, 2.4465, {1, 0, 0}}, {2, 0, 0.0, {0, 0, 0}}}),
                     p.current_near);
    }
    void TearDown() override { sq3::run_state::reset_all(); }
};

TEST_F(LacewrightLattice, CosineAndBasisDifference) {
    EXPECT_EQ(lw::cosine({3, 0, 4}), (lw::vec3<double>{0.6, 0, 0.8}));
    EXPECT_EQ(lw::cosine({0, 0, 0}), (lw::vec3<double>{0, 0, 0}));
    // A length of 1e-17 is below the emach of about 2.2e-16 set in SetUp, so the result is zero
    // and not the direction (1, 0, 0).
    EXPECT_EQ(lw::cosine({1e-17, 0, 0}), (lw::vec3<double>{0, 0, 0}));
    // A sheared cell: the difference uses every cell vector.
    lw::parameter.prim = {{{2, 0, 0}, {1, 3, 0}, {0, 1, 4}}};
    // The rows of prim are the cell vectors: a quarter of their sum (3, 4, 4) gives (0.75, 1, 1).
    // Swapping the atoms reverses the sign.
    const lw::vec3<double> d = lw::d_basis(2, 1);
    EXPECT_EQ(d, (lw::vec3<double>{0.75, 1.0, 1.0}));
    EXPECT_EQ(lw::d_basis(1, 2), (lw::vec3<double>{-0.75, -1.0, -1.0}));
    EXPECT_EQ(lw::d_basis(2, 2), (lw::vec3<double>{0, 0, 0}));
}

TEST_F(LacewrightLattice, ShortForm) {
    lw::parameter.ioutput_flag = 1;
    // A pair is printed only from the atom with the higher number, so the two As entries in Ga's
    // node do not appear. Both translations of As and Ga get a row, although the rows look the
    // same.
    EXPECT_EQ(lines(run_captured(lw::lattice_output).out),
              (std::vector<std::string>{
                  "SHORT LATTICE STRUCTURE :", "",
                  "   basis atom pairs / nearest neighbours order / pair distance in Angstrom", "",
                  "   1    Ga     1    Ga      0    0.00000", "   2    As     1    Ga      1    2.44650",
                  "   2    As     1    Ga      1    2.44650", "   2    As     2    As      0    0.00000", "",
                  "***"}));
    // The print-out leaves the shared cursor null, so it no longer marks the end of the list for a
    // later add_list.
    EXPECT_EQ(lw::parameter.current_near, nullptr);
}

TEST_F(LacewrightLattice, LongFormOnePairLinePerNeighbour) {
    lw::parameter.ioutput_flag = 2;
    const std::string origin = "  0.0000   0.0000   0.0000 ";
    const std::string quarter = "  0.2500   0.2500   0.2500 ";
    // Neighbours of the same pair share one heading, and each adds a line with its translation and
    // distance. The translations are those stored with the higher-numbered atom, hence 1 and not
    // -1.
    EXPECT_EQ(
        lines(run_captured(lw::lattice_output).out),
        (std::vector<std::string>{
            "LATTICE STRUCTURE :", "",
            "   basis atom pairs with coordinates in primitive supercell vectors units /",
            "   equivalent nearest neighbours with pair distance in Angstrom", "", "",
            " 1 Ga ( " + origin + ") <-> 1 Ga ( " + origin + ")", "        (  0  0  0 )       0.0000", "",
            " 2 As ( " + quarter + ") <-> 1 Ga ( " + origin + ")", "        (  0  0  0 )       2.4465",
            "        (  1  0  0 )       2.4465", "", " 2 As ( " + quarter + ") <-> 2 As ( " + quarter + ")",
            "        (  0  0  0 )       0.0000", "", "***"}));
}

TEST_F(LacewrightLattice, QuietLevelAndNoAtoms) {
    // At level 0 nothing is printed, not even the title, although the table is filled.
    lw::parameter.ioutput_flag = 0;
    EXPECT_EQ(run_captured(lw::lattice_output).out, "");
    lw::parameter.ioutput_flag = 1;
    // The atom count and the list are emptied together so that they agree; the title and the
    // closing marks are still printed.
    lw::parameter.n_basis = 0;
    lw::delete_list(lw::parameter.start_near);
    EXPECT_EQ(
        lines(run_captured(lw::lattice_output).out),
        (std::vector<std::string>{
            "SHORT LATTICE STRUCTURE :", "",
            "   basis atom pairs / nearest neighbours order / pair distance in Angstrom", "", "", "***"}));
}

} // namespace
