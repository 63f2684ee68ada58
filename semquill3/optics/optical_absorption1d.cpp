#include "optics/optical_absorption1d.hpp"

#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "control_routines/control_optics.hpp"
#include "control_routines/flow_control.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/dos/gendos_2d.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "optics/Kramers_Kronig.hpp"
#include "optics/mod_generate_optics1d.hpp"
#include "optics/optics_update_kp1d.hpp"
#include "optics/transition_strengths.hpp"
#include "output/field_text.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sq3::mod_optical_absorption1d {

namespace co = control_optics;
namespace o1 = optics1d;
namespace qs = quantum_solutions;
using cplx = std::complex<double>;

namespace {

constexpr double four_pi = 12.566370614359172;
constexpr double one_over_pi = 0.3183098861837907;

std::string in_directory(std::string_view directory, std::string_view name) {
    return std::string(fortran_text::trim(directory)) + std::string(name);
}

// The three lines of a polarisation vector, the parentheses lined up.
void print_polarization(const std::array<cplx, 3>& e) {
    for (std::size_t j = 0; j < 3; ++j) {
        const std::string lead =
            j == 0 ? " (complex) polarization vector of incident light: (" : std::string(50, ' ') + "(";
        out::write("(A,F9.3,A,F9.3,A)", {lead, e[j].real(), " + ", e[j].imag(), " i )"});
    }
}

// The susceptibility tensor integrated over k-parallel, quadrant by
// quadrant, with the spin-resolved spectra of "polarization.dat".
void gendos_integrate_chi_1d(std::string_view kind, farray<cplx, 3>& chi) {
    chi.fill(cplx{});
    int n1 = 0, n2 = 0;
    if (kind == "inter") {
        n1 = o1::max_num_el1d;
        n2 = o1::max_num_hl1d;
    } else if (kind == "in_cb") {
        n1 = n2 = o1::max_num_el1d;
    } else if (kind == "in_vb") {
        n1 = n2 = o1::max_num_hl1d;
    } else {
        stop("Error gendos_integrate_chi_1D: kind_transitionC ill-defined.");
    }
    const int n = o1::num_e_gridpoints, nx = o1::num_kx1d, ny = o1::num_ky1d;
    quadrant_arrays a;
    a.allocate(nx, ny, n1, n2);
    std::vector<double> weight(static_cast<std::size_t>((nx + 1) * (ny + 1)));
    std::vector<double> dos(static_cast<std::size_t>(n));
    std::array<std::vector<double>, 4> spin; // EL_UP, EL_DOWN, HL_UP, HL_DOWN
    for (auto& v : spin)
        v.assign(static_cast<std::size_t>(n), 0.0);
    out::print({"...rectangular Brillouin zone (cubic symmetry)"});
    const std::size_t cells = weight.size();
    // Integrates the cells' weights of pair (i1, i2) over the quadrant into
    // dos; an all-zero weight contributes nothing and is not integrated.
    const auto integrate = [&](int i1, int i2) {
        if (std::all_of(weight.begin(), weight.end(), [](double w) { return w == 0.0; })) return false;
        const std::span<const double> energy(&a.energy_diffm(1, 1, i1, i2), cells);
        mod_gen2ddos::gen2ddos(2, energy, weight, nx, ny, nx, ny, co::e_min_photon, co::e_max_photon,
                               o1::e_step1d, n, 1, dos);
        return true;
    };
    for (int quadrant = 1; quadrant <= 4; ++quadrant) {
        get_function_k(kind, quadrant, a);
        out::print({"Done get_function_k. k_parallel space quadrant = ", quadrant});
        for (int i1 = 1; i1 <= n1; ++i1)
            for (int i2 = 1; i2 <= n2; ++i2) {
                const std::array<const farray<cplx, 4>*, 4> g{&a.g_e_upm, &a.g_e_downm, &a.g_h_upm,
                                                              &a.g_h_downm};
                for (std::size_t s = 0; s < 4; ++s) {
                    const cplx* w = &(*g[s])(1, 1, i1, i2);
                    for (std::size_t c = 0; c < cells; ++c)
                        weight[c] = w[c].real();
                    if (!integrate(i1, i2)) continue;
                    for (int i = 1; i <= n; ++i)
                        at1(spin[s], i) += at1(dos, i);
                }
                for (int x = 1; x <= 3; ++x)
                    for (int y = 1; y <= 3; ++y)
                        for (const bool imaginary : {false, true}) {
                            const cplx* f = &a.function_km(1, 1, i1, i2, x, y);
                            for (std::size_t c = 0; c < cells; ++c)
                                weight[c] = imaginary ? f[c].imag() : f[c].real();
                            if (!integrate(i1, i2)) continue;
                            const cplx unit = imaginary ? cplx(0, 1) : cplx(1, 0);
                            for (int i = 1; i <= n; ++i)
                                chi(i, x, y) += unit * at1(dos, i);
                        }
            }
    }
    out::print({"gendos_integrate_chi_1D: Done gen2DDOS."});

    const double scale = susceptibility_prefactor(kind);
    scale_susceptibility(kind, chi);
    // The spin spectra are scaled as the tensor (by the prefactor's modulus).
    for (int i = 1; i <= n; ++i) {
        const double E = o1::e_gridv(i);
        for (auto& v : spin)
            at1(v, i) *= E != 0.0 ? scale / (E * E) : scale;
    }

    const std::string file = in_directory(co::opticsdirectoryc, "polarization.dat");
    out::write("(A,A)", {" Write polarization to file:                  ", file});
    field_text::text_file f(file, "gendos_integrate_chi_1D");
    f.line("energy[eV]     EL_UP          EL_DOWN               HL_UP          HL_DOWN               P_EL    "
           "       "
           "P_HL");
    for (int i = 1; i <= n; ++i) {
        const double eu = at1(spin[0], i), ed = at1(spin[1], i), hu = at1(spin[2], i), hd = at1(spin[3], i);
        if (eu == 0.0 || ed == 0.0 || hu == 0.0 || hd == 0.0) continue;
        f.line(out::sformat("(7(1x,E14.6E3))", {o1::e_gridv(i), eu, ed, hu, hd, -(eu - ed) / (eu + ed),
                                                -(hu - hd) / (hu + hd)}));
    }
}

} // namespace

