/*
 * Computes the optical conductivity, dielectric function and gain of the device for a range of
 * photon energies and writes them as tables and AVS fields. For each photon energy, kernel fills
 * one array over position and energy pair, integrate sums it into a column of sigma, and
 * gain_of_step turns that column into epsilon and gain. These steps must run in that order, since
 * they share the kernel array and each reads what the one before has left. Results exist only at
 * the interior grid points 2 to nz - 1, and the Green's functions are read from global arrays that
 * must be filled before.
 */
#include "green/gain_output.hpp"

#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "green/global_variables.hpp"
#include "green/negf_files.hpp"
#include "green/numerical_constants.hpp"
#include "green/occupation_functions.hpp"
#include "green/physical_constants.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/unit_conversions.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "numerical_library/matrix_view.hpp"
#include "numerical_library/parallel/scheduled_loops.hpp"
#include "output/out_avs.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3::subroutines {

namespace {

namespace gv = global_variables;
namespace nc = numerical_constants;
namespace pc = physical_constants;
using complex8 = std::complex<double>;

constexpr double eight_pi_cubed = 248.05021344239853;
constexpr double sqrt_two = 1.4142135623730951;
constexpr double two_pi = 6.283185307179586;

// The kernel of one energy pair (n, m) at the interior points: the
// products of differences of G^R, G^< at (n, m) and of their copies at the
// shifted pair (n', m'), central in the interior columns, one-sided at the
// two end columns.
void kernel(int n, int m, int ns, int ms, negf_array<complex8, 3>& k) {
    const int nz = nc::nz;
    const double delta = nc::delta;
    const auto& gr = gv::greenrt4;
    const auto& gl = gv::greenlt4;
    auto R = [&](int a, int b) { return gr(a, b, n, m); };
    auto L = [&](int a, int b) { return gl(a, b, n, m); };
    auto WR = [&](int a, int b) { return gr(a, b, ns, ms); };
    auto WL = [&](int a, int b) { return gl(a, b, ns, ms); };
    // The differences in i reach to i - 1 and i + 1, which is why the two end points have no
    // kernel and all result arrays start at 2.
    for (int i = 2; i <= nz - 1; ++i) {
        complex8 sum{};
        for (int j = 1; j <= nz; ++j) {
            // Neighbours of column j: (2, 1) at the first column, (nz, nz - 1) at the last, (j +
            // 1, j - 1) between. The i difference spans two steps and the j difference one or two,
            // so the divisor is 2 or 4 delta; a second delta is absent because it cancels against
            // the step of the sum over j.
            const int jp = j == 1 ? 2 : j == nz ? nz : j + 1;
            const int jm = j == 1 ? 1 : j == nz ? nz - 1 : j - 1;
            const double denominator = j == 1 || j == nz ? 2.0 * delta : 4.0 * delta;
            // conj(R(i, j)) stands for the advanced function at (j, i), so the indices of R look
            // swapped beside those of L, which is read at (j, i) directly.
            const complex8 p1 = (WL(i + 1, j) - WL(i - 1, j)) * std::conj(R(i, jp) - R(i, jm));
            const complex8 p2 = (WR(i + 1, j) - WR(i - 1, j)) * (L(jp, i) - L(jm, i));
            const complex8 p3 = WR(i, j) * (L(jp, i + 1) - L(jm, i + 1) - L(jp, i - 1) + L(jm, i - 1));
            const complex8 p4 =
                WL(i, j) * std::conj(R(i + 1, jp) - R(i + 1, jm) - R(i - 1, jp) + R(i - 1, jm));
            sum += (p1 + p2 - p3 - p4) / denominator;
        }
        // The mass belongs to the unshifted total energy m, and the result is stored under the
        // unshifted pair; ns and ms serve only to read the second pair of functions.
        const double mass = gv::non_par_massm(i, m);
        k(i, n, m) = sum * (gv::massv(1) / (mass * mass));
    }
}

// The conductivity of photon step p from the kernel (bilinear rule over the
// (Ez, E) cells with E > Ez) and the diamagnetic term of G^<.
void integrate(double photon, const negf_array<complex8, 3>& k, negf_array<complex8, 2>& sigma, int p) {
    const int nz = nc::nz;
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    const auto& gl = gv::greenlt4;
    // The factor carries 1/photon, so the function must not be called for a photon energy of zero.
    const double a = pc::planck_constant * pc::elementary_charge * pc::elementary_charge * 1e20 /
                     (eight_pi_cubed * mod_physical_constants::electron_mass) / photon;
    // Both sums add to sigma(i, p), so a second call for the same step would count the cells
    // twice.
    for (int m = 1; m <= nc::ne - 1; ++m)
        for (int n = 1; n <= nc::nez - 1; ++n) {
            if (!(e(m) > ez(n))) continue;
            const double w = (e(m + 1) - e(m)) * (ez(n + 1) - ez(n));
            // Cell area times the mean of its four corners. Only the lower corner is tested for E
            // > Ez, so a corner such as (n + 1, m), or one in the last row or column, may never
            // have been computed by kernel; the zero filled in beforehand is what it contributes.
            for (int i = 2; i <= nz - 1; ++i)
                sigma(i, p) +=
                    w * 0.25 * (k(i, n, m) + k(i, n + 1, m) + k(i, n, m + 1) + k(i, n + 1, m + 1)) * a * 1e10;
            // This term takes just the diagonal of the lesser function at the unshifted energies,
            // so the photon energy enters through the factor a alone.
            for (int i = 2; i <= nz - 1; ++i)
                sigma(i, p) +=
                    w * 0.25 *
                    (gl(i, i, n, m) + gl(i, i, n + 1, m) + gl(i, i, n, m + 1) + gl(i, i, n + 1, m + 1)) * a /
                    (gv::non_par_massm(i, m) * gv::kineticm(1, m) * nc::delta * nc::delta) * 1e10;
        }
}

// The dielectric function and the gain of photon step p; a vanishing
// denominator at any interior point stops the run before a gain is formed.
void gain_of_step(double photon, const negf_array<complex8, 2>& sigma, negf_array<complex8, 2>& epsilon,
                  negf_array<complex8, 2>& gain, int p) {
    const int nz = nc::nz;
    const double omega = two_pi * photon / pc::planck_constant / 1e-10;
    // Multiplying by i swaps the roles of the parts: the real part of sigma drives the imaginary
    // part of epsilon, and with it the gain.
    for (int i = 2; i <= nz - 1; ++i)
        epsilon(i, p) =
            1.0 + complex8(0.0, 1.0) * sigma(i, p) / (omega * pc::dielectric_const * gv::dielec_eps0v(i));
    for (int i = 2; i <= nz - 1; ++i) {
        const complex8 eps = epsilon(i, p);
        // Zero when epsilon is zero or lies on the negative real axis, for example -2, where 2 - 2
        // = 0; the gain formula divides by the root of this sum.
        const double d = std::abs(eps) + eps.real();
        if (d != 0.0) continue;
        out::print({"Nz   = ", nz});
        out::print({"i_Nz = ", i, "(2,Nz-1)"});
        out::print({"sigmaM       (i_Nz,PhotonEnergyStep)  = ", sigma(i, p)});
        out::print({"DBLE(epsilonM(i_Nz,PhotonEnergyStep)) = ", eps.real()});
        out::print({"REAL(epsilonM(i_Nz,PhotonEnergyStep)) = ", eps.real()});
        out::print({"ABS (epsilonM(i_Nz,PhotonEnergyStep)) = ", std::abs(eps)});
        out::print({"photon_number PhotonEnergyStep = ", p});
        out::print({"REAL(epsilonM(i_Nz,PhotonEnergyStep)) +   ABS(epsilonM(i_Nz,PhotonEnergyStep)) = "});
        out::print({d});
        out::print({"DBLE(epsilonM(i_Nz,PhotonEnergyStep)) +   ABS(epsilonM(i_Nz,PhotonEnergyStep)) = "});
        out::print({d});
        out::print({"Error CalculateAndOutputGain: Division by zero"});
        stop();
    }
    const double prefactor =
        sqrt_two * two_pi * photon / pc::planck_constant / mod_physical_constants::speed_of_light;
    for (int i = 2; i <= nz - 1; ++i) {
        const complex8 eps = epsilon(i, p);
        // With the sqrt_two of the prefactor this is twice the imaginary part of the refractive
        // index times omega / c. For epsilon = 3 + 4i the index is 2 + i, and 1.414 * 4 / sqrt(5 +
        // 3) = 2. The sign is turned round by the caller once all steps are done.
        gain(i, p) = -prefactor * eps.imag() / std::sqrt(std::abs(eps) + eps.real());
    }
}

// The device average of the gain of photon step p over the integration
// range (both bounds inclusive), divided by its width; a range of zero
// width is the average over the one cell it selects.
double integrated_gain(const negf_array<complex8, 2>& gain, int p) {
    const double from = gv::gainintegratedevicefromtov[0];
    const double to = gv::gainintegratedevicefromtov[1];
    double sum = 0.0;
    for (int i = 2; i <= nc::nz - 1; ++i)
        if (from <= nc::x_coordv(i) && nc::x_coordv(i) <= to) sum += nc::delta_nm * gain(i, p).real();
    // With equal bounds a grid point lying exactly there adds delta_nm * gain, and dividing by
    // delta_nm returns its gain unchanged. A range without an interior point gives 0.
    return sum / (to == from ? nc::delta_nm : to - from);
}

// One output file of numeric rows. The constructor replaces any file of that name, and a null
// header leaves the table without a title line.
class table {
  public:
    table(const std::string& name, const char* header)
        : f_(negf_files::replace_file(name, "calculateandoutputgain")) {
        if (header) f_ << header << '\n';
    }
    // Row of the interior values of column p, each mapped by `part`.
    template <class F> void interior(const negf_array<complex8, 2>& a, int p, F part) {
        // The row buffer is a member, so it has to be emptied before each row and its storage is
        // reused.
        row_.clear();
        for (int i = 2; i <= nc::nz - 1; ++i)
            row_.emplace_back(part(a(i, p)));
        negf_files::write_row(f_, row_);
    }
    void pair(double x, double y) { negf_files::write_row(f_, {x, y}); }
    void single(double x) { negf_files::write_row(f_, {x}); }

