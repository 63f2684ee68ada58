// Which single-band Schroedinger equations of a quantum cluster carry the
// states of one band: conduction band b of electrons ("el") or valence band
// b of holes ("hl"). The state writers ask this before they write a band.
//
// An electron equation solves one strain-split conduction band (a group of
// minima) in every material of the cluster; conduction band b of a material
// is made of the strain-split bands that the material's unstrained band
// structure lists for it. A hole equation solves one valence band in every
// material. Reads the quantum-model store, the grid store and the band
// structure of the materials; changes nothing.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace sq3::out_routines {

// okl is false when there is no quantum-model store, or when a material of
// the cluster treats the band by anything but a single-band equation (the
// warning names band and cluster when the debug level is above 0); count is
// then 0 and sgv empty (not provided). Electrons: every equation of the band,
// ascending, each once (count may be 0 with sgv provided and empty). Holes:
// the one highest equation that solves the band, or the single entry 0 when
// none does. Any other carrier: okl true, nothing provided.
void get_sg_for_band(int b, std::string_view chargeC, int qc, int& count,
                     std::optional<std::vector<int>>& sgv, bool& okl);

} // namespace sq3::out_routines
