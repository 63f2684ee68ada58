// The superlattice dispersion of one quantum cluster and carrier: the
// eigenvalues of a range of states at every superlattice K vector, one line
// per vector, with an info file listing the vectors. Serves the k.p states
// ("kp", one k-parallel point) and the single-band states ("sg", one
// equation and degeneracy index). Writes nothing for a structure that is not
// periodic, so callers may call it unconditionally.
#pragma once

#include <optional>
#include <string_view>

namespace sq3::out_routines {

void write_dispersion_sl(int qc, std::string_view chargec, std::string_view model, int ev_min, int ev_max,
                         int kpar, int num_sg, int num_deg, std::string_view directory,
                         std::optional<int> step = {});

} // namespace sq3::out_routines
