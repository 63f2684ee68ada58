// The face coefficients of one octant of a node's box in 2D and 3D: the
// conductances against the densities and edge mobilities, the symmetry of a
// shared face without a magnetic field and the Hall coupling with one, the
// derivative mode, the face geometry and the stops.
#include "control_routines/control_magnetic.hpp"
#include "current_block/mobility_services.hpp"
#include "current_block/setup_current/box_geometry.hpp"
#include "current_block/setup_current/current_functions2d3d.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "densities/deriv_densities.hpp"
#include "grid_and_geometry/gitter.hpp"

#include "current_device_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

using current_test::CurrentDevice;
namespace c2 = sq3::current_functions2d;
namespace c3 = sq3::current_functions3d;
namespace cf = sq3::current_functions;
namespace gi = sq3::gitter;

namespace {

class CurrentFaces : public CurrentDevice {
  protected:
    // A 2 x 2 (x 2) cell device whose potential varies from node to node, so
    // that every face has its own densities.
    void graded(int dim) {
        device(dim == 2 ? std::vector<int>{2, 2} : std::vector<int>{2, 2, 2}, 1.30, 0.10);
        current_fields();
        for (int a = 1; a <= gi::lengvecv; ++a)
            sq3::potentials::phiv(a) = 0.002 * a * (1 + a % 4);
        sq3::control_magnetic::magnetic_field_strength = 0.0;
    }
    void TearDown() override {
        sq3::control_magnetic::magnetic_field_strength = 0.0;
        CurrentDevice::TearDown();
    }
    static std::array<double, 16> koeff2(int i, int j, int oct, const char* carrier = "el",
                                         const char* mode = "matrix") {
        std::array<double, 16> k{};
        c2::set_cur_differential2d(i, j, 1, oct, carrier, mode, k);
        return k;
    }
    static std::array<double, 40> koeff3(int i, int j, int k, int oct, const char* carrier = "el",
                                         const char* mode = "matrix") {
        std::array<double, 40> v{};
        c3::set_cur_differential3d(i, j, k, oct, carrier, mode, v);
        return v;
    }
    // The floored face conductance N mu A / h of an edge (m = 5 nm cells).
    static double conductance(int adr1, int adr2, double mu_cm2, double area, double h, const char* carrier) {
        return (density(adr1, carrier) + density(adr2, carrier)) * 0.5 * mu_cm2 * 1e-4 * area / h;
    }
};

constexpr double cell = 5e-9;

} // namespace

// Octant 4 of node (1, 1) is the cell above and right of it: its x face runs
// to (2, 1), its y face to (1, 2).
TEST_F(CurrentFaces, TwoDimensionalConductancesFollowTheDensitiesAndEdgeMobilities) {
    graded(2);
    const int a = gi::addressm(1, 1, 1), ax = gi::addressm(2, 1, 1), ay = gi::addressm(1, 2, 1);
    const double mux = cf::get_mobility2d(1, 1, 1, 4, 2, 1, 1, 3, "el");
    const double muy = cf::get_mobility2d(1, 1, 1, 4, 1, 2, 1, 2, "el");
    const double gx = conductance(a, ax, mux, 0.5 * cell, cell, "el");
    const double gy = conductance(a, ay, muy, 0.5 * cell, cell, "el");
    ASSERT_GT(std::abs(gx - gy), 1e-3 * gx); // the two faces differ
    const auto k = koeff2(1, 1, 4);
    EXPECT_NEAR(k[9], -gy, 1e-12 * gy);  // y-neighbour
    EXPECT_NEAR(k[11], -gx, 1e-12 * gx); // x-neighbour
    EXPECT_NEAR(k[10], gx + gy, 1e-12 * gx);
    for (int s = 1; s <= 16; ++s)
        if (s < 10 || s > 12) {
            EXPECT_EQ(k[static_cast<std::size_t>(s - 1)], 0.0) << "slot " << s;
        }

    // With a field the faces couple: X = (Gx - mux B Gy) fx, Y = (Gy + muy B Gx) fy.
    const double b = 2.0;
    sq3::control_magnetic::magnetic_field_strength = b;
    const double m1 = mux * 1e-4, m2 = muy * 1e-4;
    const double x = (gx - m1 * b * gy) / (1 + m1 * b * m1 * b),
                 y = (gy + m2 * b * gx) / (1 + m2 * b * m2 * b);
    const auto kb = koeff2(1, 1, 4);
    EXPECT_NEAR(kb[11], -x, 1e-12 * gx);
    EXPECT_NEAR(kb[9], -y, 1e-12 * gx);
    EXPECT_NEAR(kb[10], x + y, 1e-12 * gx);
}

