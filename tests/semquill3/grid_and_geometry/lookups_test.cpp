// Look-ups between material points, nodes, octants and addresses: tables of
// cases on small meshes.
#include "grid_fixture.hpp"

#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "interface_to_input_parser/input_block_one.hpp"

#include <gtest/gtest.h>

#include <array>
#include <thread>

using namespace grid_test;
namespace g = sq3::gitter;
namespace sf = sq3::structure_functions;

// With 4 x 3 x 2 cells the numbers run from 1 to 24, and axis 1 varies fastest.
TEST(MaterialPoints, NumberTripleAndCoordinates) {
    install({{even_planes(4), even_planes(3), even_planes(2, 2.0)}});
    namespace ib = sq3::input_block_one;
    // The number is 1 + 4 * (2 - 1) + 4 * 3 * (2 - 1) = 17, and the next line takes it apart
    // again.
    EXPECT_EQ(ib::ijk_2_i_j_k(1, 2, 2), 17);
    EXPECT_EQ(ib::i_j_k_2_ijk(17), (std::array<int, 3>{1, 2, 2}));
    EXPECT_EQ(ib::i_j_k_2_ijk(24), (std::array<int, 3>{4, 3, 2}));
    // The coordinates are cell centres, not planes: cell 2 of axis 3 spans 2 to 4 because its
    // spacing is 2, hence 3.0.
    EXPECT_EQ(ib::material_coordinates(17), (std::array<double, 3>{0.5, 1.5, 3.0}));
    EXPECT_EQ(run_stopping([] { ib::material_coordinates(25); }).message,
              "Error material_coordinates: Number of i_j_k point out of range.");
    EXPECT_EQ(run_stopping([] { ib::material_coordinates(0); }).message,
              "Error material_coordinates: Number of i_j_k point out of range.");

    // The conversions keep no state: threads converting at once agree.
    std::array<int, 4> bad{};
    std::vector<std::thread> threads;
    // Each thread counts its mismatches in its own slot of bad, so the counters need no lock. They
    // are read only after the joins.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &bad] {
            for (int n = 1; n <= 24; ++n)
                for (int r = 0; r < 200; ++r) {
                    const auto p = ib::i_j_k_2_ijk(n);
                    if (ib::ijk_2_i_j_k(p[0], p[1], p[2]) != n) ++bad[static_cast<std::size_t>(t)];
                }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(bad, (std::array<int, 4>{}));
}

TEST(Octants, CellsAroundNodes) {
    // 3 x 2 cells give 4 x 3 nodes, and cell (i, j) has the number i + 3 * (j - 1).
    mesh({{even_planes(3), even_planes(2)}});
    std::array<int, 4> cells{};
    struct node_case {
        int i, j;
        std::array<int, 4> cells;
    };
    // Octants are ordered with axis 1 fastest, lower side first. Node (2,2) thus has cell (1,1) =
    // 1 as octant 1, (2,1) = 2, (1,2) = 4 and (2,2) = 5. At an end of an axis the missing side
    // repeats the cell that exists, so no entry is left without a cell.
    const node_case cases[] = {
        {1, 1, {1, 1, 1, 1}}, // corner
        {1, 2, {1, 1, 4, 4}}, // lower end of axis 1: octants 1, 2 and 3, 4 name one cell each
        {4, 2, {3, 3, 6, 6}}, // upper end of axis 1: again one cell per pair, the last one
        {2, 2, {1, 2, 4, 5}}, // inside
    };
    for (const auto& c : cases) {
        sf::getmaterialgridnumofoctants(c.i, c.j, 1, cells);
        EXPECT_EQ(cells, c.cells) << c.i << "," << c.j;
    }
    // One lower/upper pair of cell indices per axis. Node 4 is the last on axis 1, so both sides
    // name cell 3; node 2 on axis 2 lies between cells 1 and 2; the axis a 2D mesh lacks gives 1
    // and 1.
    const auto sides = sf::getadjacentoctantcoordinates(4, 2, 1);
    EXPECT_EQ(sides[0], (std::array<int, 2>{3, 3}));
    EXPECT_EQ(sides[1], (std::array<int, 2>{1, 2}));
    EXPECT_EQ(sides[2], (std::array<int, 2>{1, 1}));
    // Three cells have four nodes along axis 1, so i = 5 is the first index beyond them.
    EXPECT_EQ(run_stopping([&] { sf::getmaterialnumberofoctants(5, 1, 1, cells); }).message,
              "Error GetMaterialNumberOfOctants: Index i,j,k out of range.");
}

