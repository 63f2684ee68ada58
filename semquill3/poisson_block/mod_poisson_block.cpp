/*
 * Takes a Poisson problem from set-up through solution to release, and builds the equilibrium
 * potential on top of that. A solve defines clusters, matrix, fixed values and scaling in the
 * global store, runs the nonlinear solver on phiv and then frees the store. The built-in
 * calculation first fills phiv with a guess, sets the control flags the solve reads, and
 * afterwards copies phiv to the built-in potentials. Its quantum mode starts from the result of
 * its classical mode, so the classical one has to run first.
 */
#include "poisson_block/mod_poisson_block.hpp"

#include "common/output.hpp"
#include "common/stop.hpp"
#include "densities/densities.hpp"
#include "densities/dopant_density.hpp"
#include "densities/mod_get_intrinsic_dens.hpp"
#include "grid_and_geometry/gitter.hpp"
#include "grid_and_geometry/structure_functions.hpp"
#include "input_parser/common_input_parser/module_common_masks.hpp"
#include "input_parser/constants_and_scaling.hpp"
#include "numerical_library/timetest.hpp"
#include "poisson_block/poisson_control.hpp"
#include "poisson_block/setup_poisson/mod_deallocate_poisson.hpp"
#include "poisson_block/setup_poisson/mod_define_poisson_clusters.hpp"
#include "poisson_block/setup_poisson/mod_scale_poisson.hpp"
#include "poisson_block/setup_poisson/mod_set_dirichlet_poisson.hpp"
#include "poisson_block/setup_poisson/poisson.hpp"
#include "store_data/fermi_level.hpp"
#include "store_data/physical_data.hpp"
#include "store_data/potentials/potentials.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sq3::mod_poisson_block {

namespace g = gitter;

namespace {

// With restart left at true the clock begins anew, so successive labels time one step apiece. The
// last step of a series passes false.
void timing(const char* label, bool restart = true) {
    test_time::get_cpu_time(label);
    if (restart) test_time::initialize_cpu_time();
}

} // namespace

// The outcome is held until the store has been released, so a solve that fails to converge frees
// its problem just as a converged one does. The solver mode follows classl, which must be set
// before the call.
mod_non_linear_poisson::outcome poisson_block() {
    definepoissonproblem(true);
    const auto o = mod_non_linear_poisson::non_linear_poisson(poisson_control::classl ? "class" : "fully");
    mod_deallocate_poisson::deallocate_poisson();
    return o;
}

void definepoissonproblem(bool fill_cluster_map) {
    test_time::initialize_cpu_time();
    out::line("Poisson block: Define Poisson problem.");
    mod_define_poisson_clusters::define_poisson_clusters(true);
    timing("Time for defining Poisson problem:");
    if (fill_cluster_map) {
        // The map is filled once and then reused for as long as the flag stays true; clearing the
        // flag makes the next call with fill_cluster_map rebuild it.
        if (!g::poissonclusterpointsl) {
            out::line(" Poisson block: Setup Poisson cluster points.");
            out::line("  This subroutine probably has to be called only once.");
            out::line("  (be careful for Fermi contacts or built-in potential)");
            setpoissonclusterpoints();
            g::poissonclusterpointsl = true;
        }
        timing("Time for SetPoissonClusterPoints:");
    }
    out::line("Poisson block: Setup Poisson matrix.");
    mod_deallocate_poisson::poissonmatrix();
    timing("Time for setup of Poisson matrix:");
    out::line("Poisson block: Set Dirichlet boundary conditions.");
    mod_set_dirichlet_poisson::set_dirichlet_poisson();
    timing("Time for set_dirichlet_poisson:");
    mod_scale_poisson::scale_poisson();
    timing("Time for scaling Poisson:", false);
}

void setpoissonclusterpoints() {
    auto& map = g::poissonclusterpointsv;
    if (static_cast<int>(map.size()) != g::lengvecv) map.allocate({g::lengvecv}, 0);
    // The zeros are needed even when the storage is reused: the loop below takes a nonzero entry
    // as already decided and would keep a stale cluster number.
    map.fill(0);
    // Two octants in one dimension, four in two and eight in three.
    const int noct = 1 << module_common_masks::domain_dimension;
    // The contact of an unknown: the octants of its node that own it, in
    // ascending order; the first whose cell lies in a contact gives it. One
    // pass over the nodes visits every unknown at its own node.
    for (int k = 1; k <= g::n_3; ++k)
        for (int j = 1; j <= g::n_2; ++j)
            for (int i = 1; i <= g::n_1; ++i) {
                // A zero in pointinfom means that the octants of the node share one unknown;
                // otherwise each octant is asked for its own address.
                const bool single = g::pointinfom(i, j, k) == 0;
                const int a = g::addressm(i, j, k);
                for (int o = 1; o <= noct; ++o) {
                    const int t = single ? a : structure_functions::get_address(i, j, k, o);
                    if (map(t) != 0) {
                        // A shared unknown is settled by its first contact, so the remaining
                        // octants are skipped. At a multiple point a later octant may belong to
                        // another unknown, so the search goes on.
                        if (single) break;
                        continue;
                    }
                    map(t) = poisson::poisson_contact_cells.owner(g::adjoining_coordm(o, i, j, k));
                }
            }
}

