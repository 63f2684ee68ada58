// Periodicity of the quantum structure along the simulation axes, and the
// two questions the state calculation asks of it: is the structure a
// superlattice at all, and are states computed at a given superlattice K
// vector. The flags are set by the quantum-model input where a quantum
// region is periodic, and cleared again by the K-point set-up along an axis
// with a single K point.
#pragma once

#include <array>

namespace sq3::superlattice {

extern bool superlattice1dl;                     // 1D simulation: periodic along x
extern std::array<bool, 2> superlattice2dlv;     // 2D simulation: periodic along x, y
extern std::array<bool, 3> superlattice2dlv_sim; // per simulation axis; neither query reads it
extern std::array<bool, 3> superlattice3dlv;     // 3D simulation: periodic along x, y, z

// Whether the structure is periodic along an axis of the simulation's dimension.
bool superlatticel();

// Whether the states at the superlattice K vector (kx, ky, kz) are computed:
// K = 0 always; otherwise only in a superlattice, and only on the
// non-negative half of the direction that "superlattice-option" names. In
// 1D only kx counts, in 2D kx and ky (the others count as 0).
bool sl_calceigenstatesl(double kx, double ky, double kz);

// Clears every flag (program start; used between runs in tests).
void reset();

} // namespace sq3::superlattice
