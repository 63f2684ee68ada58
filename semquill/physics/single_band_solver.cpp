/*
 * Builds the single-band Hamiltonian as tables and per-cell parameters that the Schroedinger base
 * turns into a matrix. setupBulk copies the real term table into bulkHam_; discretizeHamilton
 * derives operators_ from it for one wave vector and combines them with the cell values written by
 * setHamiltonParams and setGFactor. The parameter number links table and grid, so both must keep
 * the same order. The isotropic and magnetic flags must be set before setupBulk, since they fix
 * how many parameters exist.
 */
#include "physics/single_band_solver.hpp"

#include <algorithm>
#include <string>
#include <type_traits>

#include "driver/fatal.hpp"
#include "physics/operator_forms.hpp"

namespace semquill {

void SingleBandModel::setupHamiltonTerms() {
    nParam = isotropic ? 2 : 7;
    termTable.undefine();
    termTable.allocate(1, nParam, 1, 16);
    std::fill(termTable.data(), termTable.data() + termTable.size(), 0.0);
    termTable(1, 1) = termTable(2, 2) = 1;
    if (isotropic) {
        // One parameter feeds all three diagonal terms, so isotropic holds only for a mass tensor
        // that is a multiple of the identity.
        termTable(2, 5) = termTable(2, 10) = 1;
        return;
    }
    termTable(3, 5) = termTable(5, 10) = 1;
    // An off-diagonal mass is stored once but placed on both orders of its two wave vector
    // components: M21 = 0.1 contributes 0.2 k1 k2.
    termTable(4, 6) = termTable(4, 7) = 1;
    termTable(6, 11) = termTable(6, 12) = 1;
    termTable(7, 13) = termTable(7, 14) = 1;
}

void SingleBandModel::setHamiltonParams(Array<double>& grid, double E, const Matrix3& M, int i, int j,
                                        int k) const {
    grid(1, i, j, k) = E;
    grid(2, i, j, k) = M(0, 0);
    // Parameters from 3 on have no room in the isotropic grid.
    if (isotropic) return;
    grid(3, i, j, k) = M(1, 1);
    grid(4, i, j, k) = M(1, 0);
    grid(5, i, j, k) = M(2, 2);
    grid(6, i, j, k) = M(2, 0);
    grid(7, i, j, k) = M(2, 1);
}

namespace {

template <class T> const char* solverName() {
    return std::is_same_v<T, double> ? "SingleBandSolver<double>" : "SingleBandSolver<complex8>";
}

} // namespace

template <class T>
SingleBandSolver<T>::SingleBandSolver(int nDim_, const int gridSize_[3], const int boundary_[3], int nBlock_)
    : Schroedinger<T>(nDim_, gridSize_, boundary_, nBlock_) {
    if (this->nBlock > 2)
        fatalMessage(std::string(solverName<T>()) + "::" + solverName<T>() + ": illegal number of blocks");
    if (this->nBlock == 2) {
        this->spinSigns(1) = 1;
        this->spinSigns(2) = -1;
    }
}

template <class T> void SingleBandSolver<T>::setupBulk() {
    setupHamiltonTerms();
    this->nMatParam = nParam;
    if constexpr (std::is_same_v<T, complex8>) {
        // The count is 10 even for the isotropic model, whose parameters 3..7 then stay zero, so
        // the Zeeman parameters keep the numbers 8..10.
        if (this->nBlock == 2 && this->useMagnetic_) this->nMatParam = 10;
    }
    Array<T>& bulk = this->bulkHam_;
    bulk.undefine();
    if (this->nBlock == 2) {
        bulk.allocate(1, this->nMatParam, 1, 16, 1, 2, 1, 2);
        std::fill(bulk.data(), bulk.data() + bulk.size(), T(0));
        for (int t = 1; t <= 16; ++t)
            for (int p = 1; p <= nParam; ++p)
                bulk(p, t, 1, 1) = bulk(p, t, 2, 2) = T(termTable(p, t));
        return;
    }
    bulk.allocate(1, nParam, 1, 16);
    for (int t = 1; t <= 16; ++t)
        for (int p = 1; p <= nParam; ++p)
            bulk(p, t) = T(termTable(p, t));
}

template <class T>
void SingleBandSolver<T>::discretizeHamilton(Array<double>& sim, Array<double>& params, const double k[3]) {
    if constexpr (std::is_same_v<T, double>) {
        // With nDim 1 and isotropic set, k = (0, 0.1, 0) passes, while k = (0.1, 0, 0) stops. In
        // an anisotropic model the mixed masses would couple such a k to a first derivative, which
        // needs complex entries.
        for (int d = 0; d < 3; ++d)
            if (k[d] != 0 && !(d >= this->nDim && isotropic))
                fatalMessage("SingleBandSolver<double>::discretizeHamilton: complex version of "
                             "Singlebandsolver needed");
        this->setOperators(k);
        this->discretizeOperators(sim, params);
    } else {
        double K[3], kParallel[3];
        splitWaveVector(k, this->nDim, K, kParallel);
        this->setOperators(kParallel);
        this->setSuperlatVector(K);
        // Must follow setOperators, because addPauli adds onto operators_, and precede the
        // discretization that reads them. The phases come last since they multiply finished matrix
        // couplings.
        if (this->useMagnetic_) addPauli();
        this->discretizeOperators(sim, params);
        if (this->useMagnetic_) this->addMagneticPhase();
    }
}

template <class T> void SingleBandSolver<T>::addPauli() requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        if (!this->useMagnetic_) return;
        if (this->nBlock != 2)
            fatalMessage(
                "SingleBandSolver<complex8>::addPauli(): 2 component version of SingleBandSolver needed!");
        Array<complex8>& O = this->operators_;
        const complex8 i(0, 1);
        O(8, 1, 1, 2) += 1.0;
        O(8, 1, 2, 1) += 1.0;
        O(9, 1, 1, 2) += -i;
        O(9, 1, 2, 1) += i;
        O(10, 1, 1, 1) += 1.0;
        O(10, 1, 2, 2) += -1.0;
    }
}

template <class T>
void SingleBandSolver<T>::setGFactor(const Matrix3& g, int x, int y,
                                     int z) requires std::same_as<T, complex8> {
    if constexpr (std::same_as<T, complex8>) {
        if (!this->useMagnetic_)
            fatalMessage("SingleBandSolver<complex8>::setGFactor(): flag useMagnetic_ set to false");
        // Parameters 8..10 exist only on the two-component operator.
        if (this->nBlock != 2)
            fatalMessage(
                "SingleBandSolver<complex8>::setGFactor(): 2 component version of SingleBandSolver needed!");
        const double* B = this->B_;
        // The sum runs over the rows of g, giving g^T B. For g = 2 times identity and B along z,
        // parameter 10 is muB Bz: component 1 rises by it, component 2 drops.
        for (int c = 0; c < 3; ++c)
            this->paramGrid(8 + c, x, y, z) =
                this->muB_ / 2 * (B[0] * g(0, c) + B[1] * g(1, c) + B[2] * g(2, c));
    }
}

template class SingleBandSolver<double>;
template class SingleBandSolver<complex8>;

} // namespace semquill