TEST(Addresses, AsSeenFromOctants) {
    // A 3D store with one '-' point, one 'a' point and an ordinary node, set by hand.
    install({{even_planes(2), even_planes(2), even_planes(2)}});
    g::n_1 = g::n_2 = g::n_3 = 3;
    // Zero marks an ordinary node; any other value is the index of the node's kind in punktartcv.
    // The nodes set below use the indices 1 to 3.
    g::pointinfom.allocate({3, 3, 3}, 0);
    g::addressm.allocate({3, 3, 3}, 1);
    g::punktartcv.allocate({3}, ' ');
    // addressm holds the address of a multiple point's first copy, and the other copies follow it
    // without gaps.
    g::addressm(2, 2, 2) = 10;
    g::pointinfom(2, 2, 2) = 1;
    g::punktartcv(1) = '-';
    g::addressm(1, 2, 2) = 20;
    g::pointinfom(1, 2, 2) = 2;
    g::punktartcv(2) = 'a';
    g::addressm(3, 2, 2) = 30;
    g::pointinfom(3, 2, 2) = 3;
    g::punktartcv(3) = '?';
    g::addressm(2, 1, 1) = 5;
    // A '-' point has two copies, split along axis 2: octants 1, 2, 5 and 6 lie below the node and
    // see 10, octants 3, 4, 7 and 8 lie above it and see 11.
    const int minus[] = {10, 10, 11, 11, 10, 10, 11, 11};
    std::array<int, 8> list{};
    sf::get_addresses_from_phys(2, 2, 2, list);
    // The single look-up and the list must agree octant by octant. The 'a' point at i = 1 has
    // eight copies, so octant 8 sees address 27.
    for (int o = 1; o <= 8; ++o) {
        EXPECT_EQ(sf::get_address(2, 2, 2, o), minus[o - 1]) << o;
        EXPECT_EQ(list[static_cast<std::size_t>(o - 1)], minus[o - 1]) << o;
        EXPECT_EQ(sf::get_address(1, 2, 2, o), 20 + o - 1) << o;
    }
    // An ordinary node answers its address for any octant.
    for (int o : {0, 1, 8, 9})
        EXPECT_EQ(sf::get_address(2, 1, 1, o), 5);
    struct stop_case {
        int i, octant;
        const char* message;
    };
    const stop_case stops[] = {
        {2, 0, "Error get_address: octant ill-defined."},
        {2, 9, "Error get_address: octant ill-defined."},
        {1, 9, "Error get_address: octant ill-defined."}, // 'a' has one copy per octant only
        {3, 1, "Error get_address: Multiple point ill-defined."},
    };
    for (const auto& s : stops)
        EXPECT_EQ(run_stopping([&] { sf::get_address(s.i, 2, 2, s.octant); }).message, s.message);
    // An unknown kind stops here too instead of leaving the list as it was.
    EXPECT_EQ(run_stopping([&] { sf::get_addresses_from_phys(3, 2, 2, list); }).message,
              "Error get_addresses_from_phys: Multiple point ill-defined.");
    // i = 4 lies beyond n_1 = 3. This stop is checked through its printed line, which starts with
    // a blank, rather than through the message.
    const auto outside = run_stopping([&] { sf::get_addresses_from_phys(4, 1, 1, list); });
    EXPECT_TRUE(has_line(outside.out, " Error get_addresses_from_phys: Index i,j,k out of range."))
        << outside.out;
}

