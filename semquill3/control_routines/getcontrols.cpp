/*
 * Hands out the numerical control stored for one dimension. Each getter passes its three
 * per-dimension variables and an error text to a shared selector, which picks one by dim or prints
 * the text with the bad value and stops. The variables are read at call time, so the
 * "$numeric-control" block has to be read first for its values to show up here.
 */
#include "control_routines/getcontrols.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"

#include <string_view>

namespace sq3::getcontrols {

namespace cn = control_numeric;

namespace {

// T is deduced from all three values, so they must have the same type. The result refers to the
// stored variable itself, but the getters return by value, so callers cannot change a control
// through them. Nothing follows the default case, which relies on stop() not returning.
template <class T>
const T& of_dimension(int dim, const T& v1, const T& v2, const T& v3, std::string_view error) {
    switch (dim) {
    case 1:
        return v1;
    case 2:
        return v2;
    case 3:
        return v3;
    default:
        out::print({error, dim});
        stop();
    }
}

} // namespace

std::string getkpeigenvaluesolver(int dim) {
    return of_dimension(dim, cn::schroedingerkpevsolv1d, cn::schroedingerkpevsolv2d,
                        cn::schroedingerkpevsolv3d, "Error GetkpEigenvalueSolver: dim ill-defined. dim = ");
}

std::string get1bandeigenvaluesolver(int dim) {
    return of_dimension(dim, cn::schroedinger1bandevsolv1d, cn::schroedinger1bandevsolv2d,
                        cn::schroedinger1bandevsolv3d,
                        "Error Get1BandEigenvalueSolver: dim ill-defined. dim = ");
}

std::string getkpdiscretization(int dim) {
    return of_dimension(dim, cn::schroedingerkpdiscrc1d, cn::schroedingerkpdiscrc2d,
                        cn::schroedingerkpdiscrc3d, "Error GetkpDiscretization: dim ill-defined. dim = ");
}

bool getkponesideddifferencesl(int dim) {
    return of_dimension(dim, cn::schroedingerkponesided1dl, cn::schroedingerkponesided2dl,
                        cn::schroedingerkponesided3dl,
                        "Error GetkpOneSidedDifferencesL: dim ill-defined. dim = ");
}

bool getschroedmassanisotropicl(int dim) {
    return of_dimension(dim, cn::schroedmassanisotropic1dl, cn::schroedmassanisotropic2dl,
                        cn::schroedmassanisotropic3dl,
                        "Error GetSchroedMassAnisotropicL: dim ill-defined. dim = ");
}

double getnonlinpoissonresidual(int dim) {
    return of_dimension(dim, cn::nonlinpoissonresidual1d, cn::nonlinpoissonresidual2d,
                        cn::nonlinpoissonresidual3d,
                        "Error GetNonLinPoissonResidual: dim ill-defined. dim = ");
}

} // namespace sq3::getcontrols
