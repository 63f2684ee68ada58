// The two screening variants of the dot exciton output: one carrier in the
// potential of the ionised dopants, and the damped iteration of an uncharged
// electron-hole pair in the potential of its own charge. Both add their
// potential to phiv for the rest of the output step; a second call in the
// same step first takes back what the first one added, so the potential
// enters once per step.
#include "DFT/mod_dft_linear_poisson3d.hpp"
#include "common/directoryfileexist.hpp"
#include "common/fortran_text.hpp"
#include "common/one_based.hpp"
#include "common/output.hpp"
#include "common/result_stream.hpp"
#include "common/stop.hpp"
#include "common/zero_padded_integer.hpp"
#include "control_routines/control_numeric.hpp"
#include "densities/dopant_density.hpp"
#include "electronic_structure/calc_new_kp_states/mod_calculate_eigenstates.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/grid_sources.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "output/control_output.hpp"
#include "output/out_avs.hpp"
#include "profiles/band_edges.hpp"
#include "profiles/coulomb_matrix_element.hpp"
#include "profiles/exciton_pair.hpp"
#include "profiles/sg_state_output.hpp"
#include "store_data/potentials/potentials.hpp"

#include <cmath>
#include <string>
#include <vector>

namespace sq3::out_routines3d {

namespace {

namespace cn = control_numeric;
namespace co = control_output;
namespace ep = exciton_pair;
namespace qm = quantum_models;

// Passed as the index to the closing outputs of both variants, where other callers pass a sweep
// index; the files of single iterations are numbered by the loop counter instead.
constexpr int screening_index = 111;

// A view, not a copy: writing through it changes the shared potential itself.
std::span<double> phiv_span() {
    return {potentials::phiv.data(), static_cast<std::size_t>(gitter::lengvecv)};
}

// The name serves both as the label of the data and as the file name. The flag that
// outputfermilevels derives from the resolution setting is fixed to true here.
void write_field(std::span<const double> v, const std::string& name) {
    out_avs::write_vector_avs(v, true, name, name, co::band_struc_directory_out);
}

// Prints the reason before ending the run. It must not return, because the code after each check
// relies on the tested condition.
[[noreturn]] void fail(const std::string& text) {
    out::line(text);
    stop();
}

// The lowest (K + 1) / 2 single-band states of each carrier, each counted
// once per spin state (k = 1 .. K), times 1e30.
void pair_density(int K, int j, std::vector<double>& psi_sq_elv, std::vector<double>& psi_sq_hlv,
                  std::vector<double>& sg_psi_elv, std::vector<double>& sg_psi_hlv) {
    // The same arrays are used again in each iteration and the states are added onto them, so
    // without the reset the densities of earlier iterations would pile up.
    std::fill(psi_sq_elv.begin(), psi_sq_elv.end(), 0.0);
    std::fill(psi_sq_hlv.begin(), psi_sq_hlv.end(), 0.0);
    // Electrons come from equation 1, holes from equation j. Integer division rounds up, so an odd
    // K still gets its last, singly counted state: K = 3 asks for 2 states.
    const auto& els = ep::sg_store("el_hl_screening", 1, 1, (K + 1) / 2);
    const auto& hls = ep::sg_store("el_hl_screening", 2, j, (K + 1) / 2);
    for (int k = 1; k <= K; ++k) {
        // Two successive spin states share one spatial state: k = 1, 2, 3 gives s = 1, 1, 2, so
        // for K = 3 the first state counts twice and the second once.
        const int s = (k + 1) / 2;
        out::print({"num_el_spin, num_el = ", k, s});
        out::print({"num_hl_spin, num_hl = ", k, s});
        ep::add_sg_state(els, s, sg_psi_elv, psi_sq_elv);
        ep::add_sg_state(hls, s, sg_psi_hlv, psi_sq_hlv);
    }
    for (double& x : psi_sq_hlv)
        x *= ep::density_scale;
    for (double& x : psi_sq_elv)
        x *= ep::density_scale;
}

} // namespace

// A single pass without iteration: the dopant density is computed in the potential free of earlier
// screening, Poisson's equation turns it into phi_v, and the states of the bound carrier are
// recalculated in the sum.
void impurityscreening() {
    out::print({"impurity charge screening..."});
    // With both flags set the donor case runs, since the choice of carrier below looks at the
    // donor flag alone.
    if (!cn::impurityscreeningdonorl && !cn::impurityscreeningacceptorl)
        fail("Error ImpurityScreening: Something went wrong. Either donor or acceptor should be true.");
    // Donors bind electrons (conduction band), acceptors holes; n is a band number here.
    const bool cb = cn::impurityscreeningdonorl;
    const std::string_view carrier = cb ? "el" : "hl";
    const int n = cb ? cn::excitonelectronstatenumber : cn::excitonholestatenumber;
    // This return and the one after the equation check come before the potential is touched, so
    // phiv then keeps whatever an earlier call added.
    if (qm::def_quantum_modelsm.empty()) return;
    const auto& rec = qm::def_quantum_modelsm.front();
    out::print({"number of single-band Schroedinger equation = ", rec.sg_chargeV[cb ? 0 : 1].num_sg});
    // True when band n is "sg_1b" in each of the num_mat_qc materials. The bounds are tested
    // before the element is read, so a table that is not allocated or too small gives false.
    const auto all_sg = [&rec, n](const array2<std::string>& kinds) {
        for (int i = 1; i <= rec.num_mat_qc; ++i) {
            if (!kinds.allocated() || n < 1 || n > kinds.extent(2) || i > kinds.extent(1)) return false;
            if (fortran_text::trim(kinds(i, n)) != "sg_1b") return false;
        }
        return true;
    };
    if (!all_sg(rec.treat_elc) && !all_sg(rec.treat_hlc)) return;
    ep::print_mode("sg_1b");

    const int L = gitter::lengvecv;
    // phi_v and dopantdensv are initialised as copies of the zeroed rhov, so rhov has to stay
    // first in this declaration.
    std::vector<double> rhov(static_cast<std::size_t>(L), 0.0), phi_v(rhov), dopantdensv(rhov);
    // Has to precede dopant_density, which takes phiv as input, and the output of the previous
    // potential; otherwise both would include the contribution of an earlier call.
    ep::take_back_screening();
    out::print({"Getting density of dopants."});
    mod_dopant_density::dopant_density(phiv_span(), dopantdensv);
    rhov = dopantdensv;
    out::print({"Solving linear Poisson equation."});
    mod_dft_linear_poisson3d::dft_linear_poisson3d(phi_v, "rh", rhov);
    // Written before the addition below, because afterwards phiv holds the total and the potential
    // without dopants is no longer at hand.
    out::print({"Writing previous electrostatic potential: ", "potential_no_impurities_ind"});
    write_field(phiv_span(), "potential_no_impurities_ind");
    out::print({"Writing electrostatic potential due to dopants: ", "potential_impurities_only_ind"});
    write_field(phi_v, "potential_impurities_only_ind");
    auto phi = phiv_span();
    for (std::size_t a = 0; a < phi.size(); ++a)
        phi[a] += phi_v[a];
    // Hands over exactly the field just added, since the next take_back_screening must remove the
    // same amount.
    ep::keep_screening(phi_v);
    out::print({"Writing total electrostatic potential: ", "potential_impurities_total_ind"});
    write_field(phiv_span(), "potential_impurities_total_ind");
    // Only the selected carrier is solved again, and before the output, so that the levels written
    // next belong to the total potential.
    mod_calculate_eigenstates::calculate_eigenstates(phiv_span(), carrier);
    out_routines::ev_and_ef_out_sg(carrier, n, cb ? co::sg_cb_min_ev_out : co::sg_vb_min_ev_out,
                                   cb ? co::sg_cb_max_ev_out : co::sg_vb_max_ev_out, co::sg_directory_out,
                                   co::sg_scale_out, screening_index);
    profiles::outputbandedgesfermilevels(co::band_struc_directory_out, co::current_directory_out,
                                         screening_index);
}

// Each iteration turns the pair density into a charge, solves for its potential, mixes that with
// the previous one, recalculates both carriers and forms the next density. During the loop phiv
// stays unchanged; a potential is added to it only at the end.
void el_hl_screening(std::string_view directory, std::optional<int> step, int j, bool calc_excitonL) {
    constexpr const char* routine = "el_hl_screening";
    out::print({"electron-hole screening..."});
    if (qm::def_quantum_modelsm.empty()) return;
    const auto& rec = qm::def_quantum_modelsm.front();
    // A hole equation beyond those available ends the call quietly: with 2 equations, j = 3
    // returns before any file is opened. j = 1 is not tested here.
    if (j > 1 && j > rec.sg_chargeV[1].num_sg) return;
    const auto mode = ep::pair_mode(rec);
    if (!mode) return;
    ep::print_mode(*mode);
    // Equal numbers let the single K below serve both carriers in pair_density.
    if (cn::totalnumelstatesexciton != cn::totalnumhlstatesexciton)
        fail("Error el_hl_screening: Number of electron and hole states must be equal (i.e. uncharged "
             "'exciton').");
    // The pair density and the state updates are single-band only: in a k.p
    // mode the loop would solve for zero charge and compare energies that
    // never change.
    if (*mode != "sg_1b")
        fail("Error el_hl_screening: The electron-hole screening needs single-band electrons and holes "
             "(modeC = 'sg_1b'), but modeC = '" +
             *mode + "'.");

    const int L = gitter::lengvecv;
    // m and n select the two states whose energies are followed, while K sets how many spin states
    // form the density; the two choices are independent.
    const int m = cn::excitonelectronstatenumber, n = cn::excitonholestatenumber;
    const int K = cn::totalnumelstatesexciton;
    const double alpha = cn::currentblockrelaxationfermi3d;
    const double q = std::abs(mod_physical_constants::electron_charge);
    const ep::cluster_points pts = ep::cluster1_points();
    // Two lengths are in play: potentials and charges cover all uL unknowns of the grid, wave
    // functions and densities only the uN points of the cluster. scatter carries the densities
    // from the second to the first.
    const std::size_t uL = static_cast<std::size_t>(L), uN = static_cast<std::size_t>(pts.n);
    std::vector<double> rhov(uL, 0.0), rho_el(uL, 0.0), rho_hl(uL, 0.0), phi_v(uL, 0.0), phi_new(uL, 0.0),
        phi_prev(uL, 0.0), damping_phiv(uL, 0.0), phi2v(uL, 0.0);
    std::vector<double> psi_sq_elv(uN, 0.0), psi_sq_hlv(uN, 0.0), sg_psi_elv(uN, 0.0), sg_psi_hlv(uN, 0.0);

    // Otherwise phi2v would contain the potential of an earlier call in addition to the new one.
    ep::take_back_screening();
    // The first iteration solves Poisson's equation before it recalculates any state, so its
    // density must come from the states already stored.
    pair_density(K, j, psi_sq_elv, psi_sq_hlv, sg_psi_elv, sg_psi_hlv);
    // Asks the store at each call instead of keeping a value, so that the energies read after
    // calculate_eigenstates are the new ones.
    const auto energy = [](int carrier, int sg, int state) {
        return ep::sg_store("el_hl_screening", carrier, sg, state).eigenvaluesv(state, 1, 1);
    };
    // These starting energies and gap0 stay fixed as the reference for the screening energy; e_el
    // and e_hl move with the iteration.
    const double e_el0 = energy(1, 1, m), e_hl0 = energy(2, j, n);
    double e_el = e_el0, e_hl = e_hl0;
    const double gap0 = e_el0 - e_hl0;

    // For j = 2 on a 3D grid the name is "el_hl_screening_energy3Dcb001_vb002.dat".
    const std::string dir(fortran_text::trim(directory));
    const std::string path = directoryfileexist::join_path(
        dir, std::string("el_hl_screening_energy") + std::string(grid_sources::dimensionc()) + "cb001_vb" +
                 zero_padded_integer::int_to_char999(j) + ".dat");
    result_stream file = ep::open_result(path, step, routine);
    out::print(
        {"Calculate Hartree correction for electron-hole screening? => calc_excitonL = ", calc_excitonL});
    out::print({"==> no Hartree correction!!!"});

    if (calc_excitonL) {
        for (int it = 1; it <= cn::excitoniterations; ++it) {
            out::print({"el-hl screening iteration = ", it});
            // Electrons enter with -q and holes with +q, so equal local densities cancel and only
            // their difference acts as a source.
            ep::scatter(pts, psi_sq_elv, -q, rho_el);
            ep::scatter(pts, psi_sq_hlv, q, rho_hl);
            std::fill(phi_v.begin(), phi_v.end(), 0.0);
            // Must be saved before phi_new is overwritten. In the first iteration it is zero.
            phi_prev = phi_new;
            for (std::size_t a = 0; a < uL; ++a)
                rhov[a] = rho_el[a] + rho_hl[a];
            mod_dft_linear_poisson3d::dft_linear_poisson3d(phi_v, "rh", rhov);
            phi_new = phi_v;
            out::print({"Damping parameter for electron-hole screening = ", alpha});
            const auto phi = phiv_span();
            for (std::size_t a = 0; a < uL; ++a) {
                // alpha is the weight of the previous solution. With alpha = 0.25 the first
                // iteration applies 0.75 of the new potential, as phi_prev is still zero; the
                // second applies 0.75 of the new one plus 0.25 of the first undamped one.
                damping_phiv[a] = (1.0 - alpha) * phi_new[a] + alpha * phi_prev[a];
                // The sum goes into a separate array: adding to phiv here would stack the
                // potentials of successive iterations.
                phi2v[a] = phi[a] + damping_phiv[a];
            }
            const std::string iii = zero_padded_integer::int_to_char999(it);
            write_field(phi_new, "potential_elhl_screening_ind" + iii);
            // With alpha = 0 the damped field equals phi_new, which has just been written.
            if (alpha != 0.0) write_field(damping_phiv, "potential_elhl_screening_damp_ind" + iii);
            write_field(phi2v, "potential_elhl_screening_total_ind" + iii);

            // Both carriers are solved in the same phi2v before the density is rebuilt, so that
            // electrons and holes of the next charge belong to one potential.
            mod_calculate_eigenstates::calculate_eigenstates(phi2v, "hl");
            mod_calculate_eigenstates::calculate_eigenstates(phi2v, "el");
            pair_density(K, j, psi_sq_elv, psi_sq_hlv, sg_psi_elv, sg_psi_hlv);
            const double e_hl_old = e_hl, e_el_old = e_el;
            e_hl = energy(2, j, n);
            e_el = energy(1, 1, m);
            // Changes are relative to the new energy: from 1.000 to 1.002 gives about 0.002. An
            // energy of exactly 0 gives no finite value, and the test below then does not end the
            // loop.
            const double delta_el = std::abs((e_el_old - e_el) / e_el);
            const double delta_hl = std::abs((e_hl_old - e_hl) / e_hl);
            out::print({"convergence (el-hl screening iteration, delta_el, delta_hl): "});
            out::print({it, delta_el, delta_hl});
            // Positive when the pair gap has shrunk: 1.500 at the start and 1.490 now gives 0.010,
            // printed as 10 meV.
            const double delta_el_hl = gap0 - (e_el - e_hl);
            out::print({"Additional screening energy wrt to el/hl one-particle states:"});
            out::print(
                {"  correction due el-hl screening = ", static_cast<float>(1000.0 * delta_el_hl), " meV"});
            if (it == 1)
                file << ep::title_record(
                            "E_el - E_hl, E_el0 - E_hl0, E_el,         E_hl,         Delta_el_hl,  "
                            "delta_el,    delta_hl")
                     << '\n';
            file << ep::data_record({e_el - e_hl, gap0, e_el, e_hl, delta_el_hl, delta_el, delta_hl}) << '\n';
            // Both carriers must fall below the residual. The comparison is strict, so a residual
            // of 0 runs through all iterations. The row is written first, so the converged values
            // are in the file.
            if (cn::excitonresidual > delta_el && cn::excitonresidual > delta_hl) break;
            // Reached only without convergence, since a last iteration that converges has already
            // left the loop.
            if (it == cn::excitoniterations) {
                out::print({"Warning coulomb_matrix_element: Maximum number of iterations reached!"});
                out::print({"                                el-hl-screening-iterations = ", it});
            }
        }
    }
    // Without calc_excitonL phi_v is still zero: the potential keeps its values and a zero field
    // is recorded, but the band edges are still written.
    auto phi = phiv_span();
    for (std::size_t a = 0; a < uL; ++a)
        phi[a] += phi_v[a];
    ep::keep_screening(phi_v);
    profiles::outputbandedgesfermilevels(co::band_struc_directory_out, co::current_directory_out,
                                         screening_index);
    file.close();
    // Tested after closing, so that an error raised by the close is reported too.
    if (!file) fail("Error el_hl_screening: cannot write the file '" + path + "'.");
}

} // namespace sq3::out_routines3d
