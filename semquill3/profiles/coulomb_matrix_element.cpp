// The exciton and biexciton calculation of a quantum dot: set-up, spinor
// composition, Hartree iteration, interband elements and closing records.
#include "profiles/coulomb_matrix_element.hpp"

#include "DFT/mod_dft_linear_poisson3d.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/memorymanagement.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "electronic_structure/calc_new_kp_states/mod_update_kp.hpp"
#include "electronic_structure/setup_and_storage_of_data/state_measures.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/integration/generalmath.hpp"
#include "optics/opticalmatrixelements.hpp"
#include "output/control_output.hpp"
#include "output/out_avs.hpp"
#include "profiles/exciton_pair.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <complex>
#include <string>
#include <vector>

namespace sq3::out_routines3d {

namespace {

namespace cn = control_numeric;
namespace ep = exciton_pair;
namespace qm = quantum_models;
namespace qs = quantum_solutions;
using cplx = std::complex<double>;

constexpr const char* routine = "coulomb_matrix_element";

std::vector<double> zeros(int n) {
    return std::vector<double>(static_cast<std::size_t>(n), 0.0);
}

// Everything one call works on; the names follow the quantities they hold.
struct pair_state {
    // The mode decides which members are in use: "sg_1b" treats both carriers as single-band,
    // "kp_6b" has single-band electrons with k.p holes, and "kp_8b" uses spinors for both.
    std::string modec, excitonc;
    int m = 1, n = 1, j = 1;
    ep::cluster_points pts;
    // These live on all nodes of the physical grid, whereas the densities and potentials of the
    // next line live on the points of cluster 1. ep::scatter and ep::gather carry values between
    // the two.
    std::vector<double> rhov, rho_elv, rho_hlv, phi_v, phi_el_v, phi_hl_v, phi_el_oldv, phi_hl_oldv, phi2v;
    std::vector<double> psi_sq_elv, psi_sq_hlv, potv, pot_el, pot_hl; // pot_el, pot_hl: the columns of potm
    std::vector<double> sg_psi_elv, sg_psi_hlv;
    array2<cplx> el1, el2, hl1, hl2; // spinors (8, N) of electron states m, m + 1 and hole states n, n + 1
    // The energies ending in 0 keep the starting values for the reports; the others move with the
    // iteration, and the previous ones serve the convergence test.
    double e_el0 = 0, e_hl0 = 0, e_el = 0, e_hl = 0, e_el_prev = 0, e_hl_prev = 0;
    double mat_el = 0, mat_hl = 0, mat_elel = 0, mat_hlhl = 0;
    double field = 0;
    std::array<cplx, 4> inter{};
    // The measures the electron and hole states are normalised with on
    // cluster 1, over which their densities, overlaps and expectation values
    // are summed.
    std::vector<double> w_el, w_hl;

