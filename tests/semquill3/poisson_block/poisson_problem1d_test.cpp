// The Poisson problem of a one-dimensional device: the stored matrix and
// weights, the fixed values of contacts, the scaling, and the right-hand side.
#include "device1d_fixture.hpp"

using namespace poisson_test;
using test_support::run_captured;
namespace p = sq3::poisson;
namespace p1 = sq3::poisson_1d;
namespace ds = sq3::mod_deallocate_poisson;

namespace {

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class Problem1D : public Device1D {
  protected:
    void stack(int ncells, double h = 1e-9) {
        x = uniform(ncells * h, ncells);
        cells.assign(static_cast<std::size_t>(ncells), {});
        bands = false;
        build();
    }
    // The matrix product A x of the store.
    static std::vector<double> apply(const std::vector<double>& v) {
        std::vector<double> y(v.size());
        sq3::routines_poisson_class::poisson_matvec(1.0, v, 0.0, y);
        return y;
    }
    static std::vector<double> rhs(int mode) {
        std::vector<double> rho(static_cast<std::size_t>(g::lengvecv), 0.0);
        sq3::array2<double> sigma({1, std::max(1, g::num_mult_points)}, 0.0);
        std::vector<double> b(rho.size());
        sq3::poisson_setup1d::righthandside_poisson1d(rho, sigma, {0.0, 0.0}, mode, b);
        return b;
    }
};

} // namespace

TEST_F(Problem1D, OrdinaryAndPeriodicStores) {
    stack(4, 2e-9);
    const double c = 12.9 * eps0 / 2e-9; // link coefficient
    auto r = define();
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(p::nummaelemente, g::lengvecv - 1);
    for (int k = 1; k <= p::nummaelemente; ++k) {
        EXPECT_EQ(p::matrixindicesm(k, 1), k);
        EXPECT_EQ(p::matrixindicesm(k, 2), k + 1);
        EXPECT_NEAR(p::matrixwertev(k), -c, 1e-9 * c);
    }
    for (int a = 1; a <= g::lengvecv; ++a)
        EXPECT_EQ(p::matrixposv(a), a);
    EXPECT_NEAR(p::diagv(1), c, 1e-9 * c);
    EXPECT_NEAR(p::diagv(3), 2 * c, 1e-9 * c);
    EXPECT_NEAR(p::rho_singlepointv(1), 1e-9, 1e-21);
    EXPECT_NEAR(p::rho_singlepointv(3), 2e-9, 1e-21);
    EXPECT_EQ(p1::bnd_sigma1dv, (std::array<double, 2>{1.0, 1.0}));
    EXPECT_EQ(count_of(r.out, "Displacement = epsilon E ="), 2);
    // A zero field at the ends writes a displacement of 0 and no flux.
    EXPECT_EQ(p::bv(1), 0.0);
    // The release empties the store and keeps the 1D end data.
    ds::deallocate_poisson();
    EXPECT_FALSE(p::diagv.allocated());
    EXPECT_EQ(p1::bnd_sigma1dv, (std::array<double, 2>{1.0, 1.0}));

    sq3::control_numeric::poissonboundcond_x_c = "per";
    r = define();
    ASSERT_FALSE(r.stopped()) << r.out;
    ASSERT_TRUE(p1::periodic1dl);
    EXPECT_EQ(p::nummaelemente, g::lengvecv);
    EXPECT_EQ(p::matrixposv(1), 1);
    EXPECT_EQ(p::matrixposv(2), 3); // row 1: (1, 2) and the wrap (1, n)
    EXPECT_EQ(p::matrixindicesm(2, 1), 1);
    EXPECT_EQ(p::matrixindicesm(2, 2), g::lengvecv);
    EXPECT_NEAR(p::matrixwertev(2), -c, 1e-9 * c);
    EXPECT_NEAR(p::diagv(1), 2 * c, 1e-9 * c);
    EXPECT_EQ(p1::bnd_sigma1dv, (std::array<double, 2>{0.0, 0.0}));
    EXPECT_EQ(count_of(r.out, "Displacement"), 0);
    // Every row sums to zero: a constant potential is a null vector.
    for (double v : apply(std::vector<double>(static_cast<std::size_t>(g::lengvecv), 1.0)))
        EXPECT_NEAR(v, 0.0, 1e-9 * c);
}

