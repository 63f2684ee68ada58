// The oriented conventional cell, the supercell and its neighbour lists on
// small zincblende fixtures: atom positions, plane counts, the 27
// translations, shells and dangling bonds by periodic setting, and the
// stops on bounds that hold no atom and on unusable ion lists.
#include "electronic_structure/TightBinding/lacewright/neighbors.hpp"
#include "electronic_structure/TightBinding/lacewright/supercell.hpp"

#include "common/one_based.hpp"
#include "common/run_state.hpp"

#include <gtest/gtest.h>

#include "lacewright_gaas_cells.hpp"
#include "sq3_test_helpers.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace lw = sq3::lacewright;
using sq3::at1;
using test_support::contains;
using test_support::run_captured;

using lacewright_gaas::a;
using lacewright_gaas::identity;

class LacewrightSupercell : public ::testing::Test {
  protected:
    void SetUp() override { lacewright_gaas::matrix("xyz"); }
    void TearDown() override { sq3::run_state::reset_all(); }

    // The supercell of `cells` conventional cells, unstrained.
    test_support::captured build(const lw::vec3<int>& cells) {
        return run_captured([&] { lacewright_gaas::cells(cells); });
    }
};

// The same cell for the ions of GaAs and for those of the virtual crystal
// of GaAs and AlAs, whose list holds Ga, As and then Al.
TEST_F(LacewrightSupercell, ZincblendeConventionalCell) {
    for (const bool alloy : {false, true}) {
        SetUp();
        if (alloy) {
            lw::ion_orbit al;
            al.name = "Al";
            at1(lw::parameter.ion_data, 1).ion.push_back(al);
        }
        lw::cell_vectors p{};
        lw::cell_vectors c{};
        int n = 0;
        lw::ion_basis conv;
        run_captured([&] {
            lw::make_conv_cell(p, c, {a, a, a}, "cub", identity);
            conv = lw::make_conv_basis(p, c, n, "cub", identity);
        });
        // Axis 1 along (1, 0, 0): x = (1, -1, 1) / a in primitive units, c1 = p1 - p2 + p3.
        for (int i = 1; i <= 3; ++i)
            for (int k = 1; k <= 3; ++k)
                EXPECT_NEAR(at1(at1(c, i), k), i == k ? a : 0.0, 1e-12) << i << "," << k;
        ASSERT_EQ(n, 8);
        // Atoms on the far faces are rejected, so each site counts once.
        std::vector<std::pair<std::string, lw::vec3<double>>> atoms;
        for (int l = 1; l <= n; ++l)
            atoms.emplace_back(std::string(at1(conv.name, l).trimmed()), at1(conv.coord, l));
        const std::vector<lw::vec3<double>> fcc{{0, 0, 0}, {0, 0.5, 0.5}, {0.5, 0, 0.5}, {0.5, 0.5, 0}};
        for (const auto& site : fcc)
            for (const auto& [name, shift] :
                 std::vector<std::pair<std::string, double>>{{"Ga", 0.0}, {"As", 0.25}}) {
                const bool found =
                    std::any_of(atoms.begin(), atoms.end(), [&, name = name, shift = shift](const auto& x) {
                        return x.first == name && std::fabs(x.second[0] - site[0] - shift) < 1e-12 &&
                               std::fabs(x.second[1] - site[1] - shift) < 1e-12 &&
                               std::fabs(x.second[2] - site[2] - shift) < 1e-12;
                    });
                EXPECT_TRUE(found) << name << " at " << site[0] << " " << site[1] << " " << site[2]
                                   << (alloy ? " (alloy)" : "");
            }
    }
}

TEST_F(LacewrightSupercell, LatticeTranslationsByLength) {
    const std::vector<lw::vec3<int>> first{{0, 0, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1},
                                           {0, 0, 1}, {0, 1, 0},  {1, 0, 0},  {-1, -1, 0}};
    for (int s = 1; s <= static_cast<int>(first.size()); ++s)
        EXPECT_EQ(at1(lw::parameter.latt_vector, s), at1(first, s)) << s;
    EXPECT_EQ(at1(lw::parameter.latt_vector, 27), (lw::vec3<int>{1, 1, 1}));
}