    bool biexciton() const { return excitonc == "biexciton"; }
};

std::span<const double> phiv_span() {
    return {potentials::phiv.data(), static_cast<std::size_t>(gitter::lengvecv)};
}

// phi2v = phiv + a x + b y.
void form_potential(pair_state& s, double a, const std::vector<double>& x, double b,
                    const std::vector<double>& y) {
    // Starts from phiv on each call, so nothing builds up between iterations. Both vectors may be
    // the same one, as in the exciton case, which passes b = 0.
    const auto phi = phiv_span();
    for (std::size_t u = 0; u < s.phi2v.size(); ++u)
        s.phi2v[u] = phi[u] + a * x[u] + b * y[u];
}

void scale(std::vector<double>& v, double f) {
    for (double& x : v)
        x *= f;
}

// The single-band state of a carrier in phi2v: electron state m of equation
// 1 or hole state n of equation j.
void update_single_band(pair_state& s, bool holes) {
    // The solver has to run first, since it renews the states that the store lookup below reads.
    mod_calculate_eigenstates::calculate_eigenstates(s.phi2v, holes ? "hl" : "el");
    auto& density = holes ? s.psi_sq_hlv : s.psi_sq_elv;
    // add_sg_state adds to the density, so the old one must be cleared or both would be summed.
    std::fill(density.begin(), density.end(), 0.0);
    // Electrons are always taken from equation 1; j selects the equation for holes only.
    const auto& store = ep::sg_store(routine, holes ? 2 : 1, holes ? s.j : 1, holes ? s.n : s.m);
    const double e = ep::add_sg_state(store, holes ? s.n : s.m, holes ? s.sg_psi_hlv : s.sg_psi_elv, density);
    // Applies the same factor as the starting densities get, so that every iteration feeds the
    // Poisson equation alike. In the two lines below, the old energy is saved before the new one
    // replaces it.
    scale(density, ep::density_scale);
    (holes ? s.e_hl_prev : s.e_el_prev) = holes ? s.e_hl : s.e_el;
    (holes ? s.e_hl : s.e_el) = e;
}

// The k.p states s and s + 1 of a carrier of cluster 1 in phi2v.
void update_multi_band(pair_state& s, bool holes) {
    mod_update_kp::update_kp(1, s.phi2v, holes ? "hl" : "el");
    const int state = holes ? s.n : s.m;
    // The store is asked for state + 1 because the following state is copied as well.
    const auto& store = ep::kp_store(routine, holes ? 2 : 1, state + 1);
    // Spinors here have eight rows. Six-component ones begin at row 3 and leave rows 1 and 2 to
    // the conduction components.
    const int first_row = store.spinorm.extent(1) == 8 ? 1 : 3;
    auto& density = holes ? s.psi_sq_hlv : s.psi_sq_elv;
    // Only the first of the two states supplies the density and the energy; the second is kept for
    // the interband elements.
    ep::copy_kp_state(store, state, first_row, holes ? s.hl1 : s.el1, density);
    ep::copy_kp_state(store, state + 1, first_row, holes ? s.hl2 : s.el2);
    (holes ? s.e_hl_prev : s.e_el_prev) = holes ? s.e_hl : s.e_el;
    (holes ? s.e_hl : s.e_el) = store.eigenvaluesv(state, 1, 1, 1);
    scale(density, ep::density_scale);
}

void update_states(pair_state& s, bool holes) {
    // Electrons are single-band in both "sg_1b" and "kp_6b", holes only in "sg_1b".
    // starting_states makes the same split, and the two must stay in step.
    if (s.modec == "sg_1b" || (!holes && s.modec == "kp_6b"))
        update_single_band(s, holes);
    else
        update_multi_band(s, holes);
}

void solve_poisson(pair_state& s) {
    // Solves for the charge in rhov, which the caller fills first, and starts from zero instead of
    // the last solution. The result lands in the shared phi_v, so callers copy it before the next
    // solve.
    std::fill(s.phi_v.begin(), s.phi_v.end(), 0.0);
    mod_dft_linear_poisson3d::dft_linear_poisson3d(s.phi_v, "rh", s.rhov);
}

void write_field(const std::vector<double>& v, std::string_view label, const std::string& name, int k) {
    out_avs::write_vector_avs(v, true, label, name + zero_padded_integer::int_to_char999(k),
                              control_output::band_struc_directory_out);
}

double charge() {
    return std::abs(mod_physical_constants::electron_charge);
}

// One exciton iteration: the hole in the electron's potential, then the
// electron in the potential of the new hole.
void exciton_iteration(pair_state& s, int k) {
    for (int h = 1; h <= 2; ++h) {
        const bool hole_moves = h == 1;
        out::print({hole_moves ? " *** hole     in potential of electron ****"
                               : " *** electron in potential of hole     ****"});
        // The old potential is saved before it is replaced; the convergence test compares the two
        // after the iteration.
        if (hole_moves)
            s.phi_el_oldv = s.phi_el_v;
        else
            s.phi_hl_oldv = s.phi_hl_v;
        // The sign is that of the source carrier: -1 for the electron density in the first half
        // step, +1 for the hole density in the second.
        ep::carrier_potential(s.pts, hole_moves ? s.psi_sq_elv : s.psi_sq_hlv, hole_moves ? -1.0 : 1.0,
                              s.rhov, s.phi_v);
        auto& source = hole_moves ? s.phi_el_v : s.phi_hl_v;
        source = s.phi_v;
        if (hole_moves)
            write_field(source, "potential_el", "potential_exciton_el_ind", k);
        else
            write_field(source, "potential_hl", "potential_exciton_hl_ind", k);
        // The moving carrier sees phiv plus the potential of its partner, but not its own.
        form_potential(s, 1.0, source, 0.0, source);
        update_states(s, hole_moves);
        // The potential is brought to the cluster points, where the density and weights of the
        // moved carrier are defined. The expectation value therefore uses the state just computed.
        ep::gather(s.pts, source, s.potv);
        if (hole_moves)
            s.mat_el = ep::expectation(s.psi_sq_hlv, s.potv, s.w_hl);
        else
            s.mat_hl = ep::expectation(s.psi_sq_elv, s.potv, s.w_el);
    }
}

// One biexciton iteration: both potentials from the densities at its start,
// the holes in those of two electrons and the other hole, then the electrons.
void biexciton_iteration(pair_state& s, int k) {
    // Both charge densities are formed before any state changes, so neither carrier sees an update
    // of the other within the same iteration.
    ep::scatter(s.pts, s.psi_sq_elv, -charge(), s.rho_elv);
    ep::scatter(s.pts, s.psi_sq_hlv, charge(), s.rho_hlv);
    s.phi_el_oldv = s.phi_el_v;
    s.phi_hl_oldv = s.phi_hl_v;
    // rhov and phi_v serve both solves in turn, hence the copy of the electron result before the
    // hole charge is loaded.
    s.rhov = s.rho_elv;
    solve_poisson(s);
    s.phi_el_v = s.phi_v;
    s.rhov = s.rho_hlv;
    solve_poisson(s);
    s.phi_hl_v = s.phi_v;
    write_field(s.phi_el_v, "potential_el", "potential_biexciton_el_ind", k);
    write_field(s.phi_hl_v, "potential_hl", "potential_biexciton_hl_ind", k);

    // Each hole sees two electrons and one other hole, so the sum is phiv + 2 phi_el_v + phi_hl_v.
    // For the electrons further down the factors are exchanged to 1 and 2.
    form_potential(s, 2.0, s.phi_el_v, 1.0, s.phi_hl_v);
    update_states(s, true);
    ep::gather(s.pts, s.phi_el_v, s.pot_el);
    ep::gather(s.pts, s.phi_hl_v, s.pot_hl);
    s.mat_el = ep::expectation(s.psi_sq_hlv, s.pot_el, s.w_hl);
    // Hole and electron charges give potentials of opposite sign. Negating this value gives the
    // hole repulsion the same sign as mat_elel, which is taken as it stands.
    s.mat_hlhl = -ep::expectation(s.psi_sq_hlv, s.pot_hl, s.w_hl);

    // Still uses the potentials from the start of the iteration; the new hole density enters only
    // in the next one.
    form_potential(s, 1.0, s.phi_el_v, 2.0, s.phi_hl_v);
    update_states(s, false);
    ep::gather(s.pts, s.phi_el_v, s.pot_el);
    ep::gather(s.pts, s.phi_hl_v, s.pot_hl);
    s.mat_hl = ep::expectation(s.psi_sq_elv, s.pot_hl, s.w_el);
    s.mat_elel = ep::expectation(s.psi_sq_elv, s.pot_el, s.w_el);
}

void hartree_iteration(pair_state& s, bool calc_excitonL, std::ostream& file) {
    out::print({"Calculate Hartree correction for ", s.excitonc, "? => calc_excitonL = ", calc_excitonL});
    // When the correction is switched off the starting states stay in place, and closing_records
    // writes the result line instead of the iteration reports.
    if (!calc_excitonL) return;
    for (int k = 1; k <= cn::excitoniterations; ++k) {
        out::print({s.excitonc, " iteration = ", k, " of ", cn::excitoniterations});
        if (s.excitonc == "exciton")
            exciton_iteration(s, k);
        else if (s.excitonc == "biexciton")
            biexciton_iteration(s, k);
        else
            stop("Error coulomb_matrix_element: excitonC ill-defined.");
        // The energy changes are relative to the new energy: a step from 0.100 to 0.125 gives 0.2.
        // In the first iteration the previous energy is the starting one and the old potentials
        // are zero.
        exciton_report_values v{.k = k,
                                .biexciton = s.biexciton(),
                                .single_band = s.modec == "sg_1b",
                                .delta_el = std::abs((s.e_el_prev - s.e_el) / s.e_el),
                                .delta_hl = std::abs((s.e_hl_prev - s.e_hl) / s.e_hl),
                                .delta_el_pot = generalmath::getresidual(s.phi_el_v, s.phi_el_oldv),
                                .delta_hl_pot = generalmath::getresidual(s.phi_hl_v, s.phi_hl_oldv),
                                .e_el = s.e_el,
                                .e_hl = s.e_hl,
                                .e_el0 = s.e_el0,
                                .e_hl0 = s.e_hl0,
                                .mat_el = s.mat_el,
                                .mat_hl = s.mat_hl,
                                .mat_elel = s.mat_elel,
                                .mat_hlhl = s.mat_hlhl,
                                .field = s.field};
        for (std::size_t t = 0; t < 4; ++t)
            v.inter[t] = s.inter[t].real();
        exciton_report(v, file);
        const double r = cn::excitonresidual;
        // All four measures must lie below the residual, two energies and two potentials. The
        // break comes before the warning, so convergence in the last permitted iteration is not
        // reported as a failure.
        if (r > v.delta_el && r > v.delta_el_pot && r > v.delta_hl && r > v.delta_hl_pot) break;
        // Reaching the limit only warns; the run goes on with the states of the last iteration.
        if (k == cn::excitoniterations) {
            out::print({"Warning coulomb_matrix_element: Maximum number of iterations reached!"});
            out::print({std::string(32, ' '), s.excitonc, "-iterations = ", k});
        }
    }
}

// The weight of each spinor component in the four starting spinors.
void spinor_composition(const pair_state& s, const std::string& directory, std::optional<int> step) {
    const std::string path = directoryfileexist::join_path(directory, "spinor_composition.dat");
    result_stream f = ep::open_result(path, step, routine);
    // The file is opened in "kp_6b" mode too, but rows are written for eight-component electron
    // and hole spinors only.
    if (s.modec != "kp_8b") return;
    f << "E field      compositionM(i,:)    SUM(compositionM(i,:))\n";
    for (const array2<cplx>* spinor : {&s.el1, &s.el2, &s.hl1, &s.hl2}) {
        // Comparing addresses tells electron spinors from hole spinors, so that each is summed
        // with the measure its states were normalised with.
        const std::vector<double>& w = spinor == &s.el1 || spinor == &s.el2 ? s.w_el : s.w_hl;
        // Entry 0 is the field, 1 to 8 are the components and 9 is their sum, which is close to 1
        // for a normalised state.
        std::array<double, 10> row{};
        row[0] = s.field;
        for (int c = 1; c <= 8; ++c) {
            double sum = 0.0;
            for (int i = 1; i <= spinor->extent(2) && i <= static_cast<int>(w.size()); ++i)
                sum += std::norm((*spinor)(c, i)) * at1(w, i);
            at1(row, c + 1) = sum;
            row[9] += sum;
        }
        f << ep::data_record(row) << '\n';
    }
}

// The interband elements of the final pair (squared moduli in inter).
void interband_elements(pair_state& s) {
    // The single-band case needs only the overlap of the two envelopes, and the other three
    // entries of inter stay 0.
    if (s.modec == "sg_1b") {
        const std::vector<double>& w = s.w_el;
        const int n = std::min(s.pts.n, static_cast<int>(w.size()));
        cplx o{0.0, 0.0};
        const auto& els = ep::sg_store(routine, 1, 1, s.m);
        const auto& hls = ep::sg_store(routine, 2, s.j, s.n);
        // The complex functions are read from the stores because the sg_psi vectors hold real
        // values. Both carriers must have them, otherwise the real vectors are used.
        if (qm::psi_complexl() && els.psi_complexm.allocated() && hls.psi_complexm.allocated()) {
            for (int i = 1; i <= n; ++i)
                o += std::conj(els.psi_complexm(i, s.m, 1, 1)) * hls.psi_complexm(i, s.n, 1, 1) * at1(w, i);
        } else {
            for (int i = 1; i <= n; ++i)
                o += at1(s.sg_psi_elv, i) * at1(s.sg_psi_hlv, i) * at1(w, i);
        }
        // The squared modulus does not depend on the arbitrary phases of the two states.
        s.inter[0] = {std::norm(o), 0.0};
        return;
    }
    if (s.modec == "kp_6b") {
        out::print({"Warning coulomb_matrix_element: Calculation of 'inter_matV' not tested yet"});
        out::print(
            {"for combination of single-band for electrons and 6x6 k.p for holes (", s.excitonc, ")."});
        // Single-band electrons have no spinors, so two are built from the same envelope, one in
        // row 1 and one in row 2. The rows left at zero include 3 to 8, where the six hole
        // components are.
        s.el1.allocate({8, s.pts.n}, {0.0, 0.0});
        s.el2.allocate({8, s.pts.n}, {0.0, 0.0});
        for (int i = 1; i <= s.pts.n; ++i) {
            s.el1(1, i) = {at1(s.sg_psi_elv, i), 0.0};
            s.el2(2, i) = {at1(s.sg_psi_elv, i), 0.0};
        }
    }
    // Circular polarisation in the x-y plane, (1, i, 0) / sqrt(2), which has unit length as 0.5 +
    // 0.5 = 1.
    const std::array<cplx, 3> pol{cplx{1.0 / std::sqrt(2.0), 0.0}, cplx{0.0, 1.0 / std::sqrt(2.0)},
                                  cplx{0.0, 0.0}};
    const cplx one{1.0, 0.0};
    namespace om = opticalmatrixelements;
    // The electron index changes slowest: el1 with hl1 and hl2, then el2 with hl1 and hl2.
    // closing_records prints the four values in this order.
    const std::array<cplx, 4> mk{
        om::optical_matrix_element_kp(1, s.el1, s.hl1, pol, one),
        om::optical_matrix_element_kp(1, s.el1, s.hl2, pol, one),
        om::optical_matrix_element_kp(1, s.el2, s.hl1, pol, one),
        om::optical_matrix_element_kp(1, s.el2, s.hl2, pol, one),
    };
    for (std::size_t t = 0; t < 4; ++t)
        s.inter[t] = {std::norm(mk[t]), 0.0};
}

void closing_records(const pair_state& s, std::ostream& file) {
    if (s.modec == "sg_1b") {
        file << ep::title_record("E field [V/m], E_el0 - E_hl0 [eV], REAL(inter_matV(1))") << '\n';
        file << ep::data_record({s.field, s.e_el0 - s.e_hl0, s.inter[0].real()}) << '\n';
        return;
    }
    file << ep::title_record("E field [V/m], E_el0 - E_hl0 [eV], REAL(inter_matV), REAL(SUM(inter_matV))/4")
         << '\n';
    double sum = 0.0;
    for (const cplx& x : s.inter)
        sum += x.real();
    // The last value is the mean of the four elements: 0.4, 0.2, 0.2 and 0.4 give 0.25 * 1.2 =
    // 0.3.
    file << ep::data_record({s.field, s.e_el0 - s.e_hl0, s.inter[0].real(), s.inter[1].real(),
                             s.inter[2].real(), s.inter[3].real(), 0.25 * sum})
         << '\n';
}

// The starting states of the pair from the store of cluster 1.
void starting_states(pair_state& s) {
    // Reads the states already in the stores without solving anything. The densities it adds to
    // must be zero beforehand and are left unscaled; the caller applies the factor once for both
    // carriers.
    if (s.modec != "kp_8b") {
        const auto& els = ep::sg_store(routine, 1, 1, s.m);
        s.e_el0 = ep::add_sg_state(els, s.m, s.sg_psi_elv, s.psi_sq_elv);
    } else {
        const auto& els = ep::kp_store(routine, 1, s.m + 1);
        ep::copy_kp_state(els, s.m, 1, s.el1, s.psi_sq_elv);
        ep::copy_kp_state(els, s.m + 1, 1, s.el2);
        s.e_el0 = els.eigenvaluesv(s.m, 1, 1, 1);
    }
    if (s.modec == "sg_1b") {
        const auto& hls = ep::sg_store(routine, 2, s.j, s.n);
        s.e_hl0 = ep::add_sg_state(hls, s.n, s.sg_psi_hlv, s.psi_sq_hlv);
    } else {
        const auto& hls = ep::kp_store(routine, 2, s.n + 1);
        // Six-component hole spinors go to row 3 onwards, the same placing that update_multi_band
        // uses.
        const int first_row = s.modec == "kp_8b" ? 1 : 3;
        ep::copy_kp_state(hls, s.n, first_row, s.hl1, s.psi_sq_hlv);
        ep::copy_kp_state(hls, s.n + 1, first_row, s.hl2);
        s.e_hl0 = hls.eigenvaluesv(s.n, 1, 1, 1);
    }
}

} // namespace

void coulomb_matrix_element(std::string_view directory, std::optional<int> step, double lever_arm,
                            double voltage_offset, int j, bool calc_excitonL) {
    // Runs only with at least one quantum cluster, and works on the first. Either screening option
    // replaces the whole calculation, with electron-hole screening taking precedence. Otherwise
    // the order is fixed: mode and state numbers, then weights and arrays, starting states,
    // composition file, iterations and finally the interband elements.
    if (qm::def_quantum_modelsm.empty()) return;
    if (cn::electronholescreeningl) {
        el_hl_screening(directory, step, j, calc_excitonL);
        return;
    }
    if (cn::impurityscreeningl) {
        impurityscreening();
        return;
    }
    out::print({"Coulomb matrix element..."});
    pair_state s;
    // Both carriers need two states for a biexciton; two electrons with one hole are still handled
    // as an exciton.
    s.excitonc =
        cn::totalnumelstatesexciton == 2 && cn::totalnumhlstatesexciton == 2 ? "biexciton" : "exciton";
    out::print({"excitonC = ", s.excitonc});
    const auto& rec = qm::def_quantum_modelsm.front();
    // A hole equation beyond those present ends the call quietly before any file is opened; j = 1
    // is not tested here.
    if (j > 1 && j > rec.sg_chargeV[1].num_sg) return;
    out::print({"Now get E field..."});
    s.field = voltage_offset / (lever_arm * mod_input_scaling::l0) * 1e-5;
    out::print({"Electric field = ", static_cast<float>(s.field), " [V/m]"});
    // A cluster whose models give no usable pair also returns without output.
    const auto mode = ep::pair_mode(rec);
    if (!mode) return;
    s.modec = *mode;
    ep::print_mode(s.modec);

    s.m = cn::excitonelectronstatenumber;
    s.n = cn::excitonholestatenumber;
    s.j = j;
    s.pts = ep::cluster1_points();
    // The weights depend on the mode and on s.j, so both must be set before this line.
    s.w_el = s.modec == "kp_8b" ? state_measures::kp(1, 1) : state_measures::single_band(1, 1, 1, 1);
    s.w_hl = s.modec == "sg_1b" ? state_measures::single_band(1, 2, s.j, 1) : state_measures::kp(1, 2);
    const int N = s.pts.n, L = gitter::lengvecv;
    // Only the arrays of the chosen mode are allocated. In "kp_6b" the electron spinors stay empty
    // until interband_elements builds them.
    if (s.modec == "kp_8b") {
        for (auto* a : {&s.el1, &s.el2})
            a->allocate({8, N}, {0.0, 0.0});
    } else {
        s.sg_psi_elv = zeros(N);
    }
    if (s.modec == "sg_1b") s.sg_psi_hlv = zeros(N);
    if (s.modec != "sg_1b")
        for (auto* a : {&s.hl1, &s.hl2})
            a->allocate({8, N}, {0.0, 0.0});
    // The figures match the two loops below, nine vectors of length L and five of length N; a
    // vector added there has to be counted here.
    memorymanagement::printrequiredmemory(5LL * N + 9LL * L, "REAL", "Allocate arrays (for exciton):");
    for (auto* v : {&s.rhov, &s.rho_elv, &s.rho_hlv, &s.phi_v, &s.phi_el_v, &s.phi_hl_v, &s.phi_el_oldv,
                    &s.phi_hl_oldv, &s.phi2v})
        *v = zeros(L);
    for (auto* v : {&s.psi_sq_elv, &s.psi_sq_hlv, &s.potv, &s.pot_el, &s.pot_hl})
        *v = zeros(N);

    starting_states(s);
    const std::string dir(fortran_text::trim(directory));
    // Must come before the iterations, which overwrite the spinors, as the file describes the
    // starting states.
    if (s.modec != "sg_1b") spinor_composition(s, dir, step);
    // The first iteration saves these as its previous energies, so its change is measured from the
    // starting states.
    s.e_el = s.e_el0;
    s.e_hl = s.e_hl0;
    scale(s.psi_sq_hlv, ep::density_scale);
    scale(s.psi_sq_elv, ep::density_scale);

    // The conduction number in the name is fixed text, while the valence number follows j and
    // keeps the files of different hole equations apart.
    const std::string name = s.excitonc + "_energy" + std::string(grid_sources::dimensionc()) + "cb001_vb" +
                             zero_padded_integer::int_to_char999(j) + ".dat";
    const std::string path = directoryfileexist::join_path(dir, name);
    result_stream file = ep::open_result(path, step, routine);
    hartree_iteration(s, calc_excitonL, file);
    // Uses whatever states the pair holds now: those of the last iteration, or the starting ones
    // if the correction was off.
    interband_elements(s);
    if (!calc_excitonL) closing_records(s, file);
    // Closing first flushes the buffer, so that the test below also catches a write that fails
    // only at that point.
    file.close();
    if (!file) stop(std::string("Error coulomb_matrix_element: cannot write the file '") + path + "'.");
}

} // namespace sq3::out_routines3d
