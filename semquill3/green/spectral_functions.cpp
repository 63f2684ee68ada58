#include "green/spectral_functions.hpp"

#include "common/stop.hpp"

namespace sq3::subroutines {

void get_spectrum(matrix_view<double> /*spectrumm*/) {
    not_available("get_spectrum");
}

} // namespace sq3::subroutines