TEST(Addresses, OneDimensionalAndTwoDimensional) {
    mesh({{{0, 1, 2, 3, 5, 7, 9}}, {1, 1, 1, 2, 2, 2}});
    // The interface lies on node 4, whose two copies have addresses 4 (material 1, below) and 5
    // (material 2, above). A 1D node has only two octants, so octant 3 stops.
    EXPECT_EQ(sf::get_address(4, 1, 1, 1), 4);
    EXPECT_EQ(sf::get_address(4, 1, 1, 2), 5);
    EXPECT_EQ(run_stopping([] { sf::get_address(4, 1, 1, 3); }).message,
              "Error get_address: octant ill-defined.");
    // The way back from an address: both copies lead to node 4, but address 5 belongs to cell 4,
    // the first cell of material 2.
    EXPECT_EQ(sf::getphysicalgridpointfrom_adr(5), (std::array<int, 3>{4, 1, 1}));
    EXPECT_EQ(sf::getmaterialgridpointfrom_adr(5), 4);
    // Seven nodes plus one extra copy make 8 addresses, so 9 is the first invalid one.
    const auto bad = run_stopping([] { sf::getphysicalgridpointfrom_adr(9); });
    EXPECT_EQ(bad.out, " Error GetPhysicalGridPointFrom_adr: 'adr' out of range.\n"
                       " It must hold: 1 <= adr <= lengvecV\n"
                       " adr      =            9\n"
                       " lengvecV =            8\n");
    // Corner c of a cell sees it as octant 2^dim + 1 - c.
    const auto table = sf::convertmaterialgrid_to_physgrid(4);
    // Each row is one corner: the node index comes first, the address last. Node 5 has address 6
    // because node 4 takes up two addresses.
    EXPECT_EQ(table[0][0], 4);
    EXPECT_EQ(table[0][1], 5); // node 4 seen from cell 4: the copy of material 2
    EXPECT_EQ(table[1][0], 5);
    EXPECT_EQ(table[1][1], 6);
    EXPECT_EQ(sf::get_ijk(4, 2, table), (std::array<int, 3>{5, 1, 1}));

    // 2D: the first cell's corners, each with the address seen from octants 4, 3, 2, 1.
    mesh({{even_planes(2), even_planes(2)}, {1, 2, 1, 2}});
    const auto t2 = sf::convertmaterialgrid_to_physgrid(1);
    // Corners run with axis 1 fastest. The interface lies on the nodes with i = 2; corner 2 is
    // node (2,1), which sees cell 1 as octant 3, on its lower side along axis 1, and so gets the
    // copy of material 1.
    const int rows[4][3] = {{1, 1, g::addressm(1, 1, 1)},
                            {2, 1, sf::get_address(2, 1, 1, 3)},
                            {1, 2, g::addressm(1, 2, 1)},
                            {2, 2, sf::get_address(2, 2, 1, 1)}};
    for (std::size_t c = 0; c < 4; ++c)
        for (std::size_t col = 0; col < 3; ++col)
            EXPECT_EQ(t2[c][col], rows[c][col]) << c << col;
    EXPECT_EQ(t2[1][2], g::addressm(2, 1, 1)); // the '|' copy of material 1
    std::array<int, 4> iv{}, jv{}, kv{}, oct{};
    // Cell 4 is cell (2,2), so its corners are the nodes 2 and 3 along both axes. The octant falls
    // from 4 to 1 as the corner moves to the far side of the cell.
    sf::getoctantsformaterialgridpoint(4, iv, jv, kv, oct);
    EXPECT_EQ(iv, (std::array<int, 4>{2, 3, 2, 3}));
    EXPECT_EQ(jv, (std::array<int, 4>{2, 2, 3, 3}));
    EXPECT_EQ(oct, (std::array<int, 4>{4, 3, 2, 1}));
}