// The face between (1, 2) and (2, 2) lies in the cells below (octants 2 and
// 1) and above (octants 4 and 3) it; each end's call gives the same
// coupling without a field, and another one with a field.
TEST_F(CurrentFaces, SharedFacesAreSymmetricOnlyWithoutAField) {
    graded(2);
    for (const double b : {0.0, 5.0}) {
        sq3::control_magnetic::magnetic_field_strength = b;
        const struct {
            int left_oct, right_oct;
            std::size_t left_slot, right_slot; // x-neighbour slots (0-based)
        } cells[] = {{2, 1, 5, 0}, {4, 3, 11, 6}};
        for (const auto& c : cells) {
            const double from_left = koeff2(1, 2, c.left_oct)[c.left_slot];
            const double from_right = koeff2(2, 2, c.right_oct)[c.right_slot];
            if (b == 0.0) {
                ASSERT_LT(from_left, 0.0);
                EXPECT_NEAR(from_left, from_right, 1e-13 * std::abs(from_left)) << c.left_oct;
            } else {
                EXPECT_GT(std::abs(from_left - from_right), 1e-3 * std::abs(from_left)) << c.left_oct;
            }
        }
    }
}

// Derivative mode: (Fs - Fn) dq 0.5 mu A / h per face, the hole terms of
// opposite sign, equal levels giving nothing, and no density floor.
TEST_F(CurrentFaces, DerivativeModeTakesTheLevelDifferenceAndTheEndDerivatives) {
    graded(2);
    const double q = density_test::q;
    const int a = gi::addressm(1, 1, 1), ax = gi::addressm(2, 1, 1);
    sq3::fermi_level::fermi_nv(ax) += 0.01 * q; // the x face has a level difference, the y face none
    sq3::fermi_level::fermi_pv(ax) += 0.01 * q;
    // A floor far above every density would dominate mode "matrix".
    sq3::mod_transport_models::simple_drift[0].minimum_densityv = {1e40, 1e40};
    const auto der = [](int adr, const char* c) {
        return std::abs(
            sq3::deriv_densities::deriv_density(adr, sq3::potentials::phiv(adr), 0.0, c, "class"));
    };
    for (const char* carrier : {"el", "hl"}) {
        const double sign = std::string(carrier) == "el" ? 1.0 : -1.0;
        const double mux = cf::get_mobility2d(1, 1, 1, 4, 2, 1, 1, 3, carrier) * 1e-4;
        const double m = 0.5 * mux * 0.5 * cell / cell;
        const auto k = koeff2(1, 1, 4, carrier, "diffEF");
        const double neighbour = -0.01 * sign * der(ax, carrier) * m,
                     node = -0.01 * sign * der(a, carrier) * m;
        EXPECT_NEAR(k[11], neighbour, 1e-9 * std::abs(neighbour)) << carrier;
        EXPECT_NEAR(k[10], node, 1e-9 * std::abs(node)) << carrier;
        EXPECT_EQ(k[9], 0.0) << carrier; // equal levels across the y face
    }
}

TEST_F(CurrentFaces, DensityCacheStandsInForTheCarriersDensities) {
    graded(2);
    namespace sc = sq3::shortcut_current;
    sq3::fermi_level::fermi_nv(gi::addressm(1, 2, 1)) += 0.01 * density_test::q;
    const auto plain = koeff2(2, 2, 1);
    const double deriv_plain = koeff2(2, 2, 1, "el", "diffEF")[0];
    ASSERT_NE(deriv_plain, 0.0);
    sc::define_shortcut("density_n");
    for (int a = 1; a <= gi::lengvecv; ++a)
        sc::short_densityv(a) *= 3.0;
    // The constant mobility does not depend on the density: three times the conductance.
    const auto cached = koeff2(2, 2, 1);
    EXPECT_NEAR(cached[0], 3.0 * plain[0], 1e-12 * std::abs(plain[0]));
    // The derivative mode takes derivatives, never the cached densities:
    // from the model while only the density cache is filled, from the
    // derivative cache while it holds the carrier.
    EXPECT_DOUBLE_EQ(koeff2(2, 2, 1, "el", "diffEF")[0], deriv_plain);
    sc::deallocate_shortcut("density");
    sc::define_shortcut("deriv_d_p");
    EXPECT_DOUBLE_EQ(koeff2(2, 2, 1, "el", "diffEF")[0], deriv_plain) << "the cache holds holes";
    sc::deallocate_shortcut("deriv_d");
    sc::define_shortcut("deriv_d_n");
    for (int a = 1; a <= gi::lengvecv; ++a)
        sc::short_deriv_densityv(a) *= 3.0;
    EXPECT_NEAR(koeff2(2, 2, 1, "el", "diffEF")[0], 3.0 * deriv_plain, 1e-12 * std::abs(deriv_plain));
    sc::deallocate_shortcut("deriv_d");
}

