// The 19-point octant stencil of the anisotropic 3D current equation: a
// diagonal tensor reduces to the seven-point box faces of the isotropic
// equations, a full tensor differentiates linear potentials exactly and
// conserves a constant one, the worked octant faces, the star-point
// positions and the stops.
#include "current_block/setup_current/box_geometry.hpp"
#include "current_block/setup_current/current_extraction.hpp"
#include "current_block/setup_current/current_functions2d3d.hpp"
#include "current_poisson/current_poisson_coupled/setup/current_stencil_aniso3d.hpp"
#include "current_poisson/current_poisson_coupled/setup/shortcut_current.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/current_cluster/mod_transport_models.hpp"

#include "../current_block/transport_fixture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

using transport_test::TransportDevice;
namespace an = sq3::setup_currentmatrix3d_aniso;
namespace gi = sq3::gitter;
using sq3::at1;
using sq3::structure_functions::int3;
using sq3::structure_functions::stencil_groups_3d;

namespace {

class AnisoStencil : public TransportDevice {
  protected:
    // 3 x 3 x 3 cells with unequal spacings along and across the axes, so
    // that a mixed-up spacing shows; node (2, 2, 2) has all eight octants.
    void SetUp() override {
        TransportDevice::SetUp();
        device({3, 3, 3}, 1.30, 0.10);
        const std::array<std::array<double, 3>, 3> h = {
            {{2e-9, 3e-9, 5e-9}, {7e-9, 4e-9, 6e-9}, {1e-9, 8e-9, 9e-9}}};
        for (int m = 1; m <= 3; ++m) {
            gi::h_1v(m) = at1(h[0], m);
            gi::h_2v(m) = at1(h[1], m);
            gi::h_3v(m) = at1(h[2], m);
        }
    }
    // Position of node n along axis a from the spacings.
    static double coordinate(int a, int n) {
        double x = 0.0;
        for (int m = 1; m < n; ++m)
            x += sq3::box_geometry::spacing(a, m);
        return x;
    }
};

constexpr int3 centre = {2, 2, 2};

int3 star_node(int s) {
    const int3& o = at1(stencil_groups_3d, s);
    return {centre[0] + o[0], centre[1] + o[1], centre[2] + o[2]};
}

} // namespace

// With M = diag(m1, m2, m3) each face has two coefficients, +A m_d / h at
// the node and -A m_d / h at the neighbour across it, with the face area and
// distance of the isotropic box faces; over the eight octants the twelve
// edge neighbours cancel to 0.
TEST_F(AnisoStencil, DiagonalTensorGivesTheSevenPointBoxFaces) {
    const sq3::matrix3 m = {{{2.0, 0.0, 0.0}, {0.0, 3.0, 0.0}, {0.0, 0.0, 5.0}}};
    std::array<double, an::star_points> total{};
    for (int oct = 1; oct <= 8; ++oct) {
        const auto st = an::raw_differential(2, 2, 2, oct, m);
        for (int d = 1; d <= 3; ++d) {
            const auto f = sq3::box_geometry::face_of(centre, oct, d, 3);
            const double g = f.area * at1(at1(m, d), d) / f.h;
            const int3 q = f.node_is_lower ? f.node2 : f.node1;
            for (int s = 1; s <= an::star_points; ++s) {
                const int3 n = star_node(s);
                const double expected = n == centre ? g : n == q ? -g : 0.0;
                EXPECT_NEAR(st.coef(d, s), expected, 1e-12 * g)
                    << "octant " << oct << " face " << d << " s " << s;
                at1(total, s) += st.coef(d, s);
            }
        }
    }
    for (int s = 8; s <= an::star_points; ++s)
        EXPECT_NEAR(at1(total, s), 0.0, 1e-12 * std::abs(at1(total, 4))) << "edge neighbour " << s;
}

