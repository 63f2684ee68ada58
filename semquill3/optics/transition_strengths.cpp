/*
 * Computes, for one quadrant of the k-parallel plane, the energy differences and
 * occupation-weighted strengths of the transitions between the k.p states of the optics region.
 * get_function_k sets the walk through the quadrant, opens the spinor files and hands a
 * quadrant_state to the interband or intraband routine. These load the spinors of one k point at a
 * time into the state store, form the matrix elements there and fill the caller's quadrant_arrays.
 * Whatever uses psi therefore refers to the point loaded last. The first quadrant also writes the
 * dispersion, wavefunction and spin output.
 */
#include "optics/transition_strengths.hpp"

#include "common/fortran_format.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/stop.hpp"
#include "common/system_specific_module.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_optics.hpp"
#include "densities/auxiliaries/kp_densities.hpp"
#include "electronic_structure/setup_and_storage_of_data/quantum_state_store.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/rotations.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/fermi_functions/exponent_function.hpp"
#include "numerical_library/matrix_view.hpp"
#include "optics/mod_generate_optics1d.hpp"
#include "optics/opticalmatrixelements.hpp"
#include "optics/read_save_optics.hpp"
#include "output/control_output.hpp"
#include "output/field_text.hpp"
#include "output/out_avs.hpp"
#include "store_data/physical_data.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace sq3::mod_optical_absorption1d {

