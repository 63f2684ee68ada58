/*
 * Builds the matrix of a Schroedinger operator on a grid from its bulk Hamiltonian and then puts
 * potentials, Dirichlet values and magnetic phases into it. The order is setOperators, for
 * complex8 optionally setSuperlatVector, then discretizeOperators, and after that addMagneticPhase
 * and setPotential. discretizeOperators keeps a copy of the assembled diagonal in diagMissPot_;
 * setPotential starts from that copy, so a new potential replaces the earlier one instead of
 * adding to it. addMagneticPhase skips the link of a point to itself, which leaves the copy valid.
 * The box factors that scale the matrix are shared by discretizeOperators and addMagneticPhase.
 */
#include "physics/schroedinger.hpp"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "driver/fatal.hpp"
#include "numerics/units.hpp"
#include "physics/operator_forms.hpp"

namespace semquill {

namespace {

// The two derivative directions of the mixed terms 6, 7, 11..14, the only terms of a diagonal link.
constexpr int MIXED_DIRECTIONS[17][2] = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
                                         {1, 2}, {2, 1}, {0, 0}, {0, 0}, {0, 0}, {1, 3},
                                         {3, 1}, {2, 3}, {3, 2}, {0, 0}, {0, 0}};

} // namespace

template <class T>
Schroedinger<T>::Schroedinger(int nDim_, const int gridSize_[3], const int boundary_[3], int nBlock_)
    : Discretization<T>(nDim_, gridSize_, boundary_, nBlock_) {
    spinSigns.allocate(1, this->nBlock);
    carrierTypes.allocate(1, this->nBlock);
    for (int c = 1; c <= this->nBlock; ++c) {
        // Sign 0 means no spin assigned. While all components have it, setPotential refuses an X
        // with two spin channels.
        spinSigns(c) = 0;
        // -1 marks the carrier type as unset. It has to become 0 or 1 before setPotential runs on
        // a grid with a Dirichlet boundary, or resetDirichletVal stops the program.
        carrierTypes(c) = -1;
    }
}

template <class T> Schroedinger<T>::~Schroedinger() noexcept(false) {
    // The material grid views the parameter grid, which goes with this object.
    this->matGrid.undefine();
    // During the unwinding after a stop the explicit releases are skipped; the remaining arrays
    // are then left to their own destructors, which run after this body.
    if (unwindingAfterStop()) return;
    carrierTypes.undefine();
    spinSigns.undefine();
    bulkHam_.undefine();
    diagMissPot_.undefine();
    this->invBoxVol.undefine();
    paramGrid.undefine();
    boxFactors.undefine();
}

template <class T> std::string Schroedinger<T>::className() {
    return std::is_same_v<T, double> ? "Schroedinger<double>" : "Schroedinger<complex8>";
}

template <class T> void Schroedinger<T>::allocParamGrid() {
    Discretization<T>::allocParamGrid(paramGrid);
}

// Drops the view matGrid before the storage it looks at. The matrix, boxFactors and diagMissPot_
// stay, so setPotential still works afterwards, whereas addMagneticPhase reads matGrid for
// diagonal links and has to run before.
template <class T> void Schroedinger<T>::releaseMaterialGrids() {
    this->invBoxVol.undefine();
    this->matGrid.undefine();
    paramGrid.undefine();
}

// The wave vector k enters the operator coefficients here and not the matrix, whose entries follow
// with the next discretizeOperators. bulkHam_ has to be filled beforehand.
template <class T> void Schroedinger<T>::setOperators(const double k[3]) {
    setDerivativeForm(this->operators_, bulkHam_, this->nDim, this->nBlock, k, className(), "bulkHam_");
}

// Works on operators_ in place, so it belongs after setOperators and before discretizeOperators.
template <class T>
void Schroedinger<T>::setSuperlatVector(const double K[3]) requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        addSuperlatticeVector(this->operators_, this->nDim, this->nBlock, this->boundary, K, className());
    }
}

