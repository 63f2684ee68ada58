// The current-Poisson iteration of one bias step: makes the potential phiv
// and the quasi-Fermi levels fermi_nv, fermi_pv consistent by alternating
// the current equations at fixed potential with the Poisson equation (or, in
// the quantum mode, the Schroedinger-Poisson system) at fixed levels, or by
// replacing the current solve with a coupled Newton step, until the
// relative squared changes of one iteration fall below
// "current-poisson-residual". Every call ends with the contact currents.
// The driver sets poisson_control::classl (classical or quantum) before.
//
// Methods ("current-poisson-method" of the simulation's dimension):
// "blockit" block-iterative; "coupled" and "anisotr" the coupled method,
// which in 2D and 3D writes one convergence log per bias step:
// <current output>current-poisson-iterations<dim>_log<step>.dat.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace sq3::mod_current_poisson {

// `sweep_step` (0 .. 999) numbers the log of the coupled method in 2D/3D.
void current_poisson(std::optional<int> sweep_step = std::nullopt);

// With initialise: opens `filename` as the log (anew) and writes its header.
// Otherwise: one row of the changes of phiv, fermi_nv, fermi_pv against the
// three saved vectors, which then take the present values. Every row is
// flushed.
void reportcurrentpoissonconvergence(int iteration, std::vector<double>& phi_oldv,
                                     std::vector<double>& fermi_n_oldv, std::vector<double>& fermi_p_oldv,
                                     bool initialise = false,
                                     std::optional<std::string> filename = std::nullopt);

// The coupled Newton step; tests put a stand-in in its place.
extern void (*coupled_step)(bool poissonl, bool fermi_nl, bool fermi_pl);

// The bias steps (the driver's step numbers; -1 without one) whose
// iteration ended at its limit, in the order they ran.
extern std::vector<int> unconverged_steps;

void reset();

} // namespace sq3::mod_current_poisson

namespace sq3::mod_current_poisson2d {

// The current-Poisson-Schroedinger iteration of a 2D device (the driver has
// set poisson_control::classl false and solved the step's
// Schroedinger-Poisson problem). "blockit" is the block-iterative method of
// current_poisson. The coupled method restarts every call from the
// classical state (phiv = builtinpotential_clv, both levels at
// fermi_equilibrium): four classical current and Poisson passes and one
// coupling step, then, in the quantum mode, coupled Newton steps of
// potential and levels, each followed by new eigenstates, until the
// potential's change falls below "current-poisson-residual"; closing
// Schroedinger-Poisson and current solves, each logged in the step's
// convergence log. It leaves classl false and builtinpotentialv equal to
// the classical built-in potential. `sweep_step` numbers the log.
void current_poisson_sg2d(std::optional<int> sweep_step);

} // namespace sq3::mod_current_poisson2d