void calcbuiltinpotential(std::string_view cl_or_qm_c) {
    out::line("Equilibrium calculation.");
    if (cl_or_qm_c == "cl") {
        out::line("Calculate built-in potential classically (no quantum mechanics).");
        out::line(" ==> nonlinear Poisson equation");
        poisson_control::classl = true;
        out::line("Calculating starting value (initial guess) for electrostatic potential.");
        mod_starting_potential::starting_potential(potentials::phiv.flat());
    } else if (cl_or_qm_c == "qm") {
        out::line("Calculate built-in potential quantum mechanically.");
        out::line(" ==> nonlinear Schroedinger-Poisson equation");
        poisson_control::classl = false;
        out::line(" Using classical built-in potential as initial guess for electrostatic potential.");
        // Rests on an earlier "cl" call, which fills builtinpotential_clv further down.
        potentials::phiv = potentials::builtinpotential_clv;
    } else {
        out::line("Error CalcBuiltInPotential: 'cl_or_qm_C' ill-defined.");
        stop();
    }
    poisson_control::built_inl = true;
    poisson_block();
    if (cl_or_qm_c == "cl") {
        out::line("Updating classical built-in potential.");
        potentials::builtinpotential_clv = potentials::phiv;
    }
    out::line("Updating built-in potential.");
    potentials::builtinpotentialv = potentials::phiv;
    out::line("Calculate intrinsic density for built-in potential.");
    mod_get_intrinsic_dens::get_dens_intrinsicv(potentials::builtinpotentialv.flat());
    // Lowered only here, so built_inl is true during the intrinsic densities as well as during the
    // solve.
    poisson_control::built_inl = false;
}

} // namespace sq3::mod_poisson_block

namespace sq3::mod_starting_potential {

namespace g = gitter;

// Chooses the potential v that puts a band edge at the Fermi level, that is ec - q * v = ef for
// donors. With ec / q = 0.7, ev / q = -0.4 and ef = 0, excess donors give 0.7, excess acceptors
// -0.4 and equal doping 0.15.
void starting_potential(std::span<double> phi) {
    if (static_cast<int>(phi.size()) != g::lengvecv) {
        out::line("Error starting_potential: ElectrostaticPotentialV has incorrect size.");
        stop();
    }
    namespace pd = physical_data;
    const double q = std::abs(mod_physical_constants::electron_charge);
    // The electrolyte mask is optional; it is read only when it exists and covers the unknowns.
    const bool electrolyte =
        g::electrolyte_presentm.allocated() && g::electrolyte_presentm.extent(1) >= g::lengvecv;
    for (int i = 1; i <= g::lengvecv; ++i) {
        double total = 0.0, nd = 0.0, na = 0.0;
        mod_dopant_density::getdopingdensity(i, total, &nd, &na);
        const double ef = (fermi_level::fermi_nv(i) + fermi_level::fermi_pv(i)) * 0.5;
        // The extreme start values give way to the first band read, which leaves the lowest
        // conduction edge in ec and the highest valence edge in ev.
        double ec = std::numeric_limits<double>::max();
        for (int j = 1; j <= pd::num_cond_bandsv(i); ++j)
            ec = std::min(ec, pd::e_cm(j, i));
        double ev = -std::numeric_limits<double>::max();
        for (int j = 1; j <= pd::num_val_bandsv(i); ++j)
            ev = std::max(ev, pd::e_vm(j, i));
        double v = 0.0;
        if (nd > na)
            v = ec / q - ef / q;
        else if (nd < na)
            v = ev / q - ef / q;
        else
            v = (ec / q + ev / q) * 0.5 - ef / q;
        // Comes after the doping cases because it overrides whichever of them applied.
        if (electrolyte && g::electrolyte_presentm(i, 1) == 1) v = 0.0;
        phi[static_cast<std::size_t>(i - 1)] = v;
    }
}

} // namespace sq3::mod_starting_potential