TEST_F(LacewrightSupercell, CellCountsPlanesAndAtomOrder) {
    const auto r = build({2, 3, 4});
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(lw::parameter.n_basis, 192);
    EXPECT_EQ(lw::parameter.max_planes, (std::array<int, 3>{8, 12, 16}));
    EXPECT_TRUE(contains(r.out, " Number of atoms in the supercell = 192\n")) << r.out;
    // Sorted by plane along axis 3, then 2, then 1.
    for (int i = 2; i <= lw::parameter.n_basis; ++i) {
        const auto& p = at1(lw::parameter.basis.planes, i - 1);
        const auto& q = at1(lw::parameter.basis.planes, i);
        EXPECT_TRUE(std::tie(p[2], p[1], p[0]) < std::tie(q[2], q[1], q[0])) << i;
    }
    // 2.9 cells along an axis count as 2.
    sq3::run_state::reset_all();
    SetUp();
    lw::parameter.matrix_end = {2.9 * a, 1.0 * a, 1.0 * a};
    const std::vector<double> grid{0.0};
    const std::vector<double> field(3, 0.0);
    run_captured([&] {
        lw::super_cell({a, a, a}, "cub", identity, sq3::matrix_view<const double>(field.data(), 3, 1), grid);
    });
    EXPECT_EQ(lw::parameter.n_basis, 16);
}

TEST_F(LacewrightSupercell, BoundsWithoutAtomsAndUnusableIonListsStop) {
    struct stop_case {
        const char* what;
        std::array<double, 3> end;
        int ions;
        std::string type;
        std::string message;
    };
    const std::vector<stop_case> cases = {
        {"end below start",
         {2 * a, -1.0, 2 * a},
         2,
         "cub",
         "the supercell ends below its start along axis 2"},
        {"under one cell", {2 * a, 2 * a, 0.5 * a}, 2, "cub", "the supercell holds no atom"},
        {"cub without ions", {2 * a, 2 * a, 2 * a}, 0, "cub", "needs at least 1 ion record"},
        {"hex with one ion", {2 * a, 2 * a, 2 * a}, 1, "hex", "needs at least 2 ion records"},
        {"unknown type", {2 * a, 2 * a, 2 * a}, 2, "fcc", "wrong type in list 'lattice type'"},
    };
    for (const stop_case& c : cases) {
        SetUp();
        lw::parameter.matrix_end = c.end;
        at1(lw::parameter.ion_data, 1).ion.resize(static_cast<std::size_t>(c.ions));
        const std::vector<double> grid{0.0};
        const std::vector<double> field(3, 0.0);
        const auto r = run_captured([&] {
            lw::super_cell({a, a, a}, c.type, identity, sq3::matrix_view<const double>(field.data(), 3, 1),
                           grid);
        });
        EXPECT_EQ(r.status, 1) << c.what;
        EXPECT_TRUE(contains(r.out, c.message)) << c.what << "\n" << r.out;
    }
}

// Entries of one atom's node as (neighbour, order, translation).
struct entry {
    int ind;
    int order;
    lw::vec3<int> vec;
};

std::vector<entry> entries_of(int atom) {
    const lw::nearest_neighbour* node = lw::parameter.start_near.get();
    for (int i = 1; i < atom; ++i)
        node = node->next.get();
    std::vector<entry> e;
    for (int j = 1; j <= static_cast<int>(node->ind->size()); ++j)
        e.push_back({at1(*node->ind, j), at1(*node->order, j), at1(*node->vec, j)});
    return e;
}