// A 3D corner node has one octant; its node slot is the sum of the three
// face conductances, each neighbour slot minus one of them.
TEST_F(CurrentFaces, ThreeDimensionalCornerOctant) {
    graded(3);
    const int a = gi::addressm(3, 3, 3);
    const std::array<int, 3> nb = {gi::addressm(3, 3, 2), gi::addressm(3, 2, 3), gi::addressm(2, 3, 3)};
    const std::array<std::array<int, 8>, 3> edges = {
        {{3, 3, 2, 5, 3, 3, 3, 1}, {3, 2, 3, 3, 3, 3, 3, 1}, {2, 3, 3, 2, 3, 3, 3, 1}}};
    const auto k = koeff3(3, 3, 3, 1);
    double sum = 0.0;
    for (std::size_t f = 0; f < 3; ++f) {
        const auto& e = edges[f];
        const double mu = cf::get_mobility3d(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], "el");
        const double g = conductance(nb[f], a, mu, 0.25 * cell * cell, cell, "el");
        EXPECT_NEAR(k[f], -g, 1e-12 * g) << "face " << f; // z, y, x neighbour
        sum += g;
    }
    EXPECT_NEAR(k[3], sum, 1e-12 * sum);
    for (std::size_t s = 4; s < 40; ++s)
        EXPECT_EQ(k[s], 0.0) << "slot " << s + 1;
}

// The end values of a face: the carrier's densities in mode "matrix", their
// derivatives in mode "diffEF", the cached densities while the cache holds
// the carrier; another mode stops.
TEST_F(CurrentFaces, EndDensitiesOfTwoAddresses) {
    graded(2);
    namespace sc = sq3::shortcut_current;
    const int a1 = gi::addressm(1, 1, 1), a2 = gi::addressm(2, 2, 1);
    const auto der = [](int adr, const char* c) {
        return std::abs(
            sq3::deriv_densities::deriv_density(adr, sq3::potentials::phiv(adr), 0.0, c, "class"));
    };
    const auto ends = [&](const char* carrier, const char* mode) {
        std::array<double, 2> d{};
        c2::get_dens1_dens2(a1, a2, carrier, mode, d[0], d[1]);
        return std::array<double, 2>{std::abs(d[0]), std::abs(d[1])};
    };
    sc::define_shortcut("density_n");
    for (int a = 1; a <= gi::lengvecv; ++a)
        sc::short_densityv(a) *= 3.0;
    const struct {
        const char* carrier;
        const char* mode;
        double scale; // of the model's value: 3 where the cache stands in
        bool derivative;
    } cases[] = {
        {"el", "matrix", 3.0, false},
        {"hl", "matrix", 1.0, false},
        {"el", "diffEF", 1.0, true},
        {"hl", "diffEF", 1.0, true},
    };
    for (const auto& c : cases) {
        const auto got = ends(c.carrier, c.mode);
        const double w1 = c.scale * (c.derivative ? der(a1, c.carrier) : density(a1, c.carrier)),
                     w2 = c.scale * (c.derivative ? der(a2, c.carrier) : density(a2, c.carrier));
        ASSERT_GT(w1, 0.0);
        EXPECT_NE(w1, w2) << "the graded potential gives the two ends their own values";
        EXPECT_NEAR(got[0], w1, 1e-12 * w1) << c.carrier << " " << c.mode;
        EXPECT_NEAR(got[1], w2, 1e-12 * w2) << c.carrier << " " << c.mode;
    }
    sc::deallocate_shortcut("density");
    const auto r = test_support::run_captured([&] { ends("el", "matrxx"); });
    EXPECT_TRUE(r.stopped());
    EXPECT_TRUE(test_support::has_line(r.out, " Error set_cur_differential: modeC ill-defined.")) << r.out;
}