// Assembles the matrix without any potential from operators_, the coordinates sim and the material
// parameters params. Entries are built afresh, so magnetic phases and potentials of an earlier
// matrix have to be applied again afterwards.
template <class T> void Schroedinger<T>::discretizeOperators(Array<double>& sim, Array<double>& params) {
    // The grids of an earlier discretization give way to the ones passed, and the parameters in use are
    // found again: the material grid may have changed since.
    if (this->simGrid.hasData() && this->simGrid.data() != sim.data()) {
        // Another coordinate table: its geometry and the box factors computed from it go as well.
        this->releaseGrids();
        // Factors held in a view are not dropped here, and the hasData() test below then takes
        // them as they are.
        if (boxFactors.ownsStorage()) boxFactors.undefine();
    }
    if (this->matGrid.hasData() && this->matGrid.data() != params.data()) this->matGrid.undefine();
    // Cleared even when params is the same array as before, because its contents may differ while
    // its address does not.
    this->paramUsed.undefine();
    this->setGrids(sim, params);
    this->setupSparse();
    this->discretize();
    // With an unchanged coordinate table the factors of the previous call are reused, since they
    // depend on geometry and boundaries and not on the material.
    if (!boxFactors.hasData())
        Discretization<T>::calcBoxFactors(boxFactors, true, this->nDim, this->gridSize, this->boundary,
                                          this->gridVol);
    // Scales an entry between points p and q by the factors of both, which keeps a symmetric
    // matrix symmetric. addMagneticPhase repeats the same product for the entries it rebuilds.
    this->matrix.diagmul(boxFactors, true);
    diagMissPot_.undefine();
    diagMissPot_.allocate(1, this->gridSize[0], 1, this->gridSize[1], 1, this->gridSize[2], 1, this->nBlock);
    // Taken after the scaling and before any potential, so setPotential can add its energies to
    // this diagonal without box factors.
    this->matrix.getRealDiag(diagMissPot_);
}

// Sets the diagonal to diagMissPot_ + mask * (f * V + X). V lives on a larger or differently
// oriented grid reached through o and perm, while X is indexed by the points of this grid directly
// and is not multiplied by f. An X without data is skipped.
template <class T>
void Schroedinger<T>::setPotential(const Array<double>& V, const Array<double>& X, const int o[3],
                                   const int perm[3], double f) {
    if (!diagMissPot_.hasData())
        fatalMessage("Schroedinger::setPotential(): diagMissPot_ is not defined, probably discretizeHamilton "
                     "has to be called first!");
    if (this->matrix.structureKind() == -1)
        fatalMessage("Schroedinger::setPotential(): sparse matrix is not setup!");
    this->matrix.activate();
    const int nx = this->gridSize[0], ny = this->gridSize[1], nz = this->gridSize[2], nBlock = this->nBlock;
    Array<double> D;
    D.allocate(diagMissPot_);
    D = diagMissPot_;
    const Array<int>& mask = this->dirichletGrid;
    for (int c = 1; c <= nBlock; ++c)
        for (int z = 1; z <= nz; ++z)
            for (int y = 1; y <= ny; ++y)
                for (int x = 1; x <= nx; ++x) {
                    // perm has to be a permutation of 0, 1, 2, otherwise an entry of g stays
                    // unset. With perm = {2, 0, 1} and o = {0, 4, 0} the point (3, 2, 1) gives
                    // g[2] = 3, g[0] = 6, g[1] = 1 and so reads V(6, 1, 3).
                    int g[3];
                    g[perm[0]] = x + o[0];
                    g[perm[1]] = y + o[1];
                    g[perm[2]] = z + o[2];
                    // A mask of 0 keeps the potential off Dirichlet points, whose diagonal
                    // resetDirichletVal sets afterwards.
                    D(x, y, z, c) += mask(x, y, z) * f * V(g[0], g[1], g[2]);
                }
    if (X.hasData()) {
        const int spins = X.extent(4);
        bool spinModel = false;
        for (int c = 1; c <= spinSigns.size(); ++c)
            spinModel = spinModel || spinSigns(c) != 0;
        if (spins == 2 && !spinModel)
            fatalMessage("Schroedinger::setPotential(): spin dependent Schroedinger model needed!");
        const int s0 = X.lower(4);
        for (int c = 1; c <= nBlock; ++c) {
            // Components of sign -1 read the second channel; those of sign +1 or 0 read the first,
            // as do all components when X has a single channel.
            const int s = spins == 2 && spinSigns(c) == -1 ? s0 + 1 : s0;
            for (int z = 1; z <= nz; ++z)
                for (int y = 1; y <= ny; ++y)
                    for (int x = 1; x <= nx; ++x)
                        D(x, y, z, c) += mask(x, y, z) * X(x, y, z, s);
        }
    }
    this->matrix.setDiag(D, false);
    D.undefine();
    const int* bc = this->boundary;
    // Has to follow setDiag: the limits it uses must include the new potential, and writing D has
    // just overwritten the values of an earlier reset.
    if (bc[0] == 1 || bc[1] == 1 || bc[2] == 1) resetDirichletVal();
}