namespace {

using cplx = std::complex<double>;
namespace o1 = optics1d;
namespace co = control_optics;
namespace qs = quantum_solutions;
namespace ome = opticalmatrixelements;

// Thread t has its spinor files on 15 + 2t and 16 + 2t, so two threads use 15 and 17 for
// electrons, 16 and 18 for holes; the odd distance between the two bases keeps them apart.
constexpr int unit_el = 15, unit_hl = 16;
constexpr double inv_sqrt2 = 0.7071067811865475;

// Carrier 1 is the electrons and 2 the holes. The result refers into the state store, so spinors
// turned through it stay turned.
qs::kp_solution& states(int carrier) {
    return at1(at1(qs::kpchargev, carrier).qcv, o1::num_quantumregion1d);
}

std::string in_directory(std::string_view name) {
    return std::string(fortran_text::trim(co::opticsdirectoryc)) + std::string(name);
}

// The k point of cell (ikx, iky) in the carrier's index map; 0 where the
// map has none.
int k_of_cell(int carrier, int ikx, int iky) {
    const auto& r = states(carrier);
    // The map counts from 1 while the cells run from minus to plus the side length: with
    // num_kpar_side1 = 10, ikx = -10 goes to 1, 0 to 11 and 10 to 21.
    const int i = ikx + r.num_kpar_side1 + 1, j = iky + r.num_kpar_side2 + 1;
    if (!r.k_xy_im.allocated() || i < 1 || j < 1 || i > r.k_xy_im.extent(1) || j > r.k_xy_im.extent(2))
        return 0;
    return std::max(0, r.k_xy_im(i, j));
}

// The point operation that carries the k point k of the carrier's map to
// the cell (ikx, iky): a sign change or exchange of the in-plane axes
// (calculation axes 2 and 3), the growth axis 1 kept. The map lets the
// cells of one star of the k-parallel grid share the states of one k point;
// the states of another cell of the star are their images under this
// operation (the 8-band Hamiltonian without inversion-asymmetry terms has
// the full cubic symmetry, which the map's folding assumes).
matrix3 image_operation(int carrier, int ikx, int iky, int k) {
    const auto& r = states(carrier);
    matrix3 g{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (!(r.delta_k > 0.0) || k < 1 || k > r.k_yv.extent(1)) return g;
    const int a = static_cast<int>(std::lround(r.k_yv(k) / r.delta_k));
    const int b = static_cast<int>(std::lround(r.k_zv(k) / r.delta_k));
    const auto entry = [&](int row, int col) -> double& { return at1(at1(g, row), col); };
    // The first match wins, and no exchange with two plus signs comes first, so a point's own cell
    // gets the identity. Own cell (2, 1) and target (-1, 2) match with swap, sy = -1 and sz = 1: g
    // sets y' = -z and z' = y, which takes (2, 1) to (-1, 2).
    for (const bool swap : {false, true})
        for (const int sy : {1, -1})
            for (const int sz : {1, -1}) {
                if ((swap ? sy * b : sy * a) != ikx || (swap ? sz * a : sz * b) != iky) continue;
                entry(2, 2) = swap ? 0 : sy;
                entry(2, 3) = swap ? sy : 0;
                entry(3, 2) = swap ? sz : 0;
                entry(3, 3) = swap ? 0 : sz;
                return g;
            }
    // Reached when no sign change or exchange leads to the cell; the states are then left as they
    // are.
    return g;
}

// Turns the loaded states of both carriers into those of the cell (ikx,
// iky) when the cell is not the k point's own.
void load_cell_images(int ikx, int iky, int k) {
    // The operation comes from the electron map and is used for both carriers, so the hole map has
    // to fold and number its points in the same way.
    const matrix3 g = image_operation(1, ikx, iky, k);
    if (at1(at1(g, 2), 2) == 1 && at1(at1(g, 3), 3) == 1) return;
    for (int carrier = 1; carrier <= 2; ++carrier) {
        auto& s = states(carrier).spinorm;
        if (!s.allocated()) continue;
        const int n = std::min(states(carrier).num_ev_kparv(k), s.extent(3));
        // The spinors are turned in place, so this may run once per read_spinor1d; a second run
        // would apply the operation again to states already turned.
        for (int state = 1; state <= n; ++state)
            for (int p = 1; p <= s.extent(2); ++p)
                rotations::transform_spinor(
                    std::span<cplx>(&s(1, p, state, 1, 1, 1), static_cast<std::size_t>(s.extent(1))), g);
    }
}

// Loaded spinor component c at node p of state n of a carrier.
cplx psi(int carrier, int c, int p, int n) {
    return states(carrier).spinorm(c, p, n, 1, 1, 1);
}

// The fermi occupation 1 / (1 + exp(x)) of two arguments.
std::array<double, 2> fermi2(double x1, double x2) {
    const std::array<double, 2> x{x1, x2};
    std::array<double, 2> f{};
    exponent_function::exponentv(x, exponent_function::expression::fermi, f);
    return f;
}

// |sum_j V_j e_j|^2 of a complex 3-vector V with the light's polarisation e.
cplx projected(const std::array<cplx, 3>& v) {
    cplx sum{};
    for (int j = 1; j <= 3; ++j)
        sum += at1(v, j) * at1(o1::polarization_cmplxv, j);
    return std::conj(sum) * sum;
}

// The state of one call of get_function_k that the transition and output
// routines share.
struct quadrant_state {
    std::string kind;
    int quadrant = 0;
    // Last cell of either direction, itself visited, and the step towards it, whose sign has to
    // fit the end.
    int ikx_end = 0, ikx_step = 1, iky_end = 0, iky_step = 1;
    int carrier = 1;
    int k_current = 0;
    int max_el = 0, max_hl = 0, n_qr = 0;
    quadrant_arrays* a = nullptr;
    // The first two are filled in the interband case, energym in the intraband ones; places
    // without a state keep the limit energy they were allocated with.
    farray<double, 3> energy_elm, energy_hlm, energym; // (state, |ikx| + 1, |iky| + 1)
    bool warned = false;

    // Visits the cells of the quadrant, ikx outer, both from 0; a cell
    // without k point is skipped with one warning per call.
    template <class F> void for_each_cell(int map_carrier, F&& f) {
        // The end is tested after the body, so the end cell is included and an end of 0 still
        // gives one pass. With ikx_end = -2 and step -1 the loop visits 0, -1 and -2.
        for (int ikx = 0;; ikx += ikx_step) {
            for (int iky = 0;; iky += iky_step) {
                const int k = k_of_cell(map_carrier, ikx, iky);
                if (k >= 1) {
                    k_current = k;
                    f(ikx, iky, k);
                } else if (!warned) {
                    warned = true;
                    out::print({"Warning get_function_k: cell (", ikx, ",", iky,
                                ") of the k-parallel grid has no k point; such cells are skipped."});
                }
                if (iky == iky_end) break;
            }
            if (ikx == ikx_end) break;
        }
    }
};

// One line of numbers, each a blank and E14.6E3.
void number_line(field_text::text_file& f, std::span<const double> values) {
    std::string s;
    for (const double v : values)
        s += out::sformat("(1x,E14.6E3)", {v});
    f.line(s);
}

void announce(const std::string& name) {
    out::write("(A,A)", {" Output file: ", name});
}

// The subband energies along [100] and [110] of k-parallel.
void outputenergydispersion(const quadrant_state& q) {
    struct file {
        const char* name;
        bool electrons;
        bool diagonal;
    };
    std::vector<file> files;
    if (q.kind == "in_cb" || q.kind == "inter") {
        files.push_back({"dispersion_el_100.dat", true, false});
        files.push_back({"dispersion_el_110.dat", true, true});
    }
    if (q.kind == "in_vb" || q.kind == "inter") {
        files.push_back({"dispersion_hl_100.dat", false, false});
        files.push_back({"dispersion_hl_110.dat", false, true});
    }
    if (files.empty()) stop("Error OutputEnergyDispersion: kind_transitionC ill specified");
    std::vector<double> values;
    for (const auto& fl : files) {
        const std::string name = in_directory(fl.name);
        announce(name);
        field_text::text_file f(name, "OutputEnergyDispersion");
        const farray<double, 3>& e =
            q.kind == "inter" ? (fl.electrons ? q.energy_elm : q.energy_hlm) : q.energym;
        for (int j = 0; j <= o1::num_kx1d; ++j) {
            const int iy = fl.diagonal ? j : 0;
            if (iy > o1::num_ky1d) break;
            // Length of k-parallel: along [110] cell (j, j) lies sqrt(2) j steps out, so j = 3 and
            // a step of 0.1 give 0.424.
            values.assign(1, (fl.diagonal ? std::sqrt(2.0) : 1.0) * j * o1::delta_k1d);
            for (int n = 1; n <= e.extent(1); ++n)
                values.push_back(e(n, j + 1, iy + 1));
            number_line(f, values);
        }
    }
}

// The probability densities of the zone-centre states, shifted by their
// energies.
void outputwavefunctions(quadrant_state& q) {
    const bool el = q.kind == "inter" || q.kind == "in_cb";
    const bool hl = q.kind == "inter" || q.kind == "in_vb";
    if (!el && !hl) stop("Error OutputWavefunctions: kind_transitionC ill specified");
    const int k0 = k_of_cell(el ? 1 : 2, 0, 0);
    q.k_current = k0;
    out::print({"Writing wavefunctions for k_parallel = (kx,ky) = (0,0) = ", k0});
    const int n_el = el ? states(1).num_ev_kparv(k0) : 0;
    const int n_hl = hl ? states(2).num_ev_kparv(k0) : 0;
    read_and_save_optics::read_spinor1d(unit_el, unit_hl, k0);
    const int n = q.n_qr;
    farray<double, 2> psi_sq_el({n, std::max(q.max_el, 1)}, 0.0), psi_sq_hl({n, std::max(q.max_hl, 1)}, 0.0);
    std::vector<double> ev_elv(static_cast<std::size_t>(n_el)), ev_hlv(static_cast<std::size_t>(n_hl));
    const auto density = [&](int carrier, int i, int j) {
        const auto& s = states(carrier).spinorm;
        return kp_densities::getspinordensity(std::span<const cplx>(&s(1, i, j, 1, 1, 1), 8)) * 10.0;
    };
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n_el; ++j) {
            psi_sq_el(i, j) = density(1, i, j);
            at1(ev_elv, j) = states(1).eigenvaluesv(j, 1, 1, k0);
        }
        for (int j = 1; j <= n_hl; ++j) {
            psi_sq_hl(i, j) = density(2, i, j);
            at1(ev_hlv, j) = states(2).eigenvaluesv(j, 1, 1, k0);
        }
    }
    struct file {
        const char* name;
        bool electrons;
        bool with_energies;
    };
    std::vector<file> files;
    if (el) {
        files.push_back({"k0_el_wavefunctions_squared_shift.dat", true, false});
        files.push_back({"k0_el_ev_wavefunctions_squared_shift.dat", true, true});
    }
    if (hl) {
        files.push_back({"k0_hl_wavefunctions_squared_shift.dat", false, false});
        files.push_back({"k0_hl_ev_wavefunctions_squared_shift.dat", false, true});
    }
    std::vector<double> values;
    for (const auto& fl : files) {
        const std::string name = in_directory(fl.name);
        announce(name);
        field_text::text_file f(name, "OutputWavefunctions");
        const auto& ev = fl.electrons ? ev_elv : ev_hlv;
        const auto& sq = fl.electrons ? psi_sq_el : psi_sq_hl;
        for (int i = 1; i <= n; ++i) {
            values.assign(1, gitter::xgridv_nm(gitter::inv_quantumreg_numm(o1::num_quantumregion1d, i, 1)));
            if (fl.with_energies) values.insert(values.end(), ev.begin(), ev.end());
            // The scaled density is raised by the state's energy, so a curve sits on its own
            // level. With three states the plain file has 4 columns and the one with energies 7.
            for (int j = 1; j <= static_cast<int>(ev.size()); ++j)
                values.push_back(control_output::kp_scale_out * sq(i, j) + at1(ev, j));
            number_line(f, values);
        }
    }
}