// A full, non-symmetric tensor: every face's coefficients sum to 0 (no flux
// at a constant potential) and, for a linear potential g . x, give
// -s_d A (M g)_d exactly, since the mean of two edge differences of a
// linear field is its gradient. The face's density pair stands at exactly
// the six star points it touches: the node's copy and the neighbour's.
TEST_F(AnisoStencil, FullTensorIsExactForLinearPotentials) {
    const sq3::matrix3 m = {{{2.0, 0.7, -0.4}, {0.3, 3.0, 0.9}, {-0.6, 0.2, 5.0}}};
    const std::array<double, 3> g = {1.5e6, -2.5e6, 4.0e6};
    for (int oct = 1; oct <= 8; ++oct) {
        const auto st = an::raw_differential(2, 2, 2, oct, m);
        for (int d = 1; d <= 3; ++d) {
            const auto f = sq3::box_geometry::face_of(centre, oct, d, 3);
            const double sd = sq3::box_geometry::upper(oct, d) ? 1.0 : -1.0;
            double mg = 0.0;
            for (int c = 1; c <= 3; ++c)
                mg += at1(at1(m, d), c) * at1(g, c);
            double sum = 0.0, flux = 0.0, scale = 0.0;
            int touched = 0;
            for (int s = 1; s <= an::star_points; ++s) {
                const int3 n = star_node(s);
                double phi = 0.0;
                for (int a = 1; a <= 3; ++a)
                    phi += at1(g, a) * coordinate(a, at1(n, a));
                sum += st.coef(d, s);
                flux += st.coef(d, s) * phi;
                scale += std::abs(st.coef(d, s));
                if (st.neighbour(d, s) != 0) {
                    ++touched;
                    EXPECT_EQ(st.self(d, s), gi::addressm(2, 2, 2));
                    const int3 q = f.node_is_lower ? f.node2 : f.node1;
                    EXPECT_EQ(st.neighbour(d, s), gi::addressm(q[0], q[1], q[2]));
                } else {
                    EXPECT_EQ(st.self(d, s), 0);
                    EXPECT_EQ(st.coef(d, s), 0.0) << "octant " << oct << " face " << d << " s " << s;
                }
            }
            EXPECT_EQ(touched, 6) << "octant " << oct << " face " << d;
            EXPECT_NEAR(sum, 0.0, 1e-13 * scale) << "octant " << oct << " face " << d;
            const double expected = -sd * f.area * mg;
            EXPECT_NEAR(flux, expected, 1e-10 * std::abs(expected)) << "octant " << oct << " face " << d;
        }
    }
}

// The x faces of octants 1 and 2, term by term.
TEST_F(AnisoStencil, XFacesOfTheFirstTwoOctants) {
    const sq3::matrix3 m = {{{2.0, 0.7, -0.4}, {0.3, 3.0, 0.9}, {-0.6, 0.2, 5.0}}};
    const double hy = gi::h_2v(1), hz = gi::h_3v(1), a = 0.25 * hy * hz;
    const double m11 = m[0][0], t2 = m[0][1] / (2 * hy), t3 = m[0][2] / (2 * hz);
    const auto first = an::raw_differential(2, 2, 2, 1, m);
    const double hx1 = gi::h_1v(1);
    const std::array<std::pair<int, double>, 6> octant1 = {{{4, a * (m11 / hx1 + t2 + t3)},
                                                            {3, a * (-m11 / hx1 + t2 + t3)},
                                                            {2, -a * t2},
                                                            {8, -a * t2},
                                                            {1, -a * t3},
                                                            {12, -a * t3}}};
    for (const auto& [s, v] : octant1)
        EXPECT_NEAR(first.coef(1, s), v, 1e-12 * std::abs(v)) << "octant 1, s " << s;
    const auto second = an::raw_differential(2, 2, 2, 2, m);
    const double hx2 = gi::h_1v(2);
    const std::array<std::pair<int, double>, 6> octant2 = {{{4, a * (m11 / hx2 - t2 - t3)},
                                                            {5, -a * (m11 / hx2 + t2 + t3)},
                                                            {2, a * t2},
                                                            {9, a * t2},
                                                            {1, a * t3},
                                                            {13, a * t3}}};
    for (const auto& [s, v] : octant2)
        EXPECT_NEAR(second.coef(1, s), v, 1e-12 * std::abs(v)) << "octant 2, s " << s;
}

TEST_F(AnisoStencil, StarPointPositions) {
    for (int s = 1; s <= an::star_points; ++s) {
        const int3 n = star_node(s);
        EXPECT_EQ(an::get_matrix_pos(2, 2, 2, s), gi::addressm(n[0], n[1], n[2])) << s;
    }
}

TEST_F(AnisoStencil, Stops) {
    const sq3::matrix3 m = {{{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}}};
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[] { an::get_matrix_pos(2, 2, 2, 0); }, " error get_matrix_pos: ind out of range"},
        {[] { an::get_matrix_pos(2, 2, 2, 20); }, " error get_matrix_pos: ind out of range"},
        {[] { an::get_matrix_pos(4, 2, 2, 5); }, " error get_matrix_pos: internal inconsistency"},
        {[] { an::get_matrix_pos(1, 1, 1, 16); }, " error get_matrix_pos: internal inconsistency"},
        {[&] { an::raw_differential(1, 2, 2, 1, m); }, " error raw_differential : indices out of range"},
        {[&] { an::raw_differential(4, 2, 2, 2, m); }, " error raw_differential : indices out of range"},
        {[&] { an::raw_differential(2, 2, 4, 5, m); }, " error raw_differential : indices out of range"},
        // The octant is checked before the indices.
        {[&] { an::raw_differential(1, 1, 1, 0, m); }, " error raw_differential : octand out of range"},
        {[&] { an::raw_differential(2, 2, 2, 9, m); }, " error raw_differential : octand out of range"},
    };
    for (const auto& c : cases) {
        const auto r = test_support::run_captured(c.call);
        EXPECT_TRUE(r.stopped()) << c.line;
        EXPECT_TRUE(test_support::has_line(r.out, c.line)) << r.out;
    }
}