// Moves the diagonal of Dirichlet points to an end of the matrix's eigenvalue range, chosen per
// component by carrier type: the lower limit for type 0, the upper one for type 1.
template <class T> void Schroedinger<T>::resetDirichletVal() {
    this->matrix.activate();
    double lower = 0, upper = 0;
    this->matrix.getEigLimits(lower, upper);
    const int nx = this->gridSize[0], ny = this->gridSize[1], nz = this->gridSize[2], nBlock = this->nBlock;
    Array<double> r(1, nBlock);
    for (int c = 1; c <= nBlock; ++c) {
        if (carrierTypes(c) == 0)
            r(c) = lower;
        else if (carrierTypes(c) == 1)
            r(c) = upper;
        else
            fatalMessage("SchroedingerBase::resetDirichletVal(): undefined carrier type");
    }
    Array<double> d(1, nx, 1, ny, 1, nz, 1, nBlock);
    this->matrix.getRealDiag(d);
    const Array<int>& mask = this->dirichletGrid;
    for (int c = 1; c <= nBlock; ++c)
        for (int z = 1; z <= nz; ++z)
            for (int y = 1; y <= ny; ++y)
                for (int x = 1; x <= nx; ++x) {
                    const double m = mask(x, y, z);
                    // Mask 1 keeps the present diagonal, mask 0 replaces it by r(c). With r(c) =
                    // -5 and a diagonal of 2 the result is 2 for the first and -5 for the second.
                    d(x, y, z, c) = (1 - m) * r(c) + m * d(x, y, z, c);
                }
    this->matrix.setDiag(d, false);
    d.undefine();
    r.undefine();
}

// Takes B in tesla and only stores the field and its constants; the matrix changes when
// addMagneticPhase runs. The phases are complex numbers, which a matrix of doubles cannot hold,
// hence the stop for double.
template <class T> void Schroedinger<T>::setMagneticField(const double B[3]) {
    if constexpr (std::is_same_v<T, double>) {
        fatalMessage(
            "Schroedinger<double>::setMagneticField(): complex version of Schroedinger discretization "
            "needed!");
    } else {
        useMagnetic_ = true;
        for (int d = 0; d < 3; ++d)
            B_[d] = B[d] * Units::T;
        absB_ = std::sqrt(B_[0] * B_[0] + B_[1] * B_[1] + B_[2] * B_[2]);
        muB_ = Units::muB;
        q_ = Units::e / Units::hbar;
    }
}

// Fills P with (e / hbar) * (B x r) / 2, the vector potential in the symmetric gauge times e /
// hbar, so that P times a length is a phase. The first index is the component 1..3. Allocates P;
// the caller releases it.
template <class T>
void Schroedinger<T>::vectorPotential(Array<double>& P) const requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        const int nx = this->gridSize[0], ny = this->gridSize[1], nz = this->gridSize[2];
        const Array<double>& G = this->simGrid;
        P.allocate(1, 3, 1, nx, 1, ny, 1, nz);
        const double h = q_ / 2;
        for (int z = 1; z <= nz; ++z)
            for (int y = 1; y <= ny; ++y)
                for (int x = 1; x <= nx; ++x) {
                    const double r1 = G(x, 1);
                    // Coordinates along directions the grid does not have count as 0.
                    const double r2 = this->nDim >= 2 ? G(y, 2) : 0;
                    const double r3 = this->nDim == 3 ? G(z, 3) : 0;
                    P(1, x, y, z) = h * (B_[1] * r3 - B_[2] * r2);
                    P(2, x, y, z) = h * (B_[2] * r1 - B_[0] * r3);
                    P(3, x, y, z) = h * (B_[0] * r2 - B_[1] * r1);
                }
    }
}

