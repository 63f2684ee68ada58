// Runs the built program with box integration on single-band entries whose
// number is not that of their valley's minimum: the Delta valleys of Si
// (conduction band 3: six minima on the axes, solved as three entries of
// two valleys each) in a flat Si box with hard walls, against the levels of
// a particle in a box with each valley's masses, and the two copies of a
// mixed boundary (entries 1 and 2 of a band with one minimum), against the
// runs with either boundary. The boxes of the nodes next to a wall take
// octants outside the quantum cluster, whose tensor is the entry's valley's.
#include "sq3_run_fixture.hpp"
#include "text_edit.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

class BoxEntries : public sq3_run_fixture {
  protected:
    BoxEntries() : sq3_run_fixture("e2e_box_entries_") {}
};

// A flat Si box of sides `sides` (nm) in a domain 1 nm larger on each side,
// on cells of h nm: the quantum cluster holds the nodes strictly between
// the nodes 1 nm and 1 nm + side from the domain's start, so that the hard
// walls (the first nodes outside it) lie `side` apart. Box integration of
// the ground level of each Delta entry, at 4 K.
std::string flat_si_box(const std::vector<double>& sides, double h) {
    const int dim = static_cast<int>(sides.size());
    const char* axes = "xyz";
    const char* geometry = dim == 2 ? "rectangle" : "cuboid";
    const auto nodes = [h](double length) { return static_cast<int>(std::lround(length / h)) - 1; };
    std::ostringstream s;
    s << "$global-settings\n output-directory = output/\n debug-level = 0\n"
         " number-of-parallel-threads = 1\n$end_global-settings\n"
      << "$simulation-dimension\n dimension   = " << dim
      << "\n orientation = " << (dim == 2 ? "1 1 0" : "1 1 1")
      << "\n$end_simulation-dimension\n$domain-coordinates\n";
    for (int d = 0; d < dim; ++d)
        s << " " << axes[d] << "-coordinates = 0d0 " << sides[d] + 2 << "d0\n";
    s << " pseudomorphic-on = Si\n$end_domain-coordinates\n$regions\n region-number = 1  base-geometry = "
      << geometry << "  region-priority = 1";
    for (int d = 0; d < dim; ++d)
        s << "  " << axes[d] << "-coordinates = 0d0 " << sides[d] + 2 << "d0";
    s << "\n$end_regions\n$grid-specification\n";
    for (int d = 0; d < dim; ++d)
        s << " " << axes[d] << "-grid-lines   = 0d0 1d0 " << sides[d] + 1 << "d0 " << sides[d] + 2 << "d0\n "
          << axes[d] << "-nodes        = " << nodes(1) << " " << nodes(sides[d]) << " " << nodes(1) << "\n "
          << axes[d] << "-grid-factors = 1d0 1d0 1d0\n";
    s << "$end_grid-specification\n$region-cluster\n cluster-number = 1  region-numbers = 1 2\n"
         "$end_region-cluster\n$material\n material-number = 1  material-name = Si  cluster-numbers = 1\n"
         "$end_material\n$global-parameters\n lattice-temperature = 4.0d0\n$end_global-parameters\n"
         "$simulation-flow-control\n flow-scheme        = 3\n strain-calculation = zero-strain-amorphous\n"
         "$end_simulation-flow-control\n$numeric-control\n simulation-dimension            = "
      << dim
      << "\n zero-potential                  = yes\n schroedinger-1band-ev-solv      = arpack\n"
         " schroedinger-masses-anisotropic = box\n$end_numeric-control\n$quantum-regions\n"
         " region-number = 1  region-priority = 1  base-geometry = "
      << geometry;
    for (int d = 0; d < dim; ++d)
        s << "  " << axes[d] << "-coordinates = " << 1 + h << "d0 " << 1 + sides[d] - h << "d0";
    s << "\n$end_quantum-regions\n$quantum-cluster\n cluster-number = 1  region-numbers = 1\n"
         "$end_quantum-cluster\n$quantum-model-electrons\n model-number = 1  cluster-numbers = 1  "
         "model-name = effective-mass\n conduction-band-numbers        = 3\n"
         " number-of-eigenvalues-per-band = 1\n separation-model               = eigenvalue\n";
    for (const char* axis : {"100", "010", "001"}) {
        if (axis[2] == '1' && dim == 2) break;
        s << " boundary-condition-" << axis << "         = Dirichlet\n";
    }
    s << "$end_quantum-model-electrons\n";
    return s.str();
}

// The ground level of each entry (eV), in the order the run solves them.
std::vector<double> entry_levels(const std::string& out, int dim) {
    std::vector<double> v;
    for (const auto& l : test_support::eigenvalue_listings(out, dim == 2 ? " Eigenvalues (dir dir):"
                                                                         : " Eigenvalues (dir dir dir):"))
        if (!l.empty()) v.push_back(l.front());
    return v;
}

// The ground level of a particle in a box of `sides` (nm) with masses
// `masses` (m0) on the X band edge of Si at 4 K: the database's 0.161 eV at
// 0 K less Varshni's alpha T^2 / (T + beta), alpha 4.73e-4 eV/K, beta 636 K.
double box_level(const std::vector<double>& sides, const std::vector<double>& masses) {
    const double hbar = 1.054571817e-34, m0 = 9.1093837015e-31, q = 1.602176634e-19, pi = std::acos(-1.0);
    const double t = 4.0;
    double level = 0.161 - 4.73e-4 * t * t / (t + 636.0);
    for (std::size_t d = 0; d < sides.size(); ++d)
        level += hbar * hbar * pi * pi / (2 * m0 * masses[d] * 1e-18 * sides[d] * sides[d] * q);
    return level;
}

} // namespace