// The subband energies over the whole k-parallel plane (AVS fields at debug
// levels above 1) and the spin vector of the lowest electron state.
void outputenergydispersion2dplot(quadrant_state& q) {
    const int nx = o1::num_kx1d, ny = o1::num_ky1d;
    std::vector<double> x_coordv(static_cast<std::size_t>(2 * nx + 1)),
        y_coordv(static_cast<std::size_t>(2 * ny + 1));
    for (int i = -nx; i <= nx; ++i)
        at1(x_coordv, i + nx + 1) = i * o1::delta_k1d;
    for (int i = -ny; i <= ny; ++i)
        at1(y_coordv, i + ny + 1) = i * o1::delta_k1d;
    const std::vector<double> z_coordv{0.0};
    const bool spin = q.kind == "inter" || q.kind == "in_cb";
    array4<double> composition, composition2;
    if (spin) {
        composition.allocate({3, 2 * nx + 1, 2 * ny + 1, 1}, 0.0);
        composition2.allocate({3, 2 * nx + 1, 2 * ny + 1, 1}, 0.0);
    }
    std::vector<int> passes;
    if (q.kind == "inter" || q.kind == "in_cb") passes.push_back(1);
    if (q.kind == "inter" || q.kind == "in_vb") passes.push_back(2);
    const int n = q.n_qr;
    for (const int carrier : passes) {
        const int count_max = carrier == 1 ? q.max_el : q.max_hl;
        // Cells without k point and states a cell does not have stay 0 in the table.
        farray<double, 3> table({2 * nx + 1, 2 * ny + 1, std::max(count_max, 1)}, 0.0);
        for (int ix = -nx; ix <= nx; ++ix)
            for (int iy = -ny; iy <= ny; ++iy) {
                const int k = k_of_cell(carrier, ix, iy);
                if (k < 1) continue;
                q.k_current = k;
                if (carrier == 1) {
                    // The record holds the states of the k point's own cell, so they have to be
                    // turned before the spin is summed. The energies are shared by the cells of a
                    // star, so the hole pass, which needs nothing else, reads no spinors.
                    read_and_save_optics::read_spinor1d(unit_el, unit_hl, k);
                    load_cell_images(ix, iy, k);
                    cplx p{};
                    double up = 0.0, down = 0.0;
                    for (int i = 1; i <= n; ++i) {
                        const cplx u = psi(1, 1, i, 1), d = psi(1, 2, i, 1);
                        p += std::conj(u) * d;
                        up += std::norm(u);
                        down += std::norm(d);
                    }
                    // p sums conj(component 1) times component 2 of the first electron state. sx
                    // and sy are real by construction, so .real() loses nothing: u = d = 1/sqrt(2)
                    // at a single node gives p = 0.5, sx = 1, sy = 0 and sz = 0.
                    const cplx sx = p + std::conj(p), sy = cplx(0, 1) * (p - std::conj(p));
                    const double sz = up - down;
                    composition(1, ix + nx + 1, iy + ny + 1, 1) = sx.real();
                    composition(2, ix + nx + 1, iy + ny + 1, 1) = sy.real();
                    composition(3, ix + nx + 1, iy + ny + 1, 1) = sz;
                    composition2(1, ix + nx + 1, iy + ny + 1, 1) = (sx * sx).real();
                    composition2(2, ix + nx + 1, iy + ny + 1, 1) = (sy * sy).real();
                    composition2(3, ix + nx + 1, iy + ny + 1, 1) = sz * sz;
                }
                const int count = states(carrier).num_ev_kparv(k);
                for (int s = 1; s <= count; ++s)
                    table(ix + nx + 1, iy + ny + 1, s) = states(carrier).eigenvaluesv(s, 1, 1, k);
            }
        if (system_specific_module::debuglevel > 1) {
            const std::string label = carrier == 1 ? "el" : "hl";
            for (int s = 1; s <= count_max; ++s) {
                const std::string name =
                    "kp_optics_" + label + "_dispersionAVS2D_ev" + zero_padded_integer::int_to_char999(s);
                out_avs::write2dmatrixavs_r(
                    x_coordv, y_coordv, matrix_view<const double>(&table(1, 1, s), 2 * nx + 1, 2 * ny + 1),
                    name, name, fortran_text::trim(co::opticsdirectoryc));
            }
        }
    }
    if (spin) {
        const std::string dir(fortran_text::trim(co::opticsdirectoryc));
        out::write("(A,A)", {" Output file: ", dir + "kp_optics_el_composition"});
        out_avs::writevectorfieldmatrixavs(2, x_coordv, y_coordv, z_coordv, composition, 3, "S",
                                           "kp_optics_el_composition", dir);
        out::write("(A,A)", {" Output file: ", dir + "kp_optics_el_composition_squared"});
        out_avs::writevectorfieldmatrixavs(2, x_coordv, y_coordv, z_coordv, composition2, 3, "S^2",
                                           "kp_optics_el_composition_squared", dir);
    }
}