TEST_F(Problem1D, InterfaceRowsAndContactCells) {
    // Cells 1-2 of eps 3.9, 3-4 of 12.9: node 3 is a multiple point.
    stack(4);
    cells[0].eps_r = cells[1].eps_r = 3.9;
    build();
    ASSERT_EQ(g::num_mult_points, 1);
    ASSERT_FALSE(define().stopped());
    const int a = g::addressm(3, 1, 1);
    const double g1 = 3.9 * eps0 / 1e-9, g2 = 12.9 * eps0 / 1e-9;
    EXPECT_EQ(p::nummaelemente, g::lengvecv - 1);
    const int first = p::matrixposv(a);
    EXPECT_EQ(p::matrixindicesm(first, 2), a + 1);
    EXPECT_NEAR(p::matrixwertev(first), -g2, 1e-9 * g2);
    EXPECT_EQ(p::matrixindicesm(first + 1, 2), a + 2);
    EXPECT_NEAR(p::matrixwertev(first + 1), -g2, 1e-9 * g2);
    EXPECT_NEAR(p::diagv(a), g1 + 2 * g2, 1e-9 * g2);
    EXPECT_NEAR(p::diagv(a + 1), g2, 1e-9 * g2);
    EXPECT_EQ(p::matrixposv(a + 1), p::matrixposv(a + 2)); // empty row
    EXPECT_EQ(p::rho_singlepointv(a), 0.0);
    EXPECT_NEAR(p::skarhom(1, 1), 0.5e-9, 1e-21);
    EXPECT_NEAR(p::skarhom(2, 1), 0.5e-9, 1e-21);
    EXPECT_EQ(p1::skasigma1d_v(1), 1.0);
    EXPECT_EQ(rhs(1)[static_cast<std::size_t>(a)], 0.0);
    ds::deallocate_poisson();

    // Cells 2 and 3 in one contact: node 3 lies inside it and gets an
    // identity row without volume and a zero coupling to its right.
    stack(5);
    region_clusters({{2, 3}});
    contacts({contact("Dirichlet", 1, 0.0)});
    const auto r = define();
    ASSERT_FALSE(r.stopped()) << r.out;
    EXPECT_EQ(p::nummaelemente, g::lengvecv - 1);
    EXPECT_EQ(p::diagv(3), 10.0); // and is then fixed
    EXPECT_EQ(p::bv(3), 0.0);
    EXPECT_EQ(p::matrixwertev(p::matrixposv(3)), 0.0);
    EXPECT_EQ(p::rho_singlepointv(3), 0.0);
    // The fixed border node's couplings went to its free neighbour.
    EXPECT_EQ(p::matrixwertev(p::matrixposv(1)), 0.0);
    EXPECT_NEAR(p::bv(1), 0.0, 1e-30);
}