TEST(Volumes, BoxesAndAverages) {
    mesh({{{0, 1, 3}}}); // spacings 1 and 2
    // A node's box takes half of each adjoining spacing: 0.5, 0.5 + 1 and 1 nm, in metres. The
    // three add up to the device length of 3 nm.
    EXPECT_DOUBLE_EQ(sf::volumeelement(1, 1, 1), 0.5e-9);
    EXPECT_DOUBLE_EQ(sf::volumeelement(2, 1, 1), 1.5e-9);
    EXPECT_DOUBLE_EQ(sf::volumeelement(3, 1, 1), 1e-9);
    EXPECT_EQ(run_stopping([] { sf::volumeelement(0, 1, 1); }).message,
              "Error VolumeElement: i out of range.");
    EXPECT_EQ(run_stopping([] { sf::volumeelement(1, 2, 1); }).message,
              "Error VolumeElement: j out of range.");
    EXPECT_EQ(run_stopping([] { sf::volumeelement(1, 1, 0); }).message,
              "Error VolumeElement: k out of range.");

    // The mean is weighted by volume: (2 * 1 + 4 * 3) / (1 + 3) = 3.5. With the mask only the
    // chosen entries enter both sums, which leaves 2 * 1 / 1.
    const double parameter[] = {2.0, 4.0}, volume[] = {1.0, 3.0};
    EXPECT_DOUBLE_EQ(sf::averageparameter(parameter, volume), 3.5);
    const bool first_only[] = {true, false}, none[] = {false, false}, second_only[] = {false, true};
    EXPECT_DOUBLE_EQ(sf::averageparameter(parameter, volume, first_only), 2.0);
    const auto code1 = run_stopping([&] { sf::averageparameter(parameter, volume, none); });
    EXPECT_TRUE(has_line(code1.out, " At least one of TakeIntoAccountLV should be .TRUE.")) << code1.out;
    EXPECT_TRUE(has_line(code1.out, " TakeIntoAccountLV =  F F")) << code1.out;
    EXPECT_TRUE(has_line(code1.out, " At least one of volumeV should be /= 0d0.")) << code1.out;
    // Here an entry is selected but its volume is zero, so the total is zero although the mask is
    // not empty. This is a separate stop from the empty mask above.
    const double empty_second[] = {1.0, 0.0};
    const auto code2 = run_stopping([&] { sf::averageparameter(parameter, empty_second, second_only); });
    EXPECT_TRUE(has_line(code2.out, " Division by zero: TotalVolume = 0.")) << code2.out;
    EXPECT_TRUE(has_line(code2.out, " At least one of volumeV should be /= 0d0.")) << code2.out;

    // One value per address is required. A field of ones integrates to the sum of the address
    // volumes, here the device length; a vector of 2 values for 3 addresses stops.
    const std::vector<double> ones(static_cast<std::size_t>(g::lengvecv), 1.0);
    EXPECT_DOUBLE_EQ(sf::integratemultiplegrid_data(ones), 3e-9);
    const auto wrong = run_stopping([] { sf::integratemultiplegrid_data(std::vector<double>(2)); });
    EXPECT_TRUE(has_line(wrong.out, " Error IntegrateMultipleGrid_data: SIZE(dataV) /= lengvecV"))
        << wrong.out;
}