void quadrant_output(quadrant_state& q) {
    // One quadrant is enough, as the plane plot covers both signs of ikx and iky itself. The call
    // has to follow the cell loop: the dispersion uses the filled energy tables, and the output
    // loads other points into the store.
    if (q.quadrant != 1) return;
    out::print({"Output for quadrant = 1."});
    if (system_specific_module::debuglevel > 1) outputenergydispersion(q);
    outputwavefunctions(q);
    outputenergydispersion2dplot(q);
}

// sum_i hv(i) Re(sum_c conj(reference(c, i)) psi_n(c, i)) over the loaded
// hole state n.
double get_projection(const farray<cplx, 2>& reference, int n, std::span<const double> hv) {
    // hv has to have one box length per grid point of the reference. The real part keeps its sign,
    // so a projection, and the weight made from it, can be negative.
    double sum = 0.0;
    for (int i = 1; i <= static_cast<int>(hv.size()); ++i) {
        cplx s{};
        for (int c = 1; c <= 8; ++c)
            s += std::conj(reference(c, i)) * psi(2, c, i, n);
        sum += at1(hv, i) * s.real();
    }
    return sum;
}

// Fills the arrays for pairs of electron state e and hole state h. The zone-centre hole states are
// loaded first to form the heavy-hole references; then one k point after another is loaded, and
// from its states come the hole weights, the matrix elements, the occupation factor and the
// strengths.
void inter_band_transition(quadrant_state& q) {
    if (q.max_el == 0) stop("Error calculating interband absorption: No electron states available.");
    if (q.max_hl == 0) stop("Error calculating interband absorption: No hole states available.");
    const int nx = o1::num_kx1d, ny = o1::num_ky1d, n = q.n_qr;
    auto& a = *q.a;
    // Pairs a cell does not have keep the largest photon energy together with strength 0.
    a.energy_diffm.fill(co::e_max_photon);
    a.function_km.fill(cplx{});
    // The spin-resolved strengths start from zero in every quadrant, so that
    // a cell with fewer states keeps nothing of the quadrant before.
    for (auto* g : {&a.g_e_upm, &a.g_e_downm, &a.g_h_upm, &a.g_h_downm})
        g->fill(cplx{});
    q.energy_elm.allocate({q.max_el, nx + 1, ny + 1}, o1::e_max_states1d);
    q.energy_hlm.allocate({q.max_hl, nx + 1, ny + 1}, o1::e_min_states1d);
    if (o1::kind_kp_opticsc != "8x8")
        stop("Error inter_band_transition: 'interband_only' only possible for 8x8 k.p.");
    // One number k selects the records of both carriers further on, so the maps have to agree;
    // that is tested at the zone centre.
    const int k0_el = k_of_cell(1, 0, 0), k0_hl = k_of_cell(2, 0, 0);
    if (k0_el != k0_hl) {
        out::print({"Error inter_band_transition: k_par_el /= k_par_hl"});
        out::print({"k_par_el = ", k0_el});
        out::print({"k_par_hl = ", k0_hl});
        stop();
    }
    // Heavy-hole references: the pointwise projections of the sum of the two
    // topmost zone-centre hole states (the one state alone when there is
    // only one) on the heavy-hole spin-up and spin-down vectors.
    read_and_save_optics::read_spinor1d(unit_el, unit_hl, k0_el);
    const int n0 = states(2).num_ev_kparv(k0_el);
    farray<cplx, 2> hh_up({8, n}, cplx{}), hh_down({8, n}, cplx{});
    for (int i = 1; i <= n; ++i) {
        // sa and sb are the overlaps with (1, i)/sqrt(2) on components 3 and 4 and with (1,
        // -i)/sqrt(2) on 6 and 7; after the loop they multiply the same vectors. A single state
        // with components 3 and 4 equal to 1 and i gives sa = sqrt(2) and comes back as 1 and i,
        // while 1 and -i give 0.
        cplx sa{}, sb{};
        for (int s = 1; s <= std::min(n0, 2); ++s) {
            sa += inv_sqrt2 * psi(2, 3, i, s) - cplx(0, inv_sqrt2) * psi(2, 4, i, s);
            sb += inv_sqrt2 * psi(2, 6, i, s) + cplx(0, inv_sqrt2) * psi(2, 7, i, s);
        }
        hh_up(3, i) = inv_sqrt2 * sa;
        hh_up(4, i) = cplx(0, inv_sqrt2) * sa;
        hh_down(6, i) = inv_sqrt2 * sb;
        hh_down(7, i) = cplx(0, -inv_sqrt2) * sb;
    }
    const std::vector<double> hv = ome::optics_box_lengths(o1::num_quantumregion1d);
    const std::string table = in_directory("matrix_elements_interband.dat");
    // The table is complete and closed before the output of the quadrant.
    auto f = std::make_unique<field_text::text_file>(table, "inter_band_transition");
    f->line(
        "n       m       energy[eV]    <n|m>^2_xx    <n|m>^2_yy    <n|m>^2_zz    <n|m>^2_xy    <n|m>^2_xz    "
        "<n|m>^2_yz    <n|m>^2_yx    <n|m>^2_zx    <n|m>^2_zy");
    const double q_abs = std::abs(mod_physical_constants::electron_charge);
    const double beta = physical_data::betav;
    std::vector<double> w_up(static_cast<std::size_t>(q.max_hl)), w_down(w_up.size());
    q.for_each_cell(1, [&](int ikx, int iky, int k) {
        // The quadrants share one index range: cell (-3, 2) of the second goes to (4, 3).
        const int ix = std::abs(ikx) + 1, iy = std::abs(iky) + 1;
        const int N_el = states(1).num_ev_kparv(k), N_hl = states(2).num_ev_kparv(k);
        // The read has to come first and its states be turned once; the rest of the cell's work
        // uses them from the store.
        read_and_save_optics::read_spinor1d(unit_el, unit_hl, k);
        load_cell_images(ikx, iky, k);
        for (int m = 1; m <= N_hl; ++m)
            q.energy_hlm(m, ix, iy) = states(2).eigenvaluesv(m, 1, 1, k);
        for (int m = 1; m <= N_el; ++m)
            q.energy_elm(m, ix, iy) = states(1).eigenvaluesv(m, 1, 1, k);
        // Heavy-hole weights of every hole state of the cell; both
        // projections vanishing give the weights 0.
        for (int m = 1; m <= N_hl; ++m) {
            // Dividing by the common length makes the squares of the two weights add up to 1:
            // projections 3 and 4 give 0.6 and 0.8.
            const double pu = get_projection(hh_up, m, hv), pd = get_projection(hh_down, m, hv);
            const double r = std::sqrt(pu * pu + pd * pd);
            at1(w_up, m) = r > 0.0 ? pu / r : 0.0;
            at1(w_down, m) = r > 0.0 ? pd / r : 0.0;
        }
        for (int e = 1; e <= N_el; ++e) {
            // Hold the weighted elements of an odd hole state until its even partner comes; they
            // start fresh for each electron state, so nothing crosses over.
            ome::matrix_elements_3x4 kept_up{}, kept_down{};
            for (int h = 1; h <= N_hl; ++h) {
                const double E_el = q.energy_elm(e, ix, iy), E_hl = q.energy_hlm(h, ix, iy);
                a.energy_diffm(ix, iy, e, h) = E_el - E_hl;
                ome::matrix_elements_3x4 M;
                ome::getmatrixelements_on(o1::num_quantumregion1d, hv, e, h, M);
                std::array<cplx, 3> P{}, U{}, D{};
                // Rows of M are the three directions. Its first two columns go into U and the last
                // two into D, so P = U + D.
                for (int d = 1; d <= 3; ++d) {
                    const auto& row = at1(M, d);
                    at1(P, d) = row[0] + row[1] + row[2] + row[3];
                    at1(U, d) = row[0] + row[1];
                    at1(D, d) = row[2] + row[3];
                }
                // The table covers the zone-centre cell only; its products are those of P without
                // the occupation factor.
                if (ikx == 0 && iky == 0) {
                    const auto T = [&](int i, int j) { return (std::conj(at1(P, i)) * at1(P, j)).real(); };
                    f->line(
                        out::sformat("(I8,I8,F14.6,F14.6,F14.6,F14.6,F14.6,F14.6,F14.6,F14.6,F14.6,F14.6)",
                                     {e, h, E_el - E_hl, T(1, 1), T(2, 2), T(3, 3), T(1, 2), T(1, 3), T(2, 3),
                                      T(2, 1), T(3, 1), T(3, 2)}));
                }
                // occ[0] is the electron occupation of e and occ[1] the hole occupation of h, for
                // which the sign of the energy is reversed.
                const auto occ = fermi2(q_abs * (E_el - o1::fermilevel_el) * beta,
                                        q_abs * (o1::fermilevel_hl - E_hl) * beta);
                // Empty bands give Z = 1, occupations of 0.5 each give 0, and 0.9 with 0.8 gives
                // -0.7, so the strengths turn negative.
                const double Z = 1.0 - occ[1] - occ[0];
                for (int i = 1; i <= 3; ++i)
                    for (int j = 1; j <= 3; ++j)
                        a.function_km(ix, iy, e, h, i, j) = Z * std::conj(at1(P, i)) * at1(P, j);
                // Heavy-hole spin states: a degenerate pair (h - 1, h) shares
                // the strength of its weighted columns.
                if (h % 2 == 1) {
                    for (int d = 0; d < 3; ++d)
                        for (int c = 0; c < 4; ++c) {
                            kept_up[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)] =
                                at1(w_up, h) * M[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)];
                            kept_down[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)] =
                                at1(w_down, h) * M[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)];
                        }
                } else {
                    // An even h closes the pair: for each direction the weighted columns of h - 1
                    // and h are added before squaring, so the amplitudes of the two states
                    // interfere.
                    std::array<cplx, 3> Qu{}, Qd{};
                    for (int d = 0; d < 3; ++d)
                        for (int c = 0; c < 4; ++c) {
                            const cplx m = M[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)];
                            Qu[static_cast<std::size_t>(d)] +=
                                at1(w_up, h) * m +
                                kept_up[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)];
                            Qd[static_cast<std::size_t>(d)] +=
                                at1(w_down, h) * m +
                                kept_down[static_cast<std::size_t>(d)][static_cast<std::size_t>(c)];
                        }
                    // Either member gets half of the pair's strength: with Z = 1 and a projected
                    // square of 0.4 both entries hold 0.2, and a sum over h gives 0.4 once. A last
                    // hole state without partner keeps the 0 of the fill.
                    const cplx su = 0.5 * Z * projected(Qu), sd = 0.5 * Z * projected(Qd);
                    a.g_h_upm(ix, iy, e, h) = a.g_h_upm(ix, iy, e, h - 1) = su;
                    a.g_h_downm(ix, iy, e, h) = a.g_h_downm(ix, iy, e, h - 1) = sd;
                }
                a.g_e_upm(ix, iy, e, h) = Z * projected(U);
                a.g_e_downm(ix, iy, e, h) = Z * projected(D);
            }
        }
    });
    f.reset();
    quadrant_output(q);
}