// Phase factor exp(i phi) of the path from p by b = +1 or -1 along direction a and then, if c is
// not 0, by c along a2. phi integrates P by the trapezoidal rule: values 0.2 and 0.4 at the ends
// of a step of length 2 give 0.5 * 0.6 * 2 = 0.6. The way back over the same corner gives the
// conjugate, as a Hermitian matrix needs.
template <class T>
complex8 Schroedinger<T>::linkPhase(const int p[3], int a, int a2, int b, int c,
                                    const Array<double>& P) const requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        auto wrapped = [&](int d, int i) {
            const int n = this->gridSize[d - 1];
            // Maps one step beyond either end to the opposite side: with n = 10, index 0 becomes
            // 10 and 11 becomes 1.
            return this->periodic[d - 1] ? (i + n - 1) % n + 1 : i;
        };
        const Array<double>& G = this->simGrid;
        int p1[3] = {p[0], p[1], p[2]};
        p1[a - 1] = wrapped(a, p[a - 1] + b);
        const int ia = p[a - 1];
        // The two G indices are ia + 1 and ia for b = 1, ia and ia - 1 for b = -1, so the spacing
        // is positive and b carries the direction. They are not wrapped, unlike those of P: on a
        // periodic direction the coordinate table must reach one point beyond each end.
        double phi = 0.5 * b * (P(a, p[0], p[1], p[2]) + P(a, p1[0], p1[1], p1[2])) *
                     (G(ia + (b + 1) / 2, a) - G(ia + (b - 1) / 2, a));
        if (c != 0) {
            int p2[3] = {p1[0], p1[1], p1[2]};
            p2[a2 - 1] = wrapped(a2, p1[a2 - 1] + c);
            const int i2 = p[a2 - 1];
            // The second leg starts at the corner p1. Direction a2 differs from a, so its index
            // there is still that of p.
            phi += 0.5 * c * (P(a2, p1[0], p1[1], p1[2]) + P(a2, p2[0], p2[1], p2[2])) *
                   (G(i2 + (c + 1) / 2, a2) - G(i2 + (c - 1) / 2, a2));
        }
        return {std::cos(phi), std::sin(phi)};
    } else {
        detail::excludedElementType("Schroedinger::linkPhase");
    }
}