// The three Delta entries of Si (valleys along x, y and z; m_l 0.916, m_t
// 0.19) in a 7 nm x 5 nm rectangle and a 5 nm x 4 nm x 3 nm cuboid on cells
// of 0.25 and 0.125 nm: each level lies within 1e-3 eV of the particle in a
// box at 0.125 nm (measured 1.9e-5 to 5.1e-5 eV in 2D, 2.0e-4 to 4.2e-4 eV
// in 3D) and converges at second order (log2 of the ratio of the two errors
// 1.999 to 2.034), so that the extrapolation of the two grids lies within
// 2e-5 eV of it (measured 3e-8 eV in 2D, 6.3e-6 eV in 3D). Before, the box of a node next to a wall took for
// its octants outside the cluster the tensor of minimum num_deg of the band rather than that of its entry's
// valley: entry 2 (y) took the -x valley, entry 3 (z) the +y one, and their levels lay low by 1.1e-2 / 3.6e-2
// eV (2D) and 2.8e-2 / 4.2e-2 eV (3D) at 0.25 nm, converging at order 0.3 to 0.65; the x entry was right.
TEST_F(BoxEntries, DeltaValleysOfABoxWithHardWallsConvergeToTheParticleInABox) {
    const double ml = 0.916, mt = 0.19;
    const std::vector<std::vector<double>> masses{{ml, mt, mt}, {mt, ml, mt}, {mt, mt, ml}};
    const struct {
        const char* name;
        std::vector<double> sides;
    } rows[] = {{"2D, 7 nm x 5 nm", {7, 5}}, {"3D, 5 nm x 4 nm x 3 nm", {5, 4, 3}}};
    for (const auto& row : rows) {
        const int dim = static_cast<int>(row.sides.size());
        std::vector<std::vector<double>> levels;
        for (double h : {0.25, 0.125}) {
            const auto r = run(flat_si_box(row.sides, h));
            ASSERT_EQ(r.status, 0) << row.name << ", h = " << h << "\n" << test_support::ending(r.out);
            levels.push_back(entry_levels(r.out, dim));
            ASSERT_EQ(levels.back().size(), 3u) << row.name << ", h = " << h;
        }
        for (std::size_t v = 0; v < 3; ++v) {
            const std::vector<double> m(masses[v].begin(), masses[v].begin() + dim);
            const double exact = box_level(row.sides, m);
            const double coarse = exact - levels[0][v], fine = exact - levels[1][v];
            const std::string where = std::string(row.name) + ", valley " + "xyz"[v];
            EXPECT_NEAR(levels[1][v], exact, 1e-3) << where;
            EXPECT_GT(fine, 0.0) << where;
            EXPECT_NEAR(std::log2(coarse / fine), 2.0, 0.1) << where;
            EXPECT_NEAR((4 * levels[1][v] - levels[0][v]) / 3, exact, 2e-5) << where;
        }
    }
}

// The GaAs dot of examples/semquill3/dot_gaas_algaas_arpack_2d.in with a
// mixed boundary along x: its Neumann copy lists the levels of the dot with
// a Neumann x axis, its Dirichlet copy those of the shipped Dirichlet dot
// (measured within 1e-14 eV). Before, the Dirichlet copy (entry 2) took for
// its wall octants the tensor of minimum 2 of a band that has one, and the
// run stopped in the mass tensor's look-up ("Can`t display k vector -
// requested cb. min 2 undefined").
TEST_F(BoxEntries, CopiesOfAMixedBoundaryListTheLevelsOfTheirOwnBoundary) {
    using test_support::replaced;
    const std::string dot = read_file(std::filesystem::path(SEMQUILL_EXAMPLES_DIR) / "semquill3" /
                                      "dot_gaas_algaas_arpack_2d.in"),
                      x_axis = " boundary-condition-100         = Dirichlet";
    // The one listing under `heading` of run r.
    const auto listing = [](const test_support::run_result& r, const char* heading) {
        EXPECT_EQ(r.status, 0) << test_support::ending(r.out);
        const auto listings = test_support::eigenvalue_listings(r.out, heading);
        EXPECT_EQ(listings.size(), 1u) << heading;
        return listings.empty() ? std::vector<double>{} : listings.front();
    };
    const auto mixed = run(replaced(dot, x_axis, " boundary-condition-100         = mixed"));
    const auto mixed_neumann = listing(mixed, " Eigenvalues (neu dir):"),
               mixed_dirichlet = listing(mixed, " Eigenvalues (dir dir):");
    const auto neumann = listing(run(replaced(dot, x_axis, " boundary-condition-100         = Neumann")),
                                 " Eigenvalues (neu dir):");
    const auto dirichlet = listing(run(dot), " Eigenvalues (dir dir):");
    ASSERT_EQ(neumann.size(), 8u);
    ASSERT_EQ(dirichlet.size(), 8u);
    ASSERT_EQ(mixed_neumann.size(), neumann.size());
    ASSERT_EQ(mixed_dirichlet.size(), dirichlet.size());
    for (std::size_t i = 0; i < neumann.size(); ++i) {
        EXPECT_NEAR(mixed_neumann[i], neumann[i], 1e-8) << "Neumann copy, state " << i + 1;
        EXPECT_NEAR(mixed_dirichlet[i], dirichlet[i], 1e-8) << "Dirichlet copy, state " << i + 1;
    }
}