// Fills the arrays for transitions among the states of one carrier. It first tabulates the
// zone-centre elements, then walks the carrier's own map and evaluates the pairs of a cell with
// the states as loaded, without load_cell_images.
void intra_band_transition(quadrant_state& q, std::string_view chargeC) {
    const bool electrons = chargeC == "intra_cb";
    const int carrier = electrons ? 1 : 2;
    const std::string word = electrons ? "el" : "hl";
    const int n_max = electrons ? q.max_el : q.max_hl;
    const int nx = o1::num_kx1d, ny = o1::num_ky1d;
    auto& a = *q.a;
    q.energym.allocate({n_max, nx + 1, ny + 1}, electrons ? o1::e_max_states1d : o1::e_min_states1d);
    a.energy_diffm.fill(0.0);
    a.function_km.fill(cplx{});
    const std::vector<double> hv = ome::optics_box_lengths(o1::num_quantumregion1d);
    const auto sum_over_components = [&](char op, int n, int m) {
        cplx s{};
        for (int c = 1; c <= 8; ++c)
            s += ome::optical_matrix_1d_on(op, o1::num_quantumregion1d, hv, carrier, n, c, carrier, m, c);
        return s;
    };
    // Positive for m above n when electron energies rise and hole energies fall with the state
    // number: holes at -0.05 and -0.08 give 0.03.
    const auto delta = [&](double E_n, double E_m) { return electrons ? E_m - E_n : E_n - E_m; };
    {
        field_text::text_file fz(in_directory("matrix_elements_" + word + "_z.dat"), "intra_band_transition");
        field_text::text_file fp(in_directory("matrix_elements_" + word + "_p.dat"), "intra_band_transition");
        fz.line(" n      m      <n|z|m>^2      energy[eV]");
        fp.line(" n      m      <n|p|m>^2      energy[eV]");
        const int k0 = k_of_cell(carrier, 0, 0);
        q.k_current = k0;
        const int N0 = states(carrier).num_ev_kparv(k0);
        read_and_save_optics::read_spinor1d(unit_el, unit_hl, k0);
        for (int n = 1; n <= N0; ++n)
            for (int m = n; m <= N0; ++m) {
                const double dE = delta(states(carrier).eigenvaluesv(n, 1, 1, k0),
                                        states(carrier).eigenvaluesv(m, 1, 1, k0));
                const cplx Z = sum_over_components('z', n, m);
                const cplx P = sum_over_components('p', n, m);
                fz.line(fortran_format::free_format({m, n, std::norm(Z), dE}));
                fp.line(fortran_format::free_format({m, n, std::norm(P) * 1e-20, dE}));
            }
    }
    const double q_abs = std::abs(mod_physical_constants::electron_charge);
    const double beta = physical_data::betav;
    const double fermi = electrons ? o1::fermilevel_el : o1::fermilevel_hl;
    q.for_each_cell(carrier, [&](int ikx, int iky, int k) {
        const int ix = std::abs(ikx) + 1, iy = std::abs(iky) + 1;
        const int N = states(carrier).num_ev_kparv(k);
        read_and_save_optics::read_spinor1d(unit_el, unit_hl, k);
        for (int n = 1; n <= N; ++n)
            q.energym(n, ix, iy) = states(carrier).eigenvaluesv(n, 1, 1, k);
        // Only the places (m, n) with m above n are written, so a transition is counted once and
        // its mirror place stays 0.
        for (int n = 1; n < N; ++n)
            for (int m = n + 1; m <= N; ++m) {
                const double E_n = q.energym(n, ix, iy), E_m = q.energym(m, ix, iy);
                a.energy_diffm(ix, iy, m, n) = delta(E_n, E_m);
                const cplx P = sum_over_components('p', n, m);
                // f[0] belongs to m and f[1] to n, so a state n fuller than m gives a positive
                // strength: 0.7 against 0.2 gives the factor 0.5. For holes the energies enter
                // with reversed sign.
                const auto f = electrons ? fermi2(q_abs * (E_m - fermi) * beta, q_abs * (E_n - fermi) * beta)
                                         : fermi2(q_abs * (fermi - E_m) * beta, q_abs * (fermi - E_n) * beta);
                a.function_km(ix, iy, m, n, 3, 3) = (f[1] - f[0]) * std::norm(P);
            }
    });
    quadrant_output(q);
}

} // namespace