namespace {

// The anisotropic octant parts on the transport device's constant, isotropic
// mobility, with potentials and electron levels that differ from node to
// node; equal 5 nm cells, as the isotropic face mobilities need.
class AnisoOctant : public TransportDevice {
  protected:
    void SetUp() override {
        TransportDevice::SetUp();
        device({2, 2, 2}, 1.30, 0.10);
        const double q = std::abs(sq3::mod_physical_constants::electron_charge);
        sq3::potentials::builtinpotentialv = sq3::array1<double>({gi::lengvecv}, 0.0);
        for (int a = 1; a <= gi::lengvecv; ++a) {
            sq3::potentials::phiv(a) = 0.002 * a * (1 + a % 4);
            sq3::fermi_level::fermi_nv(a) = (1.30 + 0.001 * a * (2 + a % 3)) * q;
            sq3::fermi_level::fermi_pv(a) = (0.10 - 0.0015 * a * (1 + a % 2)) * q;
        }
    }
    static std::array<double, 40> isotropic(int oct, const char* carrier, const char* mode) {
        std::array<double, 40> v{};
        sq3::current_functions3d::set_cur_differential3d(2, 2, 2, oct, carrier, mode, v);
        return v;
    }
};

// The isotropic slots of octant o are z-, y-, x-neighbour and node; the
// star points of those neighbours depend on the octant's sides.
int3 neighbour_stars(int oct) {
    const auto up = [oct](int d) { return sq3::box_geometry::upper(oct, d); };
    return {up(3) ? 7 : 1, up(2) ? 6 : 2, up(1) ? 5 : 3};
}

} // namespace

// On an isotropic tensor the anisotropic octant parts equal the seven-point
// ones: the matrix coefficients, the potential derivatives per address and
// the face currents (the current leaving the node's box, the sign the
// contact currents of both methods share), for both carriers and all eight
// octants.
TEST_F(AnisoOctant, IsotropicTensorEqualsTheSevenPointEquation) {
    sq3::out::capture quiet;
    for (const char* carrier : {"el", "hl"}) {
        for (int oct = 1; oct <= 8; ++oct) {
            const std::string where = std::string(carrier) + " octant " + std::to_string(oct);
            const auto iso = isotropic(oct, carrier, "matrix");
            const int3 nb = neighbour_stars(oct);
            an::octant_star star;
            an::set_cur_differential_aniso3d(2, 2, 2, oct, carrier, "matrix", star);
            const double scale = std::abs(iso[4 * (oct - 1) + 3]);
            ASSERT_GT(scale, 0.0) << where;
            EXPECT_EQ(star.num_diff, 0);
            for (int s = 1; s <= 20; ++s) {
                double expected = 0.0;
                for (int f = 1; f <= 3; ++f)
                    if (s == at1(nb, f)) expected = iso[4 * (oct - 1) + f - 1];
                if (s == 4) expected = iso[4 * (oct - 1) + 3];
                EXPECT_NEAR(at1(star.starv, s), expected, 1e-12 * scale) << where << " s " << s;
            }

            const auto diso = isotropic(oct, carrier, "diffEF");
            an::set_cur_differential_aniso3d(2, 2, 2, oct, carrier, "diffEF", star);
            ASSERT_EQ(star.num_diff, 4) << where;
            const int self = sq3::structure_functions::get_address(2, 2, 2, oct);
            double dscale = 0.0;
            for (int n = 1; n <= 4; ++n)
                dscale = std::max(dscale, std::abs(at1(star.diffv, n)));
            ASSERT_GT(dscale, 0.0) << where;
            for (int n = 1; n <= 4; ++n) {
                const int a = at1(star.diff_adrv, n);
                double expected = 0.0;
                if (a == self) expected = diso[4 * (oct - 1) + 3];
                for (int f = 1; f <= 3; ++f)
                    if (a == an::get_matrix_pos(2, 2, 2, at1(nb, f))) expected = diso[4 * (oct - 1) + f - 1];
                EXPECT_NEAR(at1(star.diffv, n), expected, 1e-12 * dscale) << where << " address " << a;
            }
            EXPECT_EQ(at1(star.diff_adrv, 5), 0);
            for (double v : star.starv)
                EXPECT_EQ(v, 0.0) << where;

            const auto current = an::extract_current_aniso(2, 2, 2, oct, carrier);
            const auto reference = sq3::current_functions::extract_current(2, 2, 2, oct, carrier, true);
            ASSERT_EQ(current.size(), 3u);
            ASSERT_EQ(reference.size(), 3u);
            for (int d = 1; d <= 3; ++d) {
                EXPECT_NE(at1(reference, d), 0.0) << where;
                EXPECT_NEAR(at1(current, d), at1(reference, d), 1e-10 * std::abs(at1(reference, d)))
                    << where << " direction " << d;
            }
        }
    }
}