TEST(Boundary, KindsOfBoundaryNodes) {
    struct kind_case {
        int i, j, k;
        const char* kind;
    };
    mesh({{even_planes(3)}});
    for (const kind_case& c : {kind_case{1, 1, 1, "le"}, {4, 1, 1, "ri"}, {2, 1, 1, "in"}})
        EXPECT_EQ(sf::whichkindofboundarypoint(c.i, c.j, c.k), c.kind);
    mesh({{even_planes(3), even_planes(3)}});
    // Each axis is at its lower end, inside or at its upper end, so these nine cases cover every
    // combination in 2D.
    for (const kind_case& c : {kind_case{1, 1, 1, "e1"},
                               {4, 1, 1, "e2"},
                               {1, 4, 1, "e3"},
                               {4, 4, 1, "e4"},
                               {1, 2, 1, "lm"},
                               {4, 3, 1, "rm"},
                               {2, 1, 1, "vm"},
                               {3, 4, 1, "hm"},
                               {2, 3, 1, "in"}})
        EXPECT_EQ(sf::whichkindofboundarypoint(c.i, c.j, c.k), c.kind) << c.i << c.j;
    mesh({{even_planes(3), even_planes(3), even_planes(3)}});
    // The 27 cases are all 3 * 3 * 3 combinations of lower end, inside and upper end. The letters
    // l and r stand for the ends of axis 1, v and h for those of axis 2, u and o for those of axis
    // 3. A node at two ends joins two letters, as (1,4,2) gives "hl"; a node at one end takes that
    // letter and m.
    const kind_case cases3[] = {
        {1, 1, 1, "e1"}, {4, 1, 1, "e2"}, {1, 4, 1, "e3"}, {4, 4, 1, "e4"}, {1, 1, 4, "e5"}, {4, 1, 4, "e6"},
        {1, 4, 4, "e7"}, {4, 4, 4, "e8"}, {1, 1, 2, "vl"}, {1, 4, 2, "hl"}, {1, 2, 1, "lu"}, {1, 3, 4, "lo"},
        {4, 1, 3, "vr"}, {4, 4, 2, "hr"}, {4, 2, 1, "ru"}, {4, 2, 4, "ro"}, {2, 1, 1, "vu"}, {3, 1, 4, "vo"},
        {2, 4, 1, "hu"}, {2, 4, 4, "ho"}, {1, 2, 3, "lm"}, {4, 2, 2, "rm"}, {2, 1, 3, "vm"}, {3, 4, 2, "hm"},
        {2, 2, 1, "um"}, {2, 3, 4, "om"}, {2, 3, 2, "in"},
    };
    for (const auto& c : cases3)
        EXPECT_EQ(sf::whichkindofboundarypoint(c.i, c.j, c.k), c.kind) << c.i << c.j << c.k;
    EXPECT_TRUE(sf::is_boundarypoint(2, 1, 2));
    EXPECT_FALSE(sf::is_boundarypoint(2, 2, 2));
    EXPECT_EQ(run_stopping([] { sf::whichkindofboundarypoint(1, 1, 5); }).message,
              "Error in WhichKindOfBoundaryPoint: (i,j,k) out of range.");
}

TEST(NearestPoint, AlwaysFindsAPoint) {
    // Nodes lie at 0, 1, 2, 4 and 0, 2, 4; cell centres at 0.5, 1.5, 3 and 1, 3.
    mesh({{{0, 1, 2, 4}, {0, 2, 4}}});
    struct position_case {
        double x, y;
        std::array<int, 3> node;
        int cell;
    };
    // Nodes and cells are searched separately, each axis on its own. For (0.9, 3.1) the nearest
    // node lines are 1 and 4, giving node (2,3), while the nearest centres are 0.5 and 3, giving
    // cell 1 + 3 * (2 - 1) = 4.
    const position_case cases[] = {
        {0.9, 3.1, {2, 3, 1}, 4},
        {1.5, 1.0, {2, 1, 1}, 2},      // halfway between nodes: the lower one; between cells 1.5 is a centre
        {-7.0, 2.5, {1, 2, 1}, 4},     // below the first line
        {3.0e6, -2.0e6, {4, 1, 1}, 3}, // far outside the device
    };
    for (const auto& c : cases) {
        const double p[] = {c.x, c.y};
        EXPECT_EQ(sf::getphysicalgridpointfromcoord(p, false), c.node) << c.x << " " << c.y;
        EXPECT_EQ(sf::getmaterialgridpointfromcoord(p, false), c.cell) << c.x << " " << c.y;
    }
    const double p[] = {0.9, 3.1};
    // The capture must exist before the calls, since the flag true makes both look-ups print what
    // they found. The whole text is compared, so spacing and number format count too.
    sq3::out::capture cap;
    sf::getphysicalgridpointfromcoord(p, true);
    sf::getmaterialgridpointfromcoord(p, true);
    sf::printgridpoint_i_j_k_nm(4, 2, 1);
    EXPECT_EQ(
        cap.str(),
        " physical grid point (           2           3           1) corresponds to position\n"
        " at (x,y) =     1.000000E+00    4.000000E+00 [nm].\n"
        " Material grid point =            4 corresponds to position\n"
        " at (x,y) =   500.000000E-03    3.000000E+00 [nm].\n"
        " grid point (        4,        2):        4.000000000E+00 [nm] ,        2.000000000E+00 [nm]\n");
}
