// Strained conduction-band edges of the new (strain-split) bands, model-solid
// theory: the bulk band energy, plus a_c times the trace of the strain (for
// wurtzite, a1 (e11 + e22) + a3 e33 on band 1 only), plus the uniaxial
// potential times the strain projected on the valley direction,
// Xi (k^T e k - tr e / 3).
#pragma once

namespace sq3 {

// eV; every minimum of the band must give the same energy within 1e-8 eV.
double cb_new_energy(int i, int b);

} // namespace sq3