double susceptibility_prefactor(std::string_view kind) {
    namespace pc = mod_physical_constants;
    const double hbar = pc::reduced_planck_constant, m0 = pc::electron_mass,
                 q = std::abs(pc::electron_charge);
    const double k_max = 1e10 * o1::k_max_optics;
    const double K = kind == "inter" ? m0 * q * o1::e_p / (2.0 * hbar * hbar) : 1.0;
    return K * std::pow(hbar, 4) * k_max * k_max /
           (8.0 * std::pow(pc::pi, 3) * m0 * m0 * o1::device_thickness * pc::vacuum_permeability * q);
}

void scale_susceptibility(std::string_view kind, farray<cplx, 3>& chi) {
    const cplx p(0.0, susceptibility_prefactor(kind));
    for (int i = 1; i <= chi.extent(1); ++i) {
        const double E = o1::e_gridv(i);
        const cplx f = E != 0.0 ? p / (E * E) : p;
        for (int x = 1; x <= 3; ++x)
            for (int y = 1; y <= 3; ++y)
                chi(i, x, y) *= f;
    }
}

absorption_spectrum absorption_from_susceptibility(const farray<cplx, 3>& chi, const std::array<cplx, 3>& e,
                                                   std::string_view directory) {
    const int n = o1::num_e_gridpoints;
    const matrix3 r = rotations::rotate_calculation2sim_new();
    std::array<cplx, 3> e_sim{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            e_sim[i] += r[i][j] * e[j];
    print_polarization(e_sim);
    if (system_specific_module::debuglevel > 5) {
        out::print({" Now with respect to calculation coordinate system:"});
        print_polarization(e);
    }

    absorption_spectrum s;
    s.alphav.allocate({n}, 0.0);
    s.alpha_nosmoothingv.allocate({n}, 0.0);
    out::print(
        {" Project susceptibility tensor chi_ij onto polarization vector e and calculate absorption."});
    const double q = std::abs(mod_physical_constants::electron_charge);
    const double hbar = mod_physical_constants::reduced_planck_constant;
    const double c = mod_physical_constants::speed_of_light;
    for (int i = 1; i <= n; ++i) {
        cplx chi_e = 0.0;
        for (int j = 1; j <= 3; ++j) {
            cplx v = 0.0;
            for (int k = 1; k <= 3; ++k)
                v += chi(i, j, k) * e[static_cast<std::size_t>(k - 1)];
            chi_e += std::conj(e[static_cast<std::size_t>(j - 1)]) * v;
        }
        const double eps_imag = four_pi * chi_e.imag();
        const double omega = q * o1::e_gridv(i) / hbar;
        s.alphav(i) = eps_imag * omega / (o1::refractive_index * c);
    }
    s.alpha_nosmoothingv = s.alphav;

    out::print({" Smoothing of absorption curve (Lorentzian)."});
    // A damping of zero is the limit of no broadening: the Lorentzian times
    // the step becomes 1 at its own grid point and 0 elsewhere (evaluating
    // it would give 0/0 there), so the curve stays as it is.
    if (co::smoothing_of_curvel && co::gamma_damping > 0.0) {
        const double gamma = co::gamma_damping;
        for (int i = 1; i <= n; ++i) {
            const double x = o1::e_gridv(i);
            double sum = 0.0;
            for (int j = 1; j <= n; ++j) {
                const double x0 = o1::e_gridv(j);
                sum += (generalmath::lorentzian(x, x0, gamma) - generalmath::lorentzian(-x, x0, gamma)) *
                       o1::e_step1d * s.alpha_nosmoothingv(j);
            }
            s.alphav(i) = sum;
        }
    }

    const std::string absorption_file = in_directory(directory, "absorption.dat");
    out::write("(A,A)", {" Write optical absorption to file:            ", absorption_file});
    {
        field_text::text_file f(absorption_file, "calculate_optical_properties");
        f.line(" energy[eV]  absorption[1/m] absorptionNoSmoothing[1/m]");
        for (int i = 1; i <= n; ++i)
            f.line(out::sformat("(3(1x,E14.6E3))", {o1::e_gridv(i), s.alphav(i), s.alpha_nosmoothingv(i)}));
    }
    const std::string chi_file = in_directory(directory, "susceptibility_tensor.dat");
    out::write("(A,A)", {" Write complex susceptibility tensor to file: ", chi_file});
    out::line(" (The relevant part for the absorption is only the imaginary part.)");
    {
        field_text::text_file f(chi_file, "calculate_optical_properties");
        f.line("energy[eV]     chi11re        chi11im        chi22re        chi22im        chi33re        "
               "chi33im"
               "        chi12re        chi12im        chi13re        chi13im        chi23re        chi23im");
        static constexpr std::array<std::array<int, 2>, 6> pairs{
            {{1, 1}, {2, 2}, {3, 3}, {1, 2}, {1, 3}, {2, 3}}};
        for (int i = 1; i <= n; ++i) {
            std::string row = out::sformat("(1x,E14.6E3)", {o1::e_gridv(i)});
            for (const auto& p : pairs) {
                const cplx x = chi(i, p[0], p[1]);
                row += out::sformat("(2(1x,E14.6E3))", {x.real(), x.imag()});
            }
            f.line(row);
        }
    }
    return s;
}

namespace {

// The optics keeps the states of its own k-parallel grid in the k.p records
// of its cluster. The records of the states the quantum model solved, from
// which the run's densities come and which the output after the optics
// reads (the densities of single states, the k.p state files), wait here
// meanwhile, their state arrays moved rather than copied, and are put back
// as they were when the optics ends: a record the optics made is dropped.
class model_states_aside {
  public:
    explicit model_states_aside(int num_qc) : num_qc_(num_qc) {
        for (std::size_t c = 0; c < 2; ++c) {
            auto& qcv = qs::kpchargev[c].qcv;
            sizes_[c] = qcv.size();
            if (num_qc < 1 || num_qc > static_cast<int>(qcv.size())) continue;
            auto& rec = at1(qcv, num_qc);
            qs::kp_solution states;
            move_states(rec, states);
            auto& kept = kept_[c].emplace(rec);
            move_states(states, kept);
        }
    }
    ~model_states_aside() {
        for (std::size_t c = 0; c < 2; ++c) {
            auto& qcv = qs::kpchargev[c].qcv;
            if (kept_[c] && num_qc_ <= static_cast<int>(qcv.size())) at1(qcv, num_qc_) = std::move(*kept_[c]);
            if (qcv.size() > sizes_[c]) qcv.resize(sizes_[c]);
        }
    }
    model_states_aside(const model_states_aside&) = delete;
    model_states_aside& operator=(const model_states_aside&) = delete;

  private:
    // The arrays that the optics makes anew for its own states.
    static void move_states(qs::kp_solution& from, qs::kp_solution& to) {
        to.eigenvaluesv = std::move(from.eigenvaluesv);
        to.spinorm = std::move(from.spinorm);
        to.num_ev_kparv = std::move(from.num_ev_kparv);
        from.eigenvaluesv = {};
        from.spinorm = {};
        from.num_ev_kparv = {};
    }
    int num_qc_;
    std::array<std::size_t, 2> sizes_{};
    std::array<std::optional<qs::kp_solution>, 2> kept_;
};

} // namespace

void calculate_optical_properties() {
    farray<cplx, 3> chi({o1::num_e_gridpoints, 3, 3}, cplx{});
    out::print({"Calculating susceptibility tensor."});
    gendos_integrate_chi_1d(co::kindabsorptionc, chi);
    absorption_from_susceptibility(chi, o1::polarization_cmplxv, co::opticsdirectoryc);
    mod_generate_optics1d::deallocate_kp_optics_1d();
}

void calculateoptics() {
    if (!co::calculateopticsl) return;
    if (dimension::dimensionc != "1D") {
        out::print({"No optics for 2D and 3D implemented so far."});
        stop();
    }
    const model_states_aside model_states(co::num_quantum_cluster);
    out::print({"CalculateOptics: Initialize variables for optical absorption."});
    mod_generate_optics1d::generate_optics1d();
    out::print({"CalculateOptics: Calculate k.p states for optical absorption."});
    mod_optics_update_kp1d::optics_update_kp1d(o1::num_quantumregion1d, potentials::phiv.flat());
    out::print({"CalculateOptics: Calculate optical absorption."});
    calculate_optical_properties();
    out::print({"CalculateOptics: Done optics."});
}

void kramers_kronig(array2<double>& result, const array2<double>& source) {
    const int n = o1::num_e_gridpoints;
    if (n <= 4) return;
    std::vector<double> f(static_cast<std::size_t>(n));
    const std::span<const double> x(o1::e_gridv.data(), static_cast<std::size_t>(n));
    for (int col = 1; col <= 3; ++col) {
        for (int k = 1; k <= n; ++k)
            at1(f, k) = source(k, col);
        for (int i = 3; i <= n - 2; ++i) {
            double p = 0.0, q = 0.0;
            kramers_kronig::green(p, f, x, o1::e_step1d, n, i);
            kramers_kronig::green_reg(q, f, x, o1::e_step1d, n, -x[static_cast<std::size_t>(i - 1)]);
            result(i, col) = (p + q) * one_over_pi;
        }
    }
}

} // namespace sq3::mod_optical_absorption1d