TEST_F(Problem1D, DirichletEndsMoveTheirCouplingsAndLaterContactsWin) {
    stack(8);
    // Contact 1 on cell 1, contact 2 on cell 8, contact 3 on cell 7 meeting
    // contact 2 at node 8.
    region_clusters({{1}, {8}, {7}});
    contacts({contact("Dirichlet", 1, 0.5), contact("Dirichlet", 2, 2.0), contact("Dirichlet", 3, 1.0)});
    const auto r = define();
    ASSERT_FALSE(r.stopped()) << r.out;
    const double c = 12.9 * eps0 / 1e-9;
    struct fixed_case {
        int node;
        double value;
    };
    for (const auto& f : {fixed_case{1, 0.5}, {2, 0.5}, {7, 1.0}, {8, 1.0}, {9, 2.0}}) {
        const int a = g::addressm(f.node, 1, 1);
        EXPECT_EQ(p::diagv(a), 10.0) << f.node;
        EXPECT_NEAR(p::bv(a), 10.0 * f.value, 1e-12) << f.node;
        EXPECT_EQ(p::rho_singlepointv(a), 0.0) << f.node;
    }
    EXPECT_EQ(p1::bnd_sigma1dv, (std::array<double, 2>{0.0, 0.0}));
    // The free neighbours of fixed nodes carry the moved couplings.
    EXPECT_NEAR(p::bv(3), 0.5 * c, 1e-9 * c);
    EXPECT_NEAR(p::bv(6), 1.0 * c, 1e-9 * c);
    EXPECT_EQ(p::matrixwertev(2), 0.0);
    EXPECT_EQ(p::matrixwertev(6), 0.0);
    // A second call of dirichlet for a fixed node moves nothing more.
    sq3::mod_set_dirichlet_poisson::dirichlet(2, 1, 1, 0.5);
    EXPECT_NEAR(p::bv(3), 0.5 * c, 1e-9 * c);
    // The fixed rows and the linear profile between them solve A phi = b.
    std::vector<double> phi(static_cast<std::size_t>(g::lengvecv));
    for (int i = 1; i <= g::n_1; ++i)
        phi[static_cast<std::size_t>(i - 1)] = i <= 2   ? 0.5
                                               : i >= 7 ? (i == 9 ? 2.0 : 1.0)
                                                        : 0.5 + 0.5 * (i - 2) / 5.0;
    const auto ax = apply(phi);
    const auto b = rhs(0);
    for (int a = 1; a <= g::lengvecv; ++a)
        EXPECT_NEAR(ax[static_cast<std::size_t>(a - 1)], b[static_cast<std::size_t>(a - 1)], 1e-9 * c) << a;
    // Default scaling in 1D leaves everything as it is.
    const double before = p::diagv(4);
    sq3::mod_scale_poisson::scale_poisson();
    EXPECT_EQ(p::diagv(4), before);
}

TEST_F(Problem1D, SecondCopyOfAnInterfaceTakesItsOwnFixedPart) {
    // The right copy of a multiple point must see its own fixed part, not
    // the coupling moved into the first copy from a fixed neighbour.
    // Node 3 is the interface; the contact on cell 4 fixes nodes 4 and 5.
    stack(5);
    cells[0].eps_r = cells[1].eps_r = 3.9;
    build();
    region_clusters({{4}});
    contacts({contact("Dirichlet", 1, 1.0)});
    ASSERT_FALSE(define().stopped());
    const int a = g::addressm(3, 1, 1);
    const double g2 = 12.9 * eps0 / 1e-9;
    ASSERT_NEAR(p::bv(a), g2, 1e-9 * g2);
    ASSERT_EQ(p::bv(a + 1), 0.0);
    const auto b = rhs(0);
    EXPECT_NEAR(b[static_cast<std::size_t>(a - 1)], g2, 1e-9 * g2);
    EXPECT_EQ(b[static_cast<std::size_t>(a)], 0.0);
}