TEST_F(LacewrightSupercell, NeighbourShellsAndDanglingBondsByPeriodicSetting) {
    lw::parameter.max_near = 2;
    struct bc_case {
        const char* bc;
        int dangling;
    };
    // 2 x 2 x 2 cells: 64 atoms, 4 first neighbours each. A bond leaves the
    // supercell through a face when its translation is not zero there:
    // counted independently, 32 bonds cross the two (001) faces and 84
    // cross some face.
    for (const bc_case& c : std::vector<bc_case>{{"xyz", 0}, {"xy", 32}, {"no", 84}}) {
        SetUp();
        lw::parameter.max_near = 2;
        lw::parameter.periodic_bc = c.bc;
        const auto r = build({2, 2, 2});
        ASSERT_FALSE(r.stopped()) << r.out;
        EXPECT_EQ(lw::parameter.n_dg_bond, c.dangling) << c.bc;
        EXPECT_TRUE(contains(r.out, "          order  1 :   2.447929 ->  4.\n")) << r.out;
        EXPECT_TRUE(contains(r.out, "          order  2 :   3.997451 -> 12.\n")) << r.out;
    }
    // With "no": first-order entries with a translation are dangling,
    // second-order ones never; the atom itself is the order-0 entry.
    for (int atom : {1, 37}) {
        lw::parameter.current_near = lw::parameter.start_near.get();
        for (int i = 1; i < atom; ++i)
            lw::parameter.current_near = lw::parameter.current_near->next.get();
        const std::vector<entry> e = entries_of(atom);
        int self = 0;
        for (int j = 1; j <= static_cast<int>(e.size()); ++j) {
            const entry& x = at1(e, j);
            const bool moved = x.vec != lw::vec3<int>{0, 0, 0};
            EXPECT_EQ(lw::is_dg_bond(j), x.order == 1 && moved) << atom << " entry " << j;
            if (x.order == 0) {
                ++self;
                EXPECT_EQ(x.ind, atom);
                EXPECT_FALSE(moved);
            }
            if (j > 1) {
                EXPECT_LE(at1(e, j - 1).ind, x.ind);
            }
        }
        EXPECT_EQ(self, 1);
        EXPECT_EQ(static_cast<int>(e.size()), 1 + 4 + 12);
    }
    EXPECT_GE(lw::n_planes_max()[0], 1);
}

TEST_F(LacewrightSupercell, PlaneIndexGivesTheCandidatesOfTheWindowTest) {
    // A window of one plane (first neighbours) and one of two (second
    // neighbours), on a supercell of unequal sides so that the wrap matters.
    for (const int order : {1, 2}) {
        SetUp();
        lw::parameter.max_near = order;
        ASSERT_FALSE(build({2, 3, 4}).stopped());
        for (int i = 1; i <= lw::parameter.n_basis; i += 7) {
            const std::vector<int> indexed = lw::select_neighbours(i);
            EXPECT_EQ(indexed, lw::select_neighbours_by_test(i)) << "atom " << i;
            EXPECT_LT(indexed.size(), 192u);
        }
    }
}

TEST_F(LacewrightSupercell, SearchWindowAndDistanceUpdate) {
    lw::parameter.max_near = 0;
    ASSERT_FALSE(build({1, 1, 1}).stopped());
    // r_max is 0: the window still spans one plane.
    EXPECT_EQ(lw::n_planes_max(), (std::array<int, 3>{1, 1, 1}));

    SetUp();
    ASSERT_FALSE(build({2, 2, 2}).stopped());
    std::vector<std::vector<entry>> before;
    std::vector<std::vector<double>> dist;
    for (const lw::nearest_neighbour* n = lw::parameter.start_near.get(); n; n = n->next.get())
        dist.push_back(*n->dist);
    for (int i = 1; i <= lw::parameter.n_basis; ++i)
        before.push_back(entries_of(i));
    for (auto& v : lw::parameter.prim)
        for (double& x : v)
            x *= 1.5;
    lw::neighbours_dist();
    int atom = 0;
    for (const lw::nearest_neighbour* n = lw::parameter.start_near.get(); n; n = n->next.get()) {
        ++atom;
        const std::vector<entry> now = entries_of(atom);
        ASSERT_EQ(now.size(), at1(before, atom).size());
        for (int j = 1; j <= static_cast<int>(now.size()); ++j) {
            EXPECT_NEAR(at1(*n->dist, j), 1.5 * at1(at1(dist, atom), j), 1e-12);
            EXPECT_EQ(at1(now, j).ind, at1(at1(before, atom), j).ind);
        }
    }
}

} // namespace