// Has to run before get_function_k, which fills these arrays but does not size them. The first two
// extents are one larger than the cell counts because the cells start at 0; n1 and n2 are electron
// and hole states for inter, and the state numbers m and n for the intraband kinds.
void quadrant_arrays::allocate(int num_kx, int num_ky, int n1, int n2) {
    energy_diffm.allocate({num_kx + 1, num_ky + 1, n1, n2}, 0.0);
    function_km.allocate({num_kx + 1, num_ky + 1, n1, n2, 3, 3}, cplx{});
    for (auto* g : {&g_e_upm, &g_e_downm, &g_h_upm, &g_h_downm})
        g->allocate({num_kx + 1, num_ky + 1, n1, n2}, cplx{});
}

// Computes one quadrant for the kind inter, in_cb or in_vb into a. The eigenvalues, index maps and
// state counts have to be in the store already, as only spinors are read here. The spinor files
// stay open through the transition routine and its output.
void get_function_k(std::string_view kind_transitionC, int quadrant, quadrant_arrays& a) {
    quadrant_state q;
    // The signs of (ikx, iky) are ++, -+, -- and +- for quadrants 1 to 4. The ranges include 0, so
    // cells on an axis are visited by two quadrants and (0, 0) by four.
    switch (quadrant) {
    case 1:
        q.ikx_end = o1::num_kx1d, q.ikx_step = 1, q.iky_end = o1::num_ky1d, q.iky_step = 1;
        break;
    case 2:
        q.ikx_end = -o1::num_kx1d, q.ikx_step = -1, q.iky_end = o1::num_ky1d, q.iky_step = 1;
        break;
    case 3:
        q.ikx_end = -o1::num_kx1d, q.ikx_step = -1, q.iky_end = -o1::num_ky1d, q.iky_step = -1;
        break;
    case 4:
        q.ikx_end = o1::num_kx1d, q.ikx_step = 1, q.iky_end = -o1::num_ky1d, q.iky_step = -1;
        break;
    default:
        stop("Error get_function_k: Wrong quadrant number.");
    }
    q.n_qr = gitter::dim_qrv(o1::num_quantumregion1d);
    q.quadrant = quadrant;
    q.kind = std::string(fortran_text::trim(kind_transitionC));
    q.max_el = o1::max_num_el1d;
    q.max_hl = o1::max_num_hl1d;
    q.a = &a;
    const int threads = o1::numberofthreadsforoutput;
    // A k point's record may lie in the file of any writing thread, so the files of all of them
    // are opened.
    read_and_save_optics::open_spinor1d(unit_el, unit_hl, co::opticsdirectoryc, threads, "read");
    if (q.kind == "in_cb") {
        if (q.max_el == 0) stop("Error calculating intra-cb-absorption: No electron states available.");
        q.carrier = 1;
        intra_band_transition(q, "intra_cb");
    } else if (q.kind == "in_vb") {
        if (q.max_hl == 0) stop("Error calculating intra-vb-absorption: No hole states available.");
        q.carrier = 2;
        intra_band_transition(q, "intra_vb");
    } else if (q.kind == "inter") {
        q.carrier = 1;
        inter_band_transition(q);
    } else {
        stop("Error get_function_k: kind_transitionC ill specified");
    }
    // The zone-centre states are loaded again for whoever reads the store next.
    read_and_save_optics::close_spinor1d(unit_el, unit_hl, threads);
    // The cell loop and the output have left other points in the store. The map is that of the
    // carrier just treated; without a zone-centre point nothing is loaded.
    const int k0 = k_of_cell(q.carrier, 0, 0);
    read_and_save_optics::open_spinor1d(unit_el, unit_hl, co::opticsdirectoryc, threads, "read");
    if (k0 >= 1) read_and_save_optics::read_spinor1d(unit_el, unit_hl, k0);
    read_and_save_optics::close_spinor1d(unit_el, unit_hl, threads);
}

