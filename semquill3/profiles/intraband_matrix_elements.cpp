#include "profiles/intraband_matrix_elements.hpp"

#include "common/directoryfileexist.hpp"
#include "common/fitted_field.hpp"
#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/auxiliaries/sg_densities.hpp"
#include "densities/mod_get_alloy_concentration.hpp"
#include "electronic_structure/setup_and_storage_of_data/getboundarycondschroed.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "electronic_structure/setup_kp_hamiltonian/discretize_kp.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "grid_and_geometry/quantumregionsetup.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/band_parameters/dielectric_constant.hpp"
#include "input_parser/band_parameters/masses/cb_vb_masses.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "input_parser/region_cluster/module_type_material_info.hpp"
#include "input_parser/region_cluster/region_cluster_data.hpp"
#include "interface_to_input_parser/input_block_2.hpp"
#include "numerical_library/matrix_view.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "profiles/qcl_info.hpp"
#include "profiles/quantum_cluster_field.hpp"
#include "profiles/sg_bands.hpp"
#include "store_data/physical_data.hpp"

#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <string_view>
#include <vector>

namespace sq3::out_routines3d {

namespace {

namespace qm = quantum_models;
namespace qs = quantum_solutions;
namespace ff = fortran_format;
namespace zp = zero_padded_integer;
namespace gi = gitter;

using cplx = std::complex<double>;

std::size_t u(int i) {
    return static_cast<std::size_t>(i);
}

std::string trimmed(std::string_view s) {
    return std::string(fortran_text::trim(s));
}

const std::string dashes(89, '-');

// True when every cluster-local material of rec treats band b by `model`.
bool all_of(const qm::quantum_reg_info& rec, const array2<std::string>& kinds, int b,
            std::string_view model) {
    if (!kinds.allocated() || b > kinds.extent(2)) return false;
    for (int i = 1; i <= std::min(rec.num_mat_qc, kinds.extent(1)); ++i)
        if (trimmed(kinds(i, b)) != model) return false;
    return rec.num_mat_qc >= 1;
}

// The state model of the band in cluster 1: single band when an equation
// solves it there, else the k.p model every material agrees on; empty when
// none applies.
std::string model_kind(std::string_view chargeC, int band) {
    int count = 0;
    std::optional<std::vector<int>> sgv;
    bool ok = false;
    out_routines::get_sg_for_band(band, chargeC, 1, count, sgv, ok);
    if (ok) return "sg_1b";
    if (qm::def_quantum_modelsm.empty()) return {};
    const auto& rec = qm::def_quantum_modelsm.front();
    const auto every = [&](const array2<std::string>& t, int bands, std::string_view m) {
        for (int b = 1; b <= bands; ++b)
            if (!all_of(rec, t, b, m)) return false;
        return true;
    };
    if (chargeC == "el") {
        if (every(rec.treat_elc, 1, "kp_8b")) return "kp_8b";
        if (every(rec.treat_elc, 1, "sg_1b")) return "sg_1b";
        return {};
    }
    if (every(rec.treat_hlc, 3, "kp_8b")) return "kp_8b";
    if (every(rec.treat_hlc, 3, "kp_6b")) return "kp_6b";
    if (every(rec.treat_hlc, 2, "kp_4b")) return "kp_4b";
    if (every(rec.treat_hlc, 3, "sg_1b")) return "sg_1b";
    return {};
}

std::string band_line(std::string_view chargeC, int band, bool kp) {
    if (chargeC == "el") {
        static const char* names[] = {" => Gamma conduction band", " => L conduction band",
                                      " => X conduction band"};
        return band >= 1 && band <= 3 ? names[band - 1] : "";
    }
    if (kp) return " => heavy, light and split-off hole";
    static const char* names[] = {" => heavy hole", " => light hole", " => split-off hole"};
    return band >= 1 && band <= 3 ? names[band - 1] : "";
}

// The reference mass of a three-dimensional cluster: the band's mass of the
// material at the cluster's middle point, the geometric mean when the three
// masses differ; negative for holes.
double middle_point_mass(std::string_view chargeC, int band, int qc) {
    const auto& pts = gi::map_qr_halvardv(qc);
    const int point = pts.halvard_grid_points(std::max(1, pts.number_of_points / 2));
    const int cluster = at1(mod_belongs_to_cluster::belongs_to_cluster, point);
    const int mat = at1(module_cluster_to_material::cluster_to_material, cluster);
    const int number = at1(module_type_material_info::material_info, mat).material_number;
    const auto x = mod_get_alloy_concentration::get_alloy_concentration(point);
    const auto m = chargeC == "el" ? cb_masses(number, band, x) : vb_masses(number, band, x);
    double mass = m.empty() ? 0.0 : m[0];
    if (m.size() >= 3 && !(m[0] == m[1] && m[1] == m[2])) {
        out::write("(A,A,A)",
                   {"*** Warning ***",
                    " GetParallelMass: Masses not spherical for oscilator strength! charge = ", chargeC});
        mass = std::cbrt(m[0] * m[1] * m[2]);
    }
    return chargeC == "hl" ? -mass : mass;
}

// One cluster, equation and degeneracy entry (single band) or the k.p
// states of a cluster: the states and where they live. Amplitudes are held
// as n_comp components per node, index n_comp (p - 1) + c.
struct pass_set {
    std::string_view chargeC;
    int charge = 1, band = 1, qc = 1, sg = 1, deg = 1;
    const qs::sg_solution* states = nullptr;
    const qs::kp_solution* kp = nullptr;
    int n_comp = 1;
    std::vector<std::string> axis_codes; // boundary code of every axis
    std::string name_tail;               // "_qc001_sg001_deg001_dir" or "_qc001_8x8kp_dir"
    // The axes along which the states are periodic: those of the code "per"
    // (single band) or of the boundary condition "per" of the k.p states,
    // whose codes above are "dir" by rule.
    std::array<bool, 3> periodic{};