// Puts the field of setMagneticField into the links between neighbouring points. A straight link
// has one path, so its entry is multiplied by one phase; a diagonal link sums terms that pass over
// different corners and is rebuilt term by term. Because straight entries are multiplied in place,
// a second call on the same matrix would apply their phase twice: call it once after each
// discretizeOperators, while the material grid is still there.
template <class T> void Schroedinger<T>::addMagneticPhase() requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        const int* bc = this->boundary;
        if (this->nBlock == 8 && (bc[0] == 4 || bc[1] == 4 || bc[2] == 4))
            fatalMessage("Schroedinger<complex8>::addMagneticPhase(): magnetic fields for 8-band k.p and CBR "
                         "boundaries not implemented");
        Array<double> P;
        vectorPotential(P);
        this->prepareGeometry();
        const int n[3] = {this->gridSize[0], this->gridSize[1], this->gridSize[2]};
        const int nBlock = this->nBlock;
        const bool hermitian = this->symmetric;
        SparseMatrix<complex8>& A = this->matrix;
        A.activate();
        Array<int> signs;
        for (int col = 1; col <= nBlock; ++col)
            for (int row = 1; row <= nBlock; ++row) {
                // A Hermitian matrix is handled through one half: blocks with row <= col, and
                // within a diagonal block the neighbours with l > 0.
                if (hermitian && row > col) continue;
                this->calcLists(row, col);
                const int L = this->nNeighbours;
                if (!this->hasStencil || L <= 0) continue;
                A.setCurrentBlock(row, col);
                for (int l = -(L / 2); l <= L / 2; ++l) {
                    // l = 0 is the point itself, a path of no length and hence without phase.
                    if (l == 0 || (hermitian && row == col && l < 0)) continue;
                    const typename Discretization<T>::Neighbour& nb = this->neighbours_[l + L / 2];
                    const bool diagonal = nb.dirs[1] != 0;
                    // Per term slot the coefficient pairs of the lists, gathered once for the grid.
                    std::vector<std::vector<std::pair<int, complex8>>> params;
                    if (diagonal) {
                        this->calcSigns(signs, l, row, col);
                        for (int t : nb.terms) {
                            params.emplace_back();
                            for (int p : this->termParams_[t])
                                params.back().push_back({p, this->coefficient(p, t)});
                        }
                    }
                    for (int z = 1; z <= n[2]; ++z)
                        for (int y = 1; y <= n[1]; ++y)
                            for (int x = 1; x <= n[0]; ++x) {
                                const int p[3] = {x, y, z};
                                int q[3];
                                bool inside = true;
                                for (int d = 0; d < 3; ++d) {
                                    q[d] = p[d] + nb.offset[d];
                                    if (this->periodic[d])
                                        q[d] = (q[d] + n[d] - 1) % n[d] + 1;
                                    else if (q[d] < 1 || q[d] > n[d])
                                        inside = false;
                                }
                                // The link leaves the grid at a boundary that is not periodic, so
                                // there is no entry to change.
                                if (!inside) continue;
                                // Points are numbered from 1 with x running fastest: on a 4 x 3
                                // plane the point (2, 3, 1) has number 2 + 4 * 2 = 10.
                                const int rowIndex = x + n[0] * ((y - 1) + n[1] * (z - 1));
                                const int colIndex = q[0] + n[0] * ((q[1] - 1) + n[1] * (q[2] - 1));
                                A.setCurrentRow(rowIndex);
                                if (!diagonal) {
                                    const int a = nb.dirs[0];
                                    const complex8 value = A.getEntry(rowIndex, colIndex) *
                                                           linkPhase(p, a, 0, nb.offset[a - 1], 0, P);
                                    A.setColVal(colIndex, value);
                                    continue;
                                }
                                complex8 sum = 0;
                                // Adds up the cells that touch the link, each with its own
                                // material and geometry, since the material may change from cell
                                // to cell.
                                for (int m = 1; m <= nb.octants; ++m) {
                                    const int* co = nb.cellOffset[m - 1];
                                    const int cx = x + co[0], cy = y + co[1], cz = z + co[2];
                                    for (std::size_t i = 0; i < nb.terms.size(); ++i) {
                                        const int t = nb.terms[i];
                                        const int sign = signs(int(i) + 1, m);
                                        if (sign == 0) continue;
                                        const int da = MIXED_DIRECTIONS[t][0], db = MIXED_DIRECTIONS[t][1];
                                        // Contributions of terms along neither direction of the link are
                                        // doubled on the outer planes of a CBR direction, as in discretize.
                                        double F = 1;
                                        // For term 6, along directions 1 and 2, a CBR boundary in
                                        // direction 3 gives F = 2 at the first and last z plane
                                        // and 1 in between.
                                        for (int d = 1; d <= this->nDim; ++d)
                                            if (d != da && d != db && bc[d - 1] == 4 &&
                                                (p[d - 1] == 1 || p[d - 1] == n[d - 1]))
                                                F *= 2;
                                        complex8 coef = 0;
                                        for (const auto& [param, value] : params[i])
                                            coef += value * this->matGrid(param, cx, cy, cz);
                                        // The path follows the term's own order of derivatives, so
                                        // terms 6 and 7 reach the same neighbour over opposite
                                        // corners and take different phases.
                                        sum += double(sign) * F * coef * this->geomGrid(t, cx, cy, cz) *
                                               linkPhase(p, da, db, nb.offset[da - 1], nb.offset[db - 1], P);
                                    }
                                }
                                // The rebuilt sum replaces an entry that had already been scaled,
                                // so the weight and the box factors of both points are applied
                                // again here.
                                const double W = this->weight(x, y, z, q[0], q[1], q[2], row, col) *
                                                 boxFactors(x, y, z) * boxFactors(q[0], q[1], q[2]);
                                A.setColVal(colIndex, W * sum);
                            }
                }
            }
        signs.undefine();
        this->releaseLists();
        P.undefine();
    }
}

// The member bodies are in this source file, so other sources can link only against these two
// instantiations. The members that require complex8 are left out of the one for double.
template class Schroedinger<double>;
template class Schroedinger<complex8>;

} // namespace semquill
