// Interface polarization charges next to contacts: a 1D line whose
// multiple point touches a contact (per contact kind, and at a domain end),
// and a 2D node with one octant in a contact.
#include "../poisson_block/poisson_fixture.hpp"

#include "input_parser/grid/define_geometry.hpp"
#include "setup_structure/interface_to_poisson_clstr.hpp"
#include "store_data/polarizations.hpp"

namespace mdb4 = sq3::material_data_block_four;
namespace pol = sq3::polarizations;
using namespace poisson_test;
using test_support::run_captured;

namespace {

constexpr const char* pyro_note = " Special treatment at contacts:  Pyroelectric polarization set to zero.";
constexpr const char* piezo_note = " Special treatment at contacts: Piezoelectric polarization set to zero. ";

class PolarizationAtContacts : public PoissonTest {
  protected:
    // Multiple points at the given nodes (one row of node indices each),
    // interface charges f + 10 m (pyro) and -(f + 10 m) (piezo), domain-end
    // charges 1 and 2.
    static void multiple_points(const std::vector<std::vector<int>>& nodes, int n_if) {
        g::num_mult_points = static_cast<int>(nodes.size());
        g::coord_mult_pointsm.allocate({g::num_mult_points, 3}, 1);
        for (int m = 1; m <= g::num_mult_points; ++m)
            for (std::size_t d = 0; d < nodes[static_cast<std::size_t>(m - 1)].size(); ++d)
                g::coord_mult_pointsm(m, static_cast<int>(d) + 1) = nodes[static_cast<std::size_t>(m - 1)][d];
        pol::interface_pyrov.allocate({n_if, g::num_mult_points});
        pol::interface_piezov.allocate({n_if, g::num_mult_points});
        for (int m = 1; m <= g::num_mult_points; ++m)
            for (int f = 1; f <= n_if; ++f) {
                pol::interface_pyrov(f, m) = f + 10.0 * m;
                pol::interface_piezov(f, m) = -(f + 10.0 * m);
            }
        pol::boundary_pyro1dv.allocate({2});
        pol::boundary_piezo1dv.allocate({2});
        for (int e = 1; e <= 2; ++e) {
            pol::boundary_pyro1dv(e) = e;
            pol::boundary_piezo1dv(e) = e;
        }
    }
    static void cells(int n) { sq3::define_geometry::n_material_points = n; }
    // Four cells on a line; region cluster 1 holds cell 3, cluster 2 cell 1,
    // cluster 3 cell 4; multiple points at the given nodes; the contacts.
    void line_of_four(const std::vector<std::vector<int>>& nodes,
                      const std::vector<sq3::pois_info>& records) {
        reset();
        box(1, 4);
        cells(4);
        region_clusters({{3}, {1}, {4}});
        multiple_points(nodes, 1);
        contacts(records);
    }
};

} // namespace

TEST_F(PolarizationAtContacts, OneDimensionalInterfaceNextToAContact) {
    // Four cells; multiple point 1 at node 3 (cells 2 | 3), multiple point 2
    // at node 5 (the right end, cell 4). Region cluster 1 holds cell 3,
    // cluster 2 cell 1, cluster 3 cell 4.
    const std::string touched = std::string(" \n") + pyro_note + "\n" + piezo_note + "\n" +
                                " interface (pyro)     1:     0.00000000E+00 [C/m^2]\n" +
                                " interface (piezo)    1:     0.00000000E+00 [C/m^2]\n";
    struct row {
        const char* name;
        std::vector<sq3::pois_info> records;
        bool cleared;
    };
    const std::vector<row> table = {
        {"no contacts", {}, false},
        {"Dirichlet", {contact("Dirichlet", 1, 0.5)}, true},
        {"Neumann", {contact("Neumann", 1)}, true},
        {"mixed", {contact("mixed", 1)}, true},
        {"ohmic, current controlled", {contact("ohmic", 1, 0.0, "current")}, true},
        {"Schottky, voltage controlled", {contact("Schottky", 1, 0.2)}, true},
        {"Fermi does not count", {contact("Fermi", 1)}, false},
        {"contact elsewhere", {contact("Dirichlet", 2)}, false},
        {"two contacts on the cell", {contact("Dirichlet", 1), contact("ohmic", 1)}, true},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.name);
        line_of_four({{3}}, r.records);
        const auto result = run_captured(mdb4::interface_to_poisson_clstr);
        ASSERT_FALSE(result.stopped()) << result.message;
        EXPECT_EQ(result.out, r.cleared ? touched : "");
        EXPECT_EQ(pol::interface_pyrov(1, 1), r.cleared ? 0.0 : 11.0);
        EXPECT_EQ(pol::interface_piezov(1, 1), r.cleared ? 0.0 : -11.0);
        // Background and domain ends stay as they were.
        EXPECT_EQ(pol::boundary_pyro1dv(1), 1.0);
        EXPECT_EQ(pol::boundary_pyro1dv(2), 2.0);
    }
}