  private:
    result_stream f_;
    std::vector<fortran_format::item> row_;
};

// The real and the imaginary part of a (2:nz-1, photon) array as AVS
// fields over position and photon energy (rows 1 and nz zero).
void writeoutput(const std::string& name, const negf_array<complex8, 2>& a,
                 const std::vector<double>& photons, const std::string& nnn) {
    const int nz = nc::nz;
    const int np = static_cast<int>(photons.size());
    negf_array<double, 2> avs;
    if (!avs.allocate({nz, np})) {
        out::print({"Error: Allocation failed. (SUBROUTINE CalculateAndOutputGain) "});
        stop();
    }
    // One buffer serves both parts: the second pass overwrites every interior entry, and the end
    // rows are never written. For step 5 the names end in "_Re_avs_ind005" and "_Im_avs_ind005".
    for (bool imaginary : {false, true}) {
        for (int p = 1; p <= np; ++p)
            for (int i = 2; i <= nz - 1; ++i)
                avs(i, p) = imaginary ? a(i, p).imag() : a(i, p).real();
        const std::string part = imaginary ? "_Im" : "_Re";
        out_avs::write2dmatrixavs_r(
            nc::x_coordv.flat(), photons, matrix_view<const double>(avs.data(), nz, np),
            name + part + "(z,E_photon)", name + part + "_avs_ind" + nnn, gv::greendirectoryc);
    }
}

} // namespace