    int stored() const {
        if (kp) return std::min(kp->num_max_ev, kp->eigenvaluesv.extent(1));
        return std::min(states->num_ev, states->eigenvaluesv.extent(1));
    }
    // Eigenvalue of state ev at the first K vector (and k-parallel point).
    double energy(int ev) const {
        return kp ? kp->eigenvaluesv(ev, 1, 1, 1) : states->eigenvaluesv(ev, deg, 1);
    }
};

// The amplitudes of state ev of the set at its first K vector.
void copy_amplitudes(const pass_set& s, int ev, std::vector<cplx>& psi) {
    const std::size_t n = psi.size() / u(s.n_comp);
    if (s.kp) {
        for (std::size_t p = 0; p < n; ++p)
            for (int c = 1; c <= s.n_comp; ++c)
                psi[u(s.n_comp) * p + u(c - 1)] = s.kp->spinorm(c, static_cast<int>(p + 1), ev, 1, 1, 1);
        return;
    }
    const auto& st = *s.states;
    for (std::size_t p = 0; p < n; ++p) {
        const int g = static_cast<int>(p + 1);
        psi[p] = st.psi_complexm.allocated() ? st.psi_complexm(g, ev, s.deg, 1)
                                             : cplx{st.psi_realm(g, ev, s.deg, 1), 0.0};
    }
}

// sum_p sum_c conj(a(p, c)) b(p, c) w_p.
cplx weighted_product(const std::vector<cplx>& a, const std::vector<cplx>& b, const std::vector<double>& w,
                      int n_comp) {
    cplx sum{};
    for (std::size_t p = 0; p < w.size(); ++p) {
        cplx node{};
        for (std::size_t c = 0; c < u(n_comp); ++c)
            node += std::conj(a[u(n_comp) * p + c]) * b[u(n_comp) * p + c];
        sum += node * w[p];
    }
    return sum;
}

// d psi / d(axis) of every component at every cluster node (1/Angstrom):
// the mean of the backward and forward quotients, one of them alone at the
// cluster's edge. On a periodic axis the cluster's first and last planes are
// neighbours across the spacing that closes its period, as in the operator
// whose states these are: the quotient across that end wraps around.
void derivative(int qc, int axis, bool periodic, int n_comp, const std::vector<cplx>& psi,
                std::vector<cplx>& d) {
    const auto& h = axis == 1 ? gi::h_1v : axis == 2 ? gi::h_2v : gi::h_3v;
    const int planes = axis == 1 ? gi::n_1 : axis == 2 ? gi::n_2 : gi::n_3;
    const std::size_t nc = u(n_comp);
    const auto ends = structure_functions::getquclusterminmaxgridpoints(qc, axis);
    const double closing = periodic ? quantumregionsetup::get_h_periodic_outside(qc, axis) * 1e10 : 0.0;
    for (std::size_t p = 0; p < psi.size() / nc; ++p) {
        const auto ijk = structure_functions::getphysicalgridpoint_from_iqr(qc, static_cast<int>(p + 1));
        const auto local = [&](int k) {
            auto q = ijk;
            at1(q, axis) = k;
            const int n = gi::quantumreg_numm(q[0], q[1], q[2]);
            return n >= 1 && gi::quantum_gridm(q[0], q[1], q[2]) == qc ? n : 0;
        };
        const int k = at1(ijk, axis);
        const bool wrap_lo = periodic && k == ends[0] && ends[1] > ends[0];
        const bool wrap_hi = periodic && k == ends[1] && ends[1] > ends[0];
        const int lo = local(wrap_lo ? ends[1] : std::max(k - 1, 1));
        const int hi = local(wrap_hi ? ends[0] : std::min(k + 1, planes));
        const double h_lo = wrap_lo ? closing : h(std::max(k - 1, 1)) * 1e10;
        const double h_hi = wrap_hi ? closing : planes > 1 ? h(std::min(k, planes - 1)) * 1e10 : 0.0;
        for (std::size_t c = 0; c < nc; ++c) {
            const cplx here = psi[nc * p + c];
            const cplx b = lo ? (here - psi[nc * u(lo - 1) + c]) / h_lo : cplx{};
            const cplx g = hi && planes > 1 ? (psi[nc * u(hi - 1) + c] - here) / h_hi : cplx{};
            d[nc * p + c] = lo && hi ? (b + g) * 0.5 : hi ? g : lo ? b : cplx{};
        }
    }
}

std::string label_of(char kind, int axis, int dim) {
    static const char letters[] = {'x', 'y', 'z'};
    if (kind == 'o') return "o ";
    if (dim == 1) return kind == 'z' ? "z " : "pz";
    const char a = letters[axis - 1];
    return kind == 'z' ? std::string{a, ' '} : std::string{'p', a};
}

void write_header(field_text::text_file& f, const pass_set& s, char kind, const std::string& label,
                  double field) {
    const auto lines = [&](const std::vector<std::string>& v) {
        for (const auto& l : v)
            f.line(l);
    };
    const std::string t = trimmed(label);
    f.line(" " + dashes);
    f.line(ff::free_format({"Intersubband transitions"}));
    if (const auto b = band_line(s.chargeC, s.band, s.kp != nullptr); !b.empty())
        f.line(ff::free_format({b}));
    f.line(" " + dashes);
    lines(ff::render("(A,EN18.6)", {" Electric field in z-direction [kV/cm]: ", field * 1e-5}));
    f.line(" " + dashes);
    f.line("  ");
    f.line(" " + dashes);
    if (kind == 'z')
        f.line(ff::free_format(
            {"                 Intersubband dipole moment < psi_f* | ", t, " | psi_i >  [Angstrom]"}));
    else if (kind == 'p')
        f.line(ff::free_format(
            {"     Intersubband dipole moment < psi_f* | ", t, " | psi_i >[- i h_bar / Angstrom]"}));
    else
        f.line("                    Spatial overlap integral  < psi_f* | psi_i >  []");
    f.line(" ------------------|----------------------------------------------------------------------");
    if (kind != 'o') {
        f.line("                                   Oscillator strength []");
        f.line(" ------------------|--------------|-------------------------------------------------------");
    }
    f.line("                                                 Transition energy [eV]");
    f.line(" ------------------|--------------|-------------|-----------------------------------------");
    if (kind != 'o') {
        f.line("                                                               m* [m_0]      lifetime [ps]");
        f.line(" ------------------|--------------|-------------|-------------|-------------|-------------");
    }
}

// Polar LO-phonon scattering between two subbands of a 1D cluster, from the
// material at the cluster's middle point.
struct lo_phonon {
    double eps_polar = 0, e_lo = 0, occupation = 0;
};

lo_phonon lo_phonon_at(int qc) {
    const auto& pts = gi::map_qr_halvardv(qc);
    const int point = pts.halvard_grid_points(std::max(1, pts.number_of_points / 2));
    const double eps_s = input_block_two::epsilon_material(point);
    const double eps_inf = input_block_two::dielectric_epsilon_optic(point);
    lo_phonon l;
    l.e_lo = input_block_two::lo_phononenergy_at_gridpoint(point);
    out::print({"static  dielectric constant = ", eps_s});
    out::print({"optical dielectric constant = ", eps_inf});
    out::print({"LO phonon energy = ", l.e_lo});
    l.eps_polar =
        epsilon_polar(eps_s, eps_inf, [point] { input_block_two::place_dielectric_constants(point); });
    namespace pc = mod_physical_constants;
    const double t = physical_data::temperaturev;
    l.occupation =
        t > 0 ? 1.0 / std::expm1(std::abs(pc::electron_charge) * l.e_lo / (pc::boltzmann_constant * t)) : 0.0;
    return l;
}

// The scattering rate (1/s) of a pair: the Froehlich rate in SI units
// (4 pi eps0 eps_p), emission (N + 1) when the carrier loses energy or keeps
// it, absorption (N) when it gains; 0 for a vanishing form factor.
double lo_phonon_rate(const lo_phonon& l, double gain, double mass, const std::vector<cplx>& a,
                      const std::vector<double>& w, const std::vector<double>& x, std::vector<cplx>& run) {
    namespace pc = mod_physical_constants;
    const double e = std::abs(pc::electron_charge), hbar = pc::reduced_planck_constant;
    const double m = std::abs(mass) * pc::electron_mass;
    const double q = std::sqrt(std::abs(2.0 * m * (std::abs(gain) - l.e_lo) * e) / (hbar * hbar));
    const double form = lo_phonon_form_factor(q, a, w, x, run);
    if (form == 0.0 || q == 0.0) return 0.0;
    const double c = l.eps_polar * 4.0 * pc::pi * pc::vacuum_permeability * 2.0 * hbar * hbar * hbar /
                     (e * e * e * m * l.e_lo);
    const double rate0 = 2.0 * pc::pi * form / (c * q);
    if (gain <= 0.0) return rate0 * (l.occupation + 1.0);
    return l.occupation < 1e-10 ? 1e-7 : rate0 * l.occupation;
}

// One matrix-element kind along one axis for the states of a set.
void one_pass(const pass_set& s, char kind, int axis, int first_req, int last_req, double field,
              bool lifetime, const std::string& directory, const std::string& head, std::vector<cplx>& psi_i,
              std::vector<cplx>& psi_j, std::vector<cplx>& dpsi) {
    const int dim = grid_sources::dim();
    const std::string label = label_of(kind, axis, dim);
    const bool periodic = at1(s.periodic, axis);
    out::print({"Print out matrix element: ", trimmed(label)});
    const std::string name =
        "intraband_" + trimmed(label) + std::string(grid_sources::dimensionc()) + head + s.name_tail;
    field_text::text_file f(directoryfileexist::join_path(directory, name + ".dat"),
                            "IntraMatrixElementsOut");
    write_header(f, s, kind, label, field);

    const int first = first_req >= 1 && first_req <= last_req ? first_req : 1;
    const int last = std::min(last_req, s.stored());
    const int nc = s.n_comp;
    const int n = static_cast<int>(psi_i.size()) / nc;
    // The reference mass of 3D clusters and of k.p states.
    const double m_ref = dim == 3 || s.kp ? middle_point_mass(s.chargeC, s.band, s.qc) : 0.0;
    const int rows = std::max(last - first + 1, 0);
    matrix<double> table(rows, rows, 0.0);

    // Weights (Angstrom in 1D, box volumes in 3D) and positions (Angstrom).
    std::vector<double> w(u(n)), z(u(n));
    const auto& coord = axis == 1 ? gi::xgridv : axis == 2 ? gi::ygridv : gi::zgridv;
    for (int p = 1; p <= n; ++p) {
        const auto ijk = structure_functions::getphysicalgridpoint_from_iqr(s.qc, p);
        if (dim == 2)
            stop("Error IntraMatrixElementsOut: 2D not implemented yet for intraband matrix elements.");
        const auto hs = mod_discretize_kp::get_h_i_min_and_h_i(s.qc, p, axis, s.axis_codes);
        w[u(p - 1)] = dim == 1 ? (hs.h_minus + hs.h_plus) * 0.5 : gi::qcv(s.qc).norm_sgv(p);
        z[u(p - 1)] = coord(at1(ijk, axis)) * 1e10;
    }
    // The states of a periodic cluster are weighed with the measure they
    // are normalised with, whose boxes hold the cell that closes the period.
    if (s.kp ? state_measures::kp_periodic(s.qc, s.charge)
             : state_measures::periodic_single_band(s.qc, s.axis_codes))
        w = s.kp ? state_measures::kp(s.qc, s.charge)
                 : state_measures::single_band(s.qc, s.charge, s.sg, s.deg);
    // The stored states are normalised over the cluster's boxes, which end
    // at its outer nodes, while the 1D weight counts whole cells there:
    // every element is taken between the states normalised under w, so a
    // state's overlap with itself is 1.
    std::vector<double> norm(u(rows), 1.0);
    for (int i = first; i <= last; ++i) {
        copy_amplitudes(s, i, psi_i);
        const double sq = weighted_product(psi_i, psi_i, w, nc).real();
        norm[u(i - first)] = sq > 0.0 ? std::sqrt(sq) : 1.0;
    }
    const int mid = std::max(n / 2, 1);
    // LO-phonon times of the dipole and momentum passes of a 1D run.
    const bool times = lifetime && dim == 1 && kind != 'o';
    const lo_phonon lo = times && first <= last ? lo_phonon_at(s.qc) : lo_phonon{};
    std::vector<double> x_m(u(n));
    for (std::size_t p = 0; p < u(n); ++p)
        x_m[p] = z[p] * 1e-10;
    std::vector<cplx> run(u(n)), density(u(n)), moment(psi_i.size());
    const double h2b2m = derived_constants::h2b2m_evaa2;
    namespace pc = mod_physical_constants;

    // The parallel mass of the transitions from state i: it depends on i
    // alone, so it is found once per state rather than once per pair.
    std::vector<double> masses(u(rows), m_ref);
    if (dim == 1 && !s.kp)
        for (int i = first; i <= last; ++i) {
            double mass = 0.0;
            if (control_numeric::discontinouschargedens1bandl) {
                const auto g = structure_functions::getphysicalgridpoint_from_iqr(s.qc, mid);
                mass = qm::getparallelmass(s.chargeC, s.qc, s.sg, s.deg, g[0], g[1], g[2]);
            } else
                mass = sg_densities::get_mass_par_averaged(s.qc, s.charge, s.sg, s.deg, i, 1);
            masses[u(i - first)] = s.chargeC == "hl" ? -mass : mass;
        }
    const auto fitted = [](double v, int width) {
        std::string t(1, ' ');
        t += ff::format_f_or_es(v, width, 9);
        return t;
    };

    for (int i = first; i <= last; ++i) {
        copy_amplitudes(s, i, psi_i);
        if (kind == 'p') derivative(s.qc, axis, periodic, nc, psi_i, dpsi);
        for (std::size_t p = 0; p < u(n); ++p)
            for (std::size_t c = 0; c < u(nc); ++c) {
                const std::size_t k = u(nc) * p + c;
                moment[k] = kind == 'o' ? psi_i[k] : kind == 'z' ? z[p] * psi_i[k] : dpsi[k];
            }
        const double mass = masses[u(i - first)];
        double f_sum = 0.0, rate_sum = 0.0;
        for (int j = first; j <= last; ++j) {
            copy_amplitudes(s, j, psi_j);
            const double de = s.energy(j) - s.energy(i);
            const double scale = 1.0 / (norm[u(i - first)] * norm[u(j - first)]);
            const cplx sum = weighted_product(psi_j, moment, w, nc) * scale;
            // The modulus of the element: the phase of a k.p spinor, and the
            // basis inside a Kramers pair, are arbitrary, and the real part
            // alone would follow them (single-band states are real, where
            // both agree).
            const double m = std::abs(sum);
            double osc = 0.0;
            if (kind == 'z')
                osc = m * m * de * mass / h2b2m;
            else if (kind == 'p' && std::abs(de) > 1e-10) {
                const double hm = 1e10 * pc::reduced_planck_constant * m;
                osc = 2.0 * hm * hm / (pc::electron_mass * mass * de * std::abs(pc::electron_charge));
            }
            if (kind == 'p') table(i - first + 1, j - first + 1) = m;
            double tau = 0.0;
            if (times) {
                for (std::size_t p = 0; p < u(n); ++p) {
                    cplx a{};
                    for (std::size_t c = 0; c < u(nc); ++c)
                        a += std::conj(psi_i[u(nc) * p + c]) * psi_j[u(nc) * p + c];
                    density[p] = a * scale;
                }
                const double rate =
                    lo_phonon_rate(lo, s.chargeC == "el" ? de : -de, mass, density, w, x_m, run);
                tau = rate > 0.0 ? 1.0 / rate : 0.0;
                rate_sum += rate;
            }
            const std::string i3 = zp::int_to_char999(i), j3 = zp::int_to_char999(j);
            if (kind == 'o') {
                f.line(std::abs(de) > 1e-10
                           ? ff::free_format({"<psi" + j3 + "*|psi" + i3 + "> ", static_cast<float>(m),
                                              std::string(15, ' '), static_cast<float>(de)})
                           : ff::free_format({"<psi" + j3 + "*|psi" + i3 + "> ", static_cast<float>(m)}));
            } else {
                // The fields of the record: Fw.9 while the value fits, else
                // the exponent form of the same width.
                std::string rec = " <psi" + j3 + "*|" + trimmed(label) + "|psi" + i3 + ">" + fitted(m, 15);
                if (m > 1e-10 && std::abs(de) > 1e-10) {
                    rec += fitted(osc, 13) + fitted(de, 13) + fitted(mass, 13) + fitted(tau * 1e12, 13);
                    if (system_specific_module::debuglevel >= 4) qcl_info_mod::qcl_info(m, std::abs(de));
                } else if (m > 1e-10)
                    rec += std::string(28, ' ') + fitted(mass, 13) + fitted(tau * 1e12, 13);
                f.line(rec);
            }
            f_sum += osc;
        }
        if (s.kp) f_sum *= 0.5; // every k.p level comes with its spin partner
        if (kind != 'o')
            f.line("Sum rule of oscillator strength: f_j," + zp::int_to_char999(i) + " = " +
                   ff::format_f_or_es(f_sum, 13, 9));
        const double tau_i = rate_sum > 0.0 ? 1.0 / rate_sum : 0.0;
        if (times) {
            const std::string i3 = zp::int_to_char999(i);
            for (const auto& l :
                 ff::render("(A,E16.9,A)", {"Lifetime        (psi" + i3 + ") = ", tau_i * 1e12, "   [ps]"}))
                f.line(l);
            for (const auto& l : ff::render(
                     "(A,E16.9,A)", {"Scattering rate (psi" + i3 + ") = ", rate_sum / 1e12, " [1/ps]"}))
                f.line(l);
        }
        f.line(ff::free_format({" "}));
        if (lifetime && dim == 1) out::print({"lifetime = ", tau_i * 1e12, " [ps]"});
    }
    f.close();
    if (kind == 'p') out_avs::write2dtableavs_r(first, last, first, last, table.view(), name, directory);
}

} // namespace

// Running sums from each side: the sum over p' < p and p' > p of
// a_p' w_p' exp(-q |x_p - x_p'|) grows by one term and shrinks by one
// exponential factor per node.
double lo_phonon_form_factor(double q, std::span<const std::complex<double>> a, std::span<const double> w,
                             std::span<const double> x, std::span<std::complex<double>> run) {
    const std::size_t n = a.size();
    cplx acc{};
    for (std::size_t p = 0; p < n; ++p) {
        if (p > 0) acc *= std::exp(-q * (x[p] - x[p - 1]));
        acc += a[p] * w[p];
        run[p] = acc;
    }
    acc = {};
    double form = 0.0;
    for (std::size_t p = n; p-- > 0;) {
        if (p + 1 < n) acc *= std::exp(-q * (x[p + 1] - x[p]));
        form += (std::conj(a[p]) * w[p] * (run[p] + acc)).real();
        acc += a[p] * w[p];
    }
    return form;
}

void intramatrixelementsout(std::string_view chargeC, std::string_view directoryc, int band, int first,
                            int last, std::string_view state_model, char kind, bool lifetime,
                            std::optional<int> sweep_step) {
    if (chargeC != "el" && chargeC != "hl") stop("Error IntraMatrixElementsOut: chargeC ill-defined.");
    if (kind != 'a' && kind != 'z' && kind != 'p' && kind != 'o')
        stop("Error IntraMatrixElementsOut: kindMEC ill-defined.");
    const int charge = chargeC == "el" ? 1 : 2;
    const std::string mode = model_kind(chargeC, band);
    if (mode.empty()) return;
    const std::string wanted(state_model.substr(0, std::min<std::size_t>(2, state_model.size())));
    const bool kp_mode = mode != "sg_1b";
    if ((kp_mode && band != 1) || (wanted == "kp" && !kp_mode) || (wanted == "sg" && kp_mode)) return;
    const int dim = grid_sources::dim();
    const std::string directory = trimmed(directoryc);
    std::string head = chargeC == "el" ? "_cb" : "_vb";
    head += zp::int_to_char999(band);
    if (sweep_step) head += "_ind" + zp::int_to_char999(*sweep_step);
    const std::string kinds = kind == 'a' ? "zpo" : std::string(1, kind);
    const bool cascade = system_specific_module::debuglevel > 3;

    for (int qc = 1; qc <= gi::num_qr_regions; ++qc) {
        const int n = gi::dim_qrv(qc);
        // Too few nodes for a dipole, or no states of the band here: this
        // cluster only is skipped.
        if (n <= 3) continue;
        // A cluster skipped below leaves its histograms; the next cluster's
        // initialisation replaces them.
        if (cascade) {
            out::print({"Preliminary test feature: CALL QCL_Info_Initialize. (only if 'debug-level > 3')"});
            qcl_info_mod::qcl_info_initialize();
        }
        std::vector<pass_set> sets;
        if (kp_mode) {
            const auto& solved = at1(qs::kpchargev, charge).qcv;
            if (u(qc) > solved.size() || !at1(solved, qc).eigenvaluesv.allocated() ||
                !at1(solved, qc).spinorm.allocated())
                continue;
            const auto& st = at1(solved, qc);
            pass_set s{chargeC,
                       charge,
                       band,
                       qc,
                       1,
                       1,
                       nullptr,
                       &st,
                       st.spinorm.extent(1),
                       std::vector<std::string>(3, "dir"),
                       {}};
            s.name_tail =
                "_qc" + zp::int_to_char999(qc) + "_" + mode.substr(3, 1) + "x" + mode.substr(3, 1) + "kp_dir";
            for (int d = 1; d <= 3; ++d)
                at1(s.periodic, d) = std::string_view(at1(st.boundarycv, d)).substr(0, 3) == "per";
            sets.push_back(std::move(s));
        } else {
            int count = 0;
            std::optional<std::vector<int>> sgv;
            bool ok = false;
            out_routines::get_sg_for_band(band, chargeC, qc, count, sgv, ok);
            if (!ok || !sgv) continue;
            const auto& solved = at1(qs::sgchargev, charge).qcv;
            const auto& eqs = at1(qm::def_quantum_modelsm, qc).sg_chargeV[u(charge - 1)].sg;
            for (int sg : *sgv) {
                if (sg < 1 || u(sg) > eqs.size() || u(qc) > solved.size() ||
                    u(sg) > at1(solved, qc).sgv.size())
                    continue;
                const auto& st = at1(at1(solved, qc).sgv, sg);
                if (!st.eigenvaluesv.allocated()) continue;
                for (int d = 1; d <= at1(eqs, sg).num_deg; ++d) {
                    pass_set s{chargeC, charge, band,    qc, sg,
                               d,       &st,    nullptr, 1,  std::vector<std::string>(3, "   "),
                               {}};
                    std::string code(9, ' ');
                    getboundarycondschroed::getboundarycondition_sg(chargeC, qc, sg, d, s.axis_codes, &code);
                    for (int a = 1; a <= 3; ++a)
                        at1(s.periodic, a) = std::string_view(at1(s.axis_codes, a)).substr(0, 3) == "per";
                    s.name_tail = "_qc" + zp::int_to_char999(qc) + "_sg" + zp::int_to_char999(sg) + "_deg" +
                                  zp::int_to_char999(d) + "_" + directoryfileexist::file_label(trimmed(code));
                    sets.push_back(std::move(s));
                }
            }
        }
        if (sets.empty()) continue;
        double field = 0.0;
        getelectricfield(qc, field);
        std::vector<cplx> psi_i(u(n * sets.front().n_comp)), psi_j(psi_i.size()), dpsi(psi_i.size());
        for (const auto& s : sets)
            for (char k : kinds)
                for (int axis = 1; axis <= (k == 'o' ? 1 : dim); ++axis)
                    one_pass(s, k, axis, first, last, field, lifetime, directory, head, psi_i, psi_j, dpsi);
        if (cascade) {
            out::print({"Preliminary test feature: CALL QCL_Info_Write. (only if 'debug-level > 3')"});
            qcl_info_mod::qcl_info_write();
        }
    }
}

} // namespace sq3::out_routines3d