TEST_F(CurrentFaces, FaceEndsAndOctantsOfTheTwoDimensionalFaces) {
    graded(2);
    const struct {
        const char* direction;
        int oct;
        std::array<int, 6> expected; // i1 i2 j1 j2 oct1 oct2
    } cases[] = {
        {"x", 1, {1, 2, 2, 2, 2, 1}}, {"x", 2, {2, 3, 2, 2, 2, 1}}, {"x", 3, {1, 2, 2, 2, 4, 3}},
        {"x", 4, {2, 3, 2, 2, 4, 3}}, {"y", 1, {2, 2, 1, 2, 3, 1}}, {"y", 2, {2, 2, 1, 2, 4, 2}},
        {"y", 3, {2, 2, 2, 3, 3, 1}}, {"y", 4, {2, 2, 2, 3, 4, 2}},
    };
    for (const auto& c : cases) {
        std::array<int, 6> got{};
        c2::get_i1_i2_j1_j2_oct1_oct2(c.direction, 2, 2, c.oct, got[0], got[1], got[2], got[3], got[4],
                                      got[5]);
        EXPECT_EQ(got, c.expected) << c.direction << " " << c.oct;
    }
}

TEST_F(CurrentFaces, Stops) {
    graded(2);
    int n = 0;
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[] { koeff2(1, 1, 1); }, " Error set_cur_differential: Indices out of range."},
        {[] { koeff2(3, 2, 2); }, " Error set_cur_differential: Indices out of range."},
        {[] { koeff2(2, 2, 5); }, " Error set_cur_differential: oct out of range."},
        {[] { koeff2(2, 2, 1, "el", "matrxx"); }, " Error set_cur_differential: modeC ill-defined."},
        {[&] { c2::get_i1_i2_j1_j2_oct1_oct2("x", 2, 2, 0, n, n, n, n, n, n); },
         " Error Get_i1_i2_j1_j2_oct1_oct2: Only allowed: 1 <= oct <= 4"},
        {[&] { c2::get_i1_i2_j1_j2_oct1_oct2("z", 2, 2, 1, n, n, n, n, n, n); },
         " Error Get_i1_i2_j1_j2_oct1_oct2: Only 'x' and 'y' is allowed for 'directionC'."},
    };
    for (const auto& c : cases) {
        const auto r = test_support::run_captured(c.call);
        EXPECT_TRUE(r.stopped()) << c.line;
        EXPECT_TRUE(test_support::has_line(r.out, c.line)) << r.out;
    }
    graded(3);
    const struct {
        std::function<void()> call;
        const char* line;
    } cases3[] = {
        {[] { koeff3(1, 2, 2, 1); }, " error set_cur_differential: indices out of range"},
        {[] { koeff3(2, 2, 2, 9); }, " error set_cur_differential: oct out of range."},
        {[] { koeff3(2, 2, 2, 1, "el", "diff"); }, " error set_cur_differential: modeC ill-defined"},
    };
    for (const auto& c : cases3) {
        const auto r = test_support::run_captured(c.call);
        EXPECT_TRUE(r.stopped()) << c.line;
        EXPECT_TRUE(test_support::has_line(r.out, c.line)) << r.out;
    }
}