// Resolves the hole states of cell (ikx, iky) into six basis vectors. It loads nothing itself: the
// caller has to have the spinors of this cell's k point in the store, as the state count is taken
// for that point.
void get_hole_composition(int ikx, int iky, farray<double, 4>& composition, farray<double, 4>& weights) {
    // Square roots of 2/3, 1/6 and 1/3, which give the basis rows length 1: 2/3 + 1/6 + 1/6 = 1 in
    // the third. The rows are orthogonal too and span components 3 to 8.
    static constexpr double r23 = 0.8164965809277261, r16 = 0.4082482904638631, r13 = 0.5773502691896258;
    using c = cplx;
    // The hole basis, component by component (1-8).
    static const std::array<std::array<c, 8>, 6> basis{{
        {c{}, c{}, c(-0.5, -0.5), c(0.5, -0.5), c{}, c{}, c{}, c{}},
        {c{}, c{}, c{}, c{}, c{}, c(0.5, 0.5), c(0.5, -0.5), c{}},
        {c{}, c{}, c{}, c{}, c(r23, 0), c(-r16, 0), c(0, -r16), c{}},
        {c{}, c{}, c(r16, 0), c(0, -r16), c{}, c{}, c{}, c(r23, 0)},
        {c{}, c{}, c{}, c{}, c(r13, 0), c(r13, 0), c(0, r13), c{}},
        {c{}, c{}, c(-r13, 0), c(0, r13), c{}, c{}, c{}, c(r13, 0)},
    }};
    // A cell without k point or hole state leaves both arrays as they were.
    const int k = k_of_cell(2, ikx, iky);
    if (k < 1) return;
    const int L = states(2).num_ev_kparv(k);
    if (L < 1) return;
    const int n_qr = gitter::dim_qrv(o1::num_quantumregion1d);
    const std::vector<double> hv = ome::optics_box_lengths(o1::num_quantumregion1d);
    const int i = ikx + o1::num_kx1d + 1, j = iky + o1::num_ky1d + 1;
    for (int s = 1; s <= L; ++s) {
        // The order is reversed: with L = 6 the first state of the store goes to place 6 and the
        // sixth to place 1.
        const int n = L + 1 - s;
        for (int r = 1; r <= 6; ++r) {
            double sum = 0.0, weight = 0.0;
            for (int p = 1; p <= n_qr; ++p) {
                cplx proj{};
                for (int cc = 1; cc <= 8; ++cc)
                    proj += std::conj(at1(at1(basis, r), cc)) * psi(2, cc, p, s);
                sum += at1(hv, p) * std::norm(proj);
                // Weight of the plain component r + 2, so r = 1 to 6 covers 3 to 8. The basis
                // being orthonormal, the six weights and the six sums have the same total.
                weight += at1(hv, p) * std::norm(psi(2, r + 2, p, s));
            }
            // Added to what the caller's array holds, so it has to be zeroed before the first
            // call, while the weights are overwritten.
            composition(i, j, n, r) += sum;
            weights(i, j, n, r) = weight;
        }
    }
}

} // namespace sq3::mod_optical_absorption1d
