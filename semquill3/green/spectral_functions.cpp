/*
 * Turns diagonal elements of the retarded Green's function into spectral values and arranges them
 * over grid point and energy. getspectral is the one place where an element is converted; the
 * matrix routines differ in which energy index they hold fixed or sum over. Grid sizes are read
 * from numerical_constants at each call, and results go only into the view the caller supplies.
 */
#include "green/spectral_functions.hpp"

#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "green/global_variables.hpp"
#include "green/numerical_constants.hpp"

#include <string>

namespace sq3::subroutines {

namespace {
namespace gv = global_variables;
namespace nc = numerical_constants;

double local_spectrum(int z, int iez, int ie) {
    // The imaginary part is zero for a finite element, so nothing is lost by dropping it.
    return getspectral(gv::greenrt4(z, z, iez, ie)).real();
}
} // namespace

int spectrum_energy_index() {
    return nc::ne >= 2 ? nc::ne - 1 : 1;
}

std::complex<double> getspectral(std::complex<double> g) {
    // Kept as the full product so that an infinite or undefined real part
    // spreads into both parts of the result.
    const std::complex<double> d(g.real() - g.real(), 2.0 * g.imag());
    // For g = 1 - 2i, d is (0, -4) and the product is 4.
    return std::complex<double>(0.0, 1.0) * d;
}

void getspectralv(int n, std::span<const std::complex<double>> gv, std::span<std::complex<double>> out) {
    for (int k = 1; k <= n; ++k)
        at1(out, k) = getspectral(at1(gv, k));
}

void get_spectrum(matrix_view<double> spectrumm) {
    const int nz = nc::nz, nez = nc::nez, ie = spectrum_energy_index();
    if (spectrumm.cols() != nez) {
        out::print({"Error Get_Spectrum: SIZE(spectrumM(1,:)) /= NEz"});
        out::print({"SIZE(spectrumM(1,:)) = ", spectrumm.cols()});
        out::print({"NEz                  = ", nez});
        stop();
    }
    for (int z = 1; z <= nz; ++z)
        for (int j = 1; j <= nez; ++j)
            spectrumm(z, j) = local_spectrum(z, j, ie);
}

void get_spectrum2(matrix_view<double> ldos) {
    for (int c = 1; c <= ldos.cols(); ++c)
        for (int r = 1; r <= ldos.rows(); ++r)
            ldos(r, c) = 0.0;
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    for (int i = 1; i <= ne; ++i)
        for (int k = 2; k <= nez; ++k) {
            if (!(gv::e_mappingv(i) > gv::ez_mappingv(k - 1))) continue;
            // An interval that starts below E(i) counts with its full width even if it ends above:
            // with Ez = 0, 1, 2 and E = 1.5, both intervals are summed whole.
            const double h = gv::ez_mappingv(k) - gv::ez_mappingv(k - 1);
            for (int z = 1; z <= nz; ++z)
                ldos(z, i) += h * 0.5 * (local_spectrum(z, k - 1, i) + local_spectrum(z, k, i));
        }
}

void get_spectralmatrix(std::string_view kindc, matrix_view<std::complex<double>> matrix) {
    // An all-blank kind is reduced to an empty one and ends in the error branch.
    const std::size_t last = kindc.find_last_not_of(' ');
    const std::string_view kind =
        last == std::string_view::npos ? std::string_view{} : kindc.substr(0, last + 1);
    const int nz = nc::nz, nez = nc::nez, ne = nc::ne;
    if (kind == "E_M") {
        for (int i = 1; i <= ne; ++i)
            for (int z = 1; z <= nz; ++z)
                matrix(z, i) = getspectral(gv::greenrt4(z, z, 1, i));
    } else if (kind == "E_zM") {
        for (int j = 1; j <= nez; ++j)
            for (int z = 1; z <= nz; ++z)
                matrix(z, j) = getspectral(gv::greenrt4(z, z, j, spectrum_energy_index()));
    } else {
        out::print(
            {std::string("Error Get_SpectralMatrix: kindC ill-defined. kindC = ") + std::string(kind)});
        stop();
    }
}

} // namespace sq3::subroutines