// Inside an assembly's cache the octants take their addresses from the
// grid's table, each edge its mobility once for the two nodes that share
// it (a constant mobility once for all scopes), and the net recombination
// the density cache's densities. On grids of
// unequal spacings, every octant's coefficients of both carriers in both
// modes equal those evaluated without the cache; the assembly only adds
// them up, so its matrix equals the one assembled without it.
TEST_F(CurrentFaces, AssemblyCacheGivesTheUncachedCoefficients) {
    namespace cfc = sq3::current_faces;
    namespace sc = sq3::shortcut_current;
    namespace bg = sq3::box_geometry;
    // The constant mobility is kept across scopes; the field-dependent one
    // gives every edge its own value, and a material of its own mobility
    // in each cell tells the two cells of an edge apart, so a wrong edge
    // slot shows. The interface nodes of the materials have further copies.
    const struct {
        std::vector<int> cells, materials;
        int copies;
        const char* mobility;
    } cases[] = {
        {{4, 3}, {}, 0, "mobility-model-constant"},
        {{3, 2, 3}, {}, 0, "mobility-model-constant"},
        {{4, 3}, {}, 0, "mobility-model-simba-1"},
        {{3, 2, 3}, {}, 0, "mobility-model-simba-1"},
        {{2, 2}, {1, 2, 3, 4}, 7, "mobility-model-constant"},
        {{2, 2, 2}, {1, 2, 3, 4, 5, 6, 7, 8}, 61, "mobility-model-constant"},
    };
    for (const auto& [cells, materials, copies, mobility] : cases) {
        const int dim = static_cast<int>(cells.size());
        device(cells, 1.30, 0.10, materials, copies);
        std::vector<transport_test::material_entry> entries;
        const int n_materials = materials.empty() ? 1 : *std::max_element(materials.begin(), materials.end());
        for (int m = 1; m <= n_materials; ++m) {
            transport_test::material_entry e(m == 1 ? "Si" : "Material" + std::to_string(m), "Si");
            if (std::string(mobility) == "mobility-model-constant")
                e.mobility = {{"n-mu-lattice-temp", 1000.0 + 130.0 * m},
                              {"p-mu-lattice-temp", 300.0 + 70.0 * m}};
            e.srh = transport_test::named_values{};
            entries.push_back(e);
        }
        model(mobility, entries);
        current_fields();
        for (int m = 1; m < gi::n_1; ++m)
            gi::h_1v(m) = cell * (1.0 + 0.37 * m);
        for (int m = 1; m < gi::n_2; ++m)
            gi::h_2v(m) = cell * (1.9 - 0.41 * m);
        for (int m = 1; m < gi::n_3; ++m)
            gi::h_3v(m) = cell * (0.7 + 0.23 * m * m);
        for (int a = 1; a <= gi::lengvecv; ++a) {
            sq3::potentials::phiv(a) = 0.002 * a * (1 + a % 4);
            sq3::fermi_level::fermi_nv(a) += 1e-3 * (a % 3) * density_test::q;
            sq3::fermi_level::fermi_pv(a) -= 1e-3 * (a % 5) * density_test::q;
        }
        const int noct = 1 << dim;
        // Every octant's coefficients, node by node.
        const auto all = [&](const char* carrier, const char* mode) {
            std::vector<double> v;
            for (int k = 1; k <= (dim == 3 ? gi::n_3 : 1); ++k)
                for (int j = 1; j <= gi::n_2; ++j)
                    for (int i = 1; i <= gi::n_1; ++i)
                        for (int o = 1; o <= noct; ++o) {
                            if (!bg::cell_exists({i, j, k}, o, dim)) continue;
                            if (dim == 2) {
                                const auto c = koeff2(i, j, o, carrier, mode);
                                v.insert(v.end(), c.begin(), c.end());
                            } else {
                                const auto c = koeff3(i, j, k, o, carrier, mode);
                                v.insert(v.end(), c.begin(), c.end());
                            }
                        }
            return v;
        };
        for (const char* carrier : {"el", "hl"})
            for (const char* mode : {"matrix", "diffEF"}) {
                const bool el = std::string(carrier) == "el", matrix = std::string(mode) == "matrix";
                const auto uncached = all(carrier, mode);
                sc::define_shortcut(matrix ? (el ? "density_n" : "density_p")
                                           : (el ? "deriv_d_n" : "deriv_d_p"));
                // The second scope takes the constant mobilities kept by the first.
                std::vector<double> cached, again;
                for (auto* v : {&cached, &again}) {
                    const cfc::assembly_cache cache(carrier);
                    *v = all(carrier, mode);
                }
                EXPECT_EQ(again, cached);
                sc::deallocate_shortcut(matrix ? "density" : "deriv_d");
                ASSERT_EQ(cached.size(), uncached.size());
                const std::size_t per = dim == 2 ? 16 : 40, rate_slot = dim == 2 ? 12 : 32;
                double rates = 0.0;
                for (std::size_t s = 0; s < cached.size(); ++s) {
                    EXPECT_NEAR(cached[s], uncached[s], 1e-12 * std::abs(uncached[s]))
                        << dim << "D " << mobility << " materials " << materials.size() << " " << carrier
                        << " " << mode << " octant " << s / per + 1 << " slot " << s % per + 1;
                    if (s % per >= rate_slot) rates += std::abs(uncached[s]);
                }
                EXPECT_GT(rates, 0.0) << "the recombination slots are tested";
            }
    }
}
