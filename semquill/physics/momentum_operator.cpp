#include "physics/momentum_operator.hpp"

#include <algorithm>

#include "driver/output.hpp"
#include "numerics/small_helpers.hpp"

namespace semquill {

MomentumOperator::MomentumOperator(int nDim_, const int gridSize_[3], const int boundary_[3], int nBlock_,
                                   const Array<double>& source)
    : Discretization<complex8>(nDim_, gridSize_, boundary_, nBlock_) {
    coordinates.allocate(source);
    std::copy(source.data(), source.data() + source.size(), coordinates.data());
}

MomentumOperator::~MomentumOperator() noexcept(false) {
    simGrid.undefine();
    coordinates.undefine();
}

void printLeftK(int term) {
    switch (term) {
    case 2:
    case 3:
    case 6:
    case 11:
        out::text("k1*");
        break;
    case 5:
    case 7:
    case 8:
    case 13:
        out::text("k2*");
        break;
    case 10:
    case 12:
    case 14:
    case 15:
        out::text("k3*");
        break;
    default:
        break;
    }
}

void printRightK(int term) {
    switch (term) {
    case 2:
    case 4:
    case 7:
    case 12:
        out::text("*k1");
        break;
    case 5:
    case 6:
    case 9:
    case 14:
        out::text("*k2");
        break;
    case 10:
    case 11:
    case 13:
    case 16:
        out::text("*k3");
        break;
    default:
        break;
    }
}

void printComplexCoefficient(const complex8& z, bool compact) {
    const double re = z.real(), im = z.imag();
    if (re == 0 && im == 0) {
        out::text(formatString("+%.3f", re));
        return;
    }
    if (re != 0) {
        if (compact && re == 1)
            out::text("+");
        else if (compact && re == -1)
            out::text("-");
        else
            out::text(formatString(re >= 0 ? "+%.3f" : "%.3f", re));
    }
    if (im == 0) return;
    if (compact && im == 1)
        out::text("+i");
    else if (compact && im == -1)
        out::text("-i");
    else
        out::text(formatString(im >= 0 ? "+%.3fi" : "%.3fi", im));
}

} // namespace semquill
