/*
 * Turns a k-form coefficient table into derivative form and then shifts it by a Bloch vector,
 * treating each parameter and band pair independently. splitWaveVector divides a wave vector into
 * two parts: setDerivativeForm takes the k_parallel part while it rebuilds the operator table from
 * the bulk table, and addSuperlatticeVector adds the other part to that result in place. The order
 * matters, because a rebuild discards what the operator table held, so the shift has to be added
 * again after each one.
 */
#include "physics/operator_forms.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <type_traits>

#include "driver/fatal.hpp"

namespace semquill {

namespace {

constexpr complex8 I(0, 1);

// Element (p, t, i, j) of a table over (1..nParam, 1..16, 1..nBlock, 1..nBlock), or over (1..nParam,
// 1..16) for one band: both layouts put it at the same storage position.
template <class T> struct TableSlice {
    T* data;
    int nParam;
    int nBlock;
    // The first index runs fastest, so the nParam * 16 values of one band pair lie together. With
    // nParam 5 and nBlock 2, element (1, 1, 2, 1) is at offset 80 and (1, 1, 1, 2) at 160.
    T& operator()(int p, int t, int i, int j) const {
        return data[(p - 1) +
                    std::ptrdiff_t(nParam) * ((t - 1) + 16 * ((i - 1) + std::ptrdiff_t(nBlock) * (j - 1)))];
    }
};

// The parameter count of a table whose element count must be nParam * 16 * nBlock^2.
int parameterCount(const Array<complex8>& table, int nBlock) {
    const int nParam = table.upper(1);
    // A matching count keeps TableSlice indices inside the data.
    const long long expected = (long long)nParam * 16 * nBlock * nBlock;
    if (table.size() != expected) {
        std::ostringstream text;
        text << "\n\nReshape in Array: Sizes do not match !!\nOld size:  " << table.size()
             << "\nNew size:  " << expected << "\n";
        fatalStop(text.str());
    }
    return nParam;
}

} // namespace

template <class T>
void setDerivativeForm(Array<T>& operators, const Array<T>& bulk, int nDim, int nBlock, const double kp[3],
                       const std::string& owner, const char* tableName) {
    for (int d = 0; d < nDim; ++d)
        if (std::abs(kp[d]) > 0)
            fatalMessage(owner + "::setOperators(): nonzero k_parallel value in structured direction");
    if (!bulk.hasData())
        fatalMessage(owner + "::setOperators(): " + tableName +
                     " is not defined, probably setupBulk() has to be called first!");
    // bulk must be a different array, since it is read after the old contents of operators are
    // gone.
    operators.undefine();
    operators.allocate(bulk);
    // Terms that involve an undiscretized direction are not written below and have to read as 0:
    // addSuperlatticeVector sums over three axes even when nDim is smaller.
    std::fill(operators.data(), operators.data() + operators.size(), T(0));
    const int nParam = bulk.upper(1);
    const TableSlice<T> B{const_cast<T*>(bulk.data()), nParam, nBlock};
    const TableSlice<T> O{operators.data(), nParam, nBlock};
    // For a real T the first-order terms stay 0, as their factor -i has no real value.
    constexpr bool complexForm = std::is_same_v<T, complex8>;
    const double k2 = kp[1], k3 = kp[2];
    for (int j = 1; j <= nBlock; ++j)
        for (int i = 1; i <= nBlock; ++i)
            for (int p = 1; p <= nParam; ++p) {
                auto b = [&](int t) { return B(p, t, i, j); };
                auto o = [&](int t) -> T& { return O(p, t, i, j); };
                o(1) = b(1);
                o(2) = -b(2);
                if (nDim > 1)
                    for (int t : {5, 6, 7})
                        o(t) = -b(t);
                if (nDim == 3)
                    for (int t = 10; t <= 14; ++t)
                        o(t) = -b(t);
                if constexpr (complexForm) {
                    // Ordered by axis with two terms each, so the first 2 * nDim entries belong to
                    // the discretized directions.
                    const int first[] = {3, 4, 8, 9, 15, 16};
                    const int count = nDim == 1 ? 2 : (nDim == 2 ? 4 : 6);
                    for (int n = 0; n < count; ++n)
                        o(first[n]) = -I * b(first[n]);
                }
                if (nDim == 1) {
                    // k2 and k3 are plain numbers here, so products of them alone join the
                    // constant without a sign change: k2 = 0.5 with b(5) = 4 adds 1.
                    o(1) += k2 * (b(8) + b(9)) + k3 * (b(15) + b(16)) + k2 * k2 * b(5) + k3 * k3 * b(10) +
                            k2 * k3 * (b(13) + b(14));
                    if constexpr (complexForm) {
                        // One number times one derivative is a first-order term and takes a single
                        // factor -i: k2 = 0.5 with b(7) = 2 adds -i to term 3.
                        o(3) += -I * (k2 * b(7) + k3 * b(12));
                        o(4) += -I * (k2 * b(6) + k3 * b(11));
                    }
                } else if (nDim == 2) {
                    // Only direction 3 is still a number, so its mixed terms 11 to 14 feed the
                    // first-order terms of both discretized axes.
                    o(1) += k3 * (b(15) + b(16)) + k3 * k3 * b(10);
                    if constexpr (complexForm) {
                        o(3) += -I * k3 * b(12);
                        o(4) += -I * k3 * b(11);
                        o(8) += -I * k3 * b(14);
                        o(9) += -I * k3 * b(13);
                    }
                }
            }
}

void addSuperlatticeVector(Array<complex8>& operators, int nDim, int nBlock, const int boundary[3],
                           const double K[3], const std::string& owner) {
    // The components are checked before the table changes; a zero component passes whatever its
    // boundary kind.
    for (int d = 0; d < 3; ++d) {
        if (K[d] == 0) continue;
        if (d < nDim && boundary[d] != 3)
            fatalMessage("Schroedinger<complex8>::setSuperlatVector(): nonzero superlattice kVector used in "
                         "nonperiodic direction");
        if (d >= nDim)
            fatalMessage("Schroedinger<complex8>::setSuperlatVector(): nonzero superlattice kVector used in "
                         "nonstructured direction");
    }
    if (!operators.hasData())
        fatalMessage(owner +
                     "::setSuperlatVector(): operators_ is not defined, probably setOperators() has to be "
                     "called first!");
    const int nParam = parameterCount(operators, nBlock);
    const TableSlice<complex8> O{operators.data(), nParam, nBlock};
    // The first-order and mixed terms of axis pairs: TERM[a][b] is k_a C k_b, LEFT[a] k_a C, RIGHT[a] C k_a.
    static constexpr int TERM[3][3] = {{2, 6, 11}, {7, 5, 13}, {12, 14, 10}};
    static constexpr int LEFT[3] = {3, 8, 15}, RIGHT[3] = {4, 9, 16};
    for (int j = 1; j <= nBlock; ++j)
        for (int i = 1; i <= nBlock; ++i)
            for (int p = 1; p <= nParam; ++p) {
                // Each shift has to start from the unshifted values. Without this copy, what axis
                // 1 adds to term 8 would be read again when axis 2 forms its share of the
                // constant.
                complex8 T[17];
                for (int t = 1; t <= 16; ++t)
                    T[t] = O(p, t, i, j);
                complex8 constant = 0;
                for (int a = 0; a < nDim; ++a) {
                    if (K[a] == 0) continue;
                    constant += I * K[a] * (T[LEFT[a]] + T[RIGHT[a]]);
                    // The two shifts i K multiply to -K K: with K[0] = 0.5 and T[2] = -4 the
                    // constant gains 1, which is what the k-form coefficient 4 gives at k = 0.5.
                    for (int b = 0; b < nDim; ++b)
                        constant -= K[a] * K[b] * T[TERM[a][b]];
                    // A number k_a in k_a C k_b leaves C k_b, filed under term 3, 8 or 15 of direction b; a
                    // number k_b leaves k_a C, filed under term 4, 9 or 16 of direction a. This is the filing
                    // of setDerivativeForm (terms 7 and 12 feed term 3), which the first-order stencils of
                    // the discretization follow.
                    for (int b = 0; b < 3; ++b) {
                        O(p, LEFT[b], i, j) += I * K[a] * T[TERM[a][b]];
                        O(p, RIGHT[b], i, j) += I * K[a] * T[TERM[b][a]];
                    }
                }
                O(p, 1, i, j) += constant;
            }
}

void splitWaveVector(const double k[3], int nDim, double K[3], double kParallel[3]) {
    // With nDim = 2, k = (0.1, 0.2, 0.3) gives K = (0.1, 0.2, 0) and kParallel = (0, 0, 0.3), so
    // each part passes the direction check of the function that takes it.
    for (int d = 0; d < 3; ++d) {
        K[d] = d < nDim ? k[d] : 0;
        kParallel[d] = d < nDim ? 0 : k[d];
    }
}

// The template body is visible only in this file, so a further element type needs its own
// instantiation here.
template void setDerivativeForm(Array<double>&, const Array<double>&, int, int, const double[3],
                                const std::string&, const char*);
template void setDerivativeForm(Array<complex8>&, const Array<complex8>&, int, int, const double[3],
                                const std::string&, const char*);

} // namespace semquill
