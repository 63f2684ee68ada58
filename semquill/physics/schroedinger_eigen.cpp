// The eigen solution of a Schroedinger operator's matrix: the choice of the tridiagonal, polynomially
// filtered ARPACK, dense or shift-invert ARPACK solver by the carrier types of the components, the retry
// with the plain polynomial filter, and the wave functions psi = B x of the eigenvectors x of the
// symmetrized matrix.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <string>
#include <type_traits>

#include "driver/fatal.hpp"
#include "driver/output.hpp"
#include "numerics/boundary_layers_and_formats.hpp"
#include "physics/schroedinger.hpp"

namespace semquill {

namespace {

// The states among the first found whose weight lies mostly on Dirichlet points (mask 0) are the rows the
// matrix keeps decoupled at the far end of its spectrum, not states of the region; the others move up in
// their order, values and vectors alike. Returns their count.
template <class T>
int dropBoundaryRows(Array<double>& evals, Array<T>& evecs, int found, int points, int blocks,
                     const Array<int>& mask) {
    const std::ptrdiff_t rows = std::ptrdiff_t(points) * blocks;
    int kept = 0;
    for (int n = 0; n < found; ++n) {
        const T* v = evecs.data() + std::ptrdiff_t(n) * rows;
        double boundary = 0, total = 0;
        for (int c = 0; c < blocks; ++c)
            for (int i = 0; i < points; ++i) {
                const double w = std::norm(v[std::ptrdiff_t(c) * points + i]);
                total += w;
                if (mask[i] == 0) boundary += w;
            }
        if (boundary > 0.5 * total) continue;
        if (kept != n) {
            evals[kept] = evals[n];
            std::copy(v, v + rows, evecs.data() + std::ptrdiff_t(kept) * rows);
        }
        ++kept;
    }
    return kept;
}

} // namespace

template <class T>
int Schroedinger<T>::calcEigenval(Array<double>& evals, Array<T>& evecs, int nEl, int nHole, double E,
                                  double accuracy, int iterations, int order, int preconditioner,
                                  int debugLevel, int method, double innerAbs, double innerRel,
                                  int innerIterations, bool windowed) {
    const std::string p = className() + "::calcEigenval";
    const int wanted = nEl + nHole;
    const int points = this->gridSize[0] * this->gridSize[1] * this->gridSize[2];
    const int rows = points * this->nBlock;
    if (evals.dimensions() != 1 || evals.size() != wanted)
        fatalMessage(p + "(): array evals has incorrect dimensions!");
    if (evecs.dimensions() <= 3 || std::int64_t(evecs.size()) != std::int64_t(rows) * wanted)
        fatalMessage(p + "(): array evecs has incorrect dimensions!");
    SparseMatrix<T>& A = this->matrix;
    if (A.structureKind() == -1)
        fatalMessage(p +
                     "(): sparse matrix is not setup, probably discretizeHamilton has to be called first!");
    A.activate();
    Array<T> V;
    V.pointsTo(evecs);
    V.reshape(1, rows, 1, wanted);
    const int ncv = int(2.5 * wanted);
    int lowest = carrierTypes(1), highest = carrierTypes(1);
    for (int c = 2; c <= this->nBlock; ++c) {
        lowest = std::min(lowest, carrierTypes(c));
        highest = std::max(highest, carrierTypes(c));
    }
    if (lowest == -1) fatalMessage(p + "(): illegal carrier types");
    if (std::is_same_v<T, double> && lowest != highest) fatalMessage(p + "(): illegal carrier types");
    int result = 0, found = wanted, nconv = 0;
    if (lowest == highest) {
        const bool holes = carrierTypes(1) == 0;
        if (holes && nEl >= 1)
            fatalMessage(p + "(): can not calculate electron states with hole quantumsolver!");
        if (!holes && nHole > 0)
            fatalMessage(p + "(): can not calculate hole states with electron quantumsolver!");
        bool tridiagonal = false;
        if constexpr (std::is_same_v<T, double>) {
            tridiagonal = this->nDim == 1 && this->nBlock == 1 && this->boundary[0] != 3;
            if (tridiagonal) result = A.eigtridiag(rows, wanted, holes, evals, V, debugLevel);
        }
        if (!tridiagonal) {
            result = A.arpack(rows, wanted, accuracy, iterations, order, ncv, E, holes, preconditioner, nconv,
                              evals, V, debugLevel);
            if (result != 0 && preconditioner != 0) {
                out::line(p + ": Diagonalization failed, starting 2nd try with more robust but slower "
                              "preconditioner...");
                result = A.arpack(rows, wanted, accuracy, iterations, order, ncv, E, holes, 0, nconv, evals,
                                  V, debugLevel);
            }
            found = nconv;
        }
    } else if constexpr (std::is_same_v<T, complex8>) {
        if (method == 1) {
            if (double(rows) > 1e4)
                out::line(
                    "Schroedinger<complex8>::calcEigenval(): WARNING, huge memory consumption, usage of "
                    "other solver recomended!");
            V.undefine();
            result = solveDense(evals, evecs, nEl, nHole, accuracy, debugLevel);
            V.pointsTo(evecs);
        } else if (method == 2) {
            if (innerAbs > accuracy || innerRel > accuracy)
                out::line("Schroedinger<complex8>::calcEigenval(): WARNING, large residuals of linear solver "
                          "-> desired accuracy will probably not be reached!");
            const int side = !windowed ? 0 : nHole == 0 ? 1 : nEl == 0 ? -1 : 0;
            result = A.arpack_inv(rows, wanted, accuracy, iterations, ncv, E, innerAbs, innerRel,
                                  innerIterations, false, 1.0, nconv, evals, V, debugLevel, side);
            found = nconv;
        } else {
            fatalMessage("Schroedinger<complex8>::calcEigenval: undefined eigenvalue solver!");
        }
    }
    lastSolverResult = result;
    if (result > 0) out::line(p + ": WARNING, desired accuracy probably not reached!");
    if (result < 0) fatalMessage(p + ": Diagonalization failed!");
    // A solver that converged fewer states leaves the others undefined: only the states found count.
    found = std::clamp(found, 0, wanted);
    // A filtered solver asked for more states than it ranks can return decoupled Dirichlet rows in place of
    // states of the region; they are not states found.
    V.undefine();
    if (this->dirichletGrid.hasData())
        found = dropBoundaryRows(evals, evecs, found, points, this->nBlock, this->dirichletGrid);
    if (found < wanted)
        out::line(formatString("%s: WARNING, only %d of %d states found!", p.c_str(), found, wanted));
    if (!boxFactors.hasData())
        Discretization<T>::calcBoxFactors(boxFactors, true, this->nDim, this->gridSize, this->boundary,
                                          this->gridVol);
    const double* b = boxFactors.data();
    for (int n = 0; n < found; ++n)
        for (int c = 0; c < this->nBlock; ++c) {
            T* v = evecs.data() + std::ptrdiff_t(n) * rows + std::ptrdiff_t(c) * points;
            for (int i = 0; i < points; ++i)
                v[i] *= b[i];
        }
    return found;
}

template <class T>
int Schroedinger<T>::solveDense(Array<double>& evals, Array<T>& evecs, int nEl, int nHole, double accuracy,
                                int debugLevel) requires std::same_as<T, complex8> {
    const int nBlock = this->nBlock;
    if (nBlock != 2 && nBlock != 8)
        fatalMessage("Schroedinger<complex8>::solveDense(): illegal number of bands");
    Array<complex8> D;
    this->matrix.createDense(D);
    const int points = this->gridSize[0] * this->gridSize[1] * this->gridSize[2];
    const int valence = nBlock == 2 ? points : 6 * points;
    const int rows = points * nBlock;
    // The window of the wanted states and one more on each carrier's far side, where the spectrum has
    // one: whether a count cuts a degenerate level.
    const int lo = valence - nHole + 1, hi = valence + nEl;
    const int below = nHole > 0 && lo > 1 ? 1 : 0, above = nEl > 0 && hi < rows ? 1 : 0;
    const int width = hi - lo + 1 + below + above;
    Array<double> E(1, width);
    Array<complex8> Z(1, rows, 1, width);
    const int result = D.symDiagonalize(E, Z, lo - below, hi + above, accuracy, debugLevel, false);
    D.undefine();
    const std::ptrdiff_t len = rows;
    std::copy(E.data() + below, E.data() + below + (hi - lo + 1), evals.data());
    std::copy(Z.data() + len * below, Z.data() + len * (below + hi - lo + 1), evecs.data());
    // Values closer than this are copies of one level (the dense solve gives them to rounding).
    const auto gap = [](double e) { return 1e-8 * std::max(1.0, std::abs(e)); };
    const auto warn = [&](const char* carriers, int count, int last, int next) {
        if (std::abs(E.data()[next] - E.data()[last]) > gap(E.data()[last])) return;
        int kept = 0;
        for (int j = 0; j < count; ++j) {
            const int k = next > last ? last - j : last + j;
            if (std::abs(E.data()[k] - E.data()[last]) <= gap(E.data()[last])) ++kept;
        }
        out::line(
            formatString("WARNING: Schroedinger::solveDense(), the %d %s states requested cut the degenerate "
                         "level at %.9f eV (%d of its copies among them): sums over the states depend on "
                         "the solver.",
                         count, carriers, E.data()[last], kept));
    };
    if (below) warn("hole", nHole, 1, 0);
    if (above) warn("electron", nEl, width - 2, width - 1);
    E.undefine();
    Z.undefine();
    return result;
}

template int Schroedinger<double>::calcEigenval(Array<double>&, Array<double>&, int, int, double, double, int,
                                                int, int, int, int, double, double, int, bool);
template int Schroedinger<complex8>::calcEigenval(Array<double>&, Array<complex8>&, int, int, double, double,
                                                  int, int, int, int, int, double, double, int, bool);
template int Schroedinger<complex8>::solveDense(Array<double>&, Array<complex8>&, int, int, double, int);

} // namespace semquill
