#include "densities/auxiliaries/sg_densities.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "control_routines/control_numeric.hpp"

namespace sq3::sg_densities {

double sg_dens(std::string_view, int, int, int, int, int, double, int) {
    not_available("sg_dens");
}

char getfermifunctionmode(int dim) {
    const std::string* mode = nullptr;
    switch (dim) {
    case 1:
        mode = &control_numeric::fermifunctionmode1d;
        break;
    case 2:
        mode = &control_numeric::fermifunctionmode2d;
        break;
    case 3:
        mode = &control_numeric::fermifunctionmode3d;
        break;
    default:
        out::print({"Error GetFermiFunctionMode: dim ill-defined. dim = ", dim});
        stop();
    }
    // An unset mode falls back to the reader's default, the rational approximation.
    return mode->empty() ? '4' : mode->front();
}

double getfermifunctionprecision(int dim) {
    switch (dim) {
    case 1:
        return control_numeric::fermifunctionprecision1d;
    case 2:
        return control_numeric::fermifunctionprecision2d;
    case 3:
        return control_numeric::fermifunctionprecision3d;
    default:
        out::print({"Error GetFermiFunctionPrecision: dim ill-defined. dim = ", dim});
        stop();
    }
}

} // namespace sq3::sg_densities
