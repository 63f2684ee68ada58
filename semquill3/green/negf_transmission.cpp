#include "green/negf_transmission.hpp"

#include "common/result_stream.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/negf_result_tables.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "numerical_library/matrix_view.hpp"

#include <algorithm>
#include <complex>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using complex8 = std::complex<double>;

constexpr double pi = 3.141592653589793;
constexpr const char* routine = "GetTransmission";
const complex8 imag_unit(0.0, 1.0);

} // namespace

pair_transmission transmission_of_pair(int iez, int ie) {
    const int n = std::min(nc::nr_dself, nc::nz);
    const double d2 = nc::delta * nc::delta;
    auto g = [&](int r, int c) { return gv::greenrt4(r, c, iez, ie); };
    auto s = [&](int r, int c) { return gv::selfbrt5(r, c, iez, ie, 1); };
    // The broadening of the left contact is nonzero only in its leading
    // n x n block, so the trace of delta^2 Gamma (A - delta^2 G Gamma G^H)
    // needs the elements of that block alone: the same sum as the full
    // matrix products, without the products' zero terms.
    std::vector<complex8> gamma(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    matrix_view<complex8> gm(gamma.data(), n, n);
    for (int c = 1; c <= n; ++c)
        for (int r = 1; r <= n; ++r)
            gm(r, c) = imag_unit * (s(r, c) - std::conj(s(c, r)));
    // w(c, r) = (G Gamma G^H)(c, r) for c, r <= n.
    std::vector<complex8> ggamma(gamma.size()); // (G Gamma)(c, b)
    matrix_view<complex8> ggm(ggamma.data(), n, n);
    for (int b = 1; b <= n; ++b)
        for (int a = 1; a <= n; ++a)
            for (int c = 1; c <= n; ++c)
                ggm(c, b) += g(c, a) * gm(a, b);
    complex8 trace = 0.0;
    for (int r = 1; r <= n; ++r)
        for (int c = 1; c <= n; ++c) {
            complex8 w = 0.0;
            for (int b = 1; b <= n; ++b)
                w += ggm(c, b) * std::conj(g(r, b));
            const complex8 spectral = imag_unit * (g(c, r) - std::conj(g(r, c)));
            trace += gm(r, c) * (spectral - d2 * w);
        }
    const complex8 g11 = g(1, 1);
    const complex8 a = imag_unit * (g11 - std::conj(g11));
    const complex8 gamma1 = imag_unit * (s(1, 1) - std::conj(s(1, 1)));
    return {d2 * gamma1 * (a - d2 * gamma1 * g11 * std::conj(g11)), d2 * trace};
}

void gettransmission(int step, double voltage) {
    const int nez = nc::nez, ne = nc::ne;
    const std::string nnn = zero_padded_integer::int_to_char999(step);
    std::vector<double> first(static_cast<std::size_t>(nez) * static_cast<std::size_t>(ne));
    std::vector<double> trace(first.size());
    matrix_view<double> t1(first.data(), nez, ne), t2(trace.data(), nez, ne);
    for (int ie = 1; ie <= ne; ++ie)
        for (int iez = 1; iez <= nez; ++iez) {
            const pair_transmission t = transmission_of_pair(iez, ie);
            t1(iez, ie) = t.first_site.real();
            t2(iez, ie) = t.trace.real();
        }

    const std::string& dir = gv::greendirectoryc;
    negf_result_tables::write_rows(dir + "retransmission_ind" + nnn + ".dat", routine, nez, ne,
                                   [&](int k, int i) { return t1(k, i); });
    {
        result_stream f = negf_files::replace_file(dir + "transmission_ind" + nnn + ".dat", routine);
        f << fortran_format::free_format({"Ez_mappingV[eV]  Transmission[]"}) << '\n';
        for (int k = 1; k <= nez; ++k)
            negf_files::write_row(f, {gv::ez_mappingv(k), ne >= 1 ? t1(k, ne) : 0.0});
    }

    // Landauer sum over E and Ez, trapezoid rule in both, with the
    // occupation difference of the two contacts at the total energy.
    auto occupation_difference = [](double e) {
        return functions::fermi(e, at1(pc::muv, 1)) - functions::fermi(e, at1(pc::muv, 2));
    };
    double sum = 0.0;
    for (int n = 2; n <= ne; ++n) {
        const double dn = occupation_difference(gv::e_mappingv(n));
        const double dn1 = occupation_difference(gv::e_mappingv(n - 1));
        const double de = gv::e_mappingv(n) - gv::e_mappingv(n - 1);
        for (int k = 1; k <= nez - 1; ++k)
            sum += de * (gv::ez_mappingv(k + 1) - gv::ez_mappingv(k)) / 4.0 *
                   (dn * (t2(k, n) + t2(k + 1, n)) + dn1 * (t2(k, n - 1) + t2(k + 1, n - 1)));
    }
    // The hopping energy of the device's own band-edge mass, as the density
    // uses it: the reference mass's would scale the current by m / 0.067.
    const double current = sum * pc::elementary_charge / pc::planck_constant / (2.0 * pi) / gv::kineticv(1) /
                           (nc::delta * nc::delta);
    result_stream f = negf_files::replace_file(
        gv::greendirectorytestdebugc + "current_transmission_ind" + nnn + ".dat", routine);
    f << fortran_format::free_format({"voltage[V]  current[???]"}) << '\n';
    negf_files::write_row(f, {voltage, current});
}

} // namespace sq3::subroutines