// A face whose mean density is below the carrier's minimum, or not a
// number, takes the minimum density times |q|; the density cache stands in
// for the density model while it holds the carrier.
TEST_F(AnisoOctant, FaceDensityFloor) {
    sq3::out::capture quiet;
    namespace sc = sq3::shortcut_current;
    sc::define_shortcut("density_n");
    sq3::mod_transport_models::simple_drift.at(0).minimum_densityv[0] = 1e12;
    const double floor = sq3::mod_transport_models::getminimumdensity("el") *
                         std::abs(sq3::mod_physical_constants::electron_charge);
    ASSERT_GT(floor, 0.0);
    for (const double cached : {std::nan(""), 0.0}) {
        for (int a = 1; a <= gi::lengvecv; ++a)
            sc::short_densityv(a) = cached;
        for (int oct : {1, 8}) {
            sq3::matrix3 m = an::get_mobilitym(gi::adjoining_coordm(oct, 2, 2, 2), "el");
            for (auto& row : m)
                for (double& v : row)
                    v *= 1e-4 * floor;
            const auto st = an::raw_differential(2, 2, 2, oct, m);
            an::octant_star star;
            an::set_cur_differential_aniso3d(2, 2, 2, oct, "el", "matrix", star);
            for (int s = 1; s <= an::star_points; ++s) {
                const double expected = st.coef(1, s) + st.coef(2, s) + st.coef(3, s);
                EXPECT_NEAR(at1(star.starv, s), expected, 1e-12 * std::abs(st.coef(1, 4)))
                    << "cache " << cached << " octant " << oct << " s " << s;
            }
        }
    }
    sc::deallocate_shortcut("density");
}

// The note on the cell tensor is written once per run, not once per call.
TEST_F(AnisoOctant, TensorNoteOncePerRun) {
    sq3::out::capture first;
    an::octant_star star;
    an::set_cur_differential_aniso3d(2, 2, 2, 1, "el", "matrix", star);
    an::set_cur_differential_aniso3d(2, 2, 2, 2, "hl", "diffEF", star);
    an::extract_current_aniso(2, 2, 2, 3, "el");
    const std::string note =
        " Compare with subroutines get_mobility2D, get_mobility3D. Subtract built-in potential?";
    const auto lines = test_support::lines_of(first.str());
    EXPECT_EQ(std::count(lines.begin(), lines.end(), note), 1) << first.str();
}

TEST_F(AnisoOctant, Stops) {
    an::octant_star star;
    const struct {
        std::function<void()> call;
        const char* line;
    } cases[] = {
        {[&] { an::set_cur_differential_aniso3d(0, 2, 2, 1, "el", "matrix", star); },
         " error set_cur_differential_aniso3D:  indices out of range"},
        {[&] { an::set_cur_differential_aniso3d(2, 2, 2, 9, "el", "matrix", star); },
         " error set_cur_differential_aniso3D:  indices out of range"},
        {[&] { an::set_cur_differential_aniso3d(2, 2, 2, 1, "ex", "matrix", star); },
         " error set_cur_differential_aniso3D: chargeC ill-defined"},
        {[&] { an::set_cur_differential_aniso3d(2, 2, 2, 1, "el", "Matrix", star); },
         " error set_cur_differential_aniso3D: modeC ill-defined"},
        {[] { an::extract_current_aniso(2, 4, 2, 1, "el"); },
         " Error extract_current: Indices out of range."},
        {[] { an::extract_current_aniso(2, 2, 2, 0, "hl"); },
         " Error extract_current: Indices out of range."},
        {[] { an::extract_current_aniso(2, 2, 2, 1, "xx"); }, " error extract_current: chargeC ill-defined"},
    };
    for (const auto& c : cases) {
        const auto r = test_support::run_captured(c.call);
        EXPECT_TRUE(r.stopped()) << c.line;
        EXPECT_TRUE(test_support::has_line(r.out, c.line)) << r.out;
    }
}