TEST_F(Problem1D, ThreeDimensionalFixedDiagonalScales) {
    box(3, 1, 1, 1);
    g::lengvecv = 8;
    g::addressm.allocate({2, 2, 2}, 0);
    g::pointinfom.allocate({2, 2, 2}, 0);
    int a = 0;
    for (int k = 1; k <= 2; ++k)
        for (int j = 1; j <= 2; ++j)
            for (int i = 1; i <= 2; ++i)
                g::addressm(i, j, k) = ++a;
    p::diagv.allocate({8}, 1.0);
    p::bv.allocate({8}, 0.0);
    p::matrixposv.allocate({8}, 1);
    p::nummaelemente = 0;
    p::matrixindicesm.allocate({0, 2});
    p::matrixwertev.allocate({0});
    p::rho_singlepointv.allocate({8}, 1.0);
    p::skarhom.allocate({8, 0});
    p::skasigmam.allocate({12, 0});
    p::ska_bnd_xm.allocate({4, 2, 2, 2}, 1.0);
    p::ska_bnd_ym.allocate({4, 2, 2, 2}, 1.0);
    p::ska_bnd_zm.allocate({4, 2, 2, 2}, 1.0);
    sq3::mod_set_dirichlet_poisson::dirichlet(1, 1, 1, 0.7);
    EXPECT_EQ(p::diagv(1), 1e-9);
    EXPECT_EQ(p::ska_bnd_xm(1, 1, 1, 1), 0.0);
    EXPECT_EQ(p::ska_bnd_zm(1, 1, 1, 1), 0.0);
    EXPECT_EQ(p::ska_bnd_zm(1, 2, 1, 1), 1.0);
    sq3::mod_scale_poisson::scale_poisson();
    EXPECT_NEAR(p::diagv(1), 1e9, 1e-3);
    EXPECT_NEAR(p::bv(1) / p::diagv(1), 0.7, 1e-15);
    EXPECT_NEAR(p::diagv(2), 1e18, 1.0);
}

TEST_F(Problem1D, FaultsOfTheStoreStopWithTheirMessages) {
    struct fault_case {
        std::function<void()> call;
        std::string line;
    };
    const fault_case cases[] = {
        {[] { sq3::mod_set_dirichlet_poisson::set_dirichlet_poisson(); },
         "Error set_dirichlet_poisson: poissonmatrix (diagV) must be defined."},
        {[] { sq3::mod_scale_poisson::scale_poisson(); }, "Error scale_poisson: Poisson matrix not defined."},
        {[] { ds::deallocate_poisson(); }, "Error deallocate_poisson: matrixindicesM is not allocated."},
        {[] {
             sq3::module_common_masks::domain_dimension = 4;
             ds::poissonmatrix();
         },
         "Error PoissonMatrix: domain_dimension ill-defined."},
    };
    for (const auto& f : cases) {
        stack(3);
        const auto r = run_captured(f.call);
        EXPECT_TRUE(r.stopped()) << f.line;
        EXPECT_TRUE(test_support::has_line(r.out, f.line)) << r.out;
    }
}

TEST_F(Problem1D, IntegratedChargeIsTheBoxChargeInTheUnscaledUnit) {
    // 10 nm of uniform charge q * 1e23 m^-3 with the problem scaled by 1e3:
    // the report gives q * 1e23 * 1e-8 m in C/m^2 and in 1/cm^2.
    stack(10);
    sq3::control_numeric::scalepoisson1d = 1e3;
    ASSERT_FALSE(define().stopped());
    sq3::system_specific_module::debuglevel = 2;
    std::vector<double> rho(static_cast<std::size_t>(g::lengvecv), q * 1e23);
    sq3::array2<double> sigma({1, 1}, 0.0);
    std::vector<double> b(rho.size());
    const auto r = run_captured([&] {
        sq3::poisson_setup1d::righthandside_poisson1d(rho, sigma, {0.0, 0.0}, 0, b);
    });
    sq3::system_specific_module::debuglevel = 0;
    const std::string label = " integrated charge density in device = ";
    const auto at = r.out.find(label);
    ASSERT_NE(at, std::string::npos) << r.out;
    const double charge = std::stod(r.out.substr(at + label.size(), 24));
    EXPECT_NEAR(charge, q * 1e23 * 1e-8, 1e-12 * charge);
    const auto per_cm2 = r.out.find(" = ", at + label.size());
    EXPECT_NEAR(std::stod(r.out.substr(per_cm2 + 3, 24)), 1e23 * 1e-8 * 1e-4, 1e3);
}