void calculateandoutputgain(int step) {
    const int nz = nc::nz;
    const int nez = nc::nez;
    const int ne = nc::ne;
    const int np = gv::photon_number;
    const std::string nnn = zero_padded_integer::int_to_char999(step);
    negf_array<complex8, 2> gain, sigma, epsilon;
    negf_array<complex8, 3> k;
    // The first index runs from 2 to nz - 1 to match the interior points. The allocations stop at
    // the first that fails.
    const bool ok = gain.allocate({2, 1}, {nz - 1, np}) && sigma.allocate({2, 1}, {nz - 1, np}) &&
                    epsilon.allocate({2, 1}, {nz - 1, np}) && k.allocate({2, 1, 1}, {nz - 1, nez, ne});
    if (!ok) {
        out::print({"Error: Allocation failed. (SUBROUTINE CalculateAndOutputGain) "});
        stop();
    }
    out::print({" "});
    out::print({std::string(76, '-')});
    out::print({" Calculating gain."});
    out::print({std::string(76, '-')});
    std::vector<double> photons(static_cast<std::size_t>(std::max(np, 0)));
    double spacing = 0.0;
    generalmath::setupgridarray(gv::min_photon, gv::max_photon, np, spacing, photons);

    // The photon energies run on the threads of the run, handed out one at a
    // time, but each step runs whole in ascending order: the steps share the
    // kernel array, so the tables, the progress lines and the stop of a
    // failing step are those of one thread.
    const auto& e = gv::e_mappingv;
    const auto& ez = gv::ez_mappingv;
    thread_region::ordered_loop(1, np, [&](int p) {
        const double photon = at1(photons, p);
        // A step at zero or negative photon energy is not computed, because the prefactor divides
        // by it; its row still appears in the tables.
        if (photon > 0.0) {
            // Entries with E at or below Ez, and those of the last energies, are not computed
            // below but are read as cell corners by integrate, so they have to be zero.
            k.fill(complex8{});
            for (int m = 1; m <= ne - 1; ++m) {
                // The partner state lies one photon energy higher in both the total and the
                // in-plane energy. The minimum keeps an index from passing the end of its grid
                // when the shifted energy lies above it.
                const int ms = std::min(functions::locate(e.flat(), e(m) + photon), ne);
                for (int n = 1; n <= nez - 1; ++n) {
                    if (!(e(m) > ez(n))) continue;
                    const int ns = std::min(functions::locate(ez.flat(), ez(n) + photon), nez);
                    kernel(n, m, ns, ms, k);
                }
            }
            // This has to wait until the kernel is complete, because each cell also reads the
            // corners at n + 1 and m + 1.
            integrate(photon, k, sigma, p);
            gain_of_step(photon, sigma, epsilon, gain, p);
        }
        out::print({"finished gain: ", p, " of ", np, " at ", static_cast<float>(photon), "[eV]"});
    });
    // Turns the sign left by gain_of_step, so that positive values mean gain, as the table headers
    // state. It must precede all the output below.
    for (complex8& g : gain.flat())
        g = -g;

    const std::string& d = gv::greendirectoryc;
    {
        table re(d + "gain_Re_ind" + nnn + ".dat", nullptr);
        // One row per photon energy, one column per interior point. The division by 100 converts
        // 1/m to 1/cm.
        for (int p = 1; p <= np; ++p)
            re.interior(gain, p, [](const complex8& g) { return g.real() / 100.0; });
        if (system_specific_module::debuglevel > 0) {
            table im(d + "gain_Im_ind" + nnn + ".dat", nullptr);
            for (int p = 1; p <= np; ++p)
                im.interior(gain, p, [](const complex8& g) { return g.imag() / 100.0; });
        }
        table energy(d + "gain_integrated_energy_ind" + nnn + ".dat",
                     "PhotonEnergy[eV]         Gain(=-Absorption)[1/cm]");
        table wavelength(d + "gain_integrated_wavelength_ind" + nnn + ".dat",
                         "PhotonWavelength[microm] Gain(=-Absorption)[1/cm]");
        std::vector<double> integrated(photons.size()), wavelengths(photons.size());
        // The averages are kept as well as written, because the wavelength table needs them again
        // in the opposite order.
        for (int p = 1; p <= np; ++p) {
            at1(wavelengths, p) = photonenergy2wavelength(at1(photons, p));
            at1(integrated, p) = integrated_gain(gain, p);
            energy.pair(at1(photons, p), at1(integrated, p) / 100.0);
        }
        // Wavelength falls as photon energy rises (0.1 eV is about 12.4 microns, 0.2 eV about
        // 6.2), so running backwards lists the wavelengths in ascending order.
        for (int p = np; p >= 1; --p)
            wavelength.pair(at1(wavelengths, p), at1(integrated, p) / 100.0);
    }
    writeoutput("gain", gain, photons, nnn);
    {
        table re(d + "sigma_Re_ind" + nnn + ".dat", nullptr);
        table im(d + "sigma_Im_ind" + nnn + ".dat", nullptr);
        table aver(d + "sigma_Im_aver_ind" + nnn + ".dat", nullptr);
        for (int p = 1; p <= np; ++p) {
            re.interior(sigma, p, [](const complex8& s) { return s.real(); });
            im.interior(sigma, p, [](const complex8& s) { return s.imag(); });
            double sum = 0.0;
            for (int i = 2; i <= nz - 1; ++i)
                sum += sigma(i, p).imag();
            // The sum covers the points 2 to nz - 1, which are nz - 2 in number: 98 for nz = 100.
            aver.single(sum / (nz - 2));
        }
    }
    writeoutput("sigma", sigma, photons, nnn);
}

} // namespace sq3::subroutines
