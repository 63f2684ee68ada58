// The Newton callbacks of the predictor-corrector Schroedinger-Poisson
// iteration: the residual F = A phi - b(phi), the gradient J F and the
// correction J dx = -F, where the carrier charge is the predicted one: the
// densities of the stored quantum states, computed at potv_old, shifted by
// phi - potv_old. Away from quantum clusters, and at phi = potv_old, they are
// the classical callbacks. potv_old must hold the potential of the last
// quantum solve while any of them runs.
#pragma once

#include <span>

namespace sq3::routines_sg_pois_pece {

void calc_fct_newt_sg_pois(std::span<const double> phiv, std::span<double> f);
void calc_grad_newt_sg_pois(std::span<const double> phiv, std::span<const double> f, std::span<double> g);
// "cg" takes the Jacobi preconditioner in every dimension; no incomplete
// factor is built.
void newton_corr_sg_pois(std::span<double> dx, std::span<const double> phiv, std::span<const double> f);

} // namespace sq3::routines_sg_pois_pece
