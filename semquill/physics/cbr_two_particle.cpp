// The two-particle model of contact block reduction: the carrier together with a second charge in a
// two-level system (the charge on site r1 or r2, mixed by the two-site Hamiltonian), coupled through the
// Coulomb potential of the second charge. The device states become the eigenstates of the product basis
// (two-level state p outermost, carrier state a inside); the contact space, the channel pairs and the
// ILDOS points are duplicated per two-level state, after which the energy loop runs unchanged.
#include <cmath>
#include <sstream>
#include <vector>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/dense_blas.hpp"
#include "numerics/units.hpp"
#include "physics/cbr.hpp"
#include "physics/global.hpp"
#include "physics/grid_neighbors.hpp"
#include "physics/quantum_solver.hpp"

namespace semquill {

namespace {

// Turns a solver prepared for one carrier into one for the carrier plus a two-level charge, by
// replacing its eigenvalues, projections and device states and enlarging its work arrays in place.
// It first solves the two-level system, then integrates the Coulomb coupling over the device grid,
// diagonalizes the product Hamiltonian, and finally rewrites the projections and, for the ILDOS,
// the device states in the new eigenbasis. The one-carrier results must therefore already be
// there, and a second call on the same data would double everything again.
std::string point(const double r[3]) {
    std::ostringstream text;
    text << "(" << r[0] << "," << r[1] << "," << r[2] << ")";
    return text.str();
}

} // namespace

void CbrSolver::initTwoParticleModel() {
    if (particleCount != 2)
        fatalError("ERROR: Only two level model Hamiltonian supported (CbrSolver::initTwoParticleModel)!");
    // The one-carrier sizes N and R are kept because the members are doubled next, while the old
    // data and the block offsets below still count in the old sizes.
    const int N = stateCount, R = reducedSize;
    reducedSize = 2 * R;
    // Both ends of a pair gain a two-level index, hence 2 * 2 combinations: 3 pairs become 12.
    pairCount *= 4;
    channelCount *= 2;
    stateCount = 2 * N;
    const int R2 = reducedSize, N2 = stateCount;
    for (Array<complex8>* a : {&sigma, &g0, &g, &dysonMatrix, &dysonInverse}) {
        a->undefine();
        a->allocate(1, R2, 1, R2);
    }
    gamma.undefine();
    gamma.allocate(1, R2);
    // The one-carrier projections are saved before their array is released, since the product
    // projections are built from them at the end. The extent of at least 1 keeps the array valid
    // when there are no states.
    Array<complex8> P(1, R, 1, std::max(N, 1));
    std::copy(projections.data(), projections.data() + P.size(), P.data());
    projections.undefine();
    projections.allocate(1, R2, 1, std::max(N2, 1));

    // The highest index read below is 10; options[0] is not used in this function.
    if (options.size() < 11) fatalError("Error: Need 11 values as options for two particle model!");
    const double epsRel = options[1];
    const double r1[3] = {options[2] * Units::nm, options[3] * Units::nm, options[4] * Units::nm};
    const double r2[3] = {options[5] * Units::nm, options[6] * Units::nm, options[7] * Units::nm};
    const double delta = options[8] * Units::eV, z = options[9] * Units::eV, q = options[10];
    // The two levels lie at -C/2 and +C/2; delta = 3 and z = 4 give C = 5 and levels of -2.5 and
    // 2.5.
    const double C = std::sqrt(delta * delta + z * z);
    const double K = q * Units::e * Units::e_eps0 / (4 * M_PI * epsRel);
    std::ostream& os = out::stream();
    os << std::endl
       << " epsRel = " << epsRel << std::endl
       << " r1     = " << point(r1) << std::endl
       << " r2     = " << point(r2) << std::endl
       << " delta  = " << delta << std::endl
       << " z      = " << z << std::endl
       << std::endl;

    Array<double> levels(1, 2), c(1, 2, 1, 2);
    levels(1) = -C / 2;
    levels(2) = C / 2;
    // Row p of c holds the normalized amplitudes of level p on the sites r1 and r2. For delta = 3
    // and z = 4 the rows are about (0.894, 0.447) and (-0.447, 0.894). At z = 0 with positive
    // delta the norm H would be zero, so the uncoupled case takes the unit matrix instead of
    // dividing.
    if (z > 0) {
        const double F = std::sqrt(2.0) * std::sqrt(C * delta + C * C);
        const double H = std::sqrt(C * C - C * delta);
        c(1, 1) = (C + delta) / F;
        c(1, 2) = z / F;
        c(2, 1) = (delta - C) / (std::sqrt(2.0) * H);
        c(2, 2) = z / (std::sqrt(2.0) * H);
    } else {
        c(1, 1) = c(2, 2) = 1;
        c(1, 2) = c(2, 1) = 0;
    }
    out::text("  Eigenvalues: ");
    levels.ArrayDefinition::print();
    os << levels(1) << " " << levels(2) << std::endl << std::endl;
    out::text("  Coefficients: ");
    c.ArrayDefinition::print();
    os << c[0] << " " << c[1] << " " << c[2] << " " << c[3] << std::endl << std::endl;

    out::line("Calculating interaction matrix");
    // Per site s the matrix M_s(a, b) = sum over the device points of V(r) Re psi_a Re psi_b / |r - r_s|,
    // from the real parts of the states (points x states) weighted per point.
    const Subgrid& s = *solver->subgrid;
    // The subgrid stores its sizes and offsets by its own axes, and axisMap places them on the
    // simulation axes. An axis the region does not have keeps one point and offset 0, so the same
    // triple loop serves 1D, 2D and 3D.
    std::array<int, 3> counts{1, 1, 1};
    for (int k = 0; k < 3; ++k)
        counts[s.axisMap[k]] = s.gridSize[k];
    const int n = counts[0] * counts[1] * counts[2];
    int offsets[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k)
        offsets[s.axisMap[k]] = s.offsets[k];
    Array<double> psi(1, n, 1, std::max(N, 1)), weighted(1, n, 1, std::max(N, 1));
    Array<double> M1(1, std::max(N, 1), 1, std::max(N, 1)), M2(1, std::max(N, 1), 1, std::max(N, 1));
    std::vector<double> w1(static_cast<std::size_t>(n)), w2(static_cast<std::size_t>(n));
    int i = 0;
    for (int zz = 1; zz <= counts[2]; ++zz)
        for (int y = 1; y <= counts[1]; ++y)
            for (int x = 1; x <= counts[0]; ++x, ++i) {
                // Coordinates and box volumes belong to the simulation grid and need the shifted
                // indices, while getAmplitude takes the region's own x, y, zz.
                const int node[3] = {x + offsets[0], y + offsets[1], zz + offsets[2]};
                // Directions beyond the simulation's dimension have no coordinate table: 0 there.
                double r[3] = {0, 0, 0};
                for (int d = 0; d < global->nDim; ++d)
                    r[d] = global->simGrid(node[d], d + 1);
                const double d1 = std::hypot(r[0] - r1[0], r[1] - r1[1], r[2] - r1[2]);
                const double d2 = std::hypot(r[0] - r2[0], r[1] - r2[1], r[2] - r2[2]);
                // The potential 1/|r - r_s| is not regularized, so a grid point exactly on a site
                // would divide by zero; the run stops and names the point and the site.
                if (d1 == 0 || d2 == 0)
                    fatalError("ERROR: Grid point " + point(r) + " of '" + solver->name + "' lies on site " +
                               (d1 == 0 ? "r1 " + point(r1) : "r2 " + point(r2)) +
                               " of the two particle model (CbrSolver::initTwoParticleModel)!");
                const double V = 1 / global->invBoxVol(node[0], node[1], node[2]);
                w1[std::size_t(i)] = V / d1;
                w2[std::size_t(i)] = V / d2;
                for (int a = 1; a <= N; ++a)
                    psi(i + 1, a) = solver->getAmplitude(x, y, zz, 1, a, 0).real();
            }
    for (int site = 1; site <= 2; ++site) {
        const std::vector<double>& w = site == 1 ? w1 : w2;
        for (int a = 1; a <= N; ++a)
            for (int p = 1; p <= n; ++p)
                weighted(p, a) = w[std::size_t(p - 1)] * psi(p, a);
        // With the first factor transposed this is psi^T * weighted, which performs the sum over
        // all points for every pair (a, b) in one product.
        dense_dgemm(true, false, N, N, n, 1.0, psi.data(), n, weighted.data(), n, 0.0,
                    (site == 1 ? M1 : M2).data(), N);
    }
    Array<double> H(1, N2, 1, N2), E(1, N2), U(1, N2, 1, N2);
    for (int p = 1; p <= 2; ++p)
        for (int qq = 1; qq <= 2; ++qq)
            for (int b = 1; b <= N; ++b)
                for (int a = 1; a <= N; ++a) {
                    // The coupling adds both sites, each weighted by the amplitudes of levels p
                    // and qq there, so it also mixes different levels. Carrier and level energies
                    // enter only on the diagonal; with q = 0 the product energies are simply their
                    // sums.
                    double h = K * (c(qq, 1) * c(p, 1) * M1(a, b) + c(qq, 2) * c(p, 2) * M2(a, b));
                    if (a == b && p == qq) h += eigenvalues(a) + levels(p);
                    // Level p selects a block of N rows and a the row inside it: with N = 3, p = 2
                    // and a = 1 this is row 4. The projections and device states below rely on the
                    // same numbering of U.
                    H((p - 1) * N + a, (qq - 1) * N + b) = h;
                }
    out::line("Diagonalizing two particle hamiltonian");
    if (H.symDiagonalize(E, U, 1, N2, 0, 0, false) < 0)
        fatalError("CbrSolver::initTwoParticleModel: Diagonalization failed!");
    eigenvalues.undefine();
    eigenvalues.allocate(1, N2);
    for (int j = 1; j <= N2; ++j)
        eigenvalues(j) = E(j);

    out::line("Projecting two particle product states");
    std::fill(projections.data(), projections.data() + projections.size(), complex8(0));
    // Column j of U expands product state j in the basis (p, a). Summing over a alone keeps the
    // two levels apart, so each gets its own block of R contact functions: with R = 4, p = 2 and r
    // = 3 go to row 7.
    for (int j = 1; j <= N2; ++j)
        for (int p = 1; p <= 2; ++p)
            for (int r = 1; r <= R; ++r) {
                complex8 sum = 0;
                for (int a = 1; a <= N; ++a)
                    sum += U((p - 1) * N + a, j) * P(r, a);
                projections((p - 1) * R + r, j) = sum;
            }
    if (ildos) {
        const int nFull = fullSize;
        fullSize = 2 * nFull;
        gFull.undefine();
        gFull.allocate(1, fullSize, 1, R2);
        for (Array<complex8>* a : {&scaledProjections, &stateToContact}) {
            a->undefine();
            a->allocate(1, N2, 1, R2);
        }
        // As with the projections, the old device states must be copied before the array is
        // reallocated, because every new state is a sum over them.
        Array<complex8> old(1, nFull, 1, std::max(N, 1));
        std::copy(eigenvectors.data(), eigenvectors.data() + old.size(), old.data());
        eigenvectors.undefine();
        eigenvectors.allocate(1, fullSize, 1, N2);
        for (int j = 1; j <= N2; ++j)
            for (int p = 1; p <= 2; ++p)
                for (int x = 1; x <= nFull; ++x) {
                    complex8 sum = 0;
                    for (int a = 1; a <= N; ++a)
                        sum += U((p - 1) * N + a, j) * old(x, a);
                    // Each product state stores its part for level 1 in the first nFull points and
                    // its part for level 2 in the next nFull, which is why fullSize was doubled.
                    eigenvectors((p - 1) * nFull + x, j) = sum;
                }
        old.undefine();
    }
    for (Array<double>* a : {&levels, &c, &psi, &weighted, &M1, &M2, &H, &E, &U})
        a->undefine();
    P.undefine();
}

} // namespace semquill