TEST_F(PolarizationAtContacts, OneDimensionalDomainEndAtAContact) {
    box(1, 4);
    cells(4);
    region_clusters({{4}});
    multiple_points({{3}, {5}}, 1);
    contacts({contact("ohmic", 1, 0.3)});
    const auto result = run_captured(mdb4::interface_to_poisson_clstr);
    ASSERT_FALSE(result.stopped()) << result.message;
    const auto l = test_support::lines(result.out);
    const std::vector<std::string> expected = {
        " ",
        pyro_note,
        piezo_note,
        " interface (pyro)     2:     0.00000000E+00 [C/m^2]",
        " interface (piezo)    2:     0.00000000E+00 [C/m^2]",
        " Special treatment at boundaries:  Pyroelectric polarization set to zero. (right boundary)",
        " Special treatment at boundaries: Piezoelectric polarization set to zero. (right boundary)",
    };
    EXPECT_EQ(l, expected);
    EXPECT_EQ(pol::interface_pyrov(1, 1), 11.0); // node 3 touches cells 2 and 3 only
    EXPECT_EQ(pol::interface_pyrov(1, 2), 0.0);
    EXPECT_EQ(pol::boundary_pyro1dv(1), 1.0);
    EXPECT_EQ(pol::boundary_pyro1dv(2), 0.0);
    EXPECT_EQ(pol::boundary_piezo1dv(2), 0.0);
}

TEST_F(PolarizationAtContacts, TwoDimensionalNodeWithOneOctantInAContact) {
    // 2 x 2 cells; the multiple point at the centre node (2, 2) has octant 1
    // in cell 1, 2 in cell 2, 3 in cell 3, 4 in cell 4.
    for (const bool with_contact : {false, true}) {
        SCOPED_TRACE(with_contact ? "cell 1 in a contact" : "no contacts");
        reset();
        box(2, 2, 2);
        cells(4);
        region_clusters({{1}});
        multiple_points({{2, 2}}, 4);
        if (with_contact) contacts({contact("Dirichlet", 1)});
        const auto result = run_captured(mdb4::interface_to_poisson_clstr);
        ASSERT_FALSE(result.stopped()) << result.message;
        // The notes are written whether or not a contact touches an interface.
        EXPECT_EQ(result.out, std::string(pyro_note) + "\n" + piezo_note + "\n");
        // Faces 1 (octants 1|2) and 2 (1|3) touch octant 1; 3 (3|4) and 4 (2|4) do not.
        for (int f = 1; f <= 4; ++f) {
            const bool cleared = with_contact && f <= 2;
            EXPECT_EQ(pol::interface_pyrov(f, 1), cleared ? 0.0 : f + 10.0) << "face " << f;
            EXPECT_EQ(pol::interface_piezov(f, 1), cleared ? 0.0 : -(f + 10.0)) << "face " << f;
        }
    }
}

TEST_F(PolarizationAtContacts, IllDefinedDimensionStops) {
    box(1, 4);
    sq3::module_common_masks::domain_dimension = 4;
    const auto result = run_captured(mdb4::interface_to_poisson_clstr);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.message, "Error interface_to_poisson_clstr: domain_dimension ill-defined.");
}

// The octant flags of a multiple point: on the line of four cells, node 3
// sees cell 2 (octant 1) and cell 3 (octant 2), the right end node 5 cell 4
// in both octants (the grid mirrors the cell inside the domain). Contacts of the kinds that count mark their
// cells; flags left from before are cleared.
TEST_F(PolarizationAtContacts, OctantsOfAMultiplePointInContactCells) {
    struct row {
        const char* name;
        std::vector<sq3::pois_info> records;
        std::array<bool, 2> node3, node5;
    };
    const std::vector<row> table = {
        {"no contacts", {}, {false, false}, {false, false}},
        {"Dirichlet on cell 3", {contact("Dirichlet", 1, 0.5)}, {false, true}, {false, false}},
        {"ohmic on cell 4", {contact("ohmic", 3, 0.1)}, {false, false}, {true, true}},
        {"Neumann on cell 1", {contact("Neumann", 2)}, {false, false}, {false, false}},
        {"Fermi does not count", {contact("Fermi", 1)}, {false, false}, {false, false}},
        {"cells 3 and 4", {contact("mixed", 1), contact("Schottky", 3, 0.2)}, {false, true}, {true, true}},
    };
    for (const auto& r : table) {
        SCOPED_TRACE(r.name);
        line_of_four({{3}, {5}}, r.records);
        for (const auto& [m, expected] : {std::pair{1, r.node3}, std::pair{2, r.node5}}) {
            std::array<bool, 2> flags{true, true};
            const auto c = run_captured([&] { mdb4::adjoin_to_poissoncluster(m, flags); });
            ASSERT_FALSE(c.stopped()) << c.out << c.message;
            EXPECT_EQ(flags, expected) << m;
        }
    }
}
